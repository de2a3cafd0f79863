// The mail box, the nickname dialog and the head-picture chooser in the
// lobby, against the local server over loopback: reading and receiving mail,
// replays, a failed list, a stored name, a built-in and an own picture.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/scene/Label.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedString.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/Customs_level.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotUserPel.h"
#include "game/social/MailContent.h"
#include "game/social/MailLayout.h"
#include "game/social/Mailinfo.h"
#include "game/social/PetName.h"
#include "game/social/SelectHead.h"
#include "game/social/UserInfo_Main.h"
#include "game/social/UserInfo_Profile.h"
#include "game/ui/NetSprite.h"
#include "game/ui/csDialog.h"
#include "tests/e2e/TableE2ESupport.h"
#include "tests/support/TestHost.h"
#include "testserver/MailPages.h"
#include "testserver/PanelPages.h"

namespace fs = std::filesystem;
using engine::InputSimulator;
using engine::Node;

namespace {

// Each test starts in the lobby that the base fixture has entered and works through taps, direct
// handler calls or calls from the host. It then compares the screen, ZQMData and the server's own
// records. The finders search the tree again at each call and return null when a panel is closed,
// so they can serve as conditions in pumpUntil.
class MailE2E : public TableE2E {
protected:
    MailE2E() : TableE2E("mail-e2e-device") {}
    void SetUp() override {
        TableE2E::SetUp();
        host = std::make_unique<TestHost>();
        // Read after the base set-up, which has logged in by then. The tests use this code to ask
        // the server for the balance, name and picture of the same account.
        user = ZQMData::getInstance()->userCode;
        ZQNotification::add(observer.get(), [this](engine::Ref* o) {
            auto* text = dynamic_cast<engine::BoxedString*>(o);
            heads.push_back(text ? text->getValue() : "<none>");
        }, "NSETHEAD");
    }
    void TearDown() override {
        // The observer's callback refers to this fixture, so it is removed before anything is
        // taken down; the rest follows in the reverse order of SetUp.
        ZQNotification::removeAll(observer.get());
        host.reset();
        TableE2E::TearDown();
    }
    void installMore() override {
        panelPages = testserver::PanelPages::install(server, accounts);
        mail = testserver::MailPages::install(server);
    }

    CustomsScene* lobby() const { return dynamic_cast<CustomsScene*>(root->getCurrentScreen()); }
    Customs_level* rooms() const { return lobby() ? lobby()->getRoomPanel() : nullptr; }
    Mailinfo* box() const {
        // The panel is found by its tag, and the cast gives null when something other than the
        // mail box sits there.
        return rooms() ? dynamic_cast<Mailinfo*>(rooms()->getChildByTag(Customs_level::kTagSwap)) : nullptr;
    }
    // The parameter `root` hides the fixture's member of the same name: the search begins at the
    // node passed in.
    static Node* under(Node* root, const std::string& name) { return SlotFunction::seekNodeByName(root, name); }
    static std::string text(Node* root, const std::string& name) {
        auto* t = dynamic_cast<engine::LabelWidget*>(under(root, name));
        return t ? t->getString() : "<none>";
    }
    static bool shown(Node* root, const std::string& name) {
        Node* n = under(root, name);
        // A missing node counts as not shown. EXPECT_TRUE therefore proves that the node exists
        // and is visible, while EXPECT_FALSE doesn't tell hidden from missing.
        return n && n->isVisible();
    }
    static void tapNode(Node* n) {
        ASSERT_TRUE(n);
        // Sends the touch to the node's position on the screen and not to its handler, so the node
        // must already be in place and able to take input. That is why the callers first let the
        // fades run out.
        InputSimulator::tapAt(InputSimulator::centreOf(n));
    }
    template <class T>
    static std::vector<T*> childrenOf(Node* parent) {
        std::vector<T*> out;
        // Looks at direct children only and keeps their order.
        for (Node* c : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    static std::string dialogText(csDialog* d) {
        auto* t = dynamic_cast<engine::LabelWidget*>(d->safeGetChildByName("txt_content"));
        return t ? t->getString() : "";
    }
    std::vector<MailLayout*> rows() const {
        std::vector<MailLayout*> out;
        // Passes over items that are no mail rows, such as the spacer at the end of the list. The
        // box must be open, since it is used without a check.
        for (engine::Widget* item : box()->getList()->getItems())
            if (auto* row = dynamic_cast<MailLayout*>(item)) out.push_back(row);
        return out;
    }
    Mailinfo* openMail() {
        advance(1.5);  // the tiles fade in
        tapNode(under(rooms(), "btn_Mail"));
        // The box exists before its mails do, so the wait is for the reply; on a timeout the
        // caller gets null.
        if (!pumpUntil([this] { return box() && box()->hasReply(); }, 10)) return nullptr;
        advance(1.0);  // the fade in
        return box();
    }
    MailContent* openRow(size_t i) {
        // at() throws for a row that isn't there instead of reading past the end. The single frame
        // afterwards lets the tap take effect before the detail view is looked up.
        Node* detailButton = under(rows().at(i), "Btn_detail");
        tapNode(detailButton);
        runFrames(1);
        auto details = childrenOf<MailContent>(box());
        return details.empty() ? nullptr : details.back();
    }
    UserInfo_Profile* ownProfile() {
        for (Node* c : lobby()->getChildren())
            if (auto* p = dynamic_cast<UserInfo_Main*>(c))
                return dynamic_cast<UserInfo_Profile*>(p->getChildLayerByType(Profile));
        return nullptr;
    }
    UserInfo_Main* ownPanel() {
        auto panels = childrenOf<UserInfo_Main>(lobby());
        return panels.empty() ? nullptr : panels.back();
    }
    UserInfo_Main* openOwnPanel() {
        if (!InputSimulator::tap("img_vipFrame")) return nullptr;
        // The panel can be open before its data is there. hasRecord marks the arrival, and the
        // panel is handed out 0.6 later.
        if (!pumpUntil([this] { return ownProfile() && ownProfile()->hasRecord(); }, 10)) return nullptr;
        advance(0.6);
        return ownPanel();
    }
    NetSprite* lobbyFace() const { return dynamic_cast<NetSprite*>(under(lobby(), "img_face")); }

    std::unique_ptr<TestHost> host;
    std::shared_ptr<testserver::PanelPages> panelPages;
    std::shared_ptr<testserver::MailPages> mail;
    std::string user;
    // A bare node that serves as the key under which the callback is registered and removed; the
    // reference keeps it alive until then.
    engine::RefPtr<Node> observer{Node::create()};
    std::vector<std::string> heads;
};

TEST_F(MailE2E, ReadReceiveAndReplay) {
    Mailinfo* b = openMail();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getLocalZOrder(), 2);
    EXPECT_EQ(server.count("mailinfo.asp"), 1);
    // These row pointers are used again after a mail has been opened and closed, so the test
    // relies on the list being hidden meanwhile and not rebuilt.
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(text(r[0], "label_name"), "Welcome");
    EXPECT_TRUE(shown(r[0], "new"));
    auto* money = dynamic_cast<engine::Sprite*>(under(r[0], MailLayout::kPictureName));
    ASSERT_TRUE(money && money->getTexture());
    EXPECT_NE(money->getTexture()->getPath().find("effect/mail_money.png"), std::string::npos);
    EXPECT_EQ(text(r[1], "label_name"), "A gift");
    EXPECT_TRUE(under(under(r[1], MailLayout::kPictureName), "img_gift"));  // the rose's layout
    auto items = b->getList()->getItems();
    // Two mails and the spacer below them make three items.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_FLOAT_EQ(items.back()->getContentSize().height, Mailinfo::kSpacerHeight);

    // "Welcome": marked read as it opens, with no overlay; only "Btn_return".
    const long long before = server.balance(user);
    MailContent* welcome = openRow(0);
    ASSERT_TRUE(welcome);
    EXPECT_FALSE(welcome->getChildByTag(MailContent::kLoadingTag));
    EXPECT_FALSE(shown(welcome, "Btn_receive"));
    EXPECT_TRUE(shown(welcome, "Btn_return"));
    EXPECT_FALSE(b->getList()->isVisible());
    // The row turns to "1" when the reply to the reading has been handled. Comparing the money
    // before that could still find the old amount on the client.
    ASSERT_TRUE(pumpUntil([&] { return r[0]->getIsDeal() == "1"; }, 10));
    EXPECT_EQ(server.balance(user), before + testserver::MailPages::kWelcomeChips);
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    EXPECT_FALSE(shown(r[0], "new"));
    // Reading credits the chips silently; a dialog belongs to "Btn_receive" alone.
    EXPECT_TRUE(childrenOf<csDialog>(welcome).empty());
    tapNode(under(welcome, "Btn_return"));
    runFrames(1);
    EXPECT_TRUE(childrenOf<MailContent>(b).empty());
    EXPECT_TRUE(b->getList()->isVisible());

    // "A gift": no "enable"; "Btn_receive" pays and shows the server's message.
    const int operations = server.count("mailOperate.asp");
    MailContent* gift = openRow(1);
    ASSERT_TRUE(gift);
    // Gives a request sent by merely opening the mail time to arrive, so an unchanged count means
    // that none was sent.
    advance(0.5);
    EXPECT_EQ(server.count("mailOperate.asp"), operations);
    EXPECT_TRUE(shown(gift, "Btn_receive"));
    tapNode(under(gift, "Btn_receive"));
    ASSERT_TRUE(pumpUntil([&] { return !childrenOf<csDialog>(gift).empty(); }, 10));
    EXPECT_FALSE(gift->getChildByTag(MailContent::kLoadingTag));
    EXPECT_EQ(dialogText(childrenOf<csDialog>(gift)[0]), "Gift received");
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    // Both credits add up from the balance taken before the first mail: the welcome chips for
    // reading, then the gift's for receiving.
    EXPECT_EQ(server.balance(user), before + testserver::MailPages::kWelcomeChips + testserver::MailPages::kGiftChips);
    EXPECT_TRUE(shown(gift, "Btn_return"));
    EXPECT_FALSE(shown(gift, "Btn_receive"));
    tapNode(under(childrenOf<csDialog>(gift)[0], "btn_ok"));
    runFrames(1);
    EXPECT_TRUE(childrenOf<csDialog>(gift).empty());

    // The same "getgold" again is refused and credits nothing.
    const long long paid = server.balance(user);
    // Called directly because "Btn_receive" is hidden by now and a tap could no longer send the
    // request.
    gift->link();
    ASSERT_TRUE(pumpUntil([&] { return !childrenOf<csDialog>(gift).empty(); }, 10));
    EXPECT_EQ(dialogText(childrenOf<csDialog>(gift)[0]), "Already received");
    EXPECT_EQ(server.balance(user), paid);
    EXPECT_EQ(ZQMData::getInstance()->money, paid);
    // One credit for each of the two mails; the refused repeat adds none.
    EXPECT_EQ(mail->credits(), 2);
    EXPECT_TRUE(mail->isDealt("9001"));
    EXPECT_TRUE(mail->isDealt("9002"));
}

TEST_F(MailE2E, AFailedListGoesBackToTheGrid) {
    server.setPageFault("mailinfo.asp", testserver::Fault::of(testserver::Fault::Kind::Close));
    advance(1.5);  // the tiles fade in
    // Taps by itself instead of through openMail, which waits for a reply that never comes here.
    tapNode(under(rooms(), "btn_Mail"));
    ASSERT_TRUE(pumpUntil([this] { return box() && !childrenOf<csDialog>(box()).empty(); }, 10));
    csDialog* lost = childrenOf<csDialog>(box())[0];
    EXPECT_EQ(lost->getType(), DialogConnectionLost);
    advance(1.0);  // the box's fade in
    tapNode(under(lost, "btn_ok"));
    // OK must remove the box and leave the room panel standing. The further wait shows that the
    // box doesn't come back.
    ASSERT_TRUE(pumpUntil([&] { return rooms() && !box(); }, 10));
    advance(1.0);
    EXPECT_FALSE(box());
    ASSERT_TRUE(under(rooms(), "btn_level0"));
    EXPECT_TRUE(under(rooms(), "btn_level0")->isVisible());
}

TEST_F(MailE2E, AnEmptyBox) {
    mail->clearMails(user);
    Mailinfo* b = openMail();
    ASSERT_TRUE(b);
    auto* empty = dynamic_cast<engine::Label*>(b->getChildByTag(Mailinfo::kEmptyTag));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getString(), "Did not receive mail");
    // Without mails the spacer is the one item left.
    EXPECT_EQ(b->getList()->getItems().size(), 1u);
}

TEST_F(MailE2E, NicknameFromTheLobby) {
    ASSERT_TRUE(InputSimulator::tap("img_namebg"));
    runFrames(1);
    auto dialogs = childrenOf<PetName>(lobby());
    ASSERT_EQ(dialogs.size(), 1u);
    PetName* p = dialogs[0];
    EXPECT_EQ(p->getLocalZOrder(), 4);

    // Empty: the text-table line, nothing sent.
    tapNode(under(p->getLayout(), "btn_ok"));
    runFrames(2);
    ASSERT_EQ(childrenOf<csDialog>(p).size(), 1u);
    EXPECT_EQ(dialogText(childrenOf<csDialog>(p)[0]), ZQMData::getInstance()->ReadXMl("PetNameNULL"));
    // The empty name is refused on the client, before a request is made.
    EXPECT_EQ(server.count("userbaseinfo.asp"), 0);
    tapNode(under(childrenOf<csDialog>(p)[0], "btn_ok"));
    runFrames(1);

    // A taken name: the server's message; OK empties the field.
    p->getField()->attachWithIME();
    p->getField()->insertText("Alice");
    tapNode(under(p->getLayout(), "btn_ok"));
    ASSERT_TRUE(pumpUntil([&] { return !childrenOf<csDialog>(p).empty(); }, 10));
    EXPECT_EQ(dialogText(childrenOf<csDialog>(p)[0]), "This name is taken");
    tapNode(under(childrenOf<csDialog>(p)[0], "btn_ok"));
    runFrames(1);
    // The field must be empty here, or the next insertText would add to "Alice". The dialog itself
    // stays under the lobby for another try.
    EXPECT_EQ(p->getField()->getString(), "");
    EXPECT_EQ(p->getParent(), lobby());

    // Characters of the form's syntax arrive exactly and are stored.
    engine::RefPtr<PetName> hold(p);
    p->getField()->attachWithIME();
    p->getField()->insertText("Ann & Bo=+");
    tapNode(under(p->getLayout(), "btn_ok"));
    // Success takes the dialog out of the lobby, which could free it. The extra reference in
    // `hold` keeps the object alive, so its parent can still be asked for.
    ASSERT_TRUE(pumpUntil([&] { return !p->getParent(); }, 10));
    // The new name has to reach the server's account, ZQMData, the lobby's label and the host's
    // statistics call.
    EXPECT_EQ(accounts->userName(user), "Ann & Bo=+");
    EXPECT_EQ(ZQMData::getInstance()->userName, "Ann & Bo=+");
    EXPECT_EQ(text(lobby(), "lbl_name"), "Ann & Bo=+");
    auto named = host->callsTo("setTDAccountName");
    ASSERT_FALSE(named.empty());
    // The last call is the one that counts, as earlier ones may have reported another name.
    EXPECT_EQ(named.back().text(0), "Ann & Bo=+");
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
}

// From the own profile: the panel hides while the dialog or the chooser is
// open, and follows the change.
TEST_F(MailE2E, NameAndBuiltInPictureFromTheProfile) {
    UserInfo_Main* panel = openOwnPanel();
    ASSERT_TRUE(panel);
    // The node that the panel hides lies three levels above the profile's own layout. A change in
    // how these layouts are nested must be followed here.
    Node* panelLayout = ownProfile()->getLayout()->getParent()->getParent()->getParent();
    tapNode(under(ownProfile()->getLayout(), "btn_changeName"));
    runFrames(1);
    auto names = childrenOf<PetName>(panel);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_FALSE(panelLayout->isVisible());
    names[0]->getField()->attachWithIME();
    // A letter outside ASCII takes more than one byte in UTF-8, so this also checks that the name
    // passes whole through the field, the request and the label.
    names[0]->getField()->insertText("Zoë");
    tapNode(under(names[0]->getLayout(), "btn_ok"));
    // The panel shows itself again when the dialog leaves, so its visibility and the new name are
    // read after that.
    ASSERT_TRUE(pumpUntil([&] { return childrenOf<PetName>(panel).empty(); }, 10));
    EXPECT_TRUE(panelLayout->isVisible());
    EXPECT_EQ(text(ownProfile()->getLayout(), "txt_name"), "Zoë");
    EXPECT_EQ(accounts->userName(user), "Zoë");

    ownProfile()->onHeadTouch();
    runFrames(1);
    auto choosers = childrenOf<SelectHead>(panel);
    ASSERT_EQ(choosers.size(), 1u);
    EXPECT_FALSE(panelLayout->isVisible());
    Node* four = nullptr;
    auto* scroll = dynamic_cast<engine::ScrollView*>(under(choosers[0]->getLayout(), "scroll_head"));
    ASSERT_TRUE(scroll);
    // The tag of a built-in picture is its code: tag 4 is stored as "4" and shown from
    // head/head_4.png.
    for (Node* c : scroll->getChildren())
        if (c->getTag() == 4) four = c;
    ASSERT_TRUE(four);
    // Sends the pair of events of a complete touch. The choice falls at Ended; the seat test below
    // sends that one alone.
    choosers[0]->BtnTouchEvent(four, engine::Widget::TouchEventType::Began);
    choosers[0]->BtnTouchEvent(four, engine::Widget::TouchEventType::Ended);
    ASSERT_TRUE(pumpUntil([&] { return childrenOf<SelectHead>(panel).empty(); }, 10));
    EXPECT_TRUE(panelLayout->isVisible());
    EXPECT_EQ(accounts->headCode(user), "4");
    EXPECT_EQ(ZQMData::getInstance()->headCode, "4");
    // Exactly one notification, carrying the code of the built-in picture.
    EXPECT_EQ(heads, std::vector<std::string>{"4"});
    ASSERT_TRUE(lobbyFace());
    EXPECT_NE(lobbyFace()->getShownFile().find("head/head_4.png"), std::string::npos);
    Node* frame = under(ownProfile()->getLayout(), "img_head_frame");
    ASSERT_TRUE(frame);
    auto faces = childrenOf<NetSprite>(frame);
    // The new picture replaces the old one in the frame; a second NetSprite would mean that it was
    // laid on top.
    ASSERT_EQ(faces.size(), 1u);
    NetSprite* shownHead = faces[0];
    EXPECT_NE(shownHead->getShownFile().find("head/head_4.png"), std::string::npos);
}

TEST_F(MailE2E, OwnPictureFromTheHost) {
    const std::string code = "u100234a";
    server.addPicture(code);
    UserInfo_Main* panel = openOwnPanel();
    ASSERT_TRUE(panel);
    ownProfile()->onHeadTouch();
    runFrames(1);
    auto choosers = childrenOf<SelectHead>(panel);
    ASSERT_EQ(choosers.size(), 1u);
    // "img_add" hands the task to the host with the user code and the service base. The chooser
    // then stays open until the host calls back with a picture code.
    tapNode(under(choosers[0]->getLayout(), "img_add"));
    runFrames(1);
    auto asked = host->callsTo("changeHead");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text(0), user);
    EXPECT_EQ(asked[0].text(1), ZQNetWorking::getInstance()->getServiceBase());

    // A body that is not a picture: nothing is written and the chooser stays.
    server.setPageHandler("TXImag/nothead1.jpeg", [](const testserver::Request&) {
        // The status and the content type both promise a picture, so only a look at the body can
        // reveal that it isn't one.
        return testserver::Reply::raw(200, "<html>no</html>", "image/jpeg");
    });
    host->callNativeFromHostThread("ChangeHeadbyPath", {std::string("nothead1")});
    // The server counts the request before the client has dealt with the body. Waiting for the
    // loading overlay to go as well ensures that the checks below see the final state.
    ASSERT_TRUE(pumpUntil([&] { return server.count("TXImag/nothead1.jpeg") == 1 &&
                                       !choosers[0]->getChildByTag(SelectHead::kLoadingTag); }, 10));
    EXPECT_EQ(childrenOf<SelectHead>(panel).size(), 1u);
    EXPECT_FALSE(fs::exists(NetSprite::cacheFileFor("nothead1")));
    EXPECT_TRUE(heads.empty());

    host->callNativeFromHostThread("ChangeHeadbyPath", {code});
    // The chooser closes only for a usable picture, so this marks the end of the download.
    ASSERT_TRUE(pumpUntil([&] { return childrenOf<SelectHead>(panel).empty(); }, 10));
    EXPECT_EQ(server.count("TXImag/" + code + ".jpeg"), 1);
    EXPECT_TRUE(fs::exists(NetSprite::cacheFileFor(code)));
    // An own picture is announced without a text payload, unlike a built-in one, which sends its
    // code.
    EXPECT_EQ(heads, std::vector<std::string>{"<none>"});
    ASSERT_TRUE(lobbyFace());
    EXPECT_EQ(lobbyFace()->getShownFile(), engine::FileUtils::instance().fullPath(NetSprite::cacheFileFor(code)));
    advance(1.0);
    // Still one request after more time has passed: the lobby shows the cached file and doesn't
    // fetch it again.
    EXPECT_EQ(server.count("TXImag/" + code + ".jpeg"), 1);
}

// In a level the own panel's changes reach the own seat.
TEST_F(MailE2E, TheOwnSeatFollowsTheOwnPanel) {
    Slot* slot = join(1);
    ASSERT_TRUE(slot);
    ASSERT_TRUE(slot->getOwnSeat());
    // In a level a notification opens the own panel, and it hangs under the slot instead of the
    // lobby. The lobby helpers can't find it there, so this test does its own lookup.
    ZQNotification::post("N_SLOTSHOWSELFDETAIL", engine::BoxedBool::create(false));
    runFrames(1);
    auto panels = childrenOf<UserInfo_Main>(slot);
    ASSERT_EQ(panels.size(), 1u);
    UserInfo_Main* panel = panels[0];
    // Looked up anew at each call, because the profile layer may not exist yet while the pump is
    // waiting for its record.
    auto profile = [panel] { return dynamic_cast<UserInfo_Profile*>(panel->getChildLayerByType(Profile)); };
    ASSERT_TRUE(pumpUntil([&] { return profile() && profile()->hasRecord(); }, 10));
    advance(0.6);

    profile()->onNameWrite(nullptr);
    runFrames(1);
    auto names = childrenOf<PetName>(panel);
    ASSERT_EQ(names.size(), 1u);
    names[0]->getField()->attachWithIME();
    names[0]->getField()->insertText("Cleo");
    tapNode(under(names[0]->getLayout(), "btn_ok"));
    ASSERT_TRUE(pumpUntil([&] { return childrenOf<PetName>(panel).empty(); }, 10));
    // Read as soon as the dialog is gone, with no further wait: the seat must have the new name by
    // then.
    EXPECT_EQ(slot->getOwnSeat()->getNickName(), "Cleo");

    profile()->onHeadTouch();
    runFrames(1);
    auto choosers = childrenOf<SelectHead>(panel);
    ASSERT_EQ(choosers.size(), 1u);
    auto* scroll = dynamic_cast<engine::ScrollView*>(under(choosers[0]->getLayout(), "scroll_head"));
    ASSERT_TRUE(scroll);
    Node* five = nullptr;
    for (Node* c : scroll->getChildren())
        if (c->getTag() == 5) five = c;
    ASSERT_TRUE(five);
    // Ended alone is enough to choose the picture.
    choosers[0]->BtnTouchEvent(five, engine::Widget::TouchEventType::Ended);
    ASSERT_TRUE(pumpUntil([&] { return childrenOf<SelectHead>(panel).empty(); }, 10));
    ASSERT_TRUE(slot->getOwnSeat()->getHeadPicture());
    // The seat holds the code "5", the tag of the chosen picture, and not a file name.
    EXPECT_EQ(slot->getOwnSeat()->getHeadPicture()->getCodeName(), "5");
}

} // namespace
