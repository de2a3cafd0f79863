// The pirate chests against a scripted transport on the virtual clock.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/Widget.h"
#include "game/slot/ZQAnimation.h"
#include "game/slot/bonus/BonusGame.h"
#include "testserver/Form.h"
#include "tests/game/slot/bonus/FruitTestSupport.h"

namespace {

using fruittest::reply;

// Plays the chest bonus from its single request to its removal, with scripted replies and
// simulated taps. A test opens the game under the root node, answers the pending request, waits
// for the enter fade, taps a chest and lets the count run until the step ends. The order matters,
// since the chests can be used only after the reply and the fade. The recurring claim is that
// N_SLOTFINISHCALLBACK is posted exactly once, whether the game ends by a win, a failure dialog, a
// chestless layout or early removal.
const char* const kWon = R"({"code":"0001","msg":"","param":[{"totalMoney":"1025000","winMoney":"25000"}]})";

// Sets level 13 and a balance of 1000000 before each test, so the winning reply's 1025000 is that
// balance plus the 25000 won.
class BonusGameTest : public fruittest::FruitTest {
protected:
    void SetUp() override {
        fruittest::FruitTest::SetUp();
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile("LevelPirates/PiratesBonus.plist");
        ZQMData::getInstance()->setCurrentLevels(13, ZQMData::Multi);
        ZQMData::getInstance()->money = 1000000;
    }
    // Returns null if creation fails. The pointer is not owned and becomes stale once the game
    // removes itself, so later checks ask game() instead.
    BonusGame* open() {
        BonusGame* game = BonusGame::create("500", "25");
        if (!game) return nullptr;
        root->addChild(game, 8);
        runFrames(1);
        return game;
    }
    // Searches the root anew on each call; null therefore means that the game has closed.
    BonusGame* game() const {
        for (engine::Node* c : root->getChildren())
            if (auto* g = dynamic_cast<BonusGame*>(c)) return g;
        return nullptr;
    }
    engine::Widget* chest(int i) const {
        return dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(game(), "Btn_" + std::to_string(i)));
    }
    // Goes through simulated input rather than a handler, so a disabled chest is really exercised.
    // The ASSERT leaves only this helper, not the calling test.
    void tapChest(int i) {
        engine::Widget* c = chest(i);
        ASSERT_NE(c, nullptr);
        engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(c));
        runFrames(1);
    }
};

TEST_F(BonusGameTest, OneRequestWithTheWheelsSpinKeys) {
    BonusGame* g = open();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(wheelRequests().size(), 1u);
    const auto& request = transport->at(wheelRequests()[0]).exchange;
    EXPECT_EQ(request.tag, "BonusGame");
    EXPECT_EQ(request.connectTimeout, 7);
    std::vector<std::string> keys;
    // The md5 value is blanked, so only its key and position are compared. The vector comparison
    // makes the order of the keys part of the expectation.
    for (const auto& pair : testserver::decodeForm(request.body)) keys.push_back(pair.key + "=" + (pair.key == "md5" ? "" : pair.value));
    EXPECT_EQ(keys, (std::vector<std::string>{"md5=", "userCode=100234", "rouletteType=1", "betNum=500", "lineNum=25",
                                              "checkpoint=13", "checkType=0", "isFrist=0"}));
    // The busy node covers the time between request and reply: present here, gone right after the
    // answer.
    ASSERT_NE(g->getChildByTag(BonusGame::kBusyTag), nullptr);
    EXPECT_EQ(g->getChildByTag(BonusGame::kBusyTag)->getLocalZOrder(), BonusGame::kBusyZ);
    EXPECT_FALSE(g->isLoaded());
    answer(kWon);
    EXPECT_EQ(g->getChildByTag(BonusGame::kBusyTag), nullptr);
    EXPECT_TRUE(g->isLoaded());
    EXPECT_EQ(g->getChestCount(), 3);
    advance(5);
    EXPECT_EQ(wheelRequests().size(), 1u);  // no second request, whatever the wait
    EXPECT_NE(game(), nullptr);
}

TEST_F(BonusGameTest, AnyChestCountsTheOneWinAppliesTheBalanceAndEndsTheStepOnce) {
    // Picking each chest in turn shows that the choice does not affect the win.
    for (int picked = 0; picked < 3; ++picked) {
        SCOPED_TRACE(picked);
        notices->posts.clear();
        // Reset per round; otherwise the 1025000 left by the previous round would satisfy the
        // balance check without a new reply being applied.
        ZQMData::getInstance()->money = 1000000;
        ASSERT_NE(open(), nullptr);
        answer(kWon);
        advance(1.0);  // the enter fade
        tapChest(picked);
        auto* lid = dynamic_cast<engine::Sprite*>(chest(picked)->getChildByName("Pirates_bouns"));
        ASSERT_NE(lid, nullptr);
        EXPECT_EQ(lid->getSpriteFrame(),
                  engine::SpriteFrameCache::instance().getSpriteFrameByName(BonusGame::kOpenFrame));
        // The first tap disables all three chests, the picked one included, which is what makes
        // the next tap harmless.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(chest(i)->isEnabled());
        tapChest((picked + 1) % 3);  // a second tap does nothing
        size_t counts = 0;
        // Counts the animation nodes by type, as a lookup by tag would not reveal a second one.
        for (engine::Node* c : game()->getChildren()) counts += dynamic_cast<ZQAnimation*>(c) != nullptr;
        EXPECT_EQ(counts, 1u);
        auto* count = dynamic_cast<ZQAnimation*>(game()->getChildByTag(BonusGame::kCountTag));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->getLocalZOrder(), BonusGame::kCountZ);
        // Measured from the tap. The accepted span is 1.79 s to 2.01 s.
        const double end = untilStepEnd(10);
        EXPECT_NEAR(end, 1.9, 0.11);
        EXPECT_EQ(game(), nullptr);
        EXPECT_EQ(ZQMData::getInstance()->money, 1025000);
        EXPECT_EQ(notices->count("N_SETMONEY"), 1u);
        // Leaves time for a duplicate end to show up after the game has gone.
        advance(2);
        EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
    }
}

TEST_F(BonusGameTest, ANoughtWinCountsOnePulseAndWithoutABalanceTheChipsStay) {
    ASSERT_NE(open(), nullptr);
    // The reply carries no totalMoney, so the balance has to remain at 1000000. The nought win
    // still runs a count of one pulse and closes the game normally.
    answer(reply(R"("winMoney":"0")"));
    advance(1.0);
    tapChest(1);
    auto* count = dynamic_cast<ZQAnimation*>(game()->getChildByTag(BonusGame::kCountTag));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getRewardPulses(), 1);
    untilStepEnd(10);
    EXPECT_EQ(game(), nullptr);
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
    EXPECT_EQ(ZQMData::getInstance()->money, 1000000);
}

TEST_F(BonusGameTest, EveryFailureShowsOneConnectionDialogWhoseOkEndsTheStep) {
    struct Case {
        const char* name;
        // When set, the request itself fails and body is unused; otherwise body is delivered as
        // the answer.
        bool transportFails;
        const char* body;
        const char* shown;  // text of a refusal, else nullptr
    };
    const Case cases[] = {
        {"transport", true, "", nullptr},
        {"not json", false, "<html>busy</html>", nullptr},
        {"no code", false, R"({"msg":"x","param":[]})", nullptr},
        {"refusal", false, R"({"code":"0002","msg":"No bonus","param":[]})", "No bonus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices->posts.clear();
        host->clearCalls();
        // Requests accumulate over the rounds, so each round compares against its own starting
        // number.
        const size_t before = wheelRequests().size();
        BonusGame* g = open();
        ASSERT_NE(g, nullptr);
        if (c.transportFails) failLatest();
        else answer(c.body);
        size_t dialogs = 0;
        // Counts dialogs by type so that two reports of one failure would be noticed.
        for (engine::Node* n : g->getChildren()) dialogs += dynamic_cast<csDialog*>(n) != nullptr;
        EXPECT_EQ(dialogs, 1u);
        csDialog* d = dialogOn(g);
        ASSERT_NE(d, nullptr);
        // A refusal with its own message uses the same dialog type as a lost connection; only the
        // text differs.
        EXPECT_EQ(d->getType(), static_cast<csDialogType>(3));
        EXPECT_EQ(d->getLocalZOrder(), BonusGame::kDialogZ);
        if (c.shown) {
            EXPECT_EQ(labelText(d, "txt_content"), c.shown);
        }
        // Only the transport failure is logged as a network warning. An unreadable or refusing
        // answer did arrive, so it counts as none.
        EXPECT_EQ(events("stts_netwarning", "BonusGame onEnter"), c.transportFails ? 1u : 0u);
        // The step stays open while the dialog is up; the OK is what ends it.
        EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 0u);
        pressOk(d);
        untilStepEnd(5);
        EXPECT_EQ(game(), nullptr);
        advance(1);
        EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
        EXPECT_EQ(wheelRequests().size(), before + 1);  // the OK closes, it asks nothing again
    }
}

TEST_F(BonusGameTest, ALayoutWithoutChestsClosesOnTheReply) {
    const std::string folder = writablePath() + "nochests/";
    std::filesystem::create_directories(folder + "LevelPirates");
    // The stream is a temporary, closed at the end of this statement, so the layout is on disk
    // before the game loads it. It holds a bare panel with no chest buttons.
    std::ofstream(folder + "LevelPirates/PiratesBonus.csb")
        << R"({"root":{"type":"panel","name":"PiratesBonus","size":[720,1280]}})";
    // Placed in front so that this layout is found before the regular one of the same name.
    engine::FileUtils::instance().addSearchPath(folder, engine::FileUtils::Position::Front);
    // Must exist before the reply arrives, because that is when the message is logged.
    engine::LogCapture log;
    ASSERT_NE(open(), nullptr);
    answer(kWon);
    EXPECT_TRUE(log.contains("BonusGame: no chest")) << log.text();
    // With nothing to tap, a game left open would block the step for good, so it closes as the
    // answer is handled.
    EXPECT_EQ(game(), nullptr);
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
}

TEST_F(BonusGameTest, LeavingWithTheRequestPendingCancelsItAndEndsOnce) {
    ASSERT_NE(open(), nullptr);
    // Saved before the removal so that this very request can be answered afterwards.
    const size_t pending = wheelRequests().back();
    game()->removeFromParent();
    runFrames(1);
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
    transport->respond(pending, 200, kWon);  // a late answer reaches no game
    runFrames(2);
    // The late reply would have raised the balance to 1025000 had it been applied.
    EXPECT_EQ(ZQMData::getInstance()->money, 1000000);
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
}

} // namespace
