// The daily tasks panel on the virtual clock, with scripted "getTaskList.asp" replies.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/input/InputSimulator.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/LayoutLoader.h"
#include "game/economy/DailyTaskLayer.h"
#include "game/economy/DailyTaskReader.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/ui/csDialog.h"
#include "tests/game/economy/EconomyTestSupport.h"

namespace {

using engine::InputSimulator;

// Opens the panel in a scripted scene, answers its request by index and reads the result back from
// the named nodes and list rows. The panel asks for its tasks when it is made, so a test calls
// open() first and answer(0, ...) next. Tests that go through several cases call TearDown and
// SetUp themselves to start each one with a fresh scene and request count. The constants below are
// the three tiers' arrays, built so that rows, join buttons and rewards differ between them.
const std::string kLong(160, 'W');

// The tier arguments are pasted in as raw JSON, so each has to be a whole array, "[]" at the
// least.
std::string tasks(int time, const std::string& bronze, const std::string& silver, const std::string& gold) {
    return R"({"code":"0001","msg":"","param":{"taskTime":)" + std::to_string(time) + R"(,"bronzeStr":)" + bronze +
           R"(,"silverStr":)" + silver + R"(,"goldStr":)" + gold + "}}";
}
// Closes a tier's array and makes no row of its own: kBronze has four entries but shows three
// rows. An empty prop or chips string means that the tier has no such reward.
std::string reward(const char* prop, const char* chips, int received) {
    return std::string(R"({"rewardPropType":")") + prop + R"(","rewardChips":")" + chips + R"(","isReceive":)" +
           std::to_string(received) + "}";
}
// A task is done when "gearNum" reaches "ask": 10 of 10 is done, while 2500 of 10000 and 2 of 10
// are open. The two open ones differ in "otherNum", which decides whether there is a join button.
const std::string kBronze = R"([{"taskname":"Spin 10 times","type":1,"ask":10,"gearNum":10},
    {"taskname":"Win 10,000 chips in this room","type":4,"ask":10000,"gearNum":2500,"otherNum":5},
    {"taskname":"Win in a room","type":4,"ask":10,"gearNum":2,"otherNum":0},)" + reward("", "2000", 1) + "]";
const std::string kSilver = R"([{"taskname":")" + kLong + R"(","type":1,"ask":50,"gearNum":12},)" +
                            reward("0", "", 0) + "]";
const std::string kGold = R"([{"taskname":"Play 30 spins","type":2,"ask":30,"gearNum":3,"otherNum":6},)" +
                          reward("", "", 0) + "]";

class DailyTaskLayerTest : public economytest::PopupTest {
protected:
    DailyTaskLayer* open() {
        panel = DailyTaskLayer::create();
        root->addChild(panel.get(), 2);
        runFrames(1);
        return panel.get();
    }
    // The index counts requests from 0 in the order they were sent. The frames let the reply reach
    // the panel before the test looks at it.
    void answer(size_t index, const std::string& body) {
        transport->respond(index, 200, body);
        runFrames(2);
    }
    std::string text(const char* name) const {
        auto* t = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(panel.get(), name));
        return t ? t->getString() : "<none>";
    }
    engine::Node* node(const char* name) const { return SlotFunction::seekNodeByName(panel.get(), name); }
    std::vector<engine::Widget*> rows() const { return panel->getList()->getItems(); }

    // Holds a reference of its own, so a test can still ask the panel for its parent after it has
    // left the scene.
    engine::RefPtr<DailyTaskLayer> panel;
};

TEST_F(DailyTaskLayerTest, TheCountdownStartsLaterBelow230AndAsksAgainOnceAtZero) {
    open();
    ASSERT_EQ(transport->count(), 1u);
    EXPECT_EQ(transport->at(0).exchange.body, "userCode=100234&md5=" + ZQMData::getInstance()->md5key());
    answer(0, tasks(229, kBronze, kSilver, kGold));
    // Below 230 the panel adds 5 seconds: 229 + 5 = 234, shown as 3 * 60 + 54. The 230 case
    // further down starts at 230 as it is.
    EXPECT_EQ(panel->getCountdown(), 234);
    EXPECT_EQ(text("txt_time"), "00:03:54");
    advance(4.0);
    EXPECT_EQ(text("txt_time"), "00:03:50");
    TearDown();
    SetUp();
    open();
    answer(0, tasks(230, kBronze, kSilver, kGold));
    EXPECT_EQ(text("txt_time"), "00:03:50");
    TearDown();
    SetUp();
    open();
    answer(0, tasks(0, kBronze, kSilver, kGold));  // 5 s to go
    // Zero is reached after 5 of the 10 seconds. A count of 2 shows that the remaining time sent
    // no further request.
    advance(10.0);
    EXPECT_EQ(transport->count(), 2u);
    // The refresh redraws the tier shown with the new data.
    EXPECT_EQ(panel->getShownTier(), 1);
    // Silver showed a prop reward with an icon until now, so an empty array also has to clear what
    // the earlier reply drew.
    answer(1, tasks(300, kBronze, "[]", kGold));
    EXPECT_EQ(panel->getShownTier(), 1);
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(node("txt_reward")->isVisible());
    EXPECT_FALSE(node("txt_other_reward")->isVisible());
    EXPECT_FALSE(node("PropIcon"));
}

TEST_F(DailyTaskLayerTest, RowsShowDoneTasksJoinButtonsAndTheTierReward) {
    open();
    answer(0, tasks(229, kBronze, kSilver, kGold));
    EXPECT_EQ(panel->getShownTier(), 1);  // bronze received: silver opens
    panel->ChangeIndex(0);
    ASSERT_EQ(rows().size(), 3u);
    // Done: the check mark, the dark runs, no join.
    EXPECT_TRUE(SlotFunction::seekNodeByName(rows()[0], "img_done"));
    // Bronze row 0 is of kind 1 and already done, so it has no join button.
    EXPECT_FALSE(SlotFunction::seekNodeByName(rows()[0], "btn_join"));
    // Open kind 4 with level 5 joins; "otherNum" 0 and kind 1 do not.
    EXPECT_FALSE(SlotFunction::seekNodeByName(rows()[1], "img_done"));
    EXPECT_TRUE(SlotFunction::seekNodeByName(rows()[1], "btn_join"));
    EXPECT_FALSE(SlotFunction::seekNodeByName(rows()[2], "btn_join"));
    EXPECT_TRUE(node("img_reward")->isVisible());
    EXPECT_EQ(text("txt_reward"), "2,000");
    EXPECT_FALSE(node("txt_other_reward")->isVisible());
    // Gold: no chips, no prop: neither line.
    panel->ChangeIndex(2);
    // An unreceived reward with both strings empty hides the picture as well as the two text
    // lines.
    EXPECT_FALSE(node("img_reward")->isVisible());
    EXPECT_FALSE(node("txt_reward")->isVisible());
    EXPECT_FALSE(node("txt_other_reward")->isVisible());
    // Silver: a prop reward with its icon; the long name wraps and grows its row and the panel.
    panel->ChangeIndex(1);
    EXPECT_TRUE(node("txt_other_reward")->isVisible());
    EXPECT_EQ(text("txt_other_reward"),
              ZQMData::getInstance()->ReadXMl("DailyTaskPropTx") + "\"" + ZQMData::getInstance()->ReadXMl("PropType_0") + "\"");
    EXPECT_TRUE(node("PropIcon"));
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_GT(rows()[0]->getContentSize().height, DailyTaskLayer::kRowHeight);
    engine::Node* bg = node("daily_bg");
    engine::Node* top = node("pel_Top");
    // 180 is the list height that fits without growing and 300 the panel height that goes with it.
    // An inner height of 240 would give 60 extra and a panel of 360.
    const float extra = std::max(0.0f, panel->getList()->getInnerContainerSize().height - 180);
    // Without this, a name that did not wrap far enough would leave extra at 0, and the two height
    // checks below would pass without any growth.
    EXPECT_GT(extra, 0);
    EXPECT_FLOAT_EQ(bg->getContentSize().height, 300 + extra);
    EXPECT_FLOAT_EQ(top->getPositionY(), 300 + extra);
    // The join button enters its level.
    panel->ChangeIndex(0);
    // Looked up after the switch back to bronze, because rows() returns the items of the tier
    // shown now. Row 1 is the open task with "otherNum" 5.
    auto* join = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(rows()[1], "btn_join"));
    ASSERT_TRUE(join);
    InputSimulator::tapAt(InputSimulator::centreOf(join));
    runFrames(2);
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLevelLoader);
}

TEST_F(DailyTaskLayerTest, TheOpeningTierFollowsTheReceivedRewards) {
    struct Case {
        int b, s, g, tier;
    };
    // The first tier whose reward is not received opens, so 1, 0, 1 gives silver (1). With all
    // three received it stays on gold (2).
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 0, 1, 1}, Case{1, 1, 0, 2}, Case{1, 1, 1, 2}}) {
        TearDown();
        SetUp();
        open();
        // Each array holds just its reward entry, which is why no rows are expected for any case.
        answer(0, tasks(229, "[" + reward("", "1", c.b) + "]", "[" + reward("", "1", c.s) + "]",
                        "[" + reward("", "1", c.g) + "]"));
        EXPECT_EQ(panel->getShownTier(), c.tier) << c.b << c.s << c.g;
        EXPECT_TRUE(rows().empty());
    }
}

TEST_F(DailyTaskLayerTest, EachFailureShowsItsDialogWhoseOkClosesThePanel) {
    struct Case {
        const char* what;
        bool transportFails;
        std::string body;
    };
    // One case for each stage that can fail: the request itself, the parsing, a reply without a
    // code, and a code that refuses. The refusal also has "param" as an array instead of an
    // object.
    const Case cases[] = {
        {"transport", true, ""},
        {"not JSON", false, "<html>"},
        {"no code", false, R"({"param":{}})"},
        {"refused", false, R"({"code":"0005","msg":"signature refused","param":[]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        open();
        if (c.transportFails) transport->fail(0, "connection refused");
        else transport->respond(0, 200, c.body);
        runFrames(2);
        csDialog* dialog = nullptr;
        // The dialog is a direct child of the panel and is found by its type.
        for (engine::Node* n : panel->getChildren())
            if (auto* d = dynamic_cast<csDialog*>(n)) dialog = d;
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->getLocalZOrder(), DailyTaskLayer::kDialogZ);
        ASSERT_TRUE(InputSimulator::tap("btn_ok"));
        advance(1.0);  // the leave animation
        // The panel member still holds the object, so a null parent means that it was taken out of
        // the scene.
        EXPECT_FALSE(panel->getParent());
    }
}

} // namespace

// A layout holding a task panel: made by the reader while it is registered.
TEST_F(DailyTaskLayerTest, ALayoutNodeOfThePanelsTypeIsANewPanelWhileTheReaderLives) {
    // In front, so that the test folder is searched before the other paths for the layout name
    // used below.
    engine::FileUtils::instance().addSearchPath(std::string(SLOT_TEST_DATA) + "/economy/taskreader",
                                                engine::FileUtils::Position::Front);
    // Called for its effect: the reader has to exist before loadNode meets the panel's type in the
    // layout.
    DailyTaskReader::getInstance();
    engine::RefPtr<engine::Node> holder(engine::LayoutLoader::loadNode("DailyTask/TaskHolder.csb"));
    ASSERT_NE(holder.get(), nullptr);
    // A plain pointer into the loaded tree, valid as long as holder keeps that tree alive.
    auto* made = dynamic_cast<DailyTaskLayer*>(holder->getChildByName("tasks"));
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->getPositionX(), 10);
    EXPECT_FLOAT_EQ(made->getPositionY(), 20);
    EXPECT_EQ(transport->count(), 1u);  // a new panel asks for its tasks
    DailyTaskReader::purge();
    // With the reader gone the whole load gives null, not a tree that lacks the panel.
    EXPECT_EQ(engine::LayoutLoader::loadNode("DailyTask/TaskHolder.csb"), nullptr);
}
