// The system announcement: the records and their order without a scene, then
// the popup on a lobby and on its own.
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/widgets/ListView.h"
#include "game/lobby/Announce.h"
#include "tests/game/lobby/LobbyTestSupport.h"

namespace {

using engine::InputSimulator;
using Screen = LobbyScreens::Screen;

// Checks the announcement popup by feeding JSON text to Announce and reading back the outcome. The
// static order() and parse() are called directly; the fixture tests store the text in ZQMData,
// create the popup, attach it to a parent and let its animation run, all through open().
// tapClose() then presses the close button and waits for the popup to go. A popup that is expected
// to leave its parent is held in a RefPtr, so the test can still read it afterwards.
TEST(AnnounceOrderTest, NumberedAreasSortOverTheirPlacesAndDefaultsStay) {
    struct Case {
        std::vector<std::string> names;
        // Indices into names, in display order. For "3", "1", "default", "2" the default keeps
        // place 2 and the numbers sort over places 0, 1 and 3, which gives 1, 3, 2, 0.
        std::vector<size_t> order;
    } cases[] = {
        {{"3", "1", "default", "2"}, {1, 3, 2, 0}},
        {{"default", "10", "9"}, {0, 2, 1}},
        {{"2", "2", "1"}, {2, 0, 1}},  // equal areas keep their order
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Announce::order(c.names), c.order);
}

TEST(AnnounceOrderTest, OnlyANonEmptyArrayGivesRecords) {
    std::vector<AnnounceRecord> records;
    // Texts that yield nothing: no text, an empty array, an object, an array that never closes and
    // a bare string.
    for (const char* bad : {"", "[]", "{}", "[1", "\"x\""}) EXPECT_FALSE(Announce::parse(bad, records)) << bad;
    // The notice is a JSON number and must come back as the text "5". The second element is not an
    // object, yet it still counts as a record, with an empty area.
    ASSERT_TRUE(Announce::parse(R"([{"systemtheme":"T","systemnotice":5,"ispic":"1","picpath":"p.png","area":"4"},7])",
                                records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].theme, "T");
    EXPECT_EQ(records[0].notice, "5");
    EXPECT_TRUE(records[0].picture);
    EXPECT_EQ(records[0].area, "4");
    EXPECT_TRUE(records[1].area.empty());
}

class AnnounceTest : public lobbytest::LobbyTest {
protected:
    // Returns null when create() fails, so callers assert on the result or go on to use it at
    // once. The text must be stored first, because the popup takes its records from ZQMData and
    // not from an argument.
    Announce* open(const std::string& text, engine::Node* parent, bool showOther = false) {
        ZQMData::getInstance()->setAnnounceText(text);
        Announce* popup = Announce::create();
        if (!popup) return nullptr;
        popup->setShowOther(showOther);
        parent->addChild(popup, 5);
        advance(1.0);  // the enter animation
        return popup;
    }
    // A failed ASSERT leaves only this helper, not the test that called it. The popup may be off
    // the stage on return, so a caller that reads it later needs its own reference.
    void tapClose(Announce* popup) {
        engine::Node* button = SlotFunction::seekNodeByName(popup->getChildByTag(Announce::kPanelTag), "btn_close");
        ASSERT_NE(button, nullptr);
        InputSimulator::tapAt(InputSimulator::centreOf(button));
        advance(1.0);
    }
    // An empty area leaves the key out altogether. The extra text is pasted in before the closing
    // brace, so it has to begin with a comma.
    static std::string record(const std::string& area, const std::string& extra = "") {
        return R"({"systemtheme":"Title","systemnotice":"Text")" + (area.empty() ? "" : R"(,"area":")" + area + "\"") +
               extra + "}";
    }
};

TEST_F(AnnounceTest, ItemsFollowTheirAreasAndTheNextToLastSeparatorIsHidden) {
    // The record without an area is the third one, so it is listed as "default" and keeps index 2
    // between the sorted "2" and "3".
    Announce* popup = open("[" + record("3") + "," + record("1") + "," + record("") + "," + record("2") + "]", root);
    ASSERT_NE(popup, nullptr);
    engine::ListView* list = popup->getList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getTag(), Announce::kListTag);
    auto items = list->getItems();
    ASSERT_EQ(items.size(), 4u);
    const char* names[] = {"1", "2", "default", "3"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i]->getName(), names[i]) << i;
        // With four items the hidden separator is at index 2, one before the last.
        EXPECT_EQ(items[i]->getChildByTag(Announce::kSeparatorTag)->isVisible(), i != 2) << i;
    }
}

TEST_F(AnnounceTest, TwoItemsKeepBothSeparatorsAndAPictureNeedsItsFile) {
    // Both records ask for a picture, but the second names a file that does not exist. Its item is
    // still built, only without the "picpath" node.
    Announce* popup = open("[" + record("1", R"(,"ispic":"1","picpath":"quorvel/announce_pic.png")") + "," +
                               record("2", R"(,"ispic":"1","picpath":"quorvel/missing.png")") + "]",
                           root);
    ASSERT_NE(popup, nullptr);
    auto items = popup->getList()->getItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0]->getChildByTag(Announce::kSeparatorTag)->isVisible());
    EXPECT_TRUE(items[1]->getChildByTag(Announce::kSeparatorTag)->isVisible());
    EXPECT_NE(items[0]->getChildByName("picpath"), nullptr);
    EXPECT_EQ(items[1]->getChildByName("picpath"), nullptr);
    // Stacked upward: the title sits above the text, 10 apart.
    engine::Node* text = items[1]->getChildByName("systemnotice");
    engine::Node* title = items[1]->getChildByName("systemtheme");
    EXPECT_FLOAT_EQ(title->getPositionY(), text->getPositionY() + text->getContentSize().height + Announce::kGap);
}

TEST_F(AnnounceTest, NoAnnouncementsRemoveThePopup) {
    // Creation succeeds even with nothing to show; the popup takes itself off its parent only
    // after it was added.
    for (const char* text : {"", "[]"}) {
        ZQMData::getInstance()->setAnnounceText(text);
        engine::RefPtr<Announce> popup(Announce::create());  // held: it leaves the stage on its own
        ASSERT_TRUE(popup) << text;
        root->addChild(popup.get(), 5);
        advance(1.0);
        EXPECT_EQ(popup->getParent(), nullptr) << text;
    }
}

TEST_F(AnnounceTest, ClosingOnALobbyWithShowOtherStartsTheAds) {
    CustomsScene* lobbyScene = openLobby();
    ASSERT_NE(lobbyScene, nullptr);
    int ads = 0;
    // Stands in for the advertising screen and counts how often it is requested.
    LobbyScreens::setFactory(Screen::Advertising, [&ads, this](const LobbyScreens::Args&) -> engine::Node* {
        ++ads;
        return lobbytest::SeamNode::create(seamLog, "Advertising");
    });
    engine::RefPtr<Announce> popup(open("[" + record("1") + "]", lobbyScene, true));
    tapClose(popup.get());
    EXPECT_EQ(ads, 1);
    engine::Node* added = lobbyScene->getChildByName("Advertising");
    ASSERT_NE(added, nullptr);
    // One below the 5 that open() gives the popup.
    EXPECT_EQ(added->getLocalZOrder(), 4);
    EXPECT_EQ(popup->getParent(), nullptr);
}

TEST_F(AnnounceTest, WithoutALobbyParentClosingOnlyCloses) {
    int ads = 0;
    LobbyScreens::setFactory(Screen::Advertising, [&ads](const LobbyScreens::Args&) -> engine::Node* {
        ++ads;
        return engine::Node::create();
    });
    // Show-other is on here as well, so the parent is what keeps the ads from starting.
    engine::RefPtr<Announce> popup(open("[" + record("1") + "]", root, true));
    tapClose(popup.get());
    EXPECT_EQ(ads, 0);
    EXPECT_EQ(popup->getParent(), nullptr);
}

} // namespace
