// The adventure map: the progress answer's tiles (node-free, then on a
// scripted transport), a tile's chains retracting over virtual time, the
// failures' dialog and playing a tile.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/ListView.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ReplyRead.h"
#include "game/lobby/LobbyScreens.h"
#include "game/lobby/SingleMapRules.h"
#include "game/lobby/singleItem.h"
#include "game/lobby/singleLevel.h"
#include "game/slot/levelDownload.h"
#include "tests/game/social/ScriptedSocialTest.h"

namespace {

// Covers the adventure map from the progress answer to play: SingleMapRules turns JSON into tile
// records and computes a chain's shrinking rectangle without nodes, singleLevel builds singleItem
// tiles from scripted replies, and a lone tile is unlocked over advanced time. The scene tests
// depend on order: open the map, answer or fail its waiting request, and only then read the tiles.
// The sample here has five levels and checkpoint 3, so tiles 0 to 2 are open and tiles 3 and 4
// locked.
const std::string kFive =
    R"({"checkpoint":3,"goldCardArray":{"l1":[{"cardLevel":1},{"cardLevel":3}],"l2":[{"cardLevel":2}],)"
    R"("l3":[],"l4":[],"l5":[]}})";

// The sizes are compared first, because the subtraction would wrap round for a text shorter than
// the tail. It is used on texture paths, whose leading folders the tests leave open.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document doc;
    EXPECT_TRUE(ReplyRead::parse(doc, text)) << text;
    // A rapidjson document can't be copied, only moved, which returning the local does. After a
    // parse error the test goes on with whatever the document holds, so the text is printed with
    // the failure.
    return doc;
}

TEST(SingleMapRulesTest, ProgressGivesOpenAndLockedTilesWithTheirCards) {
    struct Case {
        const char* name;
        std::string param;
        std::vector<bool> locked;
        std::vector<std::vector<int>> cards;
    };
    // A tile is locked when its index is at or past the checkpoint: with 3, indexes 0, 1 and 2 are
    // open. A missing checkpoint counts as 1. The members' names play no part, only their order,
    // and a cardLevel given as the text "2" reads like the number 2.
    const std::vector<Case> cases = {
        {"checkpoint 3 of five", kFive, {false, false, false, true, true}, {{1, 3}, {2}, {}, {}, {}}},
        {"no checkpoint opens the first", R"({"goldCardArray":{"a":[],"b":[],"c":[]}})", {false, true, true},
         {{}, {}, {}}},
        {"a card without cardLevel is card 0", R"({"checkpoint":1,"goldCardArray":{"a":[{"x":1},{"cardLevel":"2"}]}})",
         {false}, {{0, 2}}},
        {"no goldCardArray builds nothing", R"({"checkpoint":4})", {}, {}},
        {"goldCardArray not an object", R"({"goldCardArray":[[]]})", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const rapidjson::Document doc = parsed(c.param);
        const auto tiles = SingleMapRules::tiles(doc);
        // Fatal, because the loop uses the tile's index on the expected lists as well.
        ASSERT_EQ(tiles.size(), c.locked.size());
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i].index, static_cast<int>(i));
            EXPECT_EQ(tiles[i].locked, c.locked[i]) << i;
            EXPECT_EQ(tiles[i].cards, c.cards[i]) << i;
        }
    }
}

TEST(SingleMapRulesTest, AChainShrinksByItsSpeedAndIsGoneWithinASecond) {
    const engine::Size texture(260, 40);
    // Speed is in units per second and equals the texture's size, so a full chain is used up after
    // one second.
    const engine::Vec2 speed(260, 40);
    // Half a second from the full size: half of each side, at the far corner or the origin.
    engine::Rect far = SingleMapRules::chainRect({260, 40}, texture, speed, 0.5f, true);
    // 260 - 260 * 0.5 leaves 130. For the far corner the origin is the texture's size less what is
    // left, 260 - 130 across and 40 - 20 up, so the remaining piece stays against that corner.
    EXPECT_FLOAT_EQ(far.size.width, 130);
    EXPECT_FLOAT_EQ(far.size.height, 20);
    EXPECT_FLOAT_EQ(far.origin.x, 130);
    EXPECT_FLOAT_EQ(far.origin.y, 20);
    engine::Rect near = SingleMapRules::chainRect({260, 40}, texture, speed, 0.5f, false);
    EXPECT_FLOAT_EQ(near.origin.x, 0);
    EXPECT_FLOAT_EQ(near.size.width, 130);
    // Past zero on one side only: both become zero.
    engine::Rect gone = SingleMapRules::chainRect({10, 30}, texture, speed, 0.1f, true);
    // In 0.1 s the width loses 26 of its 10 and falls below zero, while the height loses 4 of 30
    // and would still be 26. One used-up side empties the whole rectangle.
    EXPECT_FLOAT_EQ(gone.size.width, 0);
    EXPECT_FLOAT_EQ(gone.size.height, 0);
}

class SingleMapTest : public ScriptedSocialTest {
protected:
    void SetUp() override {
        ScriptedSocialTest::SetUp();
        // The map's players strip posts a request of its own; its scene tests are LevelFacesTest's.
        LobbyScreens::setFactory(LobbyScreens::Screen::level_faces,
                                 [](const LobbyScreens::Args&) -> engine::Node* { return nullptr; });
        // Serves only as the observer's owner, so TearDown can detach the callback, which captures
        // this fixture, with one call.
        probe = engine::Node::create();
        ZQNotification::add(probe.get(), [this](engine::Ref* o) {
            if (auto* s = dynamic_cast<engine::BoxedString*>(o)) jumps.push_back(s->getValue());
        }, "N_JUMPTO");
    }
    void TearDown() override {
        ZQNotification::removeAll(probe.get());
        // The factory is set on LobbyScreens, not on the fixture, so the stub has to be cleared
        // here or it would stay in place for later tests.
        LobbyScreens::setFactory(LobbyScreens::Screen::level_faces, nullptr);
        ScriptedSocialTest::TearDown();
    }
    singleLevel* openMap() {
        singleLevel* map = singleLevel::create();
        EXPECT_NE(map, nullptr);
        root->addChild(map, 2);
        runFrames(1);
        return map;
    }
    // Leaves out list entries that aren't tiles, so an index into the result is a tile's index.
    static std::vector<singleItem*> tiles(singleLevel* map) {
        std::vector<singleItem*> out;
        for (engine::Widget* w : map->getList()->getItems())
            if (auto* t = dynamic_cast<singleItem*>(w)) out.push_back(t);
        return out;
    }
    engine::RefPtr<engine::Node> probe;
    std::vector<std::string> jumps;
};

TEST_F(SingleMapTest, TheProgressAnswerBuildsTheTilesOpenOrChained) {
    singleLevel* map = openMap();
    ASSERT_EQ(sent(singleLevel::kPage).size(), 1u);
    EXPECT_EQ(http->at(sent(singleLevel::kPage)[0]).exchange.body, "userCode=100234");
    EXPECT_NE(map->getChildByTag(singleLevel::kLoadingTag), nullptr);
    // Six levels for five pictures, and a code other than "0001": applied anyway.
    answer(singleLevel::kPage, envelope("0002", R"([{"checkpoint":3,"goldCardArray":{"l1":[{"cardLevel":1},)"
                                                R"({"cardLevel":3},{}],"l2":[{"cardLevel":2}],"l3":[],"l4":[],)"
                                                R"("l5":[],"l6":[{"cardLevel":1}]}}])"));
    EXPECT_EQ(map->getChildByTag(singleLevel::kLoadingTag), nullptr);
    const auto t = tiles(map);
    ASSERT_EQ(t.size(), 6u);
    // Checkpoint 3 locks tiles 3 to 5. The sixth level has no picture, yet its tile is still built
    // and chained, just without a picture or silhouette.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const bool locked = i >= 3;
        EXPECT_EQ(t[i]->getTag(), i);
        EXPECT_EQ(t[i]->getPlayButton()->isEnabled(), !locked);
        EXPECT_EQ(t[i]->getLockPanel()->isVisible(), locked);
        EXPECT_EQ(t[i]->getPicture() != nullptr, i < 5);
        EXPECT_EQ(t[i]->getSilhouette() != nullptr, locked && i < 5);
    }
    // An opacity of 191 out of 255 is about three quarters. The silhouette is a child of the lock
    // panel, so it disappears with the panel when the tile opens.
    EXPECT_EQ(t[3]->getSilhouette()->getOpacity(), 191);
    EXPECT_EQ(t[3]->getSilhouette()->getParent(), t[3]->getLockPanel());
    // Tile 0 shows cards 1 and 3 in slots 0 and 2; the card without a level shows nothing.
    auto card = [](singleItem* tile, int slot) {
        engine::Node* s = SlotFunction::seekNodeByName(tile, "single_collect_" + std::to_string(slot));
        // Null stands for both a slot that isn't found and a slot without a card, so the null
        // checks on their own don't tell the two apart.
        return s ? dynamic_cast<engine::Sprite*>(s->getChildByTag(singleItem::kCardTag)) : nullptr;
    };
    ASSERT_NE(card(t[0], 0), nullptr);
    EXPECT_EQ(card(t[0], 1), nullptr);
    ASSERT_NE(card(t[0], 2), nullptr);
    // Tile and slot both count from zero in the picture's name, while card levels count from one:
    // card 3 on tile 0 is collect_0_2, and card 2 on tile 1 is collect_1_1.
    EXPECT_TRUE(endsWith(card(t[0], 2)->getTexture()->getPath(), "MainSelect/collect_0_2.png"));
    ASSERT_NE(card(t[1], 1), nullptr);
    EXPECT_TRUE(endsWith(card(t[1], 1)->getTexture()->getPath(), "MainSelect/collect_1_1.png"));
    // A locked tile keeps its cards hidden until it opens.
    EXPECT_EQ(card(t[5], 0), nullptr);
}

TEST_F(SingleMapTest, PlayOnTheThirdTileLoadsSingleLevelThree) {
    singleLevel* map = openMap();
    // The sample is a bare object, as the rules take it; the brackets make it the array that this
    // page's param is.
    answer(singleLevel::kPage, envelope("0001", "[" + kFive + "]"));
    const auto t = tiles(map);
    ASSERT_EQ(t.size(), 5u);
    advance(1.0);  // the fade in
    // Taps the middle of the button through the input simulator instead of calling a handler, so
    // the button has to be on screen, enabled and past the fade for the loader to come up.
    engine::InputSimulator::tapAt(SlotFunction::convertWorldByPoint(t[2]->getPlayButton(), {0.5f, 0.5f}));
    runFrames(1);
    ASSERT_EQ(root->getScreenMode(), GameScene::ModeLevelLoader);
    auto* loader = dynamic_cast<levelDownload*>(root->getCurrentScreen());
    ASSERT_NE(loader, nullptr);
    // Tiles count from zero and levels from one, so tile index 2 loads level 3.
    EXPECT_EQ(loader->getLevel(), 3);
    EXPECT_EQ(loader->getTableCode(), "-1");
    EXPECT_EQ(loader->getLevelType(), ZQMData::Single);
}

TEST_F(SingleMapTest, AFailureOrABadBodyShowsOneDialogWhoseOkGoesToTheRooms) {
    for (bool transport : {true, false}) {
        SCOPED_TRACE(transport ? "transport" : "not JSON");
        jumps.clear();
        singleLevel* map = openMap();
        if (transport) fail(singleLevel::kPage);
        else answer(singleLevel::kPage, "<html>");
        EXPECT_EQ(map->getChildByTag(singleLevel::kLoadingTag), nullptr);
        auto d = dialogs(map);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0]->getLocalZOrder(), singleLevel::kDialogZ);
        EXPECT_EQ(d[0]->getType(), DialogConnectionLost);
        // The event is named "Customs_level", not after the class, and only a transport failure
        // raises it; a body that isn't JSON just shows the dialog.
        EXPECT_EQ(events("Customs_level"), transport ? 1u : 0u);
        // Either failure leaves the map without tiles, as no answer was applied before it.
        EXPECT_TRUE(tiles(map).empty());
        map->onOK(d[0]);
        EXPECT_TRUE(dialogs(map).empty());
        EXPECT_EQ(jumps, std::vector<std::string>{"btn_lobby"});
        // Both rounds share the root, the jumps and the host's calls, so each one clears up for
        // the next.
        map->removeFromParent();
        host->clearCalls();
    }
}

TEST_F(SingleMapTest, TheMapRemovedWhileItsRequestIsOutIsNotReachedByTheReply) {
    singleLevel* map = openMap();
    const auto w = waiting(singleLevel::kPage);
    ASSERT_EQ(w.size(), 1u);
    const size_t children = root->getChildrenCount();
    map->removeFromParent();
    runFrames(1);
    // The index was taken before the map was removed, so it still names the request that was out.
    // Had the reply reached the map, a dialog or an event would follow, and both are ruled out
    // below.
    http->fail(w[0], "late");
    runFrames(2);
    EXPECT_EQ(root->getChildrenCount(), children - 1);
    EXPECT_EQ(events("Customs_level"), 0u);
}

TEST_F(SingleMapTest, UnlockRetractsTheChainsThenOpensTheTile) {
    singleItem* tile = singleItem::create();
    ASSERT_NE(tile, nullptr);
    // Tile index 1, locked, with card 2: the card belongs in slot 1 and is expected there only
    // after the unlocking.
    tile->setLevel(1, true, std::vector<int>{2});
    root->addChild(tile);
    engine::Node* panel = tile->getLockPanel();
    auto* chain0 = dynamic_cast<engine::Sprite*>(panel->getChildByName("single_lock_0"));
    auto* chain2 = dynamic_cast<engine::Sprite*>(panel->getChildByName("single_lock_2"));
    ASSERT_NE(chain0, nullptr);
    ASSERT_NE(chain2, nullptr);
    // Read before unlocking, while the chain is whole; the later rectangles are measured against
    // it.
    const engine::Size full = chain0->getContentSize();
    auto* particle = dynamic_cast<engine::ParticleSystem*>(panel->getChildByName("Particle_0"));
    ASSERT_NE(particle, nullptr);
    EXPECT_FALSE(particle->isActive());
    EXPECT_FALSE(tile->getPlayButton()->isEnabled());

    tile->unlock();
    EXPECT_TRUE(particle->isActive());
    advance(0.5);
    const engine::Rect half = chain0->getTextureRect();
    // The whole width goes in one second, so a tolerance of 6 percent allows 0.06 s of difference
    // from stepping time in frames.
    EXPECT_NEAR(half.size.width, full.width / 2, full.width * 0.06);
    EXPECT_NEAR(half.origin.x, full.width - half.size.width, 0.01);  // the far corner
    EXPECT_NEAR(chain2->getTextureRect().origin.x, 0, 0.01);        // the origin
    // Halfway through, play must still be off: unlock() only starts the retracting, and the button
    // follows once it has run its course.
    EXPECT_FALSE(tile->getPlayButton()->isEnabled());
    // Makes 1.1 s in all, past the one second a chain lasts.
    advance(0.6);
    EXPECT_FLOAT_EQ(chain0->getTextureRect().size.width, 0);
    EXPECT_FLOAT_EQ(chain0->getTextureRect().size.height, 0);
    // Past 0.93 s: particles stopped, play enabled, the card shown.
    EXPECT_FALSE(particle->isActive());
    EXPECT_TRUE(tile->getPlayButton()->isEnabled());
    engine::Node* slot = SlotFunction::seekNodeByName(tile, "single_collect_1");
    EXPECT_NE(slot->getChildByTag(singleItem::kCardTag), nullptr);
    advance(0.5);
    // By 1.6 s the panel must be hidden as well. Each chain has a scheduled update keyed by its
    // node's name, and none may be left running on an open tile.
    EXPECT_FALSE(panel->isVisible());
    for (int i = 0; i < singleItem::kChains; ++i)
        EXPECT_FALSE(tile->isScheduled("single_lock_" + std::to_string(i))) << i;
}

} // namespace
