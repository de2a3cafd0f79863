// The remaining widgets: layout pass, list and page views, text input, rich
// text, menus and the loading bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputSimulator.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/RichText.h"
#include "engine/widgets/TextField.h"
#include "tests/engine/widgets/WidgetFixture.h"

using namespace engine;

namespace {

using MoreWidgetsTest = WidgetTest;

// Builds widgets in code, drives them with simulated input or by running frames, and compares the
// resulting sizes, positions and event lists with values worked out by hand. Layouts of a known
// size from this helper serve as children, list items and pages. Widgets that take touches are
// added to the scene before the input is sent, and those that animate get virtual time to finish
// before they are read. Counters and recorded events show how often something happened as well as
// the end state.
Layout* box(float w, float h) {
    Layout* l = Layout::create();
    l->setContentSize({w, h});
    return l;
}

// Counts the layout passes; the real work stays with the base class, so the layout behaves as
// usual.
class CountingLayout : public Layout {
public:
    static CountingLayout* make() { return createAutoreleased<CountingLayout>(); }
    void doLayout() override {
        ++passes;
        Layout::doLayout();
    }
    int passes = 0;
};

TEST_F(MoreWidgetsTest, LayoutPassRunsOnceBeforeTheFrameWhenDirty) {
    CountingLayout* l = CountingLayout::make();
    scene->addChild(l);
    runFrames(1);
    int base = l->passes;
    l->requestDoLayout();
    l->addChild(box(10, 10));
    // Both the request and the new child only mark the layout. The next frame covers them with one
    // pass, and the frames after it find nothing to do.
    EXPECT_EQ(l->passes, base);
    runFrames(1);
    EXPECT_EQ(l->passes, base + 1);
    runFrames(3);
    EXPECT_EQ(l->passes, base + 1);
}

TEST_F(MoreWidgetsTest, ListViewStacksItemsFromTheTop) {
    ListView* list = ListView::create();
    list->setContentSize({100, 100});
    list->setItemsMargin(10);
    for (int i = 0; i < 3; ++i) list->pushBackCustomItem(box(100, 50));
    Widget* first = list->getItem(0);
    list->insertCustomItem(box(100, 20), 0);
    // No frame runs in this test, so the items are placed by this call. Positions and the inner
    // size are read only after it.
    list->refreshView();
    EXPECT_EQ(list->getInnerContainerSize(), Size(100, 20 + 3 * 50 + 3 * 10));
    EXPECT_EQ(list->getItem(1), first);
    // There are four items, so index 4 is just past the end and gives null.
    EXPECT_EQ(list->getItem(4), nullptr);
    EXPECT_FLOAT_EQ(list->getItem(0)->getPositionY(), 200 - 20);  // layouts anchor at their lower-left
    // Positions count up from the bottom of the 200-high container: the inserted item starts at
    // 180, and the next one at 120 after the margin of 10 and its own 50.
    EXPECT_FLOAT_EQ(first->getPositionY(), 200 - 20 - 10 - 50);
    list->removeItem(0);
    EXPECT_EQ(list->getIndex(first), 0);
    list->jumpToBottom();
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, 0);
    list->removeAllItems();
    EXPECT_TRUE(list->getItems().empty());
}

// The pages are made 1 x 1, yet turning moves the container by 400 a page, so the step comes from
// the view's width. A drag has to pass 15 % of it, 60 points: 40 slides back to page 0, and 200
// turns to page 1.
TEST_F(MoreWidgetsTest, PageViewTurnsOnALongDragOnly) {
    PageView* pages = PageView::create();
    pages->setContentSize({400, 300});
    for (int i = 0; i < 3; ++i) pages->addPage(box(1, 1));
    scene->addChild(pages);
    int turns = 0;
    pages->addEventListener([&](Ref*, PageView::EventType) { ++turns; });
    runFrames(1);
    InputSimulator::drag({300, 150}, {260, 150}, 4);  // 40 < 15 % of 400
    advance(0.5);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    InputSimulator::drag({300, 150}, {100, 150}, 8);
    advance(0.5);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_FLOAT_EQ(pages->getInnerContainerPosition().x, -400);
    EXPECT_EQ(turns, 2);  // the snap back also reports
    pages->scrollToPage(2);
    // The turn is animated, so the clock runs slightly past its length before the final position
    // is read.
    advance(PageView::kPageTurnTime + 0.05);
    EXPECT_FLOAT_EQ(pages->getInnerContainerPosition().x, -800);
    EXPECT_EQ(turns, 3);
}

TEST_F(MoreWidgetsTest, TextFieldAttachTypeAndDetach) {
    TextField* a = TextField::create("name", "Arial", 20);
    TextField* b = TextField::create("code", "Arial", 20);
    a->setMaxLength(4);
    std::vector<TextField::EventType> events;
    a->addEventListener([&](Ref*, TextField::EventType e) { events.push_back(e); });
    EXPECT_EQ(a->getShownText(), "name");
    // Text is refused while the field isn't attached, and the refusal leaves no event in the list
    // checked below.
    EXPECT_FALSE(a->insertText("x"));  // no keyboard yet
    a->setPosition(200, 200);
    scene->addChild(a);
    InputSimulator::tapAt(InputSimulator::centreOf(a));
    EXPECT_TRUE(a->isAttachedWithIME());
    // The insert succeeds although only part of it fits: the limit of 4 cuts "abcdef" to "abcd",
    // and the whole call counts as one InsertText event.
    EXPECT_TRUE(a->insertText("abcdef"));
    EXPECT_EQ(a->getString(), "abcd");
    EXPECT_TRUE(a->deleteBackward());
    b->attachWithIME();  // one keyboard: the first field lets go
    EXPECT_FALSE(a->isAttachedWithIME());
    using E = TextField::EventType;
    EXPECT_EQ(events, (std::vector<E>{E::AttachWithIME, E::InsertText, E::DeleteBackward, E::DetachWithIME}));
    EXPECT_EQ(a->getString(), "abc");
}

// Writes each callback into one list together with its text, so a single comparison checks the
// calls, their order and what they carried.
struct BoxDelegate : EditBoxDelegate {
    void editBoxEditingDidBegin(EditBox*) override { calls.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { calls.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& t) override { calls.push_back("changed:" + t); }
    void editBoxReturn(EditBox* b) override { calls.push_back("return:" + b->getText()); }
    std::vector<std::string> calls;
};

TEST_F(MoreWidgetsTest, EditBoxTellsItsDelegateOnReturn) {
    EditBox* e = EditBox::create({300, 60}, "widgets/btn_normal.png");
    e->setPlaceHolder("Click to send a msg");
    e->setMaxLength(5);
    e->setReturnType(EditBox::KeyboardReturnType::Send);
    BoxDelegate d;
    e->setDelegate(&d);
    e->setPosition(360, 640);
    scene->addChild(e);
    // The placeholder isn't cut by the maximum length: its 19 characters are shown in full
    // although the limit is 5.
    EXPECT_EQ(e->getLabel()->getString(), "Click to send a msg");
    InputSimulator::tapAt({360, 640});
    e->insertText("hello world");
    e->sendReturn();
    // The text is cut to 5 characters before the change is reported. Return comes before the end
    // of editing, so the delegate can still read the text at that point.
    EXPECT_EQ(d.calls, (std::vector<std::string>{"begin", "changed:hello", "return:hello", "end"}));
    EXPECT_EQ(e->getBackground()->getContentSize(), Size(300, 60));
}

TEST_F(MoreWidgetsTest, RichTextWrapsElementsAtItsWidth) {
    RichText* r = RichText::create();
    // With this off, the width set next is kept and becomes the wrapping width; the height of 0 is
    // replaced by the measured one.
    r->ignoreContentAdaptWithSize(false);
    r->setContentSize({100, 0});
    Node* icon = Node::create();
    icon->setContentSize({30, 40});
    r->pushBackElement(RichElementText::create(1, Color3B(255, 0, 0), 255, "aaaa bbbb ", "Arial", 20));
    r->pushBackElement(RichElementCustomNode::create(2, Color3B::white(), 255, icon));
    r->pushBackElement(RichElementText::create(3, Color3B::white(), 255, "cc", "Arial", 20));
    EXPECT_EQ(r->getLineCount(), 2);
    // The first text is 10 x 10 = 100 wide and fills line one. The icon starts line two, which
    // takes the height of its tallest piece: 25 + 40 = 65.
    EXPECT_EQ(r->getContentSize(), Size(100, 25 + 40));
    const auto& pieces = r->getPieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].label->getTextColor(), Color4B(255, 0, 0, 255));
    EXPECT_EQ(pieces[1].node, icon);
    EXPECT_EQ(pieces[1].position, Vec2(0, 0));
    // Pieces are placed from the bottom left, so the last line lies at y = 0 and "cc" follows the
    // icon at its width of 30.
    EXPECT_EQ(pieces[2].position, Vec2(30, 0));
}

TEST_F(MoreWidgetsTest, MenuItemRunsOnlyWhenReleasedOnIt) {
    int runs = 0;
    MenuItem* item = MenuItem::create([&](Ref*) { ++runs; });
    item->setContentSize({100, 50});
    Menu* menu = Menu::createWithArray({item});
    scene->addChild(menu);
    Vec2 at = InputSimulator::centreOf(item);
    // Neither the menu nor the item was given a position; both defaults together put the item in
    // the middle of the 720 x 1280 screen.
    EXPECT_EQ(at, Vec2(360, 640));
    InputSimulator::tapAt(at);
    EXPECT_EQ(runs, 1);
    // The press starts on the item, but 200 to the right is well beyond its half width of 50, so
    // the release doesn't count.
    InputSimulator::drag(at, at + Vec2(200, 0), 3);
    EXPECT_EQ(runs, 1);
    item->setEnabled(false);
    InputSimulator::tapAt(at);
    EXPECT_EQ(runs, 1);
}

TEST_F(MoreWidgetsTest, LoadingBarPercentIsClamped) {
    LoadingBar* bar = LoadingBar::create("widgets/btn_normal.png");
    struct Case {
        float in, out, shownWidth;
    };
    // Values outside 0 to 100 are pulled to the nearer end. The shown part is that share of the
    // 120-wide picture: 50 % shows 60, and 150 counts as 100 and shows all 120.
    for (Case c : {Case{-5, 0, 0}, Case{50, 50, 60}, Case{150, 100, 120}}) {
        bar->setPercent(c.in);
        EXPECT_FLOAT_EQ(bar->getPercent(), c.out);
        EXPECT_FLOAT_EQ(bar->getBarRenderer()->getTextureRect().size.width, c.shownWidth);
    }
    // The bar keeps its full size whatever the percentage; only the visible part of the picture
    // changes.
    EXPECT_EQ(bar->getContentSize(), Size(120, 60));
}

} // namespace
