// The free-spin popups at a table on a scripted room socket: the run's total
// and the share offer at the end of a run, and a share another player sent.
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/widgets/Text.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/slot/freeSpinGetMoney.h"
#include "game/slot/getFreeSpin.h"
#include "game/slot/sharefreespin.h"
#include "game/ui/NetSprite.h"
#include "game/ui/csDialog.h"
#include "tests/game/slot/SlotSpinSupport.h"

namespace {

using engine::InputSimulator;
using slottest::gameEnd;
using slottest::view;

// Requests are matched as whole strings, so a change of key order or spacing in the sent JSON
// makes sentCount miss them.
const char* const kShareFrame = R"({"WebType":"SendFreeTrun"})";
const char* const kClaimFrame = R"({"WebType":"SendGetFreeSpin"})";

// Plays a free-spin run to its end on a scripted socket and finds the popups among the table's
// children. endRun brings up the total, offerAfterTotal closes it and returns the share offer, and
// freshTable lets one test go through several rounds.
class FreeSpinPopupsTest : public slottest::SlotSpinTest {
protected:
    // Looks at direct children only and returns the first of type T, or null; a popup nested
    // deeper isn't found.
    template <class T>
    T* childOf(engine::Node* parent) const {
        for (engine::Node* c : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    // A new table once the last one has gone, on a new socket.
    Slot* freshTable(const std::string& reply = roomState()) {
        // Showing no screen and running a frame takes the old table down before its socket is
        // replaced. The rounds that expect exactly one sent frame rely on the new socket starting
        // with an empty record.
        root->showScreen(nullptr, GameScene::ModeSlot, false);
        runFrames(1);
        newSocketTransport();
        ZQSound::getInstance()->preloadMusic(1, ZQMData::Multi);  // the level's sounds, as a join loads them
        return table(reply);
    }
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        InputSimulator::tapAt(InputSimulator::centreOf(n));
        runFrames(1);
    }
    int sentCount(const std::string& frame) const {
        int n = 0;
        for (const auto& f : socket->at(conn).sent) n += f == frame;
        return n;
    }
    // Counts over the whole audio log, so a test compares with a count taken earlier instead of
    // expecting 1.
    static int plays(int effect) {
        int n = 0;
        for (const auto& c : engine::AudioEngine::instance().callsTo("playEffect"))
            n += c.file == "music/effic_" + std::to_string(effect) + ".wav";
        return n;
    }
    std::string labelText(engine::Node* root, const char* name) {
        auto* l = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(root, name));
        return l ? l->getString() : "<none>";
    }
    // The last free spin: 4000 won over the run, shareable.
    void endRun(bool shareable = true, bool inFreeMode = false) {
        // In free mode the request must appear without a tap; otherwise the spin button starts it.
        // Either way the request has to be out before the reply is given.
        if (inFreeMode) {
            advance(1.8);  // the table starts the free spin itself
            EXPECT_EQ(requests().size(), 1u);
        } else {
            tapSpin();
            advance(0.6);
        }
        // freeCount 0 ends the run and freeSpinGetMoney carries its total. When the run isn't
        // shareable, the isShareFreeSpin key is left out altogether rather than sent as 0.
        answer(gameEnd("0001", R"({"totalMoney":130000,"getMoney":0,"freeCount":0,"freeSpinGetMoney":4000,)" +
                                   std::string(shareable ? R"("isShareFreeSpin":1,)" : "") + R"("viewSet":)" +
                                   view(15, 3) + "}"));
        // Waits up to 10 s in steps of 0.1 for the total to show and gives up silently, so the
        // caller has to check that the popup is there.
        for (int i = 0; i < 100 && !childOf<freeSpinGetMoney>(slot); ++i) advance(0.1);
    }
    // Returns null when the total or the offer is missing. It uses EXPECT with an early return
    // because ASSERT needs a void function, so callers must check the result.
    sharefreespin* offerAfterTotal() {
        endRun();
        freeSpinGetMoney* total = childOf<freeSpinGetMoney>(slot);
        EXPECT_NE(total, nullptr);
        if (!total) return nullptr;
        tap(SlotFunction::seekNodeByName(total, "btn_ok"));
        advance(0.2);
        return childOf<sharefreespin>(slot);
    }
};

TEST_F(FreeSpinPopupsTest, TheRunsTotalShowsAndClosesAtOkOrAfterFiveSecondsWithOneQueueStep) {
    for (bool byOk : {true, false}) {
        SCOPED_TRACE(byOk ? "OK" : "5 s");
        engine::LogCapture log;
        // One free spin left puts the table in free mode, which endRun(false, true) relies on to
        // get its request without a tap.
        slot = freshTable(slottest::with(roomState(), "\"freeCount\":0", "\"freeCount\":1"));
        ASSERT_NE(slot, nullptr);
        advance(0.3);
        EXPECT_EQ(labelText(slot, "lbl_free_count"), "1");
        const int effects = plays(effic_FreeSpinWin);
        endRun(false, true);
        freeSpinGetMoney* total = childOf<freeSpinGetMoney>(slot);
        ASSERT_NE(total, nullptr);
        EXPECT_EQ(plays(effic_FreeSpinWin), effects + 1);
        EXPECT_EQ(total->getLocalZOrder(), Slot::kFreeSpinPopupZ);
        EXPECT_EQ(labelText(total, "txt_content"), "4000");
        // The table's amount is already back to 0 while the popup still shows 4000, so the label
        // doesn't follow the table's value.
        EXPECT_EQ(slot->getSpin().freeSpinGetMoney, 0);
        EXPECT_EQ(slot->getQueue().current(), "TypefreeSpinGetMoney");
        EXPECT_EQ(labelText(slot, "lbl_free_count"), "0");
        // After 3.0 s the popup still holds its queue step; another 2.1 s makes 5.1 s, just past
        // the automatic close.
        advance(3.0);
        EXPECT_EQ(slot->getQueue().current(), "TypefreeSpinGetMoney");
        if (byOk) tap(SlotFunction::seekNodeByName(total, "btn_ok"));
        else advance(2.1);
        EXPECT_EQ(childOf<freeSpinGetMoney>(slot), nullptr);
        advance(0.5);
        EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
        EXPECT_TRUE(slot->isSpinButtonEnabled());
        EXPECT_EQ(childOf<sharefreespin>(slot), nullptr);
        // The capture began before the table was built, so a queue complaint from earlier in the
        // round is found here too.
        EXPECT_FALSE(log.contains("roll end list finish error")) << log.text();
        EXPECT_FALSE(log.contains("ignored")) << log.text();
    }
}

TEST_F(FreeSpinPopupsTest, ShareAnswersTable) {
    struct Case {
        const char* name;
        const char* answer;  // null: silence, then a late "0001"
        int dialogType;      // -1: removed at once
        const char* text;
    };
    const Case cases[] = {
        {"0001", R"({"WebType":"SendFreeTrun","code":"0001","msg":""})", -1, ""},
        {"0007", R"({"WebType":"SendFreeTrun","code":"0007","msg":"Nothing to share"})", DialogTips, "Nothing to share"},
        {"no code", R"({"WebType":"SendFreeTrun","msg":"x"})", DialogConnectionLost, ""},
        {"silence, then late", nullptr, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        slot = freshTable();
        ASSERT_NE(slot, nullptr);
        sharefreespin* offer = offerAfterTotal();
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->getLocalZOrder(), Slot::kFreeSpinPopupZ);
        EXPECT_EQ(offer->getPosition(), engine::Vec2(0, 0));
        // The queue already stands at "TypeFinish" while the offer is open, so the disabled spin
        // button, not the queue step, shows that the round is still held up.
        EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
        EXPECT_FALSE(slot->isSpinButtonEnabled());
        ASSERT_NE(offer->getOffer(), nullptr);
        tap(offer->getOffer()->safeGetChildByName("btn_ok"));
        EXPECT_EQ(sentCount(kShareFrame), 1);
        ASSERT_NE(offer->getChildByTag(sharefreespin::kBusyTag), nullptr);
        // The overlay takes a second OK; no auto-close while the request runs.
        tap(offer->getOffer()->safeGetChildByName("btn_ok"));
        advance(8.0);
        EXPECT_EQ(sentCount(kShareFrame), 1);
        ASSERT_EQ(childOf<sharefreespin>(slot), offer);
        answer(c.answer ? c.answer : R"({"WebType":"SendFreeTrun","code":"0001","msg":""})");
        // With -1 the offer may already be gone, so the raw pointer is followed just inside this
        // branch, where the offer stays open under an error dialog.
        if (c.dialogType >= 0) {
            EXPECT_EQ(offer->getChildByTag(sharefreespin::kBusyTag), nullptr);
            csDialog* dialog = nullptr;
            // The offer's own dialog is a csDialog too, so it has to be passed over to find the
            // error dialog.
            for (engine::Node* n : offer->getChildren())
                if (auto* d = dynamic_cast<csDialog*>(n); d && d != offer->getOffer()) dialog = d;
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->getType(), c.dialogType);
            EXPECT_EQ(dialog->getLocalZOrder(), sharefreespin::kDialogZ);
            if (c.dialogType == DialogTips) {
                EXPECT_EQ(labelText(dialog, "txt_content"), c.text);
            }
            advance(1.0);
            EXPECT_EQ(childOf<sharefreespin>(slot), offer);
            // Confirming the error takes the offer down with it, so a failed share ends in the
            // same state as a successful one.
            tap(dialog->safeGetChildByName("btn_ok"));
        }
        EXPECT_EQ(childOf<sharefreespin>(slot), nullptr);
        advance(0.5);
        // "TypeFinish" ran again, without a second offer.
        EXPECT_EQ(childOf<sharefreespin>(slot), nullptr);
        EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
        EXPECT_TRUE(slot->isSpinButtonEnabled());
        // The flag has to be cleared, or the repeated "TypeFinish" could offer the same run again.
        EXPECT_FALSE(slot->getSpin().shareFreeSpin);
        EXPECT_FALSE(log.contains("roll end list finish error")) << log.text();
        EXPECT_FALSE(log.contains("ignored")) << log.text();
    }
}

TEST_F(FreeSpinPopupsTest, ANonObjectAnswerShowsConnectionLost) {
    slot = freshTable();
    sharefreespin* offer = offerAfterTotal();
    ASSERT_NE(offer, nullptr);
    tap(offer->getOffer()->safeGetChildByName("btn_ok"));
    rapidjson::Document notObject;
    notObject.Parse("[1]");
    // The handler is called directly, past the socket. rapidjson asserts on a member lookup in a
    // value that isn't an object, so the type has to be checked before "code" is read.
    offer->onWSMessage("SendFreeTrun", notObject);
    csDialog* dialog = nullptr;
    for (engine::Node* n : offer->getChildren())
        if (auto* d = dynamic_cast<csDialog*>(n); d && d != offer->getOffer()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getType(), DialogConnectionLost);
}

TEST_F(FreeSpinPopupsTest, ClosingAndTheAutoCloseSendNothingAndEndTheStepOnce) {
    // Way 0 lets the 5 s run out, way 1 taps the close button and way 2 the "no" button.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        engine::LogCapture log;
        slot = freshTable();
        // Holding a reference keeps the offer alive after the table drops it, which the late onOK
        // call below needs.
        engine::RefPtr<sharefreespin> offer(offerAfterTotal());
        ASSERT_NE(offer.get(), nullptr);
        if (way == 0) {
            advance(5.1);
        } else {
            tap(offer->getOffer()->safeGetChildByName(way == 1 ? "btn_close" : "btn_no"));
            offer->onOK(nullptr);  // OK once closing has started
        }
        EXPECT_EQ(childOf<sharefreespin>(slot), nullptr);
        EXPECT_EQ(sentCount(kShareFrame), 0);
        offer.reset();
        advance(0.5);
        EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
        EXPECT_TRUE(slot->isSpinButtonEnabled());
        EXPECT_FALSE(log.contains("roll end list finish error")) << log.text();
        EXPECT_FALSE(log.contains("ignored")) << log.text();
    }
}

TEST_F(FreeSpinPopupsTest, AShareFromAnotherPlayerClaimsAtOnceAndClosesOnATouchOrAfterFiveSeconds) {
    for (bool byTouch : {true, false}) {
        SCOPED_TRACE(byTouch ? "touch" : "5 s");
        slot = freshTable();
        ASSERT_NE(slot, nullptr);
        engine::RefPtr<engine::Node> observer(engine::Node::create());
        int posts = 0;
        ZQNotification::add(observer.get(), [&posts](engine::Ref*) { ++posts; }, "N_EFFECTCALLBACK");
        const int before = sentCount(kClaimFrame);
        ASSERT_TRUE(slot->ShowGetFreeSpin("3", "Ann"));
        getFreeSpin* popup = childOf<getFreeSpin>(slot);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(sentCount(kClaimFrame), before + 1);  // in the frame it opens
        EXPECT_EQ(popup->getLocalZOrder(), Slot::kRequestZ);
        EXPECT_EQ(labelText(popup, "txt_name"), "Ann");
        ASSERT_NE(popup->getHead(), nullptr);
        EXPECT_TRUE(slottest::shows(popup->getHead(), "head/head_3.png")) << popup->getHead()->getShownFile();
        advance(2.0);
        EXPECT_EQ(childOf<getFreeSpin>(slot), popup);
        if (byTouch) InputSimulator::tapAt({360, 1000});
        else advance(3.1);
        runFrames(1);
        EXPECT_EQ(childOf<getFreeSpin>(slot), nullptr);
        EXPECT_EQ(posts, 1);
        EXPECT_EQ(sentCount(kClaimFrame), before + 1);
        // The callback writes to a local of this round, so it has to be removed before posts goes
        // out of scope.
        ZQNotification::removeAll(observer.get());
    }
}

TEST_F(FreeSpinPopupsTest, AShareWithoutItsLayoutStillClaimsClosesAndPostsOnce) {
    // The file is there but can't be read as a layout. The claim, the closing timer and the single
    // post must therefore not depend on a loaded layout.
    writeFixture("getShareSpin.csb", "not a layout");
    slot = freshTable();
    engine::RefPtr<engine::Node> observer(engine::Node::create());
    int posts = 0;
    ZQNotification::add(observer.get(), [&posts](engine::Ref*) { ++posts; }, "N_EFFECTCALLBACK");
    ASSERT_TRUE(slot->ShowGetFreeSpin("3", "Ann"));
    EXPECT_EQ(sentCount(kClaimFrame), 1);
    advance(5.1);
    EXPECT_EQ(childOf<getFreeSpin>(slot), nullptr);
    EXPECT_EQ(posts, 1);
    ZQNotification::removeAll(observer.get());
}

TEST_F(FreeSpinPopupsTest, AnUnsafeHeadCodeShowsTheStockHeadAndWritesNothing) {
    slot = freshTable();
    // Put into a path like head/head_3.png, this code could climb out of the folder, so the stock
    // picture is expected and no HTTP request.
    ASSERT_TRUE(slot->ShowGetFreeSpin("../x", "Ann"));
    getFreeSpin* popup = childOf<getFreeSpin>(slot);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->getHead(), nullptr);
    EXPECT_TRUE(slottest::shows(popup->getHead(), NetSprite::kStockPicture)) << popup->getHead()->getShownFile();
    EXPECT_EQ(http->count(), 0u);
}

TEST_F(FreeSpinPopupsTest, LeavingWithAPopupOpenReachesNeitherTheOldTableNorTheNewQueue) {
    // Kind 0 leaves the run's total open, kind 1 the share offer and kind 2 another player's
    // share.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        slot = freshTable();
        if (kind == 0) {
            endRun(false);
            ASSERT_NE(childOf<freeSpinGetMoney>(slot), nullptr);
        } else if (kind == 1) {
            ASSERT_NE(offerAfterTotal(), nullptr);
        } else {
            ASSERT_TRUE(slot->ShowGetFreeSpin("3", "Ann"));
        }
        engine::RefPtr<engine::Node> observer(engine::Node::create());
        int wallPosts = 0;
        // Registered after the popup opened but before the table changes, so a post caused by
        // leaving would be counted as well.
        ZQNotification::add(observer.get(), [&wallPosts](engine::Ref*) { ++wallPosts; }, "N_EFFECTCALLBACK");
        engine::LogCapture log;
        newSocketTransport();
        Slot* next = table();  // the old table goes with its popup
        ASSERT_NE(next, nullptr);
        // 6 s is more than the 5 s a popup stays open, so a timer left over from the old table
        // would have fired by now and shown up in the new queue, the log or the observer.
        advance(6.0);
        EXPECT_EQ(next->getQueue().current(), "TypeFinish");
        EXPECT_TRUE(next->isSpinButtonEnabled());
        EXPECT_EQ(wallPosts, 0);
        EXPECT_FALSE(log.contains("roll end list finish error")) << log.text();
        EXPECT_FALSE(log.contains("ignored")) << log.text();
        ZQNotification::removeAll(observer.get());
    }
}

} // namespace
