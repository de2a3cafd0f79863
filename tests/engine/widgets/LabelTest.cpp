// Text metrics, the label widgets through their shared base, and the
// scene-graph label's update rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Text.h"
#include "tests/engine/widgets/WidgetFixture.h"

using namespace engine;

namespace {

using LabelTest = WidgetTest;

// Wrapped at 100 points with a font of 20: narrow code points advance 10,
// wide ones 20, and a line is 25 high.
struct WrapCase {
    const char* text;
    int lines;
};

// Each WrapCase runs as a test of its own with a fresh scene, so a failure names one text and the
// other cases still run.
class WrappedText : public WidgetTest, public ::testing::WithParamInterface<WrapCase> {};

// The width stays at the 100 of the text area whatever the text needs, while the height follows
// the line count: 2 lines give 50, 3 give 75. The empty text has no line at all, so its height is
// 0 and not 25.
TEST_P(WrappedText, HeightIsLinesTimesLineHeight) {
    Text* t = Text::create("", "Arial", 20);
    // A height of 0 leaves the height to the text; only the width limits the layout.
    t->setTextAreaSize({100, 0});
    t->setString(GetParam().text);
    EXPECT_FLOAT_EQ(t->getContentSize().width, 100);
    EXPECT_FLOAT_EQ(t->getContentSize().height, GetParam().lines * 25.0f) << GetParam().text;
    EXPECT_EQ(t->getLabel()->getLineCount(), GetParam().lines);
}

// A break falls between words where one fits and inside a word only when the word alone is wider
// than the area. Widths are counted by code point and not by byte: the 36 bytes of the wide text
// make 12 code points, laid out as 5 + 5 + 2. An empty line between two newlines counts, so
// "a\n\nb" has 3 lines.
INSTANTIATE_TEST_SUITE_P(
    Rule, WrappedText,
    ::testing::Values(WrapCase{"aaaa bbbb cccc dddd", 2},          // "aaaa bbbb" is 90 wide, one more word is not
                      WrapCase{"aaaa bbbbb", 1},                   // exactly 100 fits
                      WrapCase{"abcdefghijklmnopqrstuvwxy", 3},    // one long word: 10 + 10 + 5
                      WrapCase{"\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c\xe4\xbd\xa0\xe5\xa5\xbd"
                               "\xe4\xb8\x96\xe7\x95\x8c\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c",
                               3},                                 // 12 wide code points, 5 per line
                      WrapCase{"one\ntwo", 2}, WrapCase{"a\n\nb", 3}, WrapCase{"", 0}));

// No frame runs here, so each setter must leave a size that can be read straight away. 5 letters
// of 10 give 50, 12 give 120, and doubling the font size doubles both sides to 240 x 50.
TEST_F(LabelTest, UnwrappedSizeIsKnownAtOnce) {
    Text* t = Text::create("Hello", "Arial", 20);
    EXPECT_EQ(t->getContentSize(), Size(50, 25));
    t->setString("Hello, world");
    EXPECT_EQ(t->getContentSize(), Size(120, 25));
    t->setFontSize(40);
    EXPECT_EQ(t->getContentSize(), Size(240, 50));
}

// The advances follow from the sums: with 20 for the unknown "3", "13" = 50 makes "1" 30 wide, and
// "112" = 80 then leaves 20 for "2".
TEST_F(LabelTest, BitmapFontUsesTheAdvancesOfItsFile) {
    BitmapText* b = BitmapText::create("112", "widgets/digits.fnt");
    EXPECT_EQ(b->getContentSize(), Size(80, 40));
    b->setString("13");  // "3" is not in the file: half the line height
    EXPECT_EQ(b->getContentSize(), Size(50, 40));
}

// The size is the glyph count times the given cell: 5 x 16 = 80 wide and 24 high. The start
// character goes in as a string and is read back as a single char.
TEST_F(LabelTest, AtlasUsesItsGlyphSize) {
    AtlasText* a = AtlasText::create("12345", "widgets/btn_normal.png", 16, 24, "0");
    EXPECT_EQ(a->getContentSize(), Size(80, 24));
    EXPECT_EQ(a->getStartChar(), '0');
    EXPECT_TRUE(a->hasTexture());
}

TEST_F(LabelTest, MissingAtlasPictureLogsAndStillMeasures) {
    // Capturing starts before the label is made, because the missing picture is reported while it
    // is created and measured.
    LogCapture capture;
    AtlasText* a = AtlasText::create("12", "widgets/none.png", 10, 12, "0");
    EXPECT_FALSE(a->hasTexture());
    EXPECT_EQ(a->getContentSize(), Size(20, 12));
    EXPECT_EQ(std::count(capture.text().begin(), capture.text().end(), '\n'), 1);
}

TEST_F(LabelTest, SetUILabelStringSetsEveryKindThroughTheBase) {
    Text* text = Text::create("", "Arial", 20);
    AtlasText* atlas = AtlasText::create("", "widgets/btn_normal.png", 16, 24, "0");
    BitmapText* bitmap = BitmapText::create("", "widgets/digits.fnt");
    struct Case {
        UILabelParent* label;
        float width;  // of "121"
    };
    // The string is set through the base pointer, so each kind has to measure with its own
    // advances: 3 x 10 = 30, 3 x 16 = 48, and 30 + 20 + 30 = 80.
    for (Case c : {Case{text, 30}, Case{atlas, 48}, Case{bitmap, 80}}) {
        c.label->setUILabelString("121");
        EXPECT_FLOAT_EQ(c.label->getContentSize().width, c.width);
    }
    EXPECT_EQ(text->getString(), "121");
    EXPECT_EQ(atlas->getString(), "121");
    EXPECT_EQ(bitmap->getString(), "121");
}

// Counts the content updates and the sizes they set.
class CountingLabel : public Label {
public:
    static CountingLabel* make() { return createAutoreleased<CountingLabel>(); }
    void updateContent() override {
        ++updates;
        Label::updateContent();
    }
    void setContentSize(const Size& s) override {
        lastSet = s;
        Label::setContentSize(s);
    }
    int updates = 0;
    // Starts at a size no text can have, so a comparison passes only after the setter has really
    // run.
    Size lastSet{-1, -1};
};

TEST_F(LabelTest, SceneLabelUpdatesAtTheVisitOrWhenTheSizeIsAsked) {
    CountingLabel* l = CountingLabel::make();
    l->setSystemFontSize(20);
    scene->addChild(l);
    runFrames(1);
    // The first frame uses up the updates caused by the setup, and later counts are taken relative
    // to this one.
    int base = l->updates;
    l->setString("abc");
    l->setString("abcd");
    EXPECT_EQ(l->updates, base);  // only marked
    runFrames(1);
    EXPECT_EQ(l->updates, base + 1);
    EXPECT_EQ(l->lastSet, Size(40, 25));
    l->setString("ab");
    // Asking for the size runs the pending update at once, which is why the count rises before the
    // next frame: 2 x 10 = 20 wide.
    EXPECT_EQ(l->getContentSize(), Size(20, 25));
    EXPECT_EQ(l->updates, base + 2);
    runFrames(1);
    EXPECT_EQ(l->updates, base + 2);  // nothing pending
}

TEST_F(LabelTest, TextSpriteFollowsTheText) {
    Label* l = Label::createWithTTF("", "fonts/arial.ttf", 20);
    // An empty text has no sprite. Callers have to check for null, and ask again after a change of
    // text instead of keeping the pointer.
    EXPECT_EQ(l->getTextSprite(), nullptr);
    l->setString("abcd");
    Sprite* s = l->getTextSprite();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(40, 25));
    l->setString("");
    EXPECT_EQ(l->getTextSprite(), nullptr);
}

TEST_F(LabelTest, WrappingLabelWithFixedBox) {
    Label* l = Label::createWithSystemFont("aaaa bbbb cccc", "Arial", 20, Size(100, 200));
    // The box keeps its height of 200 although two lines need only 50. The space at the break
    // belongs to neither line.
    EXPECT_EQ(l->getContentSize(), Size(100, 200));
    EXPECT_EQ(l->getLineCount(), 2);
    EXPECT_EQ(l->getLines()[0].text, "aaaa bbbb");
    EXPECT_EQ(l->getLines()[1].text, "cccc");
}

} // namespace
