// The gift shop, the table's invitations and friend requests, the table chat
// and the red envelopes against the local server over loopback.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/lobby/CustomsScene.h"
#include "game/slot/Customs_Wall.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotUserPel.h"
#include "game/slot/WallMenu.h"
#include "game/slot/levelDownload.h"
#include "game/social/ChatPanel.h"
#include "game/social/InvitFriends_dialog.h"
#include "game/social/InviteFriends.h"
#include "game/social/LaiseeGet.h"
#include "game/social/LaiseeSend.h"
#include "game/social/UserInfo_Main.h"
#include "game/social/UserInfo_Profile.h"
#include "game/social/chip_shop.h"
#include "game/social/friendRequest.h"
#include "game/ui/RollLabel.h"
#include "game/ui/suspMenu.h"
#include "testserver/PanelPages.h"
#include "testserver/SocialPages.h"
#include "testserver/SpinHandlers.h"
#include "tests/e2e/TableE2ESupport.h"
#include "tests/support/PostLog.h"

using engine::InputSimulator;
using engine::Node;
using testserver::PanelPages;

namespace {

// Plays the social features of a lobby and a table against the local server: gifts, invitations,
// friend requests, chat and red envelopes. Tests act on the client through taps, notifications and
// direct callbacks, and on the server by pushing JSON down its sockets. They then check three
// places: the frames and forms the server recorded, the client's popups, and the balances on both
// sides. A push needs a joined table first, and scripted spins and faults must be in place before
// the request they are to affect.
class SocialTableE2E : public TableE2E {
protected:
    SocialTableE2E() : TableE2E("social-e2e-device") {}
    // The order matters: the social pages are built on the spin handlers and the panel pages, so
    // both must exist before them.
    void installMore() override {
        spins = testserver::SpinHandlers::install(server);
        panelPages = PanelPages::install(server);
        social = testserver::SocialPages::install(server, accounts, panelPages, spins);
        social->setRoom(room);
    }
    static std::string text(Node* root, const std::string& name) {
        auto* t = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(root, name));
        return t ? t->getString() : "<none>";
    }
    // Finds frames by raw text, so it relies on the client writing its JSON without spaces around
    // the colon. The closing quote in the pattern keeps a type from matching a longer one that
    // starts the same. Frames come back in the order the server lists them.
    std::vector<std::string> frames(const std::string& type) const {
        std::vector<std::string> out;
        for (const auto& f : server.frames())
            if (f.text.find("\"WebType\":\"" + type + "\"") != std::string::npos) out.push_back(f.text);
        return out;
    }
    // Searches from the newest request back, so a second purchase on the same route is not
    // mistaken for the first. A route that was never requested gives an empty form.
    std::vector<testserver::FormPair> lastForm(const std::string& route) const {
        auto all = server.requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->route == route) return it->form;
        return {};
    }
    // The first pair with the key wins. "<absent>" tells a field that was not sent from one sent
    // empty.
    static std::string value(const std::vector<testserver::FormPair>& form, const std::string& key) {
        for (const auto& p : form)
            if (p.key == key) return p.value;
        return "<absent>";
    }
    template <class T>
    T* on(Node* parent) const {
        return childOf<T>(parent);
    }
    // Alice gets her profile and seat before the join, so she is already placed when the player
    // arrives.
    Slot* seatedTable() {
        room->setProfile(PanelPages::kAlice, {"Alice", "abc"});
        room->seatAccount("1", PanelPages::kAlice);
        return join(1);
    }
    // Sends the text as it stands, with no check, so a test can play any server message to the
    // client.
    void push(const std::string& json) { server.sendToSockets({json}); }

    std::shared_ptr<testserver::SpinHandlers> spins;
    std::shared_ptr<PanelPages> panelPages;
    std::shared_ptr<testserver::SocialPages> social;
};

TEST_F(SocialTableE2E, LobbyGiftsFromAlicesProfile) {
    const std::string own = ZQMData::getInstance()->userCode;
    ZQNotification::post("N_MAINADDCHILD", UserInfo_Main::create(PanelPages::kAlice, 1));
    // Looks the layer up again on each call instead of keeping a pointer, and gives null until
    // both the panel and its profile layer exist.
    auto profile = [this]() -> UserInfo_Profile* {
        auto* panel = on<UserInfo_Main>(root->getCurrentScreen());
        return panel ? dynamic_cast<UserInfo_Profile*>(panel->getChildLayerByType(Profile)) : nullptr;
    };
    // Waiting for the name, not just the layer, means the profile's data has arrived before the
    // shop is opened from it.
    ASSERT_TRUE(pumpUntil([&] { return profile() && text(profile()->getLayout(), "txt_name") == "Alice"; }, 10));
    advance(0.5);
    // Gives null on a timeout so that the caller can assert, which a lambda returning a value
    // cannot do. The shop is looked up again after the extra second, so the pointer returned is
    // current at that point.
    auto openShop = [&]() -> chip_shop* {
        profile()->givemenuCallback(nullptr);
        if (!pumpUntil([&] { return on<chip_shop>(root->getCurrentScreen()) != nullptr; }, 10)) return nullptr;
        advance(1.0);
        return on<chip_shop>(root->getCurrentScreen());
    };
    chip_shop* shop = openShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getLocalZOrder(), 10);
    EXPECT_TRUE(shop->getFeaturedList()->isVisible());
    EXPECT_NE(text(shop, "lbl_money"), "0");
    // The ghost has no icon layout: a row of no size.
    ASSERT_EQ(shop->getFeaturedList()->getItemCount(), 2u);
    EXPECT_EQ(shop->getFeaturedList()->getItems()[1]->getContentSize().height, 0);

    // The baseline for both purchases: the rose must leave it unchanged, so the chips gift can
    // still be measured against it afterwards.
    const long long chipsBefore = server.balance(own);
    auto* rose = dynamic_cast<engine::Widget*>(
        SlotFunction::seekNodeByName(shop->getFeaturedList()->getItems()[0], "btn_buy"));
    shop->buygiftCallback(rose);
    // The shop closing marks the purchase as done, so the form and balances are read only after
    // it.
    ASSERT_TRUE(pumpUntil([&] { return on<chip_shop>(root->getCurrentScreen()) == nullptr; }, 10));
    auto form = lastForm("friendInteractive.asp");
    EXPECT_EQ(value(form, "AccessTpye"), "2");
    EXPECT_EQ(value(form, "giftCode"), "rose");
    EXPECT_EQ(value(form, "chanel"), "0");
    EXPECT_EQ(form.back().key, "md5");
    EXPECT_EQ(server.balance(own), chipsBefore);  // the rose costs the second balance
    // `chip` holds the second balance as a string, unlike the numeric `money`, hence the
    // conversion.
    EXPECT_EQ(ZQMData::getInstance()->chip, std::to_string(accounts->secondBalance(own)));

    shop = openShop();
    ASSERT_NE(shop, nullptr);
    shop->ChangeLayer(1);
    shop->buyCallback(dynamic_cast<engine::Widget*>(
        SlotFunction::seekNodeByName(shop->getChipsList()->getItems()[0], "btn_buy")));
    ASSERT_TRUE(pumpUntil([&] { return on<chip_shop>(root->getCurrentScreen()) == nullptr; }, 10));
    form = lastForm("friendInteractive.asp");
    EXPECT_EQ(value(form, "giftType"), "1");
    EXPECT_EQ(value(form, "chanel"), "1");
    // The 10000 chips leave the player's own balance in full, counted from before the rose.
    // Alice's balance and the open profile behind the shop must then agree on 160000.
    EXPECT_EQ(ZQMData::getInstance()->money, chipsBefore - 10000);
    EXPECT_EQ(server.balance(PanelPages::kAlice), 160000);
    EXPECT_EQ(text(profile()->getLayout(), "txt_chips"), "160000");
}

TEST_F(SocialTableE2E, TableChipsGiftFromTheSeatMenu) {
    Slot* slot = seatedTable();
    ASSERT_NE(slot, nullptr);
    Customs_Wall* wall = slot->getWall();
    SlotUserPel* alice = nullptr;
    // The condition also stores the seat it finds. Entries in the seat list can be null, so each
    // is tested before use.
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& s : wall->getSeats())
            if (s && s->isOccupied() && s->getUserCode() == PanelPages::kAlice) alice = s.get();
        return alice != nullptr;
    }, 10));
    ZQNotification::post("N_USERCLICK", alice);
    // No frames are pumped after the post, so the wall has to build the menu while handling the
    // notification.
    auto* menu = dynamic_cast<suspMenu*>(wall->getChildByTag(Customs_Wall::kMenuTag));
    ASSERT_NE(menu, nullptr);
    for (const auto& b : menu->getButtons())
        if (b->getTag() == WallMenu::Gift) InputSimulator::tapAt(InputSimulator::centreOf(b.get()));
    ASSERT_TRUE(pumpUntil([&] { return slot->getChildByTag(Slot::kGiftShopTag) != nullptr; }, 10));
    advance(1.0);
    auto* shop = dynamic_cast<chip_shop*>(slot->getChildByTag(Slot::kGiftShopTag));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getLocalZOrder(), Slot::kGiftShopZ);
    // The log has to exist before the purchase, or the notification posted by it would be missed.
    PostLog gifts("N_GIVETOUSER");
    shop->ChangeLayer(1);
    shop->buyCallback(dynamic_cast<engine::Widget*>(
        SlotFunction::seekNodeByName(shop->getChipsList()->getItems()[0], "btn_buy")));
    ASSERT_TRUE(pumpUntil([&] { return slot->getChildByTag(Slot::kGiftShopTag) == nullptr; }, 10));
    // At a table the gift travels as a socket frame, not as the form the lobby shop posts. The
    // exact text also fixes the field order and types: the player code is a string, the prize a
    // number.
    ASSERT_EQ(frames("SendGifts").size(), 1u);
    EXPECT_EQ(frames("SendGifts")[0],
              R"({"WebType":"SendGifts","seeUserCode":"100235","prizeNumber":10000,"giftCode":"chips10k","giftType":0})");
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(ZQMData::getInstance()->userCode));
    // The notification repeats the frame's receiver, gift code and amount, with "self" in the
    // sender's place.
    EXPECT_EQ(gifts.texts, (std::vector<std::string>{"self,100235,chips10k,10000"}));
}

TEST_F(SocialTableE2E, TableInvitationsOutAndIn) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    ZQNotification::post("N_INVITEFRIENDS");
    auto* invite = dynamic_cast<InviteFriends*>(slot->getChildByTag(Slot::kInviteTag));
    ASSERT_NE(invite, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return invite->isLoaded(); }, 10));
    // Bob is listed, Eve ("isInvite" 0) is not.
    ASSERT_EQ(invite->getRows().size(), 1u);
    EXPECT_EQ(text(invite->getRows()[0], "txt_name"), "Bob");
    // The row has to be selected first, as the invite goes to the selected friends; the frame
    // below carries Bob's code alone.
    invite->ChangeItemSelect(invite->getRows()[0]);
    invite->InviteCallback(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return slot->getChildByTag(Slot::kInviteTag) == nullptr; }, 10));
    ASSERT_EQ(frames("SendFriendsInvite").size(), 1u);
    EXPECT_EQ(frames("SendFriendsInvite")[0], R"({"WebType":"SendFriendsInvite","seeUserCode":"100236"})");

    // The push names checkpoint "2" and table "9", while the join at the end must be for level "1"
    // and table "3". A client that followed the push instead of asking the server would fail
    // there.
    push(R"({"WebType":"effects_FriendsInvite","code":"0001","param":{"sendUserCode":"100236","sendUserName":"Bob",)"
         R"("sendTouxiangCode":"5","sendCheckpointCode":"2","sendTablesize":"9"}})");
    ASSERT_TRUE(pumpUntil([&] { return slot->getChildByTag(Slot::kAddDialogTag) != nullptr; }, 10));
    auto* dialog = dynamic_cast<InvitFriends_dialog*>(slot->getChildByTag(Slot::kAddDialogTag));
    ASSERT_NE(dialog, nullptr);
    dialog->onDialogOK(nullptr);
    // The server's answer names the level and table, never the push.
    ASSERT_TRUE(pumpUntil([&] { return root->getScreenMode() == GameScene::ModeLevelLoader || table() == nullptr; }, 10));
    auto form = lastForm("friendInformation.asp");
    EXPECT_EQ(value(form, "AccessTpye"), "4");
    EXPECT_EQ(value(form, "seeUserCode"), "100236");
    EXPECT_EQ(form.back().key, "md5");
    // The old table may still be up, so the server's latest join is checked along with the table.
    ASSERT_TRUE(pumpUntil([&] { return table() != nullptr && server.joins().back().table == "3"; }, 15));
    EXPECT_EQ(server.joins().back().level, "1");
}

TEST_F(SocialTableE2E, FriendRequestAcceptedThenTheNextOneShows) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    panelPages->friendsOf(ZQMData::getInstance()->userCode);  // Dave's request is on record
    push(R"({"WebType":"effects_AddFriends","code":"0001","param":{"touxiangCode":"4","sendUserName":"Dave","sendUserCode":"100237"}})");
    friendRequest* first = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (first = on<friendRequest>(slot)) != nullptr; }, 10));
    // A second request waits in the queue behind the one shown.
    push(R"({"WebType":"effects_AddFriends","code":"0001","param":{"touxiangCode":"4","sendUserName":"Eli","sendUserCode":"100241"}})");
    // Dave's request is confirmed only once Eli's is in the queue. Otherwise Eli's could arrive
    // after the first popup had closed and would not test the queue.
    ASSERT_TRUE(pumpUntil([&] { return !slot->getWall()->getRequests().empty(); }, 10));
    ASSERT_EQ(first->getUserCode(), PanelPages::kDave);
    first->confirm(nullptr);
    // Searches for the popup again on each pass and compares its code, because the first one may
    // be still up, or already gone, while the next is on its way.
    ASSERT_TRUE(pumpUntil([&] {
        friendRequest* now = on<friendRequest>(slot);
        return now && now->getUserCode() == "100241";
    }, 10));
    // A single frame shows that confirming Dave's request did not answer Eli's as well.
    ASSERT_EQ(frames("SendHandleFriend").size(), 1u);
    EXPECT_EQ(frames("SendHandleFriend")[0], R"({"WebType":"SendHandleFriend","isAddFriend":1,"seeUserCode":"100237"})");
    EXPECT_TRUE(panelPages->isFriend(ZQMData::getInstance()->userCode, PanelPages::kDave));
}

TEST_F(SocialTableE2E, ChatRoundTripsEveryCharacter) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    ChatPanel* chat = nullptr;
    // The panel is looked for under the notice node, and either may be missing at first, so both
    // are sought on each pass.
    ASSERT_TRUE(pumpUntil([&] {
        Node* notice = SlotFunction::seekNodeByName(slot, "pel_notice");
        return (chat = notice ? on<ChatPanel>(notice) : nullptr) != nullptr;
    }, 5));
    ASSERT_NE(chat->getEditBox(), nullptr);
    // Quotes, a backslash and a newline all need escaping in JSON, and the last letter is two
    // bytes of UTF-8, so a slip in escaping or encoding on the way out or back changes the text.
    const std::string message = "say \"hi\" \\ back\nnext caf\xc3\xa9";
    chat->getEditBox()->setText(message);
    chat->editBoxReturn(chat->getEditBox());
    // Exactly one entry: the player's own message must not be listed once when sent and again when
    // it returns.
    ASSERT_TRUE(pumpUntil([&] { return chat->getHistory().size() == 1; }, 10));
    EXPECT_EQ(chat->getHistory()[0].second, message);
    EXPECT_EQ(chat->getHistory()[0].first, "player");
    EXPECT_EQ(chat->getBarMessage()->getString(), message);
    EXPECT_EQ(chat->getNameLabel()->getString(), "player:");
    ASSERT_EQ(frames("SendChat").size(), 1u);
    // Parsed instead of compared as raw text, since JSON allows more than one spelling of the same
    // escape.
    rapidjson::Document sent;
    sent.Parse(frames("SendChat")[0].c_str());
    ASSERT_TRUE(sent.IsObject());
    EXPECT_EQ(sent["message"].GetString(), message);
}

TEST_F(SocialTableE2E, RedEnvelopesSentAndCaught) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    // A losing spin that also carries the red pack flag. It is queued before the tap on start, so
    // that spin is the one to receive it.
    testserver::SpinHandlers::Result granted(testserver::SpinHandlers::Result::Kind::Loss);
    granted.extra = {{"isRedPack", 1}};
    spins->push(granted);
    PostLog gifts("N_GIVETOUSER");
    PostLog finished("N_SLOTFINISHCALLBACK");
    InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
    LaiseeSend* offer = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (offer = on<LaiseeSend>(slot)) != nullptr; }, 15));
    EXPECT_EQ(offer->getLocalZOrder(), Slot::kLaiseeSendZ);
    // Counted while the offer is open. One more post after `YES` shows that the spin's finish was
    // held back until the player had answered.
    const size_t finishedBefore = finished.texts.size();
    advance(1);
    offer->YES(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return on<LaiseeSend>(slot) == nullptr; }, 10));
    EXPECT_EQ(frames("SendRedPage").size(), 1u);
    // Counts this one text instead of comparing the whole log, so other gift posts do not matter.
    EXPECT_EQ(std::count(gifts.texts.begin(), gifts.texts.end(), "self,all,0,0"), 1);
    EXPECT_EQ(finished.texts.size(), finishedBefore + 1);

    const std::string own = ZQMData::getInstance()->userCode;
    // The envelope is opened on the server for the table the player really sits at, and before the
    // push that announces it, so that the catch has something to find.
    social->openEnvelope("1", std::to_string(room->placeOf(own).table), PanelPages::kBob);
    // Read after the spin and the sent envelope, so that only the 500 caught chips separate it
    // from the final balance.
    const long long before = server.balance(own);
    push(R"({"WebType":"effects_RedPage","code":"0001","param":{"giftCode":"7","sendUserCode":"100236","sendUserName":"Bob"}})");
    LaiseeGet* envelope = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (envelope = dynamic_cast<LaiseeGet*>(slot->getChildByTag(Slot::kLaiseeTag))) != nullptr; }, 10));
    advance(1);
    envelope->getlaisee(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return envelope->getOpened() != nullptr; }, 10));
    // The code arrives in the push as the string "7" and goes back as the number 7, together with
    // the table's current lines and bet.
    EXPECT_EQ(frames("SendGetRedPage").back(), R"({"WebType":"SendGetRedPage","giftCode":7,"lineNum":25,"betNum":100})");
    EXPECT_EQ(server.balance(own), before + 500);
    EXPECT_EQ(ZQMData::getInstance()->money, before + 500);
    EXPECT_EQ(text(envelope->getOpened(), "txt_content"), "Get 500 chips");
    // Brackets the closing time: the envelope is still there after 4.5 seconds and gone after 4.5
    // + 1.5 = 6.
    advance(4.5);
    EXPECT_NE(slot->getChildByTag(Slot::kLaiseeTag), nullptr);
    advance(1.5);
    EXPECT_EQ(slot->getChildByTag(Slot::kLaiseeTag), nullptr);
}

TEST_F(SocialTableE2E, LeavingTheTableWithEveryPopupOpenAndLateAnswers) {
    Slot* slot = seatedTable();
    ASSERT_NE(slot, nullptr);
    // The faults go in before the requests they hold back. A delay of 16 keeps an answer out until
    // the table has been left, while `CheckFriends` gets none at all.
    server.setMessageFault("SendHandleFriend", testserver::Fault::delay(16));
    server.setMessageFault("CheckFriends", testserver::Fault::of(testserver::Fault::Kind::NoAnswer));
    ZQNotification::post("N_INVITEFRIENDS");
    push(R"({"WebType":"effects_AddFriends","code":"0001","param":{"touxiangCode":"4","sendUserName":"Dave","sendUserCode":"100237"}})");
    friendRequest* request = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (request = on<friendRequest>(slot)) != nullptr; }, 10));
    request->confirm(nullptr);
    push(R"({"WebType":"effects_FriendsInvite","code":"0001","param":{"sendUserCode":"100236","sendUserName":"Bob",)"
         R"("sendTouxiangCode":"5","sendCheckpointCode":"1","sendTablesize":"3"}})");
    ASSERT_TRUE(pumpUntil([&] { return slot->getChildByTag(Slot::kAddDialogTag) != nullptr; }, 10));
    // The gift shop with a gift out, and an envelope being caught, with their answers held back.
    server.setMessageFault("SendGifts", testserver::Fault::delay(16));
    server.setMessageFault("SendGetRedPage", testserver::Fault::delay(16));
    // The shop is opened straight from a local record with one gift, so no server answer is needed
    // to fill it.
    rapidjson::Document record;
    record.Parse(R"({"totalmoney":"1000","coin":"5","seeUserCode":"100235","result":[)"
                 R"({"giftType":"1","giftCode":"rose","giftName":"Rose","money":"0","moneyType":"1","giftMoney":"5"}]})");
    slot->ShowGftShop(record);
    auto* shop = dynamic_cast<chip_shop*>(slot->getChildByTag(Slot::kGiftShopTag));
    ASSERT_NE(shop, nullptr);
    advance(1);
    shop->buygiftCallback(SlotFunction::seekNodeByName(shop->getFeaturedList()->getItems()[0], "btn_buy"));
    // The boxed text is the sender's code and the gift code, joined by a comma. The envelope must
    // be on the table as soon as the post returns.
    ZQNotification::post("N_LAISEE", engine::BoxedString::create("100236,7"));
    auto* envelope = dynamic_cast<LaiseeGet*>(slot->getChildByTag(Slot::kLaiseeTag));
    ASSERT_NE(envelope, nullptr);
    envelope->getlaisee(nullptr);
    advance(1);
    // Leaves with the popups still open and their requests unanswered, so the table's teardown has
    // to cope with all of them.
    root->switchToMain(0);
    ASSERT_TRUE(pumpUntil([this] { return inLobby(); }, 10));
    // 17 outlasts the delay of 16, so the held answers fall due while the lobby is showing.
    advance(17);  // the late answer reaches no popup
    EXPECT_TRUE(inLobby());
}

} // namespace
