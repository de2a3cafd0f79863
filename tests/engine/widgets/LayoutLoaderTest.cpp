// Loading layouts: failures, the value slot, and clones.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Text.h"
#include "tests/engine/widgets/WidgetFixture.h"

using namespace engine;

namespace {

using LayoutLoaderTest = WidgetTest;

// Runs layout files through the loader and checks what comes out: null and a single log line for
// files it can't use, and a tree searched by name for those it can. Value slots are followed from
// the file into the widget and on into a clone, which must hold equal but separate data. The last
// test cuts the JSON example out of the documentation, writes it to a file and loads that file
// both as a tree and as a timeline. This helper counts newlines, so the log checks rely on each
// message ending with one.
long lineCount(const LogCapture& c) { return std::count(c.text().begin(), c.text().end(), '\n'); }

TEST_F(LayoutLoaderTest, MissingOrBrokenFilesGiveNullAndOneLogLine) {
    const char* bad[] = {"widgets/none.csb", "widgets/broken.csb", "widgets/unknown_type.json"};
    for (const char* file : bad) {
        LogCapture capture;
        EXPECT_EQ(LayoutLoader::loadNode(file), nullptr) << file;
        EXPECT_EQ(lineCount(capture), 1) << file << ": " << capture.text();
        // Without clearing, the line from loadNode would still be there and the second count would
        // be 2.
        capture.clear();
        EXPECT_EQ(LayoutLoader::loadWidget(file), nullptr) << file;
        EXPECT_EQ(lineCount(capture), 1) << file;
    }
    LogCapture capture;
    EXPECT_EQ(LayoutLoader::loadTimeline("widgets/none.csb"), nullptr);
    EXPECT_EQ(lineCount(capture), 1);
}

TEST_F(LayoutLoaderTest, NodeRootIsNoWidgetTree) {
    LogCapture capture;
    EXPECT_NE(LayoutLoader::loadNode("widgets/anim.csb"), nullptr);
    EXPECT_EQ(LayoutLoader::loadWidget("widgets/anim.csb"), nullptr);
    // One line for both calls together: the same file loads quietly as a node tree, and only the
    // request for a widget is refused.
    EXPECT_EQ(lineCount(capture), 1);
}

TEST_F(LayoutLoaderTest, ValueSlotComesFromTheFileAndSurvivesClone) {
    Widget* root = LayoutLoader::loadWidget("widgets/scroll_panel.ExportJson");
    ASSERT_NE(root, nullptr);
    Widget* button = LayoutLoader::seekWidgetByName(root, "btn_ok");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getValueSlot().asValueMap().at("kind").asString(), "ok");
    EXPECT_EQ(button->getValueSlot().asValueMap().at("count").asInt(), 3);

    // An integer-keyed map set by the program; an integer reads back as a float.
    ValueMapIntKey m;
    // The two entries differ in type, so the comparison with the clone covers an integer and a
    // boolean under integer keys.
    m[5] = Value(42);
    m[3] = Value(true);
    Widget* panel = LayoutLoader::seekWidgetByName(root, "panel");
    panel->setValueSlot(Value(m));

    Widget* copy = panel->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getValueSlot(), panel->getValueSlot());
    EXPECT_FLOAT_EQ(copy->getValueSlot().asIntKeyMap().at(5).asFloat(), 42.0f);
    // The search starts from the copy, since a search from root would find the original button
    // again.
    Widget* copiedButton = copy->seekByName("btn_ok");
    ASSERT_NE(copiedButton, nullptr);
    // A different pointer with equal slot, size and title shows that clone() copies the children
    // too and doesn't share them.
    EXPECT_NE(copiedButton, button);
    EXPECT_EQ(copiedButton->getValueSlot(), button->getValueSlot());
    EXPECT_EQ(copiedButton->getContentSize(), button->getContentSize());
    EXPECT_EQ(static_cast<Button*>(copiedButton)->getTitleText(), "OK");

    // The copy owns its slot.
    copy->getValueSlot().asIntKeyMap()[5] = Value(7);
    EXPECT_EQ(panel->getValueSlot().asIntKeyMap().at(5).asInt(), 42);
}

TEST_F(LayoutLoaderTest, NewWidgetsHaveAnEmptySlot) {
    // The slot is null and not an empty map, so code reading it has to test isNull() before asking
    // for entries.
    EXPECT_TRUE(Button::create()->getValueSlot().isNull());
}

} // namespace

namespace {

// The complete example of LAYOUT.md must load as documented.
TEST_F(LayoutLoaderTest, DocumentedExampleLoads) {
    std::string doc = FileUtils::instance().readText(std::string(SLOT_TEST_DATA) + "/../../engine/widgets/LAYOUT.md");
    size_t at = doc.find("## Complete example");
    ASSERT_NE(at, std::string::npos);
    // Searching from the heading skips any JSON block earlier in the document.
    size_t from = doc.find("```json\n", at);
    size_t to = doc.find("\n```", from + 8);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::string file = writablePath() + "example.csb";
    // The opening fence with its newline is 8 characters, so the text starts at from + 8 and ends
    // before the newline of the closing fence. With from = 100 and to = 150 it is 42 characters
    // starting at 108. The loader takes a path, hence the real file.
    ASSERT_TRUE(FileUtils::instance().writeText(file, doc.substr(from + 8, to - from - 8)));

    Node* root = LayoutLoader::loadNode(file);
    ASSERT_NE(root, nullptr);
    // A name missing from the example fails here with the name in the message, and the loop goes
    // on to report the others.
    for (const char* name : {"img_bg", "spr_star", "txt_title", "txt_content", "lbl_chips", "lbl_win", "bar_vip",
                             "chk_music", "tf_code", "scroll_goods", "pel_row", "btn_buy", "list_days", "day_1",
                             "pages", "page_1", "fx_stars", "close_bar", "btn_close"})
        EXPECT_NE(LayoutLoader::seekNodeByName(root, name), nullptr) << name;
    Widget* buy = LayoutLoader::seekWidgetByName(root, "btn_buy");
    EXPECT_EQ(buy->getTag(), 3);
    EXPECT_EQ(buy->getValueSlot().asValueMap().at("product").asString(), "chips_1");
    Widget* close = LayoutLoader::seekWidgetByName(root, "btn_close");
    EXPECT_EQ(close->getValueSlot().asIntKeyMap().at(2).asString(), "ten");
    auto* content = dynamic_cast<Text*>(LayoutLoader::seekWidgetByName(root, "txt_content"));
    ASSERT_NE(content, nullptr);
    // The line height grows with the font, 25 for size 20 and so 24 x 1.25 = 30 here.
    EXPECT_EQ(content->getContentSize(), Size(500, 30));  // one line of 24-point text

    // One file yields both the node tree and its timeline, each through its own call.
    Timeline* t = LayoutLoader::loadTimeline(file);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getDuration(), 60);
    EXPECT_EQ(t->getData().tracks.size(), 5u);
    EXPECT_TRUE(t->isAnimationInfoExists("idle"));
}

} // namespace
