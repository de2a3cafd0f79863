// The gift-code dialog and the older sign-in on the virtual clock, with
// scripted replies.
#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/scene/DrawState.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ShaderProgram.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"
#include "engine/services/BoxedString.h"
#include "engine/services/Settings.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Menu.h"
#include "game/economy/DayRewardsLayer.h"
#include "game/economy/InfoGift.h"
#include "game/economy/everyDay.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/CustomsScene.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/ZQAnimation.h"
#include "game/social/PetName.h"
#include "game/ui/ZQDialog.h"
#include "game/ui/Loading.h"
#include "game/ui/csDialog.h"
#include "tests/game/economy/EconomyTestSupport.h"

namespace {

using engine::InputSimulator;

engine::Node* find(engine::Node* root, const char* name) { return SlotFunction::seekNodeByName(root, name); }

template <class T>
T* childOf(engine::Node* parent) {
    for (engine::Node* c : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

// Takes a null dialog, so the result of a search can be passed straight in. A dialog without the
// label also gives "<no dialog>".
std::string dialogText(csDialog* d) {
    auto* t = d ? dynamic_cast<engine::Text*>(find(d->getBackground(), "txt_content")) : nullptr;
    return t ? t->getString() : "<no dialog>";
}

// Whether a live request of `owner` is still waiting.
bool waiting(engine::Ref* owner) {
    // An entry can still be in the pending list after its cancellation; it then no longer counts
    // as live.
    for (const auto& r : ZQNetWorking::getInstance()->getPending())
        if (r->live && r->owner == owner) return true;
    return false;
}

// Requests are addressed by their position in the transport's record, in the order sent. A test
// that remembers count() before an action therefore has the index of the request the action sends.
class FreeChipsTest : public economytest::PopupTest {
protected:
    std::string signature() const { return ZQMData::getInstance()->md5key(); }
    const std::string& body(size_t i) const { return transport->records()[i].exchange.body; }
    const std::string& url(size_t i) const { return transport->records()[i].exchange.url; }
};

// --- InfoGift ---

class InfoGiftTest : public FreeChipsTest {
protected:
    InfoGift* open() {
        // Held by the fixture, so the dialog can still be asked for its children after it left the
        // scene.
        gift = InfoGift::create();
        root->addChild(gift.get(), 4);
        runFrames(1);
        return gift.get();
    }
    // Puts the text straight into the field, then uses a real tap, so an overlay above the button
    // would make the step fail.
    void redeem(const std::string& code) {
        gift->getField()->setString(code);
        ASSERT_TRUE(InputSimulator::tap("btn_ok"));
        runFrames(1);
    }
    engine::RefPtr<InfoGift> gift;
};

TEST_F(InfoGiftTest, AnEmptyCodeIsAnsweredLocally) {
    open();
    redeem("");
    EXPECT_EQ(transport->count(), 0u);
    csDialog* d = childOf<csDialog>(gift.get());
    EXPECT_EQ(dialogText(d), ZQMData::getInstance()->ReadXMl("editisnull"));
    // Guards the comparison above: were the text missing from the string table, two empty strings
    // would match and prove nothing.
    EXPECT_FALSE(ZQMData::getInstance()->ReadXMl("editisnull").empty());
    EXPECT_EQ(d->getLocalZOrder(), InfoGift::kDialogZ);
}

TEST_F(InfoGiftTest, TheCodeTravelsEncodedOnceAndEveryReplyShowsItsMsg) {
    // A success, a refusal and a reply with an empty message. The last must still open a dialog,
    // with an empty text, rather than none.
    const struct {
        const char* code;
        const char* msg;
    } replies[] = {{"0001", "Gift received"}, {"0005", "This gift code was used"}, {"0009", ""}};
    open();
    size_t sent = 0;
    for (const auto& r : replies) {
        SCOPED_TRACE(r.code);
        redeem("a b&c");
        ASSERT_EQ(transport->count(), sent + 1);
        EXPECT_NE(url(sent).find("getGift.asp"), std::string::npos);
        // Here the signature stands before the user code, unlike in the feedback requests. The
        // code is encoded once: "a b&c" becomes a%20b%26c.
        EXPECT_EQ(body(sent), "giftCode=a%20b%26c&md5=" + signature() + "&userCode=100234");
        engine::Node* busy = gift->getChildByTag(InfoGift::kLoadingTag);
        ASSERT_NE(dynamic_cast<Loading*>(busy), nullptr);
        EXPECT_EQ(busy->getLocalZOrder(), InfoGift::kLoadingZ);
        // sent is the index of the open request and moves on after the answer: 0, 1, 2 over the
        // three rounds.
        transport->respond(sent++, 200, std::string(R"({"code":")") + r.code + R"(","msg":")" + r.msg + "\"}");
        runFrames(2);
        EXPECT_EQ(gift->getChildByTag(InfoGift::kLoadingTag), nullptr);
        csDialog* d = childOf<csDialog>(gift.get());
        EXPECT_EQ(dialogText(d), r.msg);
        // Removed so that the next round's search finds the new dialog and the tap on btn_ok is
        // not caught by the old one.
        if (d) d->removeFromParent();
    }
}

TEST_F(InfoGiftTest, ATransportFailureRemovesTheOverlayAndReportsTheScreen) {
    open();
    redeem("WELCOME1");
    transport->fail(0, "refused");
    runFrames(2);
    EXPECT_EQ(gift->getChildByTag(InfoGift::kLoadingTag), nullptr);
    // A lost connection shows no dialog here. The host is told instead, with the screen's name as
    // the second text.
    EXPECT_EQ(childOf<csDialog>(gift.get()), nullptr);
    auto events = host->callsTo("appStatistics");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().text(0), "stts_netwarning");
    EXPECT_EQ(events.back().text(1), "InfoGift");
}

TEST_F(InfoGiftTest, LeavingTheStageCancelsTheRedeemThatIsOut) {
    open();
    redeem("WELCOME1");
    ASSERT_TRUE(waiting(gift.get()));
    gift->removeFromParent();  // the overlay holds every touch: the screen goes instead
    runFrames(1);
    // The fixture still holds the dialog, so it outlives its removal. The request must therefore
    // end on leaving the scene, not on destruction.
    EXPECT_EQ(gift->getParent(), nullptr);
    EXPECT_FALSE(waiting(gift.get()));
    transport->respond(0, 200, R"({"code":"0001","msg":"late"})");
    runFrames(2);
    EXPECT_EQ(childOf<csDialog>(gift.get()), nullptr);
}

// --- everyDay ---

std::string days(int today, bool taken, int count = 7) {
    std::string records;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) records += ",";
        records += R"({"i":")" + std::to_string(i) + R"(","PrizeType":")" + (i == 3 ? "0" : "1") +
                   R"(","Prize":")" + std::to_string(i * 1000) + "\"}";
    }
    return R"({"code":"0001","msg":"","param":[{"ContinuousDays":")" + std::to_string(today) +
           R"(","isSignInYorN":")" + (taken ? "1" : "0") + R"(","isContinuousSignIn":[)" + records + "]}]}";
}

class EveryDayTest : public FreeChipsTest {
protected:
    void SetUp() override {
        FreeChipsTest::SetUp();
        // The flight of the chips ends at this shared point, which is fixed here so that the
        // landing can be compared with known numbers.
        CustomsScene::Point_Money = {120, 1210};
        // Stands in for the screen that opens the sign-in, between the root and the panel.
        holder = engine::Node::create();
        root->addChild(holder.get(), 4);
    }
    everyDay* open(const std::string& reply) {
        day = everyDay::create(1);
        day->setLeaveCallback([this] { ++leaves; });
        // The load is not the first request when a test opens the panel twice, so its index is
        // kept for the reply and for checks of its body.
        loadAt = transport->count();
        holder->addChild(day.get());
        runFrames(1);
        EXPECT_EQ(transport->count(), loadAt + 1);
        transport->respond(loadAt, 200, reply);
        runFrames(2);
        return day.get();
    }
    // i counts from 0, so day 3 is button(2). at() throws on an index past the last day.
    engine::Button* button(int i) const {
        return dynamic_cast<engine::Button*>(find(day->getDays().at(static_cast<size_t>(i)), "Btn"));
    }
    // The grey look is a shader on the button's disabled picture, not a separate image. A renderer
    // that cannot be drawn counts as the default look.
    static engine::ProgramKind disabledLook(engine::Button* b) {
        auto* d = dynamic_cast<engine::Drawable*>(b->getRendererDisabled());
        return d ? d->getProgramKind() : engine::ProgramKind::Default;
    }
    engine::RefPtr<engine::Node> holder;
    engine::RefPtr<everyDay> day;
    int leaves = 0;
    size_t loadAt = 0;
};

TEST_F(EveryDayTest, TheLoadIsSignedAndDaysTakeTheirLooksFromTodayAndTaken) {
    for (bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken" : "not taken");
        open(days(3, taken));
        // AccessTpye is 0 for loading the list and 1 for taking a prize. The key goes out in this
        // spelling.
        EXPECT_EQ(body(loadAt), "md5=" + signature() + "&AccessTpye=0&userCode=100234");
        ASSERT_EQ(day->getDays().size(), 7u);
        // Today is index 2. Earlier days are disabled and grey. Later days cannot be pressed but
        // stay bright. Today is enabled and pulsing until taken; then it goes dark without the
        // grey shader.
        const struct {
            int index;
            bool enabled, bright, grey, pulsing;
        } looks[] = {
            {0, false, false, true, false},
            {1, false, false, true, false},
            {2, !taken, !taken, false, !taken},
            {3, false, true, false, false},
            {6, false, true, false, false},
        };
        for (const auto& l : looks) {
            SCOPED_TRACE(l.index);
            engine::Button* b = button(l.index);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->isEnabled(), l.enabled);
            EXPECT_EQ(b->isBright(), l.bright);
            EXPECT_EQ(disabledLook(b) == engine::ProgramKind::Grey, l.grey);
            EXPECT_EQ(b->getActionByTag(everyDay::kPulseTag) != nullptr, l.pulsing);
            auto* date = dynamic_cast<engine::Text*>(find(day->getDays()[static_cast<size_t>(l.index)], "lbl_date"));
            EXPECT_EQ(date->getString(), std::to_string(l.index + 1) + "th");
        }
        // Today is raised and circled by the two emitters, one z-order above its button.
        engine::Widget* today = day->getDays()[2];
        // The day before today serves as the reference for an ordinary panel's z-order.
        EXPECT_EQ(today->getLocalZOrder(), day->getDays()[1]->getLocalZOrder() + 1);
        int emitters = 0;
        for (engine::Node* c : button(2)->getParent()->getChildren())
            if (dynamic_cast<engine::ParticleSystem*>(c)) {
                ++emitters;
                EXPECT_EQ(c->getLocalZOrder(), button(2)->getLocalZOrder() + 1);
            }
        EXPECT_EQ(emitters, 2);
        // Prize type 0 shows coins and type 1 shows chips; day 3 and day 1 cover one each.
        auto* coins = dynamic_cast<engine::ImageView*>(find(today, "img_value"));
        auto* chips = dynamic_cast<engine::ImageView*>(find(day->getDays()[0], "img_value"));
        EXPECT_EQ(coins->getTextureFile(), "ZQCoins.png");
        EXPECT_EQ(chips->getTextureFile(), "ZQChips.png");
        EXPECT_EQ(day->getTodayPrize(), "3000");
        EXPECT_EQ(day->getTodayPrizeType(), "0");
        // The next round opens a new panel in the same holder, so the first has to go.
        day->removeFromParent();
    }
}

TEST_F(EveryDayTest, SevenDaysToARowFirstRowOnTop) {
    // Nine days split into indexes 0 to 6 and 7 to 8. Index 7 starts the second row, so it shares
    // the x of index 0 and has a smaller y, as y grows upwards.
    open(days(9, false, 9));
    auto panels = day->getDays();
    ASSERT_EQ(panels.size(), 9u);
    EXPECT_EQ(panels[0]->getPositionY(), panels[6]->getPositionY());
    EXPECT_GT(panels[0]->getPositionY(), panels[7]->getPositionY());
    EXPECT_EQ(panels[7]->getPositionX(), panels[0]->getPositionX());
    EXPECT_LT(panels[0]->getPositionX(), panels[1]->getPositionX());
    // Today is day 9, so the enabled button lies in the second row: the choice of today does not
    // depend on the first seven.
    EXPECT_TRUE(button(8)->isEnabled());
}

TEST_F(EveryDayTest, APaidTakeCountsUpOnceAndFliesToTheChipCounter) {
    open(days(3, false));
    InputSimulator::tapAt(InputSimulator::centreOf(button(2)));
    runFrames(1);
    ASSERT_EQ(transport->count(), 2u);
    // The prize type sent is that of today's record, 0 for day 3.
    EXPECT_EQ(body(1), "md5=" + signature() + "&AccessTpye=1&userCode=100234&PrizeType=0");
    EXPECT_FALSE(button(2)->isEnabled());  // while the take is out
    // A second tap while the first take is out sends nothing, since the button was disabled as the
    // request left.
    InputSimulator::tapAt(InputSimulator::centreOf(button(2)));
    runFrames(1);
    EXPECT_EQ(transport->count(), 2u);
    transport->respond(1, 200, R"({"code":"0001","msg":"","param":[{"totalMoney":"127000"}]})");
    runFrames(2);
    EXPECT_EQ(ZQMData::getInstance()->money, 127000);
    EXPECT_TRUE(day->isTaken());
    EXPECT_FALSE(button(2)->isEnabled());
    EXPECT_FALSE(button(2)->isBright());
    EXPECT_EQ(button(2)->getActionByTag(everyDay::kPulseTag), nullptr);
    int counters = 0;
    // Each counting label is a child of this type, so exactly one means that the reply started a
    // single count-up.
    for (engine::Node* c : day->getChildren()) counters += dynamic_cast<ZQAnimation*>(c) != nullptr;
    EXPECT_EQ(counters, 1);
    // Long enough on the virtual clock for the count-up and the flight to finish. The landing
    // point has no value before that.
    advance(8);
    ASSERT_TRUE(day->getLanding().has_value());
    // Half a unit of tolerance allows for rounding when the point is converted between the nodes'
    // coordinates.
    EXPECT_NEAR(day->getLanding()->x, CustomsScene::Point_Money.x, 0.5);
    EXPECT_NEAR(day->getLanding()->y, CustomsScene::Point_Money.y, 0.5);
}

TEST_F(EveryDayTest, ARefusedTakeShowsItsMsgAndCountsNothing) {
    open(days(3, false));
    ZQMData::getInstance()->money = 125000;
    InputSimulator::tapAt(InputSimulator::centreOf(button(2)));
    runFrames(1);
    ASSERT_EQ(transport->count(), 2u);
    // The refusal carries a total of 1 on purpose: the balance may be taken over only when the
    // code is 0001.
    transport->respond(1, 200, R"({"code":"0005","msg":"Already received today","param":[{"totalMoney":"1"}]})");
    runFrames(2);
    EXPECT_EQ(dialogText(childOf<csDialog>(day.get())), "Already received today");
    EXPECT_EQ(ZQMData::getInstance()->money, 125000);
    EXPECT_FALSE(day->isTaken());
    EXPECT_EQ(childOf<ZQAnimation>(day.get()), nullptr);
    EXPECT_TRUE(button(2)->isEnabled());  // the take can be tried again
    EXPECT_NE(button(2)->getActionByTag(everyDay::kPulseTag), nullptr);
}

TEST_F(EveryDayTest, AFailedLoadRemovesItAndItsOpenerShowsItsListAgain) {
    const struct {
        const char* name;
        bool transportFails;
        const char* body;
    } failures[] = {{"transport", true, ""}, {"not JSON", false, "<html>"}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        // The counter belongs to the fixture and both failures run in one test, so it starts again
        // at 0.
        leaves = 0;
        day = everyDay::create(1);
        day->setLeaveCallback([this] { ++leaves; });
        const size_t at = transport->count();
        holder->addChild(day.get());
        runFrames(1);
        if (f.transportFails) transport->fail(at, "refused");
        else transport->respond(at, 200, f.body);
        runFrames(2);
        // The panel removes itself in both cases, and its leave callback runs once, which is how
        // the opener learns of it.
        EXPECT_EQ(day->getParent(), nullptr);
        EXPECT_EQ(leaves, 1);
    }
    auto events = host->callsTo("appStatistics");
    // One event for two failures: the lost connection is reported to the host, the unreadable
    // reply is not.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text(1), "everyDay onEnter");
}

TEST_F(EveryDayTest, ClosingCancelsTheTakeAndRunsTheLeaveCallbackOnce) {
    open(days(3, false));
    InputSimulator::tapAt(InputSimulator::centreOf(button(2)));
    runFrames(1);
    // Makes sure that a request is really out; without it the check after closing would pass for
    // nothing.
    ASSERT_TRUE(waiting(day.get()));
    ASSERT_TRUE(InputSimulator::tap("btn_close"));
    runFrames(1);
    EXPECT_EQ(day->getParent(), nullptr);
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(waiting(day.get()));
    transport->respond(1, 200, R"({"code":"0001","msg":"","param":[{"totalMoney":"127000"}]})");
    runFrames(2);
    // The late reply names 127000. The fixture still holds the panel, so it is the cancelled
    // request that keeps the total from being applied.
    EXPECT_NE(ZQMData::getInstance()->money, 127000);
}

// --- DayRewardsLayer ---

std::string freeList(const char* nameType, const char* relief, const char* shareType) {
    return std::string(R"({"code":"0001","msg":"","param":[{"userNameType":")") + nameType +
           R"(","userNamePrize":"5000","reliefCount":"1","isgetreliefMoney":")" + relief +
           R"(","serverreliefMoney":"2000","shareType":")" + shareType + R"(","sharePrize":"3000"}]})";
}

class DayRewardsTest : public FreeChipsTest {
protected:
    void TearDown() override {
        // The observer captures a list that lives in the test's body, so it has to be gone before
        // the screen is torn down.
        ZQNotification::removeAll(&watch);
        FreeChipsTest::TearDown();
    }
    DayRewardsLayer* open(const std::string& reply) {
        layer = DayRewardsLayer::create();
        root->addChild(layer.get(), 4);
        runFrames(1);
        // Expects the list to be the first request of the test, so this can be called once per
        // test. The test with several lists creates the layer itself.
        EXPECT_EQ(transport->count(), 1u);
        EXPECT_EQ(body(0), "md5=" + signature() + "&userCode=100234");
        EXPECT_NE(url(0).find("freeMoney.asp"), std::string::npos);
        transport->respond(0, 200, reply);
        advance(1.0);  // the reply, then the fade in
        return layer.get();
    }
    // Gives null once a row was removed, because its button goes with it.
    engine::Widget* button(const char* name) const { return layer->getButton(name); }
    void press(const char* name) {
        ASSERT_NE(button(name), nullptr) << name;
        InputSimulator::tapAt(InputSimulator::centreOf(button(name)));
        runFrames(1);
    }
    // Asks the list's items rather than searching the tree, so it tells whether the row still
    // takes up a place in the list.
    bool inList(const char* row) const {
        for (engine::Widget* item : layer->getList()->getItems())
            if (item->getName() == row) return true;
        return false;
    }
    std::string rowText(const char* row, const char* label) const {
        auto* t = dynamic_cast<engine::Text*>(find(find(layer.get(), row), label));
        return t ? t->getString() : "<none>";
    }
    ZQDialog* reply() const { return childOf<ZQDialog>(layer.get()); }
    economytest::Watch watch;
    engine::RefPtr<DayRewardsLayer> layer;
};

// For nickname and share, 2 asks for an action first, 0 is ready to take and 1 is done, which
// removes the row. The supply row has just two cases: 0 keeps it and 1 removes it.
TEST_F(DayRewardsTest, RowsTakeTheirStatesFromTheListAndADoneRowGoes) {
    const struct {
        const char *nameType, *relief, *shareType;
        bool nickname, supply, share;
        int nameState, shareState;
    } cases[] = {
        {"2", "0", "2", true, true, true, DayRewardsLayer::StateAction, DayRewardsLayer::StateAction},
        {"1", "1", "0", false, false, true, DayRewardsLayer::StateDone, DayRewardsLayer::StateReady},
        {"0", "0", "1", true, true, false, DayRewardsLayer::StateReady, DayRewardsLayer::StateDone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.nameType) + c.relief + c.shareType);
        if (layer) layer->removeFromParent();
        // Each round sends its own list request, so the index is taken from the record before the
        // layer enters.
        const size_t at = transport->count();
        layer = DayRewardsLayer::create();
        root->addChild(layer.get(), 4);
        runFrames(1);
        // No rule is set, so the list waits for this answer, and the rows are checked only after
        // the frames that follow.
        transport->respond(at, 200, freeList(c.nameType, c.relief, c.shareType));
        runFrames(2);
        EXPECT_EQ(inList("nickname"), c.nickname);
        EXPECT_EQ(inList("supply"), c.supply);
        EXPECT_EQ(inList("dailyshare"), c.share);
        // A done row goes with its button.
        EXPECT_EQ(button("btn_name") != nullptr, c.nickname);
        if (c.nickname) {
            EXPECT_EQ(DayRewardsLayer::stateOf(button("btn_name")), c.nameState);
        }
        if (c.share) {
            EXPECT_EQ(DayRewardsLayer::stateOf(button("btn_share")), c.shareState);
        }
        if (c.supply) {
            EXPECT_EQ(rowText("supply", "lbl_prize"), "2000");
            EXPECT_EQ(rowText("supply", "lbl_progress"), "1");
            auto* icon = dynamic_cast<engine::ImageView*>(find(find(layer.get(), "supply"), "img_icon"));
            EXPECT_EQ(icon->getTextureFile(), DayRewardsLayer::kReceiveIcon);
        }
        if (c.share) {
            auto* icon = dynamic_cast<engine::ImageView*>(find(find(layer.get(), "dailyshare"), "img_icon"));
            // Unlike the supply row, the share row changes its icon: the receive icon appears only
            // when the prize can be taken at once.
            EXPECT_EQ(icon->getTextureFile() == DayRewardsLayer::kReceiveIcon, c.shareState == 0);
            EXPECT_EQ(rowText("dailyshare", "lbl_prize"), "3000");
        }
    }
}

TEST_F(DayRewardsTest, ActionsNeededFirstLeadToTheShopTheNicknameDialogOrTheShare) {
    // Both 2s put the nickname and share buttons into the state in which pressing leads somewhere
    // else before a prize can be taken.
    open(freeList("2", "0", "2"));
    std::vector<std::string> jumps;
    ZQNotification::add(&watch, [&](engine::Ref* o) {
        if (auto* s = dynamic_cast<engine::BoxedString*>(o)) jumps.push_back(s->getValue());
    }, "N_JUMPTO");
    // The list reply says nothing about the week prize, so its state is set by hand to reach this
    // branch.
    DayRewardsLayer::setState(button("btn_week"), DayRewardsLayer::StateAction);
    press("btn_week");
    // The notification carries the name of the lobby button to go to, as a boxed string.
    EXPECT_EQ(jumps, std::vector<std::string>{"btn_sale"});
    press("btn_name");
    PetName* name = childOf<PetName>(layer.get());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getLocalZOrder(), DayRewardsLayer::kPetNameZ);
    // The dialog lies above the list and would catch the next tap.
    name->removeFromParent();
    // Sharing switched on: the host shares the shop's text and nothing is posted.
    ZQMData::getInstance()->SetIsShare(true);
    press("btn_share");
    ASSERT_EQ(host->countOf("share"), 1u);
    EXPECT_EQ(host->callsTo("share")[0].text(2), ZQMData::getInstance()->ReadXMl("shopsharetext"));
    // Switched off: the share reward is asked for at once.
    ZQMData::getInstance()->SetIsShare(false);
    press("btn_share");
    ASSERT_EQ(transport->count(), 2u);
    // This is share.asp. A share button that is ready to take uses freeMoneyShare.asp instead, as
    // the test of the takes shows.
    EXPECT_NE(url(1).find("share.asp"), std::string::npos);
    EXPECT_EQ(body(1), "userCode=100234&md5=" + signature());
    EXPECT_EQ(transport->count(), 2u);
}

TEST_F(DayRewardsTest, TheSupportButtonCopiesTheContactFromTheSettings) {
    open(freeList("2", "0", "2"));
    press("btn_qq");
    ASSERT_EQ(host->countOf("copy"), 1u);
    EXPECT_EQ(host->callsTo("copy")[0].text(0), engine::Settings::get().supportContact());
    // The count is still 1, the list itself: the contact comes from the settings and is copied by
    // the host without a request.
    EXPECT_EQ(transport->count(), 1u);
}

TEST_F(DayRewardsTest, EachTakeIsSignedAndItsReplySetsTheBalanceAndShowsADialog) {
    // The space and the ampersand prove that the nickname request encodes the name; a raw & would
    // split it into two fields.
    ZQMData::getInstance()->userName = "a b&c";
    const std::string sig = signature();
    // The order of user code and signature differs from page to page, so each body is written out
    // in full. The share reply has an empty message, and the dialog then shows the prize from the
    // list, 3000.
    const struct {
        const char* button;
        const char* page;
        std::string body;
        const char* msg;
        const char* shown;
        const char* rowGone;  // null: none
    } takes[] = {
        {"btn_supply", "getReliefMoney.asp", "userCode=100234&md5=" + sig, "Relief chips received",
         "Relief chips received", "supply"},
        {"btn_share", "freeMoneyShare.asp", "md5=" + sig + "&userCode=100234", "", "3000", "dailyshare"},
        {"btn_week", "getWeekPrize.asp", "md5=" + sig + "&userCode=100234&weekType=0", "Week prize received",
         "Week prize received", nullptr},
        {"btn_name", "nickname.asp", "userName=a%20b%26c&userCode=100234&md5=" + sig, "Nickname prize",
         "Nickname prize", "nickname"},
    };
    // All states are 0, so each of the four buttons takes its prize directly.
    open(freeList("0", "0", "0"));
    int balance = 130000;
    for (const auto& t : takes) {
        SCOPED_TRACE(t.button);
        const size_t at = transport->count();
        press(t.button);
        ASSERT_EQ(transport->count(), at + 1);
        EXPECT_NE(url(at).find(t.page), std::string::npos);
        EXPECT_EQ(body(at), t.body);
        // The busy overlay lies over the list while a take is out and must be gone after the
        // reply, or the next press would not get through.
        ASSERT_NE(layer->getChildByTag(DayRewardsLayer::kBusyTag), nullptr);
        transport->respond(at, 200, std::string(R"({"code":"0001","msg":")") + t.msg +
                                        R"(","param":[{"totalMoney":")" + std::to_string(balance) + "\"}]}");
        runFrames(2);
        EXPECT_EQ(layer->getChildByTag(DayRewardsLayer::kBusyTag), nullptr);
        EXPECT_EQ(ZQMData::getInstance()->money, balance);
        ZQDialog* d = reply();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getLabel()->getString(), t.shown);
        EXPECT_EQ(d->getLocalZOrder(), DayRewardsLayer::kDialogZ);
        if (t.rowGone) {
            EXPECT_FALSE(inList(t.rowGone));
        }
        d->removeFromParent();
        // Each reply names another total, from 130000 up to 133000, so a balance left over from
        // the take before would be noticed.
        balance += 1000;
    }
    // The week row stays in the list after its take; its button is disabled and marked as done
    // instead.
    EXPECT_FALSE(button("btn_week")->isEnabled());
    EXPECT_EQ(DayRewardsLayer::stateOf(button("btn_week")), DayRewardsLayer::StateDone);
}

TEST_F(DayRewardsTest, ARefusedTakeShowsItsMsgAndKeepsTheRow) {
    open(freeList("0", "0", "0"));
    ZQMData::getInstance()->money = 125000;
    press("btn_supply");
    // Index 1, since 0 was the list. The total of 1 in this refusal must not reach the balance.
    transport->respond(1, 200, R"({"code":"0005","msg":"Already received today","param":[{"totalMoney":"1"}]})");
    runFrames(2);
    ASSERT_NE(reply(), nullptr);
    EXPECT_EQ(reply()->getLabel()->getString(), "Already received today");
    EXPECT_EQ(ZQMData::getInstance()->money, 125000);
    // The row goes only on success, so the player can try again.
    EXPECT_TRUE(inList("supply"));
    // Its OK goes through the list's own handling and removes it.
    reply()->getButton(BtnOK)->activate();
    EXPECT_EQ(reply(), nullptr);
}

TEST_F(DayRewardsTest, TheDailyButtonSwapsTheListForTheSignInUntilItLeaves) {
    open(freeList("0", "0", "0"));
    press("btn_daily");
    everyDay* day = childOf<everyDay>(layer.get());
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->getLocalZOrder(), DayRewardsLayer::kSignInZ);
    // The sign-in takes the list's place on the same screen; the list is hidden, not removed, and
    // keeps its rows.
    EXPECT_FALSE(layer->getList()->isVisible());
    runFrames(1);
    ASSERT_EQ(transport->count(), 2u);
    transport->fail(1, "refused");  // a failed load removes the sign-in: the list shows again
    runFrames(2);
    EXPECT_EQ(childOf<everyDay>(layer.get()), nullptr);
    // The sign-in's leave callback brings the list back, and it runs for a failed load as well as
    // for a normal close.
    EXPECT_TRUE(layer->getList()->isVisible());
}

TEST_F(DayRewardsTest, LeavingTheStageCancelsATakeThatIsOut) {
    open(freeList("0", "0", "0"));
    press("btn_supply");
    ASSERT_TRUE(waiting(layer.get()));
    // The fixture's reference keeps the layer alive, so the cancellation has to come from leaving
    // the scene.
    layer->removeFromParent();
    runFrames(1);
    EXPECT_FALSE(waiting(layer.get()));
    transport->respond(1, 200, R"({"code":"0001","msg":"late","param":[{"totalMoney":"999"}]})");
    runFrames(2);
    // The late reply would set the balance to 999, a value that nothing else in the test produces.
    EXPECT_NE(ZQMData::getInstance()->money, 999);
}

} // namespace
