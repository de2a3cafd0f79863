// Loading layouts: failures, the value slot, and clones.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/LayoutLoader.h"
#include "tests/engine/widgets/WidgetFixture.h"

using namespace engine;

namespace {

using LayoutLoaderTest = WidgetTest;

long lineCount(const LogCapture& c) { return std::count(c.text().begin(), c.text().end(), '\n'); }

TEST_F(LayoutLoaderTest, MissingOrBrokenFilesGiveNullAndOneLogLine) {
    const char* bad[] = {"widgets/none.csb", "widgets/broken.csb", "widgets/unknown_type.json"};
    for (const char* file : bad) {
        LogCapture capture;
        EXPECT_EQ(LayoutLoader::loadNode(file), nullptr) << file;
        EXPECT_EQ(lineCount(capture), 1) << file << ": " << capture.text();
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
    m[5] = Value(42);
    m[3] = Value(true);
    Widget* panel = LayoutLoader::seekWidgetByName(root, "panel");
    panel->setValueSlot(Value(m));

    Widget* copy = panel->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getValueSlot(), panel->getValueSlot());
    EXPECT_FLOAT_EQ(copy->getValueSlot().asIntKeyMap().at(5).asFloat(), 42.0f);
    Widget* copiedButton = copy->seekByName("btn_ok");
    ASSERT_NE(copiedButton, nullptr);
    EXPECT_NE(copiedButton, button);
    EXPECT_EQ(copiedButton->getValueSlot(), button->getValueSlot());
    EXPECT_EQ(copiedButton->getContentSize(), button->getContentSize());
    EXPECT_EQ(static_cast<Button*>(copiedButton)->getTitleText(), "OK");

    // The copy owns its slot.
    copy->getValueSlot().asIntKeyMap()[5] = Value(7);
    EXPECT_EQ(panel->getValueSlot().asIntKeyMap().at(5).asInt(), 42);
}

TEST_F(LayoutLoaderTest, NewWidgetsHaveAnEmptySlot) {
    EXPECT_TRUE(Button::create()->getValueSlot().isNull());
}

} // namespace
