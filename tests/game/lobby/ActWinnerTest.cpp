// The tournament's result dialogs at a table: the win dialog's roll-up and its
// prize claim over a scripted HTTP transport, and the loss dialog's buttons;
// the follow prompt of the table's queue and its one answer.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/Widget.h"
#include "game/framework/AppStatistics.h"
#include "engine/services/Settings.h"
#include "game/framework/ZQNotification.h"
#include "game/lobby/Act_Winner.h"
#include "game/lobby/act_Attention.h"
#include "game/slot/SlotScreens.h"
#include "game/ui/csDialog.h"
#include "tests/game/slot/SlotSpinSupport.h"
#include "tests/support/TestHost.h"

namespace {

using engine::InputSimulator;

// The layout's 90 frames at the layout format's frame interval.
constexpr float kRollStart = 90 * engine::Timeline::kFrameInterval * 2 / 3;

// The tests open both dialogs through the Slot's own calls and find them again by the queue's
// popup tag. The helpers return null when nothing of the expected class sits there, so callers
// check the pointer first.
class ActWinnerTest : public slottest::SlotSpinTest {
protected:
    // The base set-up has to come first, since the table is taken from it. A failed ASSERT here
    // makes the test framework skip the test body, so tests can use `slot` unchecked.
    void SetUp() override {
        slottest::SlotSpinTest::SetUp();
        slot = table();
        ASSERT_NE(slot, nullptr);
    }
    // A `bonus` of -1 or 0 means no bonus. One frame runs before the lookup by tag.
    Act_Winner* win(int place, int prize, int bonus, int selfid) {
        slot->ShowActivityWin(place, prize, bonus, selfid);
        runFrames(1);
        return dynamic_cast<Act_Winner*>(slot->getChildByTag(Slot::kQueuePopupTag));
    }
    Act_Winner_Lose* lose(int place, int amount) {
        slot->ShowActivityLose(place, amount);
        runFrames(1);
        return dynamic_cast<Act_Winner_Lose*>(slot->getChildByTag(Slot::kQueuePopupTag));
    }
    static engine::Node* under(engine::Node* n, const std::string& name) { return SlotFunction::seekNodeByName(n, name); }
    static std::string text(engine::Node* n, const std::string& name) {
        auto* t = dynamic_cast<engine::LabelWidget*>(under(n, name));
        return t ? t->getString() : "<none>";
    }
    // Also false when there is no button at all, so a false result alone does not prove that
    // btn_ok exists.
    static bool okEnabled(engine::Node* d) {
        auto* ok = dynamic_cast<engine::Widget*>(under(d, "btn_ok"));
        return ok && ok->isEnabled();
    }
    // Taps at the node's position instead of calling its callback, so the input path is tested
    // too. The ASSERT leaves only this helper; the calling test runs on.
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        InputSimulator::tapAt(InputSimulator::centreOf(n));
        runFrames(1);
    }
    // Gives indices into the transport's exchanges, and only for claims still unanswered. An
    // answered claim drops out, so a second attempt counts 1 again, not 2.
    std::vector<size_t> claims() const {
        std::vector<size_t> out;
        for (size_t i : http->waiting())
            if (http->at(i).exchange.url.find("mailOperate.asp") != std::string::npos) out.push_back(i);
        return out;
    }
    // Looks at direct children only and returns the first match.
    static csDialog* dialogOf(engine::Node* n) {
        for (engine::Node* c : n->getChildren())
            if (auto* d = dynamic_cast<csDialog*>(c)) return d;
        return nullptr;
    }
    // The win dialog with its roll finished and OK usable.
    Act_Winner* ready(int selfid = 881) {
        // Place 2 with a prize of 150000 and no bonus, the shortest way to a usable OK. The time
        // advanced has to outlast the roll, or the tap on OK would send no claim.
        Act_Winner* d = win(2, 150000, -1, selfid);
        if (d) advance(kRollStart + 3.1);
        return d;
    }
};

// Each row brackets its moment by a tenth of a second: OK must still be off at `okAt` - 0.1 and on
// at `okAt` + 0.1, so both an early and a late release fail.
TEST_F(ActWinnerTest, RollUpEnablesOkOnlyWhenItsAnimationEnds) {
    struct Case {
        const char* name;
        int bonus;
        bool chipsNode;    // the layout's "ZQChips", whose place the prop icon takes
        float okAt;        // seconds after the dialog enters
        std::string shown; // the value label at the end
        bool icon;
        bool brokenProps = false;  // the prop layout cannot be loaded
    };
    const Case cases[] = {
        {"no bonus", -1, true, ActWinnerSchedule::okWithoutBonus(kRollStart), "150,000", false},
        {"bonus 0", 0, true, ActWinnerSchedule::okWithoutBonus(kRollStart), "150,000", false},
        {"bonus", 180000, true, ActWinnerSchedule::okWithBonus(kRollStart, true), "180,000", true},
        {"bonus without ZQChips", 180000, false, ActWinnerSchedule::okWithBonus(kRollStart, false), "180,000", false},
        {"bonus without a prop layout", 180000, true, ActWinnerSchedule::okWithBonus(kRollStart, false), "180,000", false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the dialog is opened, so that it meets the broken layout. Nothing in the
        // loop restores the file, which is why this row has to stay last.
        if (c.brokenProps) writeFixture("GProps/Props_3.csb", "{not a layout");
        Act_Winner* d = win(2, 150000, c.bonus, 881);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getLocalZOrder(), Slot::kActivityZ);
        EXPECT_EQ(text(d, "txt_ranking"), "2");
        // The node is taken away after the dialog has entered but before its bonus stage, so this
        // row covers a dialog that finds no place for the icon when it needs one.
        if (!c.chipsNode) under(d, "ZQChips")->removeFromParent();
        EXPECT_FALSE(okEnabled(d));
        advance(c.okAt - 0.1);
        EXPECT_FALSE(okEnabled(d));
        advance(0.2);
        EXPECT_TRUE(okEnabled(d));
        EXPECT_EQ(text(d, "txt_value"), c.shown);
        EXPECT_EQ(under(d, "ZQProps") != nullptr, c.icon);
        // The chips stay unless the test removed them or the icon took their place. With the
        // broken layout `chipsNode` is true and `icon` false, so they must remain; in the plain
        // bonus row both are true, so they must be gone.
        EXPECT_EQ(under(d, "ZQChips") != nullptr, c.chipsNode && !c.icon);
        // All rows share one popup tag, so the old dialog must leave before the next row looks its
        // own up.
        d->removeFromParent();
        runFrames(1);
    }
}

// Prize 1000 and bonus 5000 differ, so the label tells the two rolls apart: it rests on 1,000
// after the first and reaches 5,000, not the sum 6,000, after the second.
TEST_F(ActWinnerTest, TheBonusRollsFromThePrizeAfterTheFirstRoll) {
    Act_Winner* d = win(1, 1000, 5000, 881);
    ASSERT_NE(d, nullptr);
    advance(kRollStart + ActWinnerSchedule::kRoll + 0.1);
    EXPECT_EQ(text(d, "txt_value"), "1,000");
    // The schedule counts from the dialog's entry, so the time already advanced is subtracted. The
    // clock then stands 0.1 s past the end of the bonus roll.
    advance(ActWinnerSchedule::bonusStart(kRollStart, true) + ActWinnerSchedule::kBonusRoll -
            (kRollStart + ActWinnerSchedule::kRoll + 0.1) + 0.1);
    EXPECT_EQ(text(d, "txt_value"), "5,000");
    EXPECT_FALSE(okEnabled(d));  // the label's pulse is still running
}

TEST_F(ActWinnerTest, CollectClaimsTheRecordAndActsOnTheAnswer) {
    // Fail breaks the transport, while Garbage arrives as a normal 200 whose body cannot be
    // parsed. Both must end in the same connection-lost dialog.
    enum Send { Ok, Refused, Fail, Garbage };
    struct Case {
        const char* name;
        Send send;
        int money;
        bool dialogGone;       // the result dialog removed by the answer
        int shownDialog;       // csDialog type shown, -1: none
    };
    const Case cases[] = {
        {"credited", Ok, 275000, true, -1},
        {"refused", Refused, 1000, false, DialogTips},
        {"transport failure", Fail, 1000, false, DialogConnectionLost},
        {"not JSON", Garbage, 1000, false, DialogConnectionLost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each row, because the credited row leaves 275000 behind and the later rows
        // expect an unchanged 1000.
        ZQMData::getInstance()->money = 1000;
        Act_Winner* d = ready();
        ASSERT_NE(d, nullptr);
        // The credited answer takes the dialog off its parent, and the checks below still read it.
        // Without this reference the pointer could dangle.
        engine::RefPtr<Act_Winner> held(d);
        tap(under(d, "btn_ok"));
        ASSERT_EQ(claims().size(), 1u);
        const auto& exchange = http->at(claims()[0]).exchange;
        EXPECT_EQ(exchange.tag, "getgold");
        // The selfid is the one given to `ready`, 881 by default, so the claim names the record
        // the dialog was opened with.
        EXPECT_EQ(exchange.body, "md5=" + ZQMData::getInstance()->md5key() + "&userCode=100234&selfid=881");
        // The loading child must be there while the claim is out and gone after every kind of
        // answer, failures included.
        EXPECT_NE(d->getChildByTag(Act_Winner::kLoadingTag), nullptr);
        if (c.send == Fail) http->fail(claims()[0], "refused");
        else
            http->respond(claims()[0], 200,
                          c.send == Ok        ? R"({"code":"0001","msg":"Prize received.","param":[{"totalMoney":"275000"}]})"
                          : c.send == Refused ? R"({"code":"0010","msg":"Already received","param":[]})"
                                              : "{oops");
        runFrames(2);
        EXPECT_EQ(d->getChildByTag(Act_Winner::kLoadingTag), nullptr);
        // totalMoney replaces the balance and is not added to it: 1000 becomes 275000, not 276000.
        EXPECT_EQ(ZQMData::getInstance()->money, c.money);
        EXPECT_EQ(d->getParent() == nullptr, c.dialogGone);
        csDialog* shown = dialogOf(d);
        if (c.shownDialog < 0) {
            EXPECT_EQ(shown, nullptr);
        } else {
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->getType(), c.shownDialog);
            EXPECT_EQ(shown->getLocalZOrder(), Act_Winner::kDialogZ);
            // Calls the OK handler directly with the Ended event, so the result does not depend on
            // where the message dialog is drawn.
            shown->okTouchcallback(shown->safeGetChildByName("btn_ok"), engine::Widget::TouchEventType::Ended);
            runFrames(1);
            if (c.send == Refused) {
                // Its OK closes the whole result dialog.
                EXPECT_EQ(d->getParent(), nullptr);
            } else {
                // Only the message goes; collect can be tried again.
                EXPECT_EQ(dialogOf(d), nullptr);
                ASSERT_EQ(d->getParent(), slot);
                // Proves that the button works again after a failure: a new claim goes out.
                tap(under(d, "btn_ok"));
                EXPECT_EQ(claims().size(), 1u);
                // Answers the repeated claim so that none is left waiting for the next row, whose
                // count must be exactly 1.
                http->fail(claims()[0], "refused");
                runFrames(2);
            }
        }
        if (d->getParent()) d->removeFromParent();
        runFrames(1);
    }
}

// The answer is a valid credit of 275000, so a balance still at 1000 can only mean that it was
// dropped.
TEST_F(ActWinnerTest, ATableLeftDuringTheClaimDropsTheAnswer) {
    Act_Winner* d = ready();
    ASSERT_NE(d, nullptr);
    tap(under(d, "btn_ok"));
    ASSERT_EQ(claims().size(), 1u);
    // The index is kept because the claim is answered after the table has gone. From then on the
    // test reads only the balance, not the dialog pointer.
    const size_t claim = claims()[0];
    ZQMData::getInstance()->money = 1000;
    root->showScreen(nullptr, GameScene::ModeSlot, false);
    runFrames(2);
    http->respond(claim, 200, R"({"code":"0001","msg":"","param":[{"totalMoney":"275000"}]})");
    runFrames(2);
    EXPECT_EQ(ZQMData::getInstance()->money, 1000);
}

TEST_F(ActWinnerTest, LossShowsPlaceAndAmountAndItsButtons) {
    Act_Winner_Lose* d = lose(15, 5000000);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(text(d, "txt_last"), "5,000,000");
    EXPECT_EQ(text(d, "txt_ranking"), "15");
    engine::Node* ranking = under(d, "txt_ranking");
    engine::Node* picture = under(d, "img_ranking");
    ASSERT_TRUE(ranking && picture);
    EXPECT_TRUE(picture->isVisible());
    // The picture starts where the number ends: the label's x plus its width times its scale. A
    // longer place number therefore pushes it further right.
    EXPECT_FLOAT_EQ(picture->getPositionX(), ranking->getPositionX() + ranking->getContentSize().width * ranking->getScaleX());
    tap(under(d, "btn_close"));
    EXPECT_EQ(slot->getChildByTag(Slot::kQueuePopupTag), nullptr);

    // The shop button leaves the level for the lobby.
    d = lose(15, 5000000);
    ASSERT_NE(d, nullptr);
    // Counted before the tap, so the check measures the one new lobby entry whatever number came
    // before.
    const size_t entries = lobbyEntries();
    tap(under(d, "btn_ok"));
    runFrames(2);
    EXPECT_EQ(lobbyEntries(), entries + 1);
}

// Watches three things for each prompt: the frames sent on the table's socket, the calls made to
// the host and the notification that ends the queue's step.
class FollowPromptTest : public slottest::SlotSpinTest {
protected:
    void SetUp() override {
        slottest::SlotSpinTest::SetUp();
        host = std::make_unique<TestHost>();
        slot = table();
        ASSERT_NE(slot, nullptr);
        // `probe` serves only as the observer's key. The handler captures this fixture, so it has
        // to be removed in TearDown before the fixture goes.
        ZQNotification::add(probe.get(), [this](engine::Ref*) { ++ends; }, "N_SLOTFINISHCALLBACK");
    }
    void TearDown() override {
        ZQNotification::removeAll(probe.get());
        host.reset();
        slottest::SlotSpinTest::TearDown();
    }
    // Compares whole frames, so the order of keys and the spacing count as well. For 7 the frame
    // must read {"WebType":"effects_FBfollow","prizeNumber":7}.
    int answers(int prize) const {
        const std::string frame = R"({"WebType":"effects_FBfollow","prizeNumber":)" + std::to_string(prize) + "}";
        int n = 0;
        for (const auto& f : socket->at(conn).sent) n += f == frame;
        return n;
    }
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        InputSimulator::tapAt(InputSimulator::centreOf(n));
        runFrames(1);
    }
    // Adds the prompt by hand, with the z-order and tag the queue's popups use, so its removal can
    // be checked through the tag.
    act_Attention* prompt() {
        act_Attention* p = act_Attention::create();
        slot->addChild(p, Slot::kActivityZ, Slot::kQueuePopupTag);
        runFrames(1);
        return p;
    }
    std::unique_ptr<TestHost> host;
    engine::RefPtr<engine::Node> probe{engine::Node::create()};
    // Runs on through the whole test, so the three prompts must bring it to 1, 2 and 3.
    int ends = 0;
};

TEST_F(FollowPromptTest, EachPromptSendsOneAnswerAndEndsItsStepOnce) {
    // Left alone: "later" after 8 s, once.
    prompt();
    advance(act_Attention::kWait - 0.1);
    EXPECT_EQ(answers(act_Attention::kLater), 0);
    advance(0.2);
    EXPECT_EQ(answers(act_Attention::kLater), 1);
    EXPECT_EQ(slot->getChildByTag(Slot::kQueuePopupTag), nullptr);
    EXPECT_EQ(ends, 1);
    // Longer than one full wait, so a timer that repeated would send a second answer here.
    advance(10);
    EXPECT_EQ(answers(act_Attention::kLater), 1);

    // Following: 7 once, the social page opened, no later answer.
    act_Attention* p = prompt();
    tap(SlotFunction::seekNodeByName(p, "btn_like"));
    // Outlasts the wait again: following must have cancelled the pending "later", whose count
    // stays at 1 from the first prompt.
    advance(10);
    EXPECT_EQ(answers(act_Attention::kFollow), 1);
    EXPECT_EQ(answers(act_Attention::kLater), 1);
    const auto urls = host->callsTo("GoToUrl");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].text(0), engine::Settings::get().socialPageUrl());
    EXPECT_EQ(ends, 2);

    // The table left while it shows: nothing sent, the step still ended once.
    prompt();
    // Leaves the table before the wait is over. No answer may go out, yet the step's end must
    // still be announced, or `ends` would stay at 2.
    root->showScreen(nullptr, GameScene::ModeSlot, false);
    runFrames(2);
    advance(10);
    EXPECT_EQ(answers(act_Attention::kLater), 1);
    EXPECT_EQ(answers(act_Attention::kFollow), 1);
    EXPECT_EQ(ends, 3);
}

} // namespace
