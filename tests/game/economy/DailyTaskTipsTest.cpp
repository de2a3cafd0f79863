// The task banners, built directly and through the table's seam list.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Text.h"
#include "game/economy/DailyTaskTips.h"
#include "game/framework/SlotFunction.h"
#include "game/slot/SlotScreens.h"
#include "tests/support/EngineTest.h"

namespace {

std::string bannerText(engine::Node* banner) {
    auto* t = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(banner, "txt_banner"));
    return t ? t->getString() : "<none>";
}

class DailyTaskTipsTest : public EngineTest {};

TEST_F(DailyTaskTipsTest, TheTaskBannerShowsItsTierNumberAndProgressUnlessFinished) {
    for (bool finished : {false, true}) {
        SCOPED_TRACE(finished);
        // Of these numbers 3 and 10 show up as "(3/10)" and 4 as the index "4.". The finished flag
        // drops the progress and turns on the tick named Get_icon.
        engine::Node* banner = DailyTaskTips::create("Spin 10 times", 2, 3, 10, 0, 2, 4, finished, nullptr);
        ASSERT_TRUE(banner);
        EXPECT_EQ(bannerText(banner), finished ? "Spin 10 times" : "Spin 10 times(3/10)");
        EXPECT_EQ(SlotFunction::seekNodeByName(banner, "Get_icon")->isVisible(), finished);
        auto* index = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(banner, "txt_index"));
        ASSERT_TRUE(index);
        EXPECT_EQ(index->getString(), "4.");
        auto* icon = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(banner, "icon"));
        ASSERT_TRUE(icon && icon->getSpriteFrame());
        // Frames are compared by pointer: the icon must use the very frame that the cache holds
        // under this name.
        EXPECT_EQ(icon->getSpriteFrame(), engine::SpriteFrameCache::instance().getSpriteFrameByName("gear_icon_1.png"));
    }
}

TEST_F(DailyTaskTipsTest, TheTablesSeamBuildsBothBannersAndATapRunsItsCallback) {
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    int taps = 0;
    SlotScreens::Args reward;
    // The reward banner is asked for with number 1, while the task banner further down leaves
    // number at its default and passes a text. The 2000 in numbers comes out as "2,000 chips".
    reward.number = 1;
    reward.numbers = {2000, 0, 1};
    reward.callback = [&taps] { ++taps; };
    engine::Node* tier = SlotScreens::create(SlotScreens::Screen::DailyTaskTips, reward);
    ASSERT_TRUE(tier);
    EXPECT_EQ(bannerText(tier), "Completion of the above quests,get 2,000 chips.");
    // The banner has to be in the running scene, with a frame run, before the simulated tap looks
    // for its button by name.
    scene->addChild(tier);
    runFrames(1);
    ASSERT_TRUE(engine::InputSimulator::tap("bannerTips_btn"));
    EXPECT_EQ(taps, 1);
    SlotScreens::Args task;
    task.texts = {"Spin 10 times"};
    // These seven numbers match the seven values between text and callback in the direct create
    // call above. The last one marks the task as finished, which is why no "(10/10)" follows the
    // text.
    task.numbers = {1, 10, 10, 0, 1, 2, 1};
    engine::Node* done = SlotScreens::create(SlotScreens::Screen::DailyTaskTips, task);
    ASSERT_TRUE(done);
    EXPECT_EQ(bannerText(done), "Spin 10 times");
    // The list screen has to build from default arguments, with no texts, numbers or callback.
    EXPECT_TRUE(SlotScreens::create(SlotScreens::Screen::DailyTaskLayer));
}

} // namespace
