/*
 * Drives the reels, their symbols and the big pictures in a running scene, stepping frames by hand
 * and checking nodes, timings and callbacks. The fixtures build on each other: the base one
 * selects a level, loads its symbol sheet and runs a scene, and the derived ones change the level
 * first or add cached animations afterwards. Cells are numbered along the rows, five columns wide
 * from the bottom row up, so cell 11 is column 1 of the top row. The sprite frame and animation
 * caches and the card-level store are shared state, which a test must fill or empty before it
 * creates the nodes that read it.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "game/slot/BigCardAni.h"
#include "game/slot/Card.h"
#include "game/slot/CardMain.h"
#include "game/slot/CardParent.h"
#include "game/slot/LevData.h"
#include "game/slot/SlotMachine.h"
#include "game/slot/csCard.h"
#include "game/slot/group_photo.h"
#include "tests/support/EngineTest.h"

namespace {

rapidjson::Document json(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    return d;
}

// Builds n cells whose codes cycle through 1 to 11. With first = 4, cell 0 gets 1 + 4 = 5, cell 6
// gets 11 and cell 7 wraps to 1, so two different starts give boards that can be told apart cell
// by cell.
std::string viewSet(int n, int first) {
    std::string s = "[";
    for (int i = 0; i < n; ++i)
        s += (i ? "," : "") + std::string("{\"cardId\":") + std::to_string(1 + (first + i) % 11) + "}";
    return s + "]";
}

// A normal Multi level (1) on stage, its symbol sheet loaded.
class ReelSceneTest : public EngineTest {
protected:
    // The level and the sheet are read here, so a derived fixture has to assign them before it
    // calls this.
    void SetUp() override {
        EngineTest::SetUp();
        ZQMData::getInstance()->setCurrentLevels(level, ZQMData::Multi);
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        runFrames(1);
    }
    // The store is reached through static calls, so codes listed by one test would still be gold
    // in the next if they were not released here.
    void TearDown() override {
        LevData::Release();
        EngineTest::TearDown();
    }
    // The scene holds the machine once it is added, so tests keep a plain pointer and never delete
    // it.
    SlotMachine* machine() {
        SlotMachine* m = SlotMachine::create({650, 390});
        scene->addChild(m);
        return m;
    }
    int level = 1;
    std::string sheet = "LevelNormal/Card/Card.plist";
    engine::Scene* scene = nullptr;
};

// Plays a whole spin: show a board, start, hand over the answer, stop, then watch the columns
// land. The stop sounds serve as the landing signal and are compared with the model's wrap counts.
TEST_F(ReelSceneTest, ColumnsLandInOrderWithOneStopSoundEachAndOneFinish) {
    ZQSound::getInstance()->LoadRecMusic();
    ZQSound::getInstance()->preloadMusic(level, ZQMData::Multi);
    SlotMachine* m = machine();
    auto first = json(viewSet(15, 0));
    m->FirstShow(first);
    int finishes = 0;
    double finishedAt = -1, t = 0;
    // The callback reads the test's own clock. That clock is advanced before each frame runs, so
    // the time noted is the end of the frame in which the finish came.
    m->setFinishCallBack([&] {
        ++finishes;
        finishedAt = t;
    });
    m->start();
    for (int i = 0; i < 20; ++i) {
        t += kFrame;
        runFrames(1);
    }
    auto stopData = json(viewSet(15, 4));
    // The answer is set before the stop because the reels land on these codes; the loop at the end
    // finds them in the cells.
    m->setStopData(stopData);
    m->stop();
    m->stop();  // while landing: nothing
    // Counts from the full call log each time, so the result is a running total and a landing
    // shows up as an increase.
    auto stopSounds = [] {
        int n = 0;
        for (const auto& c : engine::AudioEngine::instance().callsTo("playEffect"))
            if (c.file.find("effic_7") != std::string::npos) ++n;
        return n;
    };
    std::vector<int> landedAt;  // frames at which each column's stop sound came
    double column4At = -1;
    int sounds = 0;
    // The frame limit ends the loop if the finish never comes, and the checks below then fail
    // instead of the test hanging.
    for (int i = 0; i < 400 && finishes == 0; ++i) {
        t += kFrame;
        runFrames(1);
        int now = stopSounds();
        if (now > sounds) {
            // The columns that reached the target are exactly the first `now`.
            std::vector<int> landed;
            for (int c = 0; c < 5; ++c)
                if (static_cast<int>(m->model().wraps(c)) == m->model().target()) landed.push_back(c);
            EXPECT_EQ(static_cast<int>(landed.size()), now);
            // The list is ascending without repeats, so a last entry of size - 1 means columns 0
            // to size - 1 with no gap: {0, 1, 2} passes, while {0, 2} ends in 2 but has size 2.
            if (!landed.empty() && landed.back() == static_cast<int>(landed.size()) - 1)
                landedAt.push_back(landed.back());
            if (now == 5) column4At = t;
            sounds = now;
        }
    }
    // This also proves that no two columns land in the same frame. A jump from one sound to three
    // would record only column 2 and leave 1 out.
    EXPECT_EQ(landedAt, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(stopSounds(), 5);
    EXPECT_EQ(finishes, 1);
    // Both times are known only to the frame, hence a tolerance of two frames.
    EXPECT_NEAR(finishedAt - column4At, SlotMachine::kLandTime, 2 * kFrame);
    // A further second shows that the finish is not repeated once the reels are at rest.
    advance(1.0);
    EXPECT_EQ(finishes, 1);
    for (int p = 0; p < 15; ++p) {
        Card* card = m->getCardByPos(p);
        EXPECT_EQ(card->getCode(), m->getCodeByindex(p)) << p;
        // The expected code follows from the answer's start of 4, not the first board's 0, so a
        // reel that kept its old symbols is caught.
        EXPECT_EQ(card->getCode(), 1 + (4 + p) % 11) << p;
        engine::Vec2 centre = m->getCardPosbyIndex(p, {0.5f, 0.5f});
        EXPECT_NEAR(card->getPositionY(), centre.y, 0.01f) << p;
        EXPECT_NEAR(card->getPositionX(), centre.x, 0.01f) << p;
    }
    // At rest, a stop (a cascade's closing answer) finishes at once.
    m->stop();
    // No frame runs between the stop and this check, so the callback has to come from inside the
    // call.
    EXPECT_EQ(finishes, 2);
    EXPECT_EQ(m->getCardByPos(20), nullptr);
    EXPECT_EQ(m->getCardByPos(-1), nullptr);
}

TEST_F(ReelSceneTest, StopCardEffectWithItsFlagCancelsThePendingEnd) {
    SlotMachine* m = machine();
    auto d = json(viewSet(15, 0));
    m->FirstShow(d);
    // Cell 99 does not exist and has to be skipped, which is why the effect layer holds three
    // children for four entries.
    std::vector<int> cells{5, 6, 7, 99};
    int ends = 0;
    m->showCardEffect(cells, [&] { ++ends; }, true);
    EXPECT_EQ(m->getCardByPos(5)->getLocalZOrder(), 1);
    EXPECT_EQ(m->getEffectLayer()->getChildrenCount(), 3u);
    runFrames(2);
    // The flag drops the pending end callback as well as the effects. The two seconds that follow
    // are longer than the effect needs, so a callback left behind would show.
    m->stopCardEffect(cells, true);
    advance(2.0);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(m->getEffectLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(m->getCardByPos(5)->getLocalZOrder(), 0);
    // Without the cell effect the end comes after the longest symbol win.
    m->showCardEffect(cells, [&] { ++ends; }, false);
    // The end must fall between 0.4 and 0.6 seconds, which brackets the length of the longest win
    // among the three symbols.
    advance(0.4);
    EXPECT_EQ(ends, 0);
    advance(0.2);
    EXPECT_EQ(ends, 1);
}

// Replacing a card with the code it already shows reuses the symbol node and only clears what was
// laid over it. A new node is built only when the code differs, and hiding counts as a change
// because it resets the code to -1.
TEST_F(ReelSceneTest, ReplaceKeepsTheNodeButDropsOverlays) {
    Card* card = Card::create();
    card->setContentSize({130, 130});
    scene->addChild(card);
    card->Replace_card(3, -1);
    CardParent* symbol = card->getSymbol();
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->getParent(), card);
    // Half of the card's width of 130: the symbol sits in the middle of the card.
    EXPECT_FLOAT_EQ(symbol->getPositionX(), 65);
    engine::Node* overlay = engine::Node::create();
    card->AddOther(overlay);
    // A null overlay is ignored, so the list below holds one entry.
    card->AddOther(nullptr);
    EXPECT_EQ(card->getOverlays().size(), 1u);
    EXPECT_GT(card->ShowWin(), 0.0f);  // the timeline runs
    card->Replace_card(3, -1);
    EXPECT_EQ(card->getSymbol(), symbol);
    EXPECT_EQ(overlay->getParent(), nullptr);
    EXPECT_TRUE(card->getOverlays().empty());
    // Hiding leaves the symbol attached but invisible. The code of -1 makes the next replace with
    // 3 build a fresh, visible symbol instead of keeping the hidden one.
    card->HideCard();
    EXPECT_FALSE(symbol->isVisible());
    EXPECT_EQ(card->getCode(), -1);
    card->Replace_card(3, -1);
    ASSERT_NE(card->getSymbol(), nullptr);
    EXPECT_NE(card->getSymbol(), symbol);
    EXPECT_TRUE(card->getSymbol()->isVisible());
    // Code -1 stands for an empty card: the symbol goes, and a win on it takes no time.
    card->Replace_card(-1, -1);
    EXPECT_EQ(card->getSymbol(), nullptr);
    EXPECT_FLOAT_EQ(card->ShowWin(), 0.0f);
}

// The level is looked up when the symbol is created, so a listed code 5 loads Card_5_1.csb and an
// unlisted one Card_5.csb.
TEST_F(ReelSceneTest, GoldCodesUseTheLevelOneLayoutWhileListed) {
    LevData::Init();
    LevData::setCardLevById(5, 1);
    Card* card = Card::create();
    scene->addChild(card);
    card->Replace_card(5, -1);
    auto* gold = dynamic_cast<csCard*>(card->getSymbol());
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->getFile(), "LevelNormal/Card/Card_5_1.csb");
    ASSERT_NE(gold->getLayout(), nullptr);
    EXPECT_EQ(gold->getLayout()->getName(), "csCardNode");
    // A reply whose "goldCards" no longer lists it.
    LevData::clearCardVec();
    // Without hiding first, the replace would see the same code 5 and keep the gold symbol, and
    // the cleared list would have no effect.
    card->HideCard();
    card->Replace_card(5, -1);
    auto* plain = dynamic_cast<csCard*>(card->getSymbol());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getFile(), "LevelNormal/Card/Card_5.csb");
}

// A missing layout still yields a symbol node, just with no children, so callers need no null
// check for it. The win length is then 0.
TEST_F(ReelSceneTest, CodeWithoutALayoutShowsNothingAndLogsOnce) {
    engine::LogCapture log;
    Card* a = Card::create();
    Card* b = Card::create();
    scene->addChild(a);
    scene->addChild(b);
    a->Replace_card(777, -1);
    b->Replace_card(777, -1);
    EXPECT_FLOAT_EQ(a->ShowWin(), 0.0f);
    ASSERT_NE(a->getSymbol(), nullptr);
    EXPECT_EQ(a->getSymbol()->getChildrenCount(), 0u);
    // Searching from both ends finds the same place only if the name occurs once, although two
    // cards asked for it. The check against npos rules out that it is absent.
    size_t first = log.text().find("Card_777.csb"), second = log.text().rfind("Card_777.csb");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(first, second);
}

TEST_F(ReelSceneTest, PopReturnsItsLengthAndRunsItsCallback) {
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile("effect/card_Pop.plist");
    std::vector<engine::SpriteFrame*> frames;
    for (int i = 0; i < 7; ++i)
        frames.push_back(
            engine::SpriteFrameCache::instance().getSpriteFrameByName("card_Pop_" + std::to_string(i) + ".png"));
    // The pop looks its animation up under this name. Seven frames of 0.07 seconds make the length
    // of 0.49 checked below.
    engine::AnimationCache::instance().addAnimation(engine::Animation::create(frames, 0.07f), "card_Pop");
    Card* card = Card::create();
    card->setContentSize({130, 130});
    scene->addChild(card);
    card->Replace_card(2, -1);
    int done = 0;
    engine::Ref* burst = nullptr;
    float length = card->ShowPopAniAndHide([&](engine::Ref* s) {
        ++done;
        burst = s;
    });
    EXPECT_NEAR(length, 0.49f, 1e-4);
    // The card counts as popped from the moment of the call, before the burst has played.
    EXPECT_TRUE(card->isPop());
    advance(0.6);
    EXPECT_EQ(done, 1);
    EXPECT_NE(burst, nullptr);
    EXPECT_FALSE(card->getSymbol()->isVisible());
    // Undoes the pop: the symbol is visible again at full scale and the popped mark is cleared, so
    // the card can be used in the next board.
    card->ShowPopAniAndShow();
    EXPECT_TRUE(card->getSymbol()->isVisible());
    EXPECT_FALSE(card->isPop());
    EXPECT_FLOAT_EQ(card->getSymbol()->getScaleX(), 1.0f);
}

// With no cached animation the length is 0, yet the callback still has to come, or a caller
// waiting for the pop to end would never go on.
TEST_F(ReelSceneTest, PopWithoutItsPicturesStillCallsBack) {
    Card* card = Card::create();
    scene->addChild(card);
    card->Replace_card(2, -1);
    int done = 0;
    EXPECT_FLOAT_EQ(card->ShowPopAniAndHide([&](engine::Ref*) { ++done; }), 0.0f);
    runFrames(2);
    EXPECT_EQ(done, 1);
}

// The popped cards leave their slots, the survivors close up from below in their old order, and
// the popped ones are put back on top. Bottom, middle, top, hidden becomes top, hidden, bottom,
// middle.
TEST_F(ReelSceneTest, PoppedCellsMoveAboveTheArea) {
    SlotMachine* m = machine();
    auto d = json(viewSet(15, 0));
    m->FirstShow(d);
    Card* bottom = m->getCardByPos(0, 0);
    Card* middle = m->getCardByPos(0, 1);
    Card* top = m->getCardByPos(0, 2);
    // Row 3 lies above the three visible rows; its card is the one that moves into view.
    Card* hidden = m->getCardByPos(0, 3);
    bottom->ShowPopAniAndHide(nullptr);
    middle->ShowPopAniAndHide(nullptr);
    m->cardPopDown();
    EXPECT_EQ(m->getCardByPos(0, 0), top);
    EXPECT_EQ(m->getCardByPos(0, 1), hidden);
    EXPECT_EQ(m->getCardByPos(0, 2), bottom);
    EXPECT_EQ(m->getCardByPos(0, 3), middle);
    // Slot and height differ here: bottom takes slot 2 but stands at the height for row number 4,
    // and middle takes slot 3 at the height for 5.
    EXPECT_FLOAT_EQ(bottom->getPositionY(), m->getPosByRowNub(4));
    EXPECT_FLOAT_EQ(middle->getPositionY(), m->getPosByRowNub(5));
    // Column 1 had no popped card and keeps its codes.
    EXPECT_EQ(m->getCardByPos(1, 0)->getCode(), m->getCodeByindex(1));
}

class RomanHolidayTest : public ReelSceneTest {
protected:
    // Level and sheet are assigned before the base set-up, which reads them; the other way round
    // the scene would be built for level 1.
    void SetUp() override {
        level = 12;
        sheet = "LevelRomanHoliday/Card/Card.plist";
        ReelSceneTest::SetUp();
    }
};

// Code 1000 is one tall picture spread over three cells, each symbol showing a third of it. For a
// frame 300 high at y 40, part 0 starts at 40 and part 2 at 40 + 200 = 240, both 100 high.
TEST_F(RomanHolidayTest, CoupleShowsThirdsAndAddsNoWinTime) {
    CardParent* node = CardMain::createCardByTagCode("romanholiday", 1000, -1, 0);
    auto* photo = dynamic_cast<group_photo*>(node);
    ASSERT_NE(photo, nullptr);
    if (photo->getSymbolSprite()) {
        engine::Rect whole =
            engine::SpriteFrameCache::instance().getSpriteFrameByName("card_1000.png")->getRect();
        EXPECT_FLOAT_EQ(photo->getSymbolSprite()->getTextureRect().origin.y, whole.origin.y);
        EXPECT_FLOAT_EQ(photo->getSymbolSprite()->getTextureRect().size.height, whole.size.height / 3);
        auto* lowest = group_photo::create(1000, 2);
        EXPECT_FLOAT_EQ(lowest->getSymbolSprite()->getTextureRect().origin.y, whole.origin.y + 2 * whole.size.height / 3);
    } else {
        // A missing frame is reported as a failure, so the picture checks can't be skipped
        // unnoticed.
        ADD_FAILURE() << "card_1000.png is not in the romanholiday sheet";
    }
    Card* card = Card::create();
    scene->addChild(card);
    card->Replace_card(1000, 1);
    EXPECT_NE(dynamic_cast<group_photo*>(card->getSymbol()), nullptr);
    EXPECT_FLOAT_EQ(card->ShowWin(), 0.0f);
    int won = 0;
    // The returned length of 0 only means that the couple adds nothing to the wait for the other
    // symbols. A callback passed in still runs, here within 1.3 seconds.
    card->ShowWin([&] { ++won; });
    advance(1.3);
    EXPECT_EQ(won, 1);
    // Any other code of the theme is a layout symbol of its folder.
    auto* seven = dynamic_cast<csCard*>(CardMain::createCardByTagCode("romanholiday", 7, -1, 0));
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->getFile(), "LevelRomanHoliday/Card/Card_7.csb");
    EXPECT_NE(seven->getLayout(), nullptr);
}

// The big symbols of the theme, with the ripple and halo the table caches.
class BigCardTest : public RomanHolidayTest {
protected:
    // The ripple lasts 20 frames of 0.1, that is 2 seconds, and the halo 18 of 0.05, that is 0.9.
    // The timings in the tests below rest on these numbers.
    void SetUp() override {
        RomanHolidayTest::SetUp();
        cache("effect/ripple_effect.plist", "ripple_effect", "effect_ripple_%d.png", 20, 0.1f);
        cache("effect/haloeffect.plist", "haloeffect", "haloeffect_%d.png", 18, 0.05f);
    }
    // Loads a sheet, collects its frames numbered from 0 and stores them as an animation that
    // plays once under the given name.
    static void cache(const char* sheet, const char* name, const char* pattern, int n, float delay) {
        auto& frames = engine::SpriteFrameCache::instance();
        frames.addSpriteFramesWithFile(sheet);
        std::vector<engine::SpriteFrame*> list;
        char frame[64];
        for (int i = 0; i < n; ++i) {
            std::snprintf(frame, sizeof frame, pattern, i);
            list.push_back(frames.getSpriteFrameByName(frame));
        }
        engine::AnimationCache::instance().addAnimation(engine::Animation::create(list, delay, 1), name);
    }
    // Counts actions on the node and on everything below it, since an action left on a child would
    // not show in the node's own count.
    static size_t running(engine::Node* n) {
        size_t count = n->getNumberOfRunningActions();
        for (engine::Node* c : n->getChildren()) count += running(c);
        return count;
    }
};

// The picture takes its size from its background frame and is drawn through a stencil. Male and
// female have a figure that grows to 1.3, while the couple has no figure and grows itself to about
// 1.5.
TEST_F(BigCardTest, EachKindBuildsItsPictureInsideTheClip) {
    struct Case {
        BigCardType type;
        const char* back;
        int frameZ;
        size_t clipChildren;  // background or couple, figures, ripple, frame
    };
    const Case cases[] = {{BigCardFemale, "card_female.png", 3, 4},
                          {BigCardMale, "male_bg.png", 3, 4},
                          {BigCardCouple, "card_1000.png", 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        BigCardAni* big = BigCardAni::create(c.type);
        ASSERT_NE(big, nullptr);
        scene->addChild(big);
        const engine::Size size = engine::SpriteFrameCache::instance().getSpriteFrameByName(c.back)->getRect().size;
        EXPECT_EQ(big->getContentSize().width, size.width);
        EXPECT_EQ(big->getContentSize().height, size.height);
        ASSERT_NE(big->getClip(), nullptr);
        EXPECT_EQ(big->getClip()->getLocalZOrder(), 1);
        EXPECT_FLOAT_EQ(big->getClip()->getAlphaThreshold(), 0.1f);
        EXPECT_EQ(big->getClip()->getStencil(), big->getStencil());
        EXPECT_EQ(big->getClip()->getChildren().size(), c.clipChildren);
        EXPECT_EQ(big->getClip()->getChildren().back()->getLocalZOrder(), c.frameZ);
        if (c.type == BigCardCouple) {
            EXPECT_EQ(big->getFigure(), nullptr);
            ASSERT_NE(big->getCouple(), nullptr);
            advance(2.0);
            EXPECT_NEAR(big->getCouple()->getScaleX(), 1.5f, 0.05f);
        } else {
            ASSERT_NE(big->getFigure(), nullptr);
            EXPECT_EQ(big->getFigure()->getParent(), big->getClip());
            // The picture opens from its middle line after a twentieth of the ripple.
            EXPECT_FLOAT_EQ(big->getStencil()->getScaleX(), 0);
            // A twentieth of the 2 second ripple is 0.1, then comes the opening, then a small
            // margin. The stencil is at full width by now, but the picture does not yet count as
            // open.
            advance(0.1 + BigCardAni::kOpenTime + 0.05);
            EXPECT_FLOAT_EQ(big->getStencil()->getScaleX(), 1);
            EXPECT_FALSE(big->isOpen());
            // The open phase starts at three quarters of the ripple plus the opening time, 1.5 +
            // kOpenTime. The clock goes from 0.15 to 1.65 past kOpenTime and so crosses that
            // point.
            advance(1.5);
            EXPECT_TRUE(big->isOpen());
            advance(1.5);
            EXPECT_NEAR(big->getFigure()->getScaleX(), 1.3f, 0.01f);
        }
        big->removeFromParent();
    }
}

// Of six calls only two lay a picture: the repeat on cell 11 is ignored, code 5 has no big
// picture, and cells -1 and 20 are outside the board. Code 8 is accepted on cell 11 further down,
// so it is the cell that is refused there.
TEST_F(BigCardTest, TheMachineLaysOnePicturePerTopCellAndTheNextSpinEndsThem) {
    SlotMachine* m = machine();
    m->showBigCard(11, 7);
    m->showBigCard(11, 7);
    m->showBigCard(3, 1000);
    m->showBigCard(4, 5);
    m->showBigCard(-1, 8);
    m->showBigCard(20, 8);
    engine::Node* layer = m->getBigCardLayer();
    ASSERT_EQ(layer->getChildren().size(), 2u);
    // Each picture carries its cell number as tag, which is how it is found again.
    auto* male = dynamic_cast<BigCardAni*>(layer->getChildByTag(11));
    ASSERT_NE(male, nullptr);
    EXPECT_EQ(male->getKind(), BigCardMale);
    // The anchor at the top middle is placed on the top edge of the cell, so the picture hangs
    // down from there over the cells below.
    EXPECT_EQ(male->getAnchorPoint(), engine::Vec2(0.5f, 1));
    EXPECT_EQ(male->getPosition(), m->getCardPosbyIndex(11, {0.5f, 1}));
    EXPECT_EQ(dynamic_cast<BigCardAni*>(layer->getChildByTag(3))->getKind(), BigCardCouple);
    m->hideBigCard();
    // A second call during the fade must not disturb it: both pictures are still there and fading
    // after 0.25 seconds, and gone by 0.55.
    m->hideBigCard();
    advance(0.25);
    EXPECT_EQ(layer->getChildren().size(), 2u);
    EXPECT_LT(male->getOpacity(), 255);
    advance(0.3);
    EXPECT_TRUE(layer->getChildren().empty());
    // A landing after the fade lays a fresh one.
    m->showBigCard(11, 8);
    EXPECT_EQ(layer->getChildren().size(), 1u);
}

TEST_F(BigCardTest, EndingInTheRippleRemovesItWithNothingLeftRunning) {
    // The extra reference keeps the node alive after it leaves the scene, so its parent and its
    // actions can still be read.
    engine::RefPtr<BigCardAni> big(BigCardAni::create(BigCardFemale));
    scene->addChild(big.get());
    // At 0.05 seconds the ripple is running and the stencil has not begun to open, which happens
    // at 0.1. Ending here has to cancel all the later steps as well.
    advance(0.05);
    big->endAni();
    advance(BigCardAni::kEndFade + 0.05);
    EXPECT_EQ(big->getParent(), nullptr);
    EXPECT_EQ(running(big.get()), 0u);
    EXPECT_FALSE(big->isOpen());
}

// A missing animation costs only its picture, not the sequence: a fixed fallback length replaces
// the ripple's. Without its main picture the big card can't be sized, and create returns null.
TEST_F(BigCardTest, MissingPiecesKeepTheTiming) {
    engine::AnimationCache::instance().removeAnimation("ripple_effect");
    engine::AnimationCache::instance().removeAnimation("haloeffect");
    BigCardAni* big = BigCardAni::create(BigCardMale);
    ASSERT_NE(big, nullptr);
    scene->addChild(big);
    // Without the ripple the open phase still comes after three quarters of its usual length.
    const float ripple = BigCardAni::kRippleFallback;
    // The two steps stop a tenth of a second before and after the expected moment, so the open
    // phase is pinned down to that window.
    advance(0.75 * ripple + BigCardAni::kOpenTime - 0.1);
    EXPECT_FALSE(big->isOpen());
    advance(0.2);
    EXPECT_TRUE(big->isOpen());
    // One child fewer than in the full build, because there is no ripple to add.
    EXPECT_EQ(big->getClip()->getChildren().size(), 3u);
    engine::SpriteFrameCache::instance().removeSpriteFrameByName("card_1000.png");
    EXPECT_EQ(BigCardAni::create(BigCardCouple), nullptr);
}

} // namespace
