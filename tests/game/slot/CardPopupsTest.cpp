// The level-up popup, the card reward popup, the treasure map and the pay
// table on their own: what each shows, when each closes, and that each ends
// its queue step exactly once (or never, when opened outside the queue).
#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/slot/LeveUp.h"
#include "game/slot/SlotScreens.h"
#include "game/slot/cardMap.h"
#include "game/slot/csGameHelp.h"
#include "game/slot/single_collect.h"
#include "tests/game/slot/EffectTestSupport.h"

namespace {

using engine::InputSimulator;

// One reward of each kind from 0 to 5. Kind 1 carries both "num" and "other", so a test can tell
// which of the two its row shows.
constexpr const char* kAllKinds =
    R"([{"type":0,"num":50000},{"type":1,"num":5,"other":10},{"type":2,"num":20},{"type":3,"num":6},)"
    R"({"type":4,"num":2},{"type":5,"num":3}])";

std::string textOf(engine::Node* root, const char* name) {
    auto* t = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(root, name));
    return t ? t->getString() : "<none>";
}

class CardPopupsTest : public EffectSceneTest {
protected:
    void SetUp() override {
        EffectSceneTest::SetUp();
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile("MainSelect/lobby_frames.plist");
        // Records each post with its time and the number of effects played so far. The lambda
        // copies only the pointer to the name, which is enough because string literals last for
        // the whole program.
        for (const char* name : {"N_SETMONEY", "N_SETPROPICONVISIT"})
            ZQNotification::add(
                observer.get(), [this, name](engine::Ref*) { posts.push_back({name, now, -1, effectsPlayed().size()}); },
                name);
    }
    size_t count(const std::string& name) const { return timesOf(name).size(); }

    // The parsed list is destroyed when this helper returns, so the popup must have taken what it
    // needs from it by then.
    LeveUp* levelUp(const char* rewards) {
        rapidjson::Document list = parse(rewards);
        LeveUp* popup = LeveUp::create("7", list);
        EXPECT_NE(popup, nullptr);
        if (popup) root->addChild(popup, 7);
        return popup;
    }
};

TEST_F(CardPopupsTest, LevelUpShowsOneRowPerKnownKindAndClosesItselfOnce) {
    const double start = now;
    LeveUp* popup = levelUp(kAllKinds);
    ASSERT_TRUE(popup);
    // The popup removes itself later, when this pointer may no longer be used. The name lets the
    // test ask the scene instead.
    popup->setName("levelUp");
    EXPECT_EQ(effectsPlayed().back(), effectFile(13));
    EXPECT_EQ(textOf(popup, "txt_level"), "7");
    engine::ListView* list = popup->getList();
    ASSERT_NE(list, nullptr);
    auto rows = list->getItems();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(textOf(rows[0], "txt_value"), "50,000");
    // The row of kind 1 shows "other", which is 10, and not "num", which is 5.
    EXPECT_EQ(textOf(rows[1], "txt_value"), "10");
    EXPECT_EQ(textOf(rows[5], "txt_detail"), "Get 3 free Ticket.");
    // Kinds 1, 3 and 5 put their picture into "node_content"; kind 4 its prop icon on the row.
    for (int i : {1, 3, 5})
        EXPECT_EQ(SlotFunction::seekNodeByName(rows[i], "node_content")->getChildrenCount(), 1u) << i;
    EXPECT_EQ(count("N_SETPROPICONVISIT"), 1u);
    // Six rows of 180 are wider than the 600 of the list: it keeps its width.
    EXPECT_FLOAT_EQ(list->getContentSize().width, 600.0f);

    // The popup closes after its layout animation, the top animation counted at 60 frames a
    // second, and the stay. Looking 0.1 s before and 0.1 s after that moment catches a close that
    // comes too early as well as one that never comes.
    const double settle = lengthOf(LeveUp::kLayout) + LeveUp::kTopFrames / 60.0 + LeveUp::kStaySeconds;
    run(settle - 0.1);
    EXPECT_TRUE(stepEnds().empty());
    run(0.2);
    ASSERT_EQ(stepEnds().size(), 1u);
    EXPECT_NEAR(stepEnds()[0] - start, settle, 0.05);
    EXPECT_EQ(root->getChildByName("levelUp"), nullptr);
    EXPECT_EQ(effectsPlayed().back(), effectFile(0));
}

TEST_F(CardPopupsTest, LevelUpCloseButtonEndsTheStepOnceAndCancelsTheAutoClose) {
    LeveUp* popup = levelUp(R"([{"type":0,"num":100}])");
    ASSERT_NE(popup, nullptr);
    // One row of 180 shrinks the list to it.
    EXPECT_FLOAT_EQ(popup->getList()->getContentSize().width, 180.0f);
    // The tap comes while the popup is still waiting to close by itself, so both ways of closing
    // compete for the one step end.
    run(1);
    ASSERT_TRUE(InputSimulator::tap("btn_close"));
    runFrames(1);
    EXPECT_EQ(stepEnds().size(), 1u);
    EXPECT_EQ(effectsPlayed().back(), effectFile(0));
    // Runs on well after the tap: an auto-close left pending would show up as a second step end.
    run(12);
    EXPECT_EQ(stepEnds().size(), 1u);
}

TEST_F(CardPopupsTest, LevelUpRowsWithoutArtworkKeepTheirTexts) {
    struct Case {
        const char* rewards;
        size_t rows;
        size_t pictures;  // children of the first row's "node_content"
        bool icon;        // the first row holds a prop icon
    } cases[] = {
        {"[]", 0, 0, false},
        {R"([{"type":9,"num":1},{"type":"x"}])", 0, 0, false},
        {R"([{"type":3,"num":11}])", 1, 0, false},  // "christmas": no level picture
        {R"([{"type":4,"num":99}])", 1, 0, false},  // an unknown prop has no icon
        {R"([{"type":4,"num":2}])", 1, 0, true},
    };
    // Kinds that are unknown or no number give no row at all, while a known kind without a picture
    // keeps its row and its text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rewards);
        LeveUp* popup = levelUp(c.rewards);
        ASSERT_NE(popup, nullptr);
        auto rows = popup->getList()->getItems();
        ASSERT_EQ(rows.size(), c.rows);
        if (c.rows == 0) {
            // The list shrinks to its rows, so without rows it has no width.
            EXPECT_FLOAT_EQ(popup->getList()->getContentSize().width, 0.0f);
        }
        if (c.rows > 0) {
            EXPECT_EQ(SlotFunction::seekNodeByName(rows[0], "node_content")->getChildrenCount(), c.pictures);
            // A prop icon is added to the row itself, next to the row's layout, which makes two
            // children instead of one.
            EXPECT_EQ(rows[0]->getChildrenCount(), c.icon ? 2u : 1u);
            EXPECT_NE(textOf(rows[0], "txt_value"), "<none>");
        }
        // Takes the popup away before the next case, so that only one is in the scene at a time.
        popup->removeFromParent();
    }
}

TEST_F(CardPopupsTest, CardRewardRunsItsStepsForWhatWasWon) {
    struct Case {
        int chips, vip, card, tipSetting;
        bool moneyShown, vipShown, reveal, tip;
    } cases[] = {
        {200000, 5, 5, 0, true, true, true, true},
        {200000, 5, 5, 1, true, true, true, false},
        {0, 0, 7, 0, false, false, true, true},
        {300, 0, 0, 0, true, false, false, false},
        {0, 0, 77, 1, false, false, true, false},  // no symbol for 77: empty holders, the steps go on
    };
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: 200000 chips, 5 vip, card 5 and
        // setting 0 give 200550.
        SCOPED_TRACE(c.chips + c.vip * 10 + c.card * 100 + c.tipSetting * 1000);
        posts.clear();
        // With the setting at 0 a won card also brings up the tip; with 1 the tip counts as
        // already seen and is left out.
        ZQMData::getInstance()->setFirstGetCardLevTip(c.tipSetting);
        const double start = now;
        single_collect* popup = single_collect::create(c.chips, c.vip, c.card);
        ASSERT_NE(popup, nullptr);
        root->addChild(popup, 7);
        EXPECT_EQ(SlotFunction::seekNodeByName(popup, "money_panel")->isVisible(), c.moneyShown);
        EXPECT_EQ(SlotFunction::seekNodeByName(popup, "vip_panel")->isVisible(), c.vipShown);
        engine::Node* ok = SlotFunction::seekNodeByName(popup, "btn_ok");
        bool sawReveal = false, sawTip = false, okEarly = false;
        // Steps run until the OK button shows; the popup then closes 5 s later.
        double shownAt = -1;
        // Advances in frames of 0.025 s for at most 30 s. The reveal and the tip are looked up at
        // each step because they are in the tree for only part of the run.
        for (int i = 0; i < 1200 && shownAt < 0; ++i) {
            run(0.025);
            if (engine::Node* old = SlotFunction::seekNodeByName(popup, "old_card_pel")) {
                sawReveal = true;
                // The symbol node; without a layout it holds nothing.
                ASSERT_EQ(old->getChildrenCount(), 1u);
                EXPECT_EQ(old->getChildren()[0]->getChildrenCount() == 0, c.card == 77);
            }
            sawTip |= SlotFunction::seekNodeByName(popup, "Panel_1") != nullptr;
            if (ok->isVisible()) {
                shownAt = now;
                // The OK button may appear only when the step list is used up; a button that shows
                // earlier would let the player cut off steps still to come.
                okEarly = popup->stepsLeft() != 0;
            }
        }
        ASSERT_GT(shownAt, 0);
        EXPECT_FALSE(okEarly);
        EXPECT_EQ(sawReveal, c.reveal);
        EXPECT_EQ(sawTip, c.tip);
        // The setting ends at 1 if the tip was shown now or before. Winning chips without a card
        // leaves it at 0, so the tip is kept for the first card.
        EXPECT_EQ(ZQMData::getInstance()->getFirstGetCardLevTip(), c.tip || c.tipSetting ? 1 : 0);
        EXPECT_EQ(textOf(popup, "txt_money"), c.moneyShown ? std::to_string(c.chips) : "");
        EXPECT_EQ(textOf(popup, "txt_vip_nub"), c.vipShown ? std::to_string(c.vip) : "");
        // Showing the button does not end the step; only the close does, kEndSeconds later.
        EXPECT_TRUE(stepEnds().empty());
        run(single_collect::kEndSeconds + 0.1);
        ASSERT_EQ(stepEnds().size(), 1u);
        EXPECT_NEAR(stepEnds()[0] - shownAt, single_collect::kEndSeconds, 0.05);
        // Even a case with few steps has to play its opening first.
        EXPECT_GT(shownAt - start, 0.7);
    }
}

// Nothing was won, so the popup goes from its opening straight to the end. Calling Next() on the
// empty list must change nothing, and the tap and the automatic close together may end the step
// only once.
TEST_F(CardPopupsTest, CardRewardOkClosesOnceAndAnEmptyListDoesNothing) {
    single_collect* popup = single_collect::create(0, 0, 0);
    ASSERT_NE(popup, nullptr);
    root->addChild(popup, 7);
    run(1.0);  // the opening, then the end
    EXPECT_EQ(popup->stepsLeft(), 0u);
    popup->Next();  // logged, nothing else
    runFrames(2);
    ASSERT_TRUE(InputSimulator::tap("btn_ok"));
    runFrames(1);
    EXPECT_EQ(stepEnds().size(), 1u);
    // Longer than the 5 s of the automatic close, which must not end the step again.
    run(6);
    EXPECT_EQ(stepEnds().size(), 1u);
}

TEST_F(CardPopupsTest, TreasureMapClosesAndPaysByItsMode) {
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile("LevelEgypt/cardMap.plist");
    struct Case {
        const char* what;
        int map, pieces;
        bool newPiece, complete;
        int coins;
        double closableAt;  // < 0: at once
        double closeAt;
        bool banner;
        size_t money, ends;
    } cases[] = {
        {"browse", 1, 3, false, false, 50000, 0, 5, false, 0, 0},
        {"new piece, partial", 1, 3, true, false, 50000, 1, 4, false, 0, 1},
        {"complete with coins", 1, 6, true, true, 50000, 5, 12, true, 1, 1},
        {"complete without coins", 2, 6, true, true, 0, 5, 11, false, 0, 1},
        {"no layout", 9, 3, true, false, 50000, 0, 1, false, 0, 1},
        {"more pieces than the layout", 1, 9, true, false, 0, 0, 3, false, 0, 1},
    };
    // The scene follows the same timetable as the plan. For the complete map on layout 1, landing
    // takes 1 s and the reveal 4 s, so it can be closed at 5; with coins it closes 7 s after that,
    // at 12, and without coins 6 s after, at 11.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        posts.clear();
        const double start = now;
        // The extra reference keeps the map readable after it has closed and left the scene, as
        // the loop below still asks it for its state.
        engine::RefPtr<cardMap> map(cardMap::create(c.map, c.pieces, c.newPiece, c.complete, c.coins));
        ASSERT_TRUE(map);
        root->addChild(map.get(), 5);
        EXPECT_EQ(cardMap::getCurrent(), map.get());
        EXPECT_TRUE(cardMap::isLife());
        double closable = -1, closed = -1;
        bool bannerSeen = false;
        // Samples every 0.025 s for up to 20 s, well past the longest case of 12 s. Both times are
        // therefore late by up to a step, which the tolerances below allow for.
        for (int i = 0; i < 800 && closed < 0; ++i) {
            bannerSeen |= SlotFunction::seekNodeByName(map.get(), "txt_coins") != nullptr;
            if (closable < 0 && map->isClosable()) closable = now - start;
            if (!map->isOpen()) closed = now - start;
            else run(0.025);
        }
        // Gives up the test's reference first. The map can then be destroyed once it has left, and
        // the check for no current map depends on that.
        map.reset();
        run(1);  // the leave animation
        EXPECT_NEAR(closable, c.closableAt, 0.06);
        EXPECT_NEAR(closed, c.closeAt, 0.1);
        EXPECT_EQ(count("N_SETMONEY"), c.money);
        EXPECT_EQ(bannerSeen, c.banner);
        // A map opened for browsing ends no step, while each new-piece map ends one, even without
        // a layout.
        EXPECT_EQ(stepEnds().size(), c.ends);
        EXPECT_EQ(cardMap::getCurrent(), nullptr);
    }
}

TEST_F(CardPopupsTest, ATouchAfterTheBannerStillCreditsOnceAndANewerMapKeepsTheClassState) {
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile("LevelEgypt/cardMap.plist");
    cardMap* map = cardMap::create(1, 6, true, true, 50000);
    root->addChild(map, 5);
    // Landing and reveal end at 5 s and the credit is due at 6 s. The tap at 5.2 s falls between
    // them, when the coins are announced but not yet paid.
    run(5.2);  // landed and revealed: the banner is up, its credit 1 s away
    ASSERT_TRUE(map->isBannerShown());
    InputSimulator::tapAt({360, 640});
    run(0.5);
    EXPECT_FALSE(cardMap::isLife());
    // At 5.7 s the credit is already there although it was due at 6 s, so closing pays it early.
    EXPECT_EQ(count("N_SETMONEY"), 1u);
    // Passes the moment of the planned credit, which must not pay a second time.
    run(2);
    EXPECT_EQ(count("N_SETMONEY"), 1u);
    EXPECT_EQ(stepEnds().size(), 1u);

    // The button replaces a shown map: the old one leaves while the new one is current.
    cardMap* first = cardMap::create(1, 2, false, false, 0);
    root->addChild(first, 5);
    // Keeps the old map alive past the creation of the new one, so that it goes away while the
    // second is already current. An old map that cleared the shared state on its way out would
    // wipe the entry of the new one.
    engine::RefPtr<cardMap> held(first);
    first->onClose(nullptr);
    cardMap* second = cardMap::create(1, 2, false, false, 0);
    root->addChild(second, 5);
    held.reset();
    run(1);
    EXPECT_EQ(cardMap::getCurrent(), second);
    EXPECT_TRUE(cardMap::isLife());
    EXPECT_TRUE(stepEnds().size() == 1u);  // browsing ends no step
}

TEST_F(CardPopupsTest, PayTableLaysOutTheLevelsSymbolsAndClosesByItsButton) {
    ZQMData::getInstance()->setCurrentLevels(2, ZQMData::Multi);
    SlotScreens::Args args;
    // The screen arguments are the level and then the mode, the same pair that was set as current
    // above.
    args.numbers = {2, ZQMData::Multi};
    csGameHelp* help = dynamic_cast<csGameHelp*>(SlotScreens::create(SlotScreens::Screen::csGameHelp, args));
    ASSERT_NE(help, nullptr);
    root->addChild(help, 7);
    ASSERT_NE(help->getScroll(), nullptr);
    EXPECT_GT(help->getPanelCount(), 3u);
    const engine::Size inner = help->getScroll()->getInnerContainerSize();
    // The inner container is never shorter than the visible part, so a short page still fills the
    // view.
    EXPECT_GE(inner.height, help->getScroll()->getContentSize().height);
    // The jackpot panel heads the page at its top centre.
    engine::Node* head = SlotFunction::seekNodeByName(help, "help_Jackpot");
    ASSERT_NE(head, nullptr);
    EXPECT_FLOAT_EQ(head->getPositionX(), inner.width / 2);
    // The node is placed by its middle, so half its height below the inner top puts its upper edge
    // right at the top.
    EXPECT_FLOAT_EQ(head->getPositionY(), inner.height - head->getContentSize().height / 2);
    EXPECT_EQ(SlotFunction::seekNodeByName(head, "icon_panel")->getChildrenCount(), 1u);
    // "five", "four" and "three": three lines, "5:" lowest.
    engine::Node* lines = SlotFunction::seekNodeByName(head, "panel_txt");
    ASSERT_EQ(lines->getChildrenCount(), 3u);
    EXPECT_EQ(textOf(lines->getChildren()[0], "txt_1"), "5:");
    // Lines are added from the bottom up: the first child, "5:", lies below the third.
    EXPECT_LT(lines->getChildren()[0]->getPositionY(), lines->getChildren()[2]->getPositionY());
    run(1);
    ASSERT_TRUE(InputSimulator::tap("btn_close"));
    // Leaves time for the closing animation before the page is looked for.
    run(1.5);
    EXPECT_EQ(SlotFunction::seekNodeByName(root, "help_Jackpot"), nullptr);
    // The pay table was opened outside the queue, so closing it must not end a step that belongs
    // to something else.
    EXPECT_TRUE(stepEnds().empty());
}

TEST_F(CardPopupsTest, PayTableFaultsGiveNoPopupOrABarePage) {
    ZQMData::getInstance()->setCurrentLevels(2, ZQMData::Multi);
    struct Case {
        const char* json;
        bool made;
        size_t panels;
    } cases[] = {
        {"{not json", false, 0},
        {R"({"Multi":[]})", true, 0},
        {R"({"Multi":"x"})", true, 0},
        {R"({"Multi":[{},{"cardArray":{}}]})", true, 0},
        {R"({"Multi":[{},{"cardArray":[{"cardid":"x","five":"1"},{"cardid":"3"}]}]})", true, 2},
    };
    // Only text that is no JSON prevents the popup. A missing entry or one of the wrong type gives
    // a page without panels. Level 2 reads the second element of the mode's array, which is why
    // the last cases begin with an empty object.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The file has to be replaced before create(), which builds the panels from it.
        writeFixture("help.json", c.json);
        csGameHelp* help = csGameHelp::create(2, ZQMData::Multi);
        ASSERT_EQ(help != nullptr, c.made);
        if (!help) continue;
        root->addChild(help, 7);
        EXPECT_EQ(help->getPanelCount(), c.panels);
        // Even a bare page needs its close button, or the player could not leave it.
        EXPECT_NE(SlotFunction::seekNodeByName(help, "btn_close"), nullptr);
        if (c.panels == 2) {
            // A code that is no integer: the panel without its symbol.
            engine::Node* first = SlotFunction::seekNodeByName(help, "help_Jackpot");
            EXPECT_EQ(first, nullptr);
        }
        // Removes the page so that the next case looks only at its own nodes.
        help->removeFromParent();
    }
}

} // namespace
