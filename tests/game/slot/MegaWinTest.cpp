// The mega-win announcement and the red moon: each announcement form ends its
// queue step once, at its time or with its table, and covers the table's
// touches; the moon crosses the vampire sky and howls once per pass.
#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "game/framework/SlotFunction.h"
#include "game/slot/RedMoon.h"
#include "game/slot/ZQBreakSingle.h"
#include "tests/game/slot/EffectTestSupport.h"

namespace {

using engine::InputSimulator;

class MegaWinTest : public EffectSceneTest {};

// Runs each form through its whole life and measures when its step ends. For the 5 s form the
// clock is checked at 1.25 s, 4.9 s and 5.1 s: still there at 4.9, gone at 5.1, with exactly one
// end posted in between.
TEST_F(MegaWinTest, EachFormEndsItsStepOnceWhenItRemovesItself) {
    struct Case {
        int level;
        const char* layout;  // null: the 5 s roman form
        bool spotLights;
    } cases[] = {
        {kRoman, nullptr, false},
        {kNormal, "WINEFFECT/MAGEEFFECT.csb", false},
        {kVampire, "WINEFFECT/MAGEEFFECT.csb", false},
        {kGWTW, "LevelGWTW/MageWinLayer.csb", true},
        {kPirates, "LevelPirates/MAGEWIN.csb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // The forms share one fixture, so the record is emptied first; an end left by the previous
        // form would break the counts below.
        posts.clear();
        level(c.level);
        const double length = c.layout ? lengthOf(c.layout) : 5.0;
        // A layout that did not load would count as length zero, and the times derived from the
        // length would mean nothing.
        ASSERT_GT(length, 0.5);
        // The table loads the flower sheet in this theme.
        if (c.level == kRoman)
            engine::SpriteFrameCache::instance().addSpriteFramesWithFile("LevelRomanHoliday/roman_big_flower.plist");
        const double start = now;
        ZQBreakSingle* layer = ZQBreakSingle::create("5000", "9000", 0);
        ASSERT_NE(layer, nullptr);
        root->addChild(layer, 7, "mega");
        ASSERT_FALSE(effectsPlayed().empty());
        // The sound is expected as soon as the layer is added, before any time has run.
        EXPECT_EQ(effectsPlayed().back(), effectFile(30));
        if (c.level == kRoman) {
            bool flowers = false;
            // In the roman form the flowers sit at order -1, behind the layer's other content.
            for (engine::Node* child : layer->getChildren()) flowers |= child->getLocalZOrder() == -1;
            EXPECT_TRUE(flowers);
        }
        run(1.25);
        if (c.spotLights) {
            // The spot lights loop on "bg_effect": a quarter turn into their second pass.
            engine::Node* spots = SlotFunction::seekNodeByName(layer, "bg_effect");
            ASSERT_NE(spots, nullptr);
            // After 1.25 s the angle reads 90 and not 450, because each pass starts again from
            // zero.
            EXPECT_NEAR(spots->getRotation(), 90.0f, 8.0f);
        }
        // Brings the clock to 0.1 s before the expected end; the 0.2 s run further down then steps
        // over it.
        run(length - 1.25 - 0.1);
        EXPECT_TRUE(stepEnds().empty());
        EXPECT_EQ(root->getChildByName("mega"), layer);
        run(0.2);
        EXPECT_EQ(root->getChildByName("mega"), nullptr);
        ASSERT_EQ(stepEnds().size(), 1u);
        EXPECT_NEAR(stepEnds()[0] - start, length, 0.03);
        // One more second, to catch a second end posted after the layer has already gone.
        run(1);
        EXPECT_EQ(stepEnds().size(), 1u);
    }
}

// The layer is added at order 7, above the button's default order, and has to swallow a tap aimed
// at the button's centre. Once its length has passed, the same tap gets through and gives the
// single click.
TEST_F(MegaWinTest, ItCoversTheTouchesBelowUntilItGoes) {
    engine::Button* button = engine::Button::create("SlotTable/btn_start.png");
    ASSERT_NE(button, nullptr);
    button->setPosition({360, 300});
    int clicks = 0;
    button->addClickEventListener([&clicks](engine::Ref*) { ++clicks; });
    root->addChild(button);
    root->addChild(ZQBreakSingle::create("1", "2", 0), 7);
    runFrames(1);
    InputSimulator::tapAt(InputSimulator::centreOf(button));
    EXPECT_EQ(clicks, 0);
    run(lengthOf("WINEFFECT/MAGEEFFECT.csb") + 0.1);
    ASSERT_EQ(stepEnds().size(), 1u);
    InputSimulator::tapAt(InputSimulator::centreOf(button));
    EXPECT_EQ(clicks, 1);
}

// When the holder leaves first, the layer never reaches its own end, so its removal has to post
// the step end; otherwise the queue would keep waiting for it. Both the timed form and a layout
// form are tried.
TEST_F(MegaWinTest, GoingWithItsHolderEndsTheStepOnce) {
    for (int lv : {kRoman, kNormal}) {
        SCOPED_TRACE(lv);
        posts.clear();
        level(lv);
        engine::Node* holder = engine::Node::create();
        root->addChild(holder);
        holder->addChild(ZQBreakSingle::create("1", "2", 3), 7);
        run(1.0);
        EXPECT_TRUE(stepEnds().empty());
        holder->removeFromParent();
        EXPECT_EQ(stepEnds().size(), 1u);
        // With the second already run this goes past the 5 s of the roman form, so a timer that
        // outlived the layer would show up as a second end.
        run(6.0);
        EXPECT_EQ(stepEnds().size(), 1u);
    }
}

TEST_F(MegaWinTest, AnUnloadedLayoutCountsAsLengthZero) {
    // The broken file has to be in place before create() reads the layout. The step then ends
    // almost at once instead of holding up the queue.
    writeFixture("WINEFFECT/MAGEEFFECT.csb", "not a layout {");
    root->addChild(ZQBreakSingle::create("1", "2", 0), 7, "mega");
    run(0.05);
    EXPECT_EQ(stepEnds().size(), 1u);
    EXPECT_EQ(root->getChildByName("mega"), nullptr);
}

class RedMoonTest : public EffectSceneTest {
protected:
    // Has to run before RedMoon::create(), which without the moon's frame gives an empty node, as
    // the first test below shows.
    static void loadMoonSheet() {
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile("LevelVampire/vampire_moon.plist");
    }
    static size_t plays(const std::string& file) {
        size_t n = 0;
        // Each comparison adds 0 or 1, so this counts the exact matches of the file name.
        for (const std::string& f : effectsPlayed()) n += f == file;
        return n;
    }
};

TEST_F(RedMoonTest, WithoutItsFrameItStaysEmptyAndSchedulesNothing) {
    RedMoon* moon = RedMoon::create();
    ASSERT_NE(moon, nullptr);
    root->addChild(moon);
    EXPECT_EQ(moon->getChildrenCount(), 0u);
    EXPECT_FALSE(moon->isScheduled(RedMoon::kMoveKey));
    // A working moon first howls at about 46.4 s, so 60 silent seconds show that nothing was
    // started.
    run(60);
    EXPECT_EQ(plays(effectFile(16)), 0u);
}

// Follows the moon frame by frame over two passes, noting the glow's peak opacity and the time of
// each howl sound. Each pass must give effects 16, 21 and 22 in that order, 1.6 s apart.
TEST_F(RedMoonTest, TheMoonCrossesTheSkyGlowsAndHowlsOncePerPass) {
    loadMoonSheet();
    RedMoon* moon = RedMoon::create();
    root->addChild(moon);
    ASSERT_NE(moon->getMoon(), nullptr);
    ASSERT_NE(moon->getRedLayer(), nullptr);
    EXPECT_TRUE(moon->isScheduled(RedMoon::kMoveKey));
    EXPECT_EQ(moon->getRedLayer()->getPosition(), engine::Vec2(0, 640));
    EXPECT_EQ(moon->getRedLayer()->getContentSize(), engine::Size(720, 640));
    EXPECT_EQ(moon->getRedLayer()->getLocalZOrder(), 1);
    // The sky is 720 wide, so the moon starts out of sight beyond its right edge.
    EXPECT_NEAR(moon->getMoon()->getPosition().x, 858.1f, 0.1f);

    std::vector<std::pair<int, double>> howl;  // (effect, time)
    // Starting from the current count leaves out sounds played before the loop; each later sound
    // is then looked at once.
    size_t seen = effectsPlayed().size();
    int brightest = 0;
    // The run has to go past the second howl, at 46.4 + 109.4 = 155.8 s, and stop before a third
    // would begin at about 265.2 s, or the count of six would not hold.
    for (int i = 0; i < 40 * 222; ++i) {
        run(kFrame);
        brightest = std::max<int>(brightest, moon->getRedLayer()->getOpacity());
        const std::vector<std::string> played = effectsPlayed();
        for (; seen < played.size(); ++seen)
            for (int n : {16, 21, 22})
                if (played[seen] == effectFile(n)) howl.emplace_back(n, now);
    }
    EXPECT_NEAR(brightest, 143, 1);
    ASSERT_EQ(howl.size(), 6u);
    for (int pass = 0; pass < 2; ++pass) {
        // Points at the three sounds of one pass: howl[0] to howl[2] for the first, howl[3] to
        // howl[5] for the second.
        const auto* h = &howl[static_cast<size_t>(pass) * 3];
        EXPECT_EQ(h[0].first, 16);
        EXPECT_EQ(h[1].first, 21);
        EXPECT_EQ(h[2].first, 22);
        EXPECT_NEAR(h[1].second - h[0].second, 1.6, 0.03);
        EXPECT_NEAR(h[2].second - h[0].second, 3.2, 0.06);
    }
    EXPECT_NEAR(howl[0].second, 46.4, 0.1);
    EXPECT_NEAR(howl[3].second - howl[0].second, 109.4, 0.1);
}

TEST_F(RedMoonTest, NothingOfItRunsAfterItsTableGoes) {
    loadMoonSheet();
    engine::Node* table = engine::Node::create();
    root->addChild(table);
    table->addChild(RedMoon::create());
    // 47 s lies between the first sound at 46.4 s and the second at 48.0 s, so two sounds of this
    // howl are still due when the table goes.
    run(47);  // the howl has begun
    const size_t before = effectsPlayed().size();
    table->removeFromParent();
    // Long enough for the rest of the broken-off howl and also for the next pass at 155.8 s.
    run(120);
    EXPECT_EQ(effectsPlayed().size(), before);
}

} // namespace
