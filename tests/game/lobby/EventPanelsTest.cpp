// The room ranking, the advertisement carousel and the ladder dialog on a
// scripted transport: what a reply fills, its faults, the dialog form, and
// the requests going with the panel.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "game/lobby/customsRank.h"
#include "tests/game/social/ScriptedSocialTest.h"

namespace {

using engine::InputSimulator;

// Four places reach one past the three cups, and the second has an empty name to bring out the
// substitute text. Ranks, scores and rewards arrive as strings.
const std::string kPlaces = envelope("0001", R"([{"myRankCode":"7","myScore":"42000","myReward":"20000","limitRank":[
    {"rankCode":"1","userName":"Bob","score":"98000","Reward":"1000000"},
    {"rankCode":"2","userName":"","score":"89000","Reward":"500000"},
    {"rankCode":"3","userName":"Cid","score":"80000","Reward":"250000"},
    {"rankCode":"4","userName":"Dee","score":"71000","Reward":"100000"}]}])");

// Opens the ranking panel in either of its two forms and reads its rows through helpers that
// return a plain value when a node is missing, so a broken layout fails a comparison.
class CustomsRankTest : public ScriptedSocialTest {
protected:
    // The current level is set before the panel is created, because the request takes its
    // checkpoint=4 from there. EXPECT is used since ASSERT cannot return from a function with a
    // result, so a caller may still get null.
    customsRank* open(bool fetch) {
        ZQMData::getInstance()->setCurrentLevels(4, ZQMData::Multi);
        customsRank* panel = customsRank::create(fetch);
        EXPECT_NE(panel, nullptr);
        if (panel) root->addChild(panel, 4);
        runFrames(1);
        return panel;
    }
    static std::string textOf(engine::Node* n, const std::string& name) {
        auto* t = dynamic_cast<engine::LabelWidget*>(under(n, name));
        return t ? t->getString() : "<none>";
    }
    // Gives an empty string for a row without a cup sprite and for a sprite without a texture,
    // which is how a place beyond the third looks.
    static std::string cupOf(engine::Node* row) {
        auto* cup = dynamic_cast<engine::Sprite*>(under(row, "img_cup"));
        return cup && cup->getTexture() ? cup->getTexture()->getPath() : "";
    }
    // The row node itself is the image, so nothing is searched for beneath it.
    static std::string backgroundOf(engine::Node* row) {
        auto* image = dynamic_cast<engine::ImageView*>(row);
        return image ? image->getTextureFile() : "<none>";
    }
};

TEST_F(CustomsRankTest, AReplyFillsTheOwnRowAndThePlaces) {
    customsRank* panel = open(true);
    ASSERT_NE(panel, nullptr);
    // waiting gives the indexes of requests not yet answered, and http->at takes such an index.
    ASSERT_EQ(waiting("getLimitActRank.asp").size(), 1u);
    EXPECT_EQ(http->at(waiting("getLimitActRank.asp")[0]).exchange.body,
              "userCode=100234&bigType=3&checkpoint=4&md5=" + ZQMData::getInstance()->md5key());
    EXPECT_FALSE(under(panel, "btn_close")->isVisible());
    // Blanked after the request has gone but before the reply, so the own row must read the name
    // when it is filled.
    ZQMData::getInstance()->userName = "";
    answer("getLimitActRank.asp", kPlaces);

    engine::Node* own = under(panel, "img_user");
    EXPECT_EQ(textOf(own, "lbl_number"), "7.");
    EXPECT_EQ(textOf(own, "lbl_name"), ZQMData::getInstance()->ReadXMl("nullname"));
    // Backs up the line above: if the substitute text were missing, two empty strings would
    // compare as equal.
    EXPECT_FALSE(textOf(own, "lbl_name").empty());
    EXPECT_EQ(textOf(own, "lbl_score"), "42000");
    EXPECT_EQ(textOf(own, "lbl_reward"), "20000");
    // The money icon ends where the reward begins.
    engine::Node* reward = under(own, "lbl_reward");
    engine::Node* icon = under(own, "img_money");
    EXPECT_NEAR(icon->getBoundingBox().getMaxX(), reward->getBoundingBox().getMinX(), 0.01f);
    EXPECT_NEAR(icon->getBoundingBox().getMidY(), reward->getBoundingBox().getMidY(), 0.01f);

    auto rows = panel->getList()->getItems();
    ASSERT_EQ(rows.size(), 4u);  // the template row is gone
    struct Row {
        std::string number, name, cup, background;
    };
    const std::string nobody = ZQMData::getInstance()->ReadXMl("nullname");
    const std::vector<Row> expected = {{"1.", "Bob", "cup_1.png", "every_special_row.png"},
                                       {"2.", nobody, "cup_2.png", "every_row.png"},
                                       {"3.", "Cid", "cup_3.png", "every_row.png"},
                                       {"4.", "Dee", "", "every_row.png"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(rows[i]->isVisible());
        EXPECT_EQ(textOf(rows[i], "lbl_number"), expected[i].number);
        EXPECT_EQ(textOf(rows[i], "lbl_name"), expected[i].name);
        // For the fourth row the expected cup is empty, and find of an empty string succeeds at 0.
        // The next line is what really checks that this row has no cup.
        EXPECT_NE(cupOf(rows[i]).find(expected[i].cup), std::string::npos);
        EXPECT_EQ(cupOf(rows[i]).empty(), expected[i].cup.empty());
        // The first place has its own background. Neither file name contains the other, so a
        // substring search tells them apart.
        EXPECT_NE(backgroundOf(rows[i]).find(expected[i].background), std::string::npos);
    }
    EXPECT_EQ(textOf(rows[3], "lbl_score"), "71000");
    EXPECT_EQ(textOf(rows[3], "lbl_reward"), "100000");
}

TEST_F(CustomsRankTest, FaultsReportAndFillNothing) {
    // The three outcomes differ: a transport failure logs an event, an unusable body shows a
    // toast, and a well-formed refusal does neither.
    struct Row {
        const char* what;
        long status;
        std::string body;
        size_t events;
        size_t toasts;
    };
    const std::vector<Row> rows = {
        {"transport failure", 500, "", 1, 0},
        {"not JSON", 200, "<html>", 0, 1},
        {"no envelope", 200, "[1,2]", 0, 1},
        {"refused", 200, envelope("0005", "[]", "no"), 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The host keeps its records through the whole loop, so each case compares against the
        // counts from before its own panel.
        const size_t events0 = events("customsRank"), toasts0 = host->countOf("showShareResultToast");
        customsRank* panel = open(true);
        answer("getLimitActRank.asp", row.body, row.status);
        EXPECT_EQ(events("customsRank") - events0, row.events);
        EXPECT_EQ(host->countOf("showShareResultToast") - toasts0, row.toasts);
        if (row.toasts) {
            EXPECT_EQ(host->callsTo("showShareResultToast").back().text(0), ZQMData::getInstance()->ReadXMl("loseNetWork"));
        }
        EXPECT_EQ(textOf(under(panel, "img_user"), "lbl_number"), "1.");  // as laid out
        panel->removeFromParent();
    }
}

TEST_F(CustomsRankTest, ItsRequestGoesWithItOffTheStageOrDestroyed) {
    customsRank* panel = open(true);
    ASSERT_EQ(waiting("getLimitActRank.asp").size(), 1u);
    // The index is saved now, because a cancelled request may no longer be listed as waiting when
    // the late reply is sent.
    const size_t first = waiting("getLimitActRank.asp")[0];
    panel->removeFromParent();  // leaves the stage and goes
    runFrames(1);
    http->respond(first, 200, kPlaces);
    runFrames(2);  // a late reply finds nobody

    // Off the stage but still held: the request is cancelled all the same.
    engine::RefPtr<customsRank> held(open(true));
    const size_t second = waiting("getLimitActRank.asp").back();
    held->removeFromParent();
    http->respond(second, 200, kPlaces);
    runFrames(2);
    EXPECT_EQ(held->getList()->getItems().size(), 1u);  // only the template: never filled
    EXPECT_EQ(textOf(under(held.get(), "img_user"), "lbl_number"), "1.");
}

TEST_F(CustomsRankTest, WithoutFetchItIsAModalDialogThatCloses) {
    int behind = 0;
    auto* back = engine::Node::create();
    root->addChild(back, 1);
    auto* listener = engine::TouchListener::create();
    // Makes no bounds test, so it counts every touch that gets past whatever lies above it.
    listener->onTouchBegan = [&](engine::Touch*) {
        ++behind;
        return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener, back);

    customsRank* panel = open(false);
    EXPECT_TRUE(http->waiting().empty());
    auto* layout = dynamic_cast<engine::Layout*>(panel->getLayout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getBackGroundColorType(), engine::Layout::BackGroundColorType::Solid);
    EXPECT_EQ(layout->getBackGroundColor(), engine::Color3B(0, 0, 0));
    // 108 of 255 is about 42 percent, so the scene behind stays visible through the black.
    EXPECT_EQ(layout->getBackGroundColorOpacity(), 108);
    EXPECT_EQ(under(panel, "Image_4")->getPosition(), engine::Vec2(53, 384));
    engine::Sprite* bg = nullptr;
    // The background sprite is looked up by type among the direct children and must lie at z -1,
    // behind the panel's layout.
    for (engine::Node* c : panel->getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(c)) bg = s;
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getLocalZOrder(), -1);
    EXPECT_EQ(bg->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(bg->getPosition(), engine::Vec2(0, 0));

    // The tap misses the dialog's button and must still be swallowed. The same tap after closing
    // reaches the listener, which proves that the zero here came from the dialog.
    InputSimulator::tapAt({30, 30});
    EXPECT_EQ(behind, 0);
    ASSERT_TRUE(under(panel, "btn_close")->isVisible());
    ASSERT_TRUE(InputSimulator::tap("btn_close"));
    runFrames(1);
    EXPECT_EQ(under(root, "img_user"), nullptr);
    InputSimulator::tapAt({30, 30});
    EXPECT_EQ(behind, 1);
}

} // namespace
