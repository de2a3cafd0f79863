// The win and feature effects of ZQAnimation in a running scene: when each
// queue step's end comes (once), what each effect shows and what a missing
// layout, child, frame or icon changes (only its own picture).
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Timeline.h"
#include "game/framework/SlotFunction.h"
#include "game/slot/Card.h"
#include "game/slot/EffectPlacement.h"
#include "game/slot/ZQAnimation.h"
#include "game/ui/ZQLbl.h"
#include "tests/game/slot/EffectTestSupport.h"

namespace {

std::string textOf(engine::Node* n) {
    if (auto* t = dynamic_cast<engine::LabelWidget*>(n)) return t->getString();
    if (auto* l = dynamic_cast<engine::Label*>(n)) return l->getString();
    return "<none>";
}

class ZQAnimationEffectsTest : public EffectSceneTest {
protected:
    void SetUp() override {
        // The base comes first because fresh() adds the effects node to `root` and runs a frame.
        EffectSceneTest::SetUp();
        fresh();
    }
    // A new effects node in place of the last one, as each table has its own.
    void fresh() {
        // fx is a plain pointer: after autorelease the scene keeps the node alive, so it has to be
        // replaced whenever the old node is removed.
        if (fx) fx->removeFromParent();
        fx = new ZQAnimation();
        fx->init();
        fx->autorelease();
        root->addChild(fx, 5);
        runFrames(1);
        // Posts made during the setup are dropped, so a test counts only those of the effect it
        // starts.
        posts.clear();
    }
    // A counter label showing `value`, as after a count.
    void counter(int value) {
        // The label is made by a real chip count, whose own posts are then cleared so its end is
        // not taken for that of the effect under test.
        fx->ShowGetChips(100, 0, value, [] {});
        posts.clear();
        ASSERT_NE(fx->getChiplbl(), nullptr);
    }
    // Runs until `seconds` after `start` and gives the times of the step ends.
    double onlyEnd() {
        // Reports a failure unless there was exactly one step end. The time is absolute, so
        // callers subtract their start; with no end it gives -1, which fails the comparison
        // without reading an empty list.
        const std::vector<double> ends = stepEnds();
        EXPECT_EQ(ends.size(), 1u);
        return ends.empty() ? -1 : ends[0];
    }
    ZQAnimation* fx = nullptr;
};

// One row per operation and variant: the time of the single step end.
TEST_F(ZQAnimationEffectsTest, EachStepEndComesOnceAtItsTime) {
    struct Case {
        const char* name;
        int level;
        bool withCounter;
        std::function<void(ZQAnimation*)> start;
        double at;  // seconds after the start
    };
    // Lengths come from the layouts themselves, so the expected times follow when a layout's
    // animation changes.
    const double big = lengthOf("WINEFFECT/BIGEFFECT.csb");
    // Rows without a counter show which effects depend on it: the multiplier and the chips prop
    // then end at once, while the jackpot still takes its 3 s. An unknown multiplier such as 9
    // lacks only its picture and keeps the 2.5 s.
    const std::vector<Case> cases = {
        {"big win, romanholiday", kRoman, false, [](ZQAnimation* a) { a->ShowBigWin(); }, 4.1},
        {"big win, normal", kNormal, false, [](ZQAnimation* a) { a->ShowBigWin(); }, big},
        {"big win, vampire", kVampire, false, [](ZQAnimation* a) { a->ShowBigWin(); }, big},
        {"big win, GWTW", kGWTW, false, [](ZQAnimation* a) { a->ShowBigWin(); }, lengthOf("LevelGWTW/BigWinLayer.csb")},
        {"big win, Pirates", kPirates, false, [](ZQAnimation* a) { a->ShowBigWin(); }, lengthOf("LevelPirates/BIGWIN.csb")},
        {"five of a kind", kNormal, false, [](ZQAnimation* a) { a->ShowFiveLine(); }, lengthOf("fiveline.csb")},
        {"multiplier", kGWTW, true, [](ZQAnimation* a) { a->ShowMul(3); }, 2.5},
        {"multiplier, no counter", kGWTW, false, [](ZQAnimation* a) { a->ShowMul(3); }, 0},
        {"multiplier, no frame for it", kGWTW, true, [](ZQAnimation* a) { a->ShowMul(9); }, 2.5},
        {"free-spin banner", kNormal, false, [](ZQAnimation* a) { EXPECT_FALSE(a->ShowFree(3)); },
         lengthOf("FreeShow/FreeLayer.csb")},
        {"free-spin prop, no banner", kNormal, false, [](ZQAnimation* a) { a->ShowFreeMul(6, {100, 100}); }, 0},
        {"jackpot", kNormal, true, [](ZQAnimation* a) { a->JackPotEffect(2500); }, 3.0},
        {"jackpot, no counter", kNormal, false, [](ZQAnimation* a) { a->JackPotEffect(2500); }, 3.0},
        {"chips prop, no counter", kNormal, false, [](ZQAnimation* a) { a->ShowPropsChipsMul({100, 100}); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The level has to be set before the counter and the effect, which are both made for that
        // theme.
        level(c.level);
        if (c.withCounter) counter(1000);
        const double start = now;
        c.start(fx);
        // Stops just short of the expected time to show that the end is not early. A time of 0
        // leaves no moment before it to look at.
        if (c.at > 0) {
            run(c.at - 0.05);
            EXPECT_TRUE(stepEnds().empty());
        }
        // Together the two runs reach 0.05 s past the expected time, enough to catch an end within
        // the 0.03 s allowed.
        run(0.1);
        EXPECT_NEAR(onlyEnd() - start, c.at, 0.03);
        // The long run afterwards would bring out a second end, for example from a timer that was
        // not stopped.
        run(6);
        EXPECT_EQ(stepEnds().size(), 1u);
        fresh();
    }
}

TEST_F(ZQAnimationEffectsTest, BigWinFormsByTheme) {
    // "vampire" lights the table's fire before the announcement's sound.
    level(kVampire);
    // Each post records how many sounds had been played when it came. If that equals the count
    // taken here, the fire was posted before the announcement began.
    const size_t sounds = effectsPlayed().size();
    fx->ShowBigWin();
    ASSERT_EQ(timesOf("N_SLOTPANELFIRE").size(), 1u);
    EXPECT_EQ(posts[static_cast<size_t>(firstIndex("N_SLOTPANELFIRE"))].sounds, sounds);
    EXPECT_EQ(effectsPlayed().back(), effectFile(29));
    run(lengthOf("WINEFFECT/BIGEFFECT.csb") + 0.1);
    EXPECT_EQ(fx->getChildrenCount(), 0u);  // the holder went with the step

    // "Pirates" asks the table for user effect 3 right after starting.
    fresh();
    level(kPirates);
    fx->ShowBigWin();
    ASSERT_EQ(timesOf("N_SLOTUSEREFFECT").size(), 1u);
    EXPECT_EQ(posts[static_cast<size_t>(firstIndex("N_SLOTUSEREFFECT"))].value, 3);
    EXPECT_EQ(timesOf("N_SLOTPANELFIRE").size(), 0u);

    // "GWTW": the spot lights loop on "bg_effect".
    fresh();
    level(kGWTW);
    fx->ShowBigWin();
    // 90 degrees after 1.25 s are 72 degrees a second, a full turn in 5 s. The 8 degrees of
    // tolerance cover about a tenth of a second.
    run(1.25);
    engine::Node* spots = SlotFunction::seekNodeByName(fx, "bg_effect");
    ASSERT_NE(spots, nullptr);
    EXPECT_NEAR(spots->getRotation(), 90.0f, 8.0f);

    // "romanholiday": the colour sprite blends destination colour plus one, and
    // appears with the flowers 1.6 s in.
    fresh();
    level(kRoman);
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile("LevelRomanHoliday/roman_big_flower.plist");
    fx->ShowBigWin();
    ASSERT_EQ(fx->getChildrenCount(), 1u);
    engine::Node* holder = fx->getChildren()[0];
    // The holder lies behind the other children, and the colour sprite at -2 is in turn the lowest
    // in the holder; the loop below finds it by that order, as it is not looked up by name.
    EXPECT_EQ(holder->getLocalZOrder(), -1);
    engine::Sprite* colour = nullptr;
    for (engine::Node* n : holder->getChildren())
        if (n->getLocalZOrder() == -2) colour = dynamic_cast<engine::Sprite*>(n);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getBlendFunc().src, engine::BlendFactor::DstColor);
    EXPECT_EQ(colour->getBlendFunc().dst, engine::BlendFactor::One);
    EXPECT_FALSE(colour->isVisible());
    // Just past the 1.6 s, so the sprite hidden at the start must now be seen.
    run(1.65);
    EXPECT_TRUE(colour->isVisible());
}

TEST_F(ZQAnimationEffectsTest, FiveLineBannerGoesWithItsStep) {
    fx->ShowFiveLine();
    ASSERT_NE(fx->getChildByTag(5), nullptr);
    // The banner is found by its tag 5; its order 1 puts it above children at order 0.
    EXPECT_EQ(fx->getChildByTag(5)->getLocalZOrder(), 1);
    EXPECT_EQ(effectsPlayed().back(), effectFile(33));
    // The step end and the banner's removal belong to the same moment, so both are checked after
    // one run.
    run(lengthOf("fiveline.csb") + 0.05);
    EXPECT_EQ(stepEnds().size(), 1u);
    EXPECT_EQ(fx->getChildByTag(5), nullptr);
}

TEST_F(ZQAnimationEffectsTest, MultiplierBadgeBesideTheCounterFadesFromTwoSeconds) {
    level(kGWTW);
    counter(1000);
    engine::Label* label = fx->getChiplbl();
    // Measured before the badge is added, as the badge's place is derived from this box.
    const engine::Rect box = label->getBoundingBox();
    const size_t before = fx->getChildrenCount();
    fx->ShowMul(3);
    ASSERT_EQ(fx->getChildrenCount(), before + 1);
    engine::Node* badge = fx->getChildByName("GWTW_Multiply");
    ASSERT_NE(badge, nullptr);
    // The badge sits at the lower right corner of the counter's box. Its anchor comes from the
    // rule that takes this right edge and the badge's width, so the test follows that rule and not
    // a fixed side.
    EXPECT_EQ(badge->getPosition(), engine::Vec2(box.getMaxX(), box.getMinY()));
    const engine::Vec2 anchor = EffectPlacement::badgeAnchor(box.getMaxX(), badge->getContentSize().width);
    EXPECT_EQ(badge->getAnchorPoint(), anchor);
    auto* value = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(badge, "value"));
    ASSERT_NE(value, nullptr);
    // The picture follows the multiplier: 3 shows the frame "BONUS_3.png".
    EXPECT_TRUE(value->isFrameDisplayed(engine::SpriteFrameCache::instance().getSpriteFrameByName("BONUS_3.png")));
    run(1.95);
    EXPECT_EQ(badge->getOpacity(), 255);
    // At 2.2 s the fade has run 0.2 s of the 0.5 s left in the step. An even fade would leave
    // about 153 of 255, well under the limit of 200.
    run(0.25);
    EXPECT_LT(badge->getOpacity(), 200);
    EXPECT_TRUE(stepEnds().empty());
    // 2.55 s in total, just past the step's 2.5 s; the badge leaves with the step and the counter
    // stays.
    run(0.35);
    EXPECT_EQ(stepEnds().size(), 1u);
    EXPECT_EQ(fx->getChildrenCount(), before);
}

TEST_F(ZQAnimationEffectsTest, FreeSpinBannerPropAndRemoval) {
    counter(500);
    // False means that a new banner was put up and will end the step itself; true, further down,
    // means that it was already there and the caller must end the step.
    EXPECT_FALSE(fx->ShowFree(3));
    engine::Node* banner = fx->getChildByName("FreeLayer");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getLocalZOrder(), 1);
    EXPECT_EQ(banner->getPosition().y, 50);  // raised over the counter
    engine::Node* count = SlotFunction::seekNodeByName(banner, "txt_free");
    EXPECT_EQ(textOf(count), "3");
    run(lengthOf("FreeShow/FreeLayer.csb") + 0.05);
    ASSERT_EQ(stepEnds().size(), 1u);

    // Up already: only the number changes, the table ends the step.
    EXPECT_TRUE(fx->ShowFree(4));
    EXPECT_EQ(textOf(count), "4");
    // Had the second call also started a timer, its step end would show up within these 3 s.
    run(3);
    EXPECT_EQ(stepEnds().size(), 1u);

    // The prop flies into the banner, then the number turns to the new count.
    posts.clear();
    const double start = now;
    fx->ShowFreeMul(8, {100, 100});
    engine::Node* props = SlotFunction::seekNodeByName(banner, "PropsNode");
    ASSERT_EQ(props->getChildrenCount(), 1u);
    // The two checks at 2.45 s and 2.55 s enclose the moment when the number changes, about 2.5 s
    // after the start.
    run(2.45);
    EXPECT_EQ(textOf(count), "4");
    run(0.1);
    EXPECT_EQ(textOf(count), "8");
    // This makes 3.75 s in all, just past the step's end at 3.7 s. The prop is still in the banner
    // then, at 2.1 times its size.
    run(1.2);
    EXPECT_NEAR(onlyEnd() - start, 3.7, 0.03);
    EXPECT_FLOAT_EQ(props->getChildren()[0]->getScale(), 2.1f);

    // Removal: unnamed at once, gone a second later; no step end.
    posts.clear();
    engine::RefPtr<engine::Node> keep(banner);  // outlives its removal here
    fx->removeFree();
    // The name goes first, so a lookup by name no longer finds a banner on its way out, although
    // it is still a child for another second.
    EXPECT_EQ(fx->getChildByName("FreeLayer"), nullptr);
    EXPECT_EQ(banner->getParent(), fx);
    run(0.95);
    EXPECT_EQ(banner->getParent(), fx);
    run(0.1);
    EXPECT_EQ(banner->getParent(), nullptr);
    EXPECT_TRUE(stepEnds().empty());
}

TEST_F(ZQAnimationEffectsTest, JackpotCountsItsAmountAndAddsItToTheCounter) {
    // The counter starts at 1000 so the sum can be told from the jackpot alone: 1000 + 2500 gives
    // the "3500" expected later.
    counter(1000);
    engine::Label* label = fx->getChiplbl();
    const double t0 = now;
    fx->JackPotEffect(2500);
    engine::RefPtr<engine::Node> layout(fx->getChildByName("JackpotAni"));  // outlives its removal here
    ASSERT_NE(layout.get(), nullptr);
    auto* value = dynamic_cast<engine::BitmapText*>(SlotFunction::seekNodeByName(layout.get(), "txt_value"));
    ASSERT_NE(value, nullptr);
    auto* rain = dynamic_cast<engine::ParticleSystem*>(SlotFunction::seekNodeByName(layout.get(), "Particle_rain"));
    ASSERT_NE(rain, nullptr);
    EXPECT_FALSE(label->isVisible());
    // Halfway through, the amount must lie strictly between 0 and 2500, which shows that it counts
    // and does not jump.
    run(1.5);
    const int halfway = std::stoi(value->getString());
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 2500);
    // At 2.7 s the counter is still hidden and the rain still falls; a tenth of a second later
    // both have changed, before the layout goes at 3 s.
    run(1.2);
    EXPECT_FALSE(label->isVisible());
    EXPECT_TRUE(rain->isActive());
    run(0.1);  // 2.8 s
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), "3500");
    EXPECT_FALSE(rain->isActive());
    // It counts to the jackpot in 3 s (whole steps per frame, so the last one
    // may fall a frame after the layout goes).
    EXPECT_EQ(value->getValueSlot().asIntKeyMap().at(ZQLblCore::kTarget).asInt(), 2500);
    run(0.15);  // 2.95 s
    // An even count would stand near 2458 at 2.95 s (2500 * 2.95 / 3); the lower limit leaves room
    // for whole steps per frame.
    EXPECT_GE(std::stoi(value->getString()), 2300);
    run(0.15);  // 3.1 s
    const int off = firstIndex("N_SLOTJACKPOTEFFECT");
    const int end = firstIndex("N_SLOTFINISHCALLBACK");
    ASSERT_GE(off, 0);
    ASSERT_GE(end, 0);
    // The jackpot effect is switched off, with value 0, before the step ends, so whatever runs
    // after the step finds it already off.
    EXPECT_LT(off, end);
    EXPECT_EQ(posts[static_cast<size_t>(off)].value, 0);
    EXPECT_NEAR(posts[static_cast<size_t>(end)].at - t0, 3.0, 0.03);
    EXPECT_EQ(stepEnds().size(), 1u);
    EXPECT_EQ(layout->getParent(), nullptr);
}

TEST_F(ZQAnimationEffectsTest, ChipsPropFliesBesideTheCounterThenTheFlashRuns) {
    counter(1000);
    engine::Label* label = fx->getChiplbl();
    const engine::Rect box = label->getBoundingBox();
    const engine::Vec2 start(box.getMinX() - 650, box.getMidY());  // 650 px left of its target: 3 s
    const double t0 = now;
    fx->ShowPropsChipsMul(start);
    // The flight takes one second for each full 200 px: 650 / 200 = 3.25 is cut to 3 s. The flash
    // adds 2 s, so the step ends at 5 s.
    run(3.0 + 2.0 - 0.05);
    EXPECT_TRUE(stepEnds().empty());
    run(0.1);
    EXPECT_NEAR(onlyEnd() - t0, 5.0, 0.03);
}

// Each missing piece skips only its own picture: the step end keeps its time
// (a layout that did not load counts as length 0) and comes once.
TEST_F(ZQAnimationEffectsTest, AMissingPieceSkipsOnlyItsPicture) {
    // The layouts exist but cannot be parsed, so each effect has to cope with a failed load. They
    // are written before the effects are started, as each loads its own layout.
    writeFixture("WINEFFECT/BIGEFFECT.csb", "{ broken");
    writeFixture("fiveline.csb", "{ broken");
    writeFixture("JackpotAni.csb", "{ broken");
    writeFixture("LevelGWTW/GWTW_Multiply.csb", "{ broken");
    writeFixture("GProps/Props_0.csb", "{ broken");
    struct Case {
        const char* name;
        int level;
        bool withCounter;
        std::function<void(ZQAnimation*)> start;
        double at;
    };
    const std::vector<Case> cases = {
        {"big win layout", kNormal, false, [](ZQAnimation* a) { a->ShowBigWin(); }, 0},
        {"five-line layout", kNormal, false, [](ZQAnimation* a) { a->ShowFiveLine(); }, 0},
        {"jackpot layout", kNormal, true, [](ZQAnimation* a) { a->JackPotEffect(10); }, 3.0},
        {"badge layout", kGWTW, true, [](ZQAnimation* a) { a->ShowMul(2); }, 2.5},
        {"chips prop icon", kNormal, true, [](ZQAnimation* a) { a->ShowPropsChipsMul({0, 0}); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        level(c.level);
        if (c.withCounter) counter(100);
        double at = c.at;
        // A negative time marks the row whose end depends on the distance and can be worked out
        // only once the counter exists.
        if (at < 0) {
            // Without an icon the flight is measured to the label's middle-left.
            const engine::Rect box = fx->getChiplbl()->getBoundingBox();
            // The prop starts at (0, 0), so the distance is just the length to the target. With a
            // target at (300, 400) it would be 500 px: 500 / 200 = 2.5, cut to 2 s of flight, plus
            // 2 s of flash.
            at = std::floor(std::hypot(box.getMinX(), box.getMidY()) / 200) + 2.0;
        }
        const double start = now;
        c.start(fx);
        run(at + 0.05);
        EXPECT_NEAR(onlyEnd() - start, at, 0.03);
        run(4);
        EXPECT_EQ(stepEnds().size(), 1u);
    }
    // A banner without its number: the prop's step still ends at 3.7 s.
    writeFixture("FreeShow/FreeLayer.csb", R"({"root":{"type":"node","name":"FreeLayer"}})");
    // A new effects node has no banner yet, so ShowFree has to load the layout written just above.
    fresh();
    fx->ShowFree(3);
    run(0.1);
    // That layout has no animation to wait for, so its step ends almost at once; the end is
    // cleared before the prop's own step is timed.
    ASSERT_EQ(stepEnds().size(), 1u);
    posts.clear();
    const double start = now;
    fx->ShowFreeMul(6, {0, 0});
    run(3.75);
    EXPECT_NEAR(onlyEnd() - start, 3.7, 0.03);
}

TEST_F(ZQAnimationEffectsTest, TwoBonusSymbolsOpenTheGameOnce) {
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile("LevelNormal/Card/Card.plist");
    engine::Node* reels = engine::Node::create();
    reels->setPosition(100, 500);
    root->addChild(reels);
    Card* a = Card::create();
    Card* b = Card::create();
    // Different codes, 3 and 7, let the copies be matched to their originals.
    a->Replace_card(3, 0);
    b->Replace_card(7, 0);
    a->setPosition(50, 50);
    b->setPosition(250, 50);
    reels->addChild(a);
    reels->addChild(b);
    // The flag stands for one opening of the game: two symbols share it, and it is down again
    // after the single "N_TOFURIT".
    fx->setBonusShown(true);
    const size_t before = root->getChildrenCount();
    fx->ShowBouns(a);
    fx->ShowBouns(b);
    // The copies are put on the scene's root and not on the reels, so they are counted there.
    ASSERT_EQ(root->getChildrenCount(), before + 2);
    std::vector<int> codes;
    for (engine::Node* n : root->getChildren())
        if (auto* copy = dynamic_cast<Card*>(n)) {
            codes.push_back(copy->getCode());
            EXPECT_EQ(copy->getLocalZOrder(), 4);
        }
    EXPECT_EQ(codes, (std::vector<int>{3, 7}));
    // Stops at 0.95 s, before the post, then goes to 1.05 s, after it. By then the copies are gone
    // from the root as well.
    run(0.95);
    EXPECT_TRUE(timesOf("N_TOFURIT").empty());
    run(0.1);
    EXPECT_EQ(timesOf("N_TOFURIT").size(), 1u);
    EXPECT_FALSE(fx->isBonusShown());
    EXPECT_EQ(root->getChildrenCount(), before);
    EXPECT_TRUE(stepEnds().empty());
    // A cell that cannot be copied still keeps the flag rule and its time.
    fx->setBonusShown(true);
    fx->ShowBouns(nullptr);
    fx->ShowBouns(nullptr);
    // The posts were not cleared, so a count of 2 means one from the first pair of symbols and one
    // from this pair of nulls.
    run(1.05);
    EXPECT_EQ(timesOf("N_TOFURIT").size(), 2u);
}

class LightFrameTest : public ZQAnimationEffectsTest {
protected:
    // A light row as the table's "pel_light", without the places listed.
    engine::Node* row(std::initializer_list<int> without = {}) {
        engine::Node* r = engine::Node::create();
        for (int i = 0; i < 12; ++i) {
            // A skipped place leaves a gap: the others keep their numbers and positions, so
            // "light_6" stays at x = 320 whether or not "light_5" is there.
            if (std::find(without.begin(), without.end(), i) != without.end()) continue;
            engine::Node* place = engine::Sprite::create("effect/effect_light.png");
            place->setName("light_" + std::to_string(i));
            place->setPosition(20 + 50 * i, 900);
            r->addChild(place);
        }
        root->addChild(r);
        return r;
    }
    // Gives null for a place that was left out of the row, so ask only for those that exist.
    static engine::Node* place(engine::Node* r, int i) { return r->getChildByName("light_" + std::to_string(i)); }
};

TEST_F(LightFrameTest, TwelveLightsComeOnInTurnThenTheRowBlinks) {
    engine::Node* r = row();
    fx->ShowLightEj(r);
    engine::Node* frame = fx->getLightNode();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getContentSize(), engine::Size(720, 1280));
    auto* batch = dynamic_cast<engine::ParticleBatchNode*>(frame->getChildren().at(0));
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getCapacity(), 500);
    ASSERT_EQ(batch->getChildrenCount(), 4u);
    // (360, 1280) is the middle of the top edge of the 720 x 1280 frame.
    EXPECT_EQ(batch->getChildren()[1]->getPosition(), engine::Vec2(360, 1280));
    engine::Node* lights = r->getChildByName("lightnode");
    ASSERT_NE(lights, nullptr);
    // The lights are separate nodes under "lightnode", one for each place; a place is hidden when
    // its light comes on.
    ASSERT_EQ(lights->getChildrenCount(), 12u);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // Light i comes on at 0.3 * i seconds and is checked 0.05 s later: the first at 0.05 s,
        // the last, number 11, at 3.35 s.
        run(i == 0 ? 0.05 : 0.3);
        EXPECT_FALSE(place(r, i)->isVisible());
        EXPECT_TRUE(lights->getChildren()[static_cast<size_t>(i)]->isVisible());
        // The next place must still be showing, which proves that the lights come one by one. The
        // last light has no next place.
        if (i < 11) {
            EXPECT_TRUE(place(r, i + 1)->isVisible());
        }
    }
    run(0.5);  // 3.85 s
    EXPECT_EQ(lights->getOpacity(), 255);
    run(0.15);  // 4.0 s: 0.1 s into the first fade
    EXPECT_LT(lights->getOpacity(), 255);
    EXPECT_TRUE(stepEnds().empty());

    // Shown again while free spins run: still one "lightnode" and one frame.
    fx->ShowLightEj(r);
    size_t rows = 0;
    for (engine::Node* n : r->getChildren()) rows += n->getName() == "lightnode";
    EXPECT_EQ(rows, 1u);
    // The second call starts over: the first place, hidden a moment ago, shows again until its new
    // light comes on.
    EXPECT_TRUE(place(r, 0)->isVisible());

    fx->RemoveFreeRunLbl(r);
    EXPECT_EQ(r->getChildByName("lightnode"), nullptr);
    // Removal has to give back every place that the lights had hidden, or the table's row would
    // keep gaps after the free spins.
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(place(r, i)->isVisible()) << i;
    EXPECT_EQ(fx->getLightNode(), nullptr);
    EXPECT_EQ(fx->getChildrenCount(), 0u);
}

TEST_F(LightFrameTest, AMissingPlaceOrRowLeavesTheOthers) {
    engine::Node* r = row({5});
    fx->ShowLightEj(r);
    engine::Node* lights = r->getChildByName("lightnode");
    // The missing place gets no light, but its 0.3 s are still waited for, since the time goes by
    // the number and not by the count of lights.
    ASSERT_EQ(lights->getChildrenCount(), 11u);
    run(1.85);  // light 6 comes at 1.8 s as if 5 were there
    EXPECT_FALSE(place(r, 6)->isVisible());
    EXPECT_TRUE(place(r, 7)->isVisible());
    // No row: only the frame.
    fx->ShowLightEj(nullptr);
    EXPECT_NE(fx->getLightNode(), nullptr);
    // One child means that the second call replaced the earlier frame and did not add another.
    EXPECT_EQ(fx->getChildrenCount(), 1u);
    fx->RemoveFreeRunLbl(nullptr);
    EXPECT_EQ(fx->getLightNode(), nullptr);
    fx->setFreeLabel("7");  // no free-run label: nothing to change
    EXPECT_TRUE(stepEnds().empty());
}

TEST_F(ZQAnimationEffectsTest, BloodToothReddensThenRunsItsCallbackOnce) {
    // The pass with the sheet has to come first, because the other one overwrites its file for the
    // rest of the test.
    for (bool sheet : {true, false}) {
        SCOPED_TRACE(sheet);
        fresh();
        if (!sheet) {
            // The frames must leave the cache too: left there by the first pass, they could still
            // be found by name and the broken file would make no difference.
            engine::SpriteFrameCache::instance().removeSpriteFramesFromFile("vampire_tooth.plist");
            writeFixture("vampire_tooth.plist", "not a plist");
        }
        int calls = 0;
        fx->showBloodTooth([&calls] { ++calls; });
        ASSERT_EQ(fx->getChildrenCount(), 1u);
        auto* red = dynamic_cast<engine::LayerColor*>(fx->getChildren()[0]);
        ASSERT_NE(red, nullptr);
        EXPECT_EQ(red->getOpacity(), 0);
        // The tooth is the red layer's only child, and without its frames just the red is left.
        EXPECT_EQ(red->getChildrenCount(), sheet ? 1u : 0u);
        run(0.45);
        // 178 is about 70 percent of 255, the strongest red, which the layer reaches from 0 by
        // this time.
        EXPECT_NEAR(red->getOpacity(), 178, 3);
        run(0.175);
        EXPECT_NEAR(red->getOpacity(), 79, 5);  // 76 at 0.63 s
        // At 0.675 s the callback has run and the layer is gone, with or without the tooth.
        run(0.05);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(fx->getChildrenCount(), 0u);
        // Another second shows that the callback is not run again, and that no step end is posted:
        // the callback is the only sign that the effect is over.
        run(1);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(stepEnds().empty());
    }
}

} // namespace
