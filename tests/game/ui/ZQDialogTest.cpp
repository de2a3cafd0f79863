// The older alert dialog: which touches are taps, its priority over the scene,
// its buttons and delegate, and the toast's slide out.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/Label.h"
#include "engine/widgets/Menu.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQDialog.h"
#include "tests/game/ui/UiTestSupport.h"

namespace {

using engine::InputSimulator;
using engine::Vec2;

// Records each delegate call by name; onTouchout keeps the base behaviour (removal).
struct RecordingDelegate : AlertDelegate {
    // Kept in call order, so a test can check the sequence as well as the count.
    std::vector<std::string> calls;
    void onOK(engine::Ref*) override { calls.push_back("ok"); }
    void onCancel(engine::Ref*) override { calls.push_back("cancel"); }
    void onTouchout(engine::Ref* sender) override {
        calls.push_back("out");
        AlertDelegate::onTouchout(sender);
    }
};

// One delegate serves every dialog a test opens, so a test that opens several clears the calls in
// between or counts on them still being empty.
class ZQDialogTest : public uitest::UiTest {
protected:
    ZQDialog* open(ZQDialogType kind, bool tapToClose = true, bool dim = false) {
        // The two flags change places here: this helper takes tapToClose first, create takes dim
        // first.
        ZQDialog* d = ZQDialog::create(&delegate, kind, dim, tapToClose);
        EXPECT_NE(d, nullptr);
        root->addChild(d, 5);
        // The dialog grows while it enters, and touches aimed at a half-grown one would miss the
        // final button positions. The entry test below shows that 0.25 s is enough.
        advance(0.25);  // past the entry
        return d;
    }
    // Equal points give a tap with a move of zero length; different points give a drag.
    static void touch(const Vec2& from, const Vec2& to) {
        InputSimulator::press(from);
        InputSimulator::move(to);
        InputSimulator::release(to);
    }
    RecordingDelegate delegate;
};

TEST_F(ZQDialogTest, TapsCountByDistanceAndByTheRectangle) {
    // The rectangle spans y 461 to 793, so y 600 is inside it and y 200 is below it.
    const Vec2 outside(100, 200), inside(360, 600);  // the default rectangle is (22, 461, 678, 332)
    // flagOutside picks the side of the rectangle on which a tap counts, and counts is the
    // expected outcome.
    struct Row {
        const char* what;
        Vec2 from;
        Vec2 by;
        bool flagOutside;
        bool tapToClose;
        bool counts;
    };
    // The limit is under 10 on each axis and not on the straight distance: {9, 9} is about 12.7
    // long and still counts, while {10, 0} does not.
    const std::vector<Row> rows = {
        {"outside, moved 9", outside, {9, 9}, true, true, true},
        {"outside, moved 10 across", outside, {10, 0}, true, true, false},
        {"outside, moved 10 up", outside, {0, 10}, true, true, false},
        {"inside with the flag on", inside, {0, 0}, true, true, false},
        {"inside with the flag off", inside, {0, 0}, false, true, true},
        {"outside with the flag off", outside, {0, 0}, false, true, false},
        {"outside, tap-to-close off", outside, {0, 0}, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        delegate.calls.clear();
        // The reference keeps the dialog alive after a counted tap removes it, so its parent can
        // still be read below.
        engine::RefPtr<ZQDialog> d(open(ZQDialogBox, row.tapToClose));
        d->setTouchbackRect(ZQDialog::kDefaultTouchRect, row.flagOutside);
        touch(row.from, row.from + row.by);
        // Comparing the whole list also catches a stray ok or cancel, or a second report of the
        // same tap.
        EXPECT_EQ(delegate.calls, row.counts ? std::vector<std::string>{"out"} : std::vector<std::string>{});
        // The delegate's default removes the dialog on a counted tap.
        EXPECT_EQ(d->getParent() == nullptr, row.counts);
        // A dialog left on the root would take the next row's touch before the new one could be
        // judged.
        if (d->getParent()) d->removeFromParent();
    }
}

TEST_F(ZQDialogTest, TheTapOutsideCallbackTakesPrecedenceOverTheDelegate) {
    ZQDialog* d = open(ZQDialogBox);
    int outs = 0;
    engine::Ref* sender = nullptr;
    // With this callback set, the delegate's onTouchout is skipped, and so is the removal it does
    // by default. Closing the dialog becomes the callback's job.
    d->setMenuItemCallBack(BtnTouchOut, [&](engine::Ref* s) {
        ++outs;
        sender = s;
    });
    touch({100, 200}, {100, 200});
    EXPECT_EQ(outs, 1);
    // The sender is the dialog itself.
    EXPECT_EQ(sender, d);
    EXPECT_TRUE(delegate.calls.empty());
    // Still on the root, since neither the tap nor this callback removes it.
    EXPECT_EQ(d->getParent(), root);
}

TEST_F(ZQDialogTest, ItsFixedPriorityTakesATouchBeforeANodeDrawnAboveIt) {
    // Tap-to-close is off, yet the dialog still has to take the touch: blocking what lies around
    // it does not depend on closing.
    ZQDialog* d = open(ZQDialogBox, false);
    auto* above = engine::Node::create();
    above->setContentSize({720, 1280});
    // Order 50 draws this node above the dialog's 5, so by scene order it would be asked first.
    root->addChild(above, 50);
    int aboveBegan = 0;
    auto* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [&](engine::Touch*) {
        ++aboveBegan;
        return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener, above);
    touch({100, 200}, {100, 200});
    EXPECT_EQ(aboveBegan, 0);
    // Once the dialog goes, the touch reaches the node again.
    d->removeFromParent();
    touch({100, 200}, {100, 200});
    // This also proves that the listener works, so the zero above came from the dialog.
    EXPECT_EQ(aboveBegan, 1);
}

TEST_F(ZQDialogTest, ButtonsByKindCallTheirCallbackOrTheDelegate) {
    ZQDialog* one = open(ZQDialogOne, false);
    ASSERT_NE(one->getButton(BtnOK), nullptr);
    EXPECT_EQ(one->getButton(BtnCancel), nullptr);
    // A single button sits at the middle of the 720 width; a pair sits 170 to either side of it,
    // at 190 and 530.
    EXPECT_EQ(one->getButton(BtnOK)->getPosition(), Vec2(360, 524));
    InputSimulator::tapAt(InputSimulator::centreOf(one->getButton(BtnOK)));
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"ok"});
    one->removeFromParent();

    delegate.calls.clear();
    // Held because the OK callback further down removes the dialog and its parent is read
    // afterwards.
    engine::RefPtr<ZQDialog> two(open(ZQDialogTwo, false));
    ASSERT_NE(two->getButton(BtnOK), nullptr);
    ASSERT_NE(two->getButton(BtnCancel), nullptr);
    EXPECT_EQ(two->getButton(BtnOK)->getPosition(), Vec2(190, 524));
    EXPECT_EQ(two->getButton(BtnCancel)->getPosition(), Vec2(530, 524));
    InputSimulator::tapAt(InputSimulator::centreOf(two->getButton(BtnCancel)));
    InputSimulator::tapAt(InputSimulator::centreOf(two->getButton(BtnOK)));
    // The recording overrides do not call the base, so nothing closes the dialog between the two
    // taps. Tapping Cancel first shows that the buttons are not mixed up.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"cancel", "ok"}));

    // A set callback replaces the delegate; a press dragged off the button does nothing.
    delegate.calls.clear();
    int oks = 0;
    // The callback receives the dialog and not the button, so it can close it directly. That
    // happens during the button's own click, which has to survive it.
    two->setMenuItemCallBack(BtnOK, [&](engine::Ref* dialog) {
        ++oks;
        static_cast<engine::Node*>(dialog)->removeFromParent();
    });
    const Vec2 ok = InputSimulator::centreOf(two->getButton(BtnOK));
    // The release is at y 100, far below the button at y 524.
    touch(ok, {ok.x, 100});
    EXPECT_EQ(oks, 0);
    InputSimulator::tapAt(ok);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(two->getParent(), nullptr);
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(ZQDialogTest, EntryGrowsAndDimsExceptForTheBareKindAndTheToast) {
    ZQDialog* d = ZQDialog::create(&delegate, ZQDialogOne, true, false);
    root->addChild(d);
    // No time has passed since addChild, so this is the starting scale.
    EXPECT_FLOAT_EQ(d->getScale(), ZQDialog::kEnterScale);
    ASSERT_NE(d->getDim(), nullptr);
    // The dim is 200 taller than the 1280 window.
    EXPECT_EQ(d->getDim()->getContentSize(), engine::Size(720, 1480));
    EXPECT_EQ(d->getDim()->getOpacity(), 128);
    ASSERT_NE(d->getBackground(), nullptr);
    // At 0.1 s the growth is under way, and at 0.25 s in total it has finished; open() relies on
    // that second figure.
    advance(0.1);
    EXPECT_GT(d->getScale(), ZQDialog::kEnterScale);
    EXPECT_LT(d->getScale(), 1.0f);
    advance(0.15);
    EXPECT_FLOAT_EQ(d->getScale(), 1.0f);
    for (ZQDialogType kind : {ZQDialogBare, ZQDialogToast}) {
        ZQDialog* flat = ZQDialog::create(&delegate, kind, false, false);
        root->addChild(flat);
        // Read right after adding, so these kinds start at full size instead of growing into it.
        EXPECT_FLOAT_EQ(flat->getScale(), 1.0f);
        EXPECT_EQ(flat->getDim(), nullptr);
    }
    // A kind that create does not accept gives null instead of a dialog.
    EXPECT_EQ(ZQDialog::create(&delegate, static_cast<ZQDialogType>(8), false, false), nullptr);
}

TEST_F(ZQDialogTest, TextSitsWhereTheKindPutsIt) {
    struct Row {
        ZQDialogType kind;
        Vec2 at;
        float width;
    };
    // The two girl kinds mirror each other about the middle, 360 - 17 = 343 and 360 + 17 = 377,
    // with the same text width.
    for (const Row& row : std::vector<Row>{{ZQDialogOne, {360, 669}, 626},
                                           {ZQDialogGirlLeft, {343, 287}, 587},
                                           {ZQDialogGirlRight, {377, 287}, 587},
                                           {ZQDialogToast, {360, 617}, 537}}) {
        SCOPED_TRACE(row.kind);
        ZQDialog* d = open(row.kind, false);
        // The first text is there to be replaced: the second call has to leave a single label
        // carrying the new string and colour.
        d->setText("first", 30);
        d->setText("Hello there", 28, engine::TextHAlignment::Left, engine::Color3B(255, 0, 0));
        ASSERT_NE(d->getLabel(), nullptr);
        EXPECT_EQ(d->getLabel()->getString(), "Hello there");
        EXPECT_EQ(d->getLabel()->getPosition(), row.at);
        EXPECT_EQ(d->getLabel()->getDimensions().width, row.width);
        EXPECT_EQ(d->getLabel()->getSystemFontName(), "Arial");
        EXPECT_EQ(d->getLabel()->getColor(), engine::Color3B(255, 0, 0));
        int labels = 0;
        // The comparison adds 1 for a child that is a Label and 0 for other nodes.
        for (engine::Node* c : d->getChildren()) labels += dynamic_cast<engine::Label*>(c) != nullptr;
        EXPECT_EQ(labels, 1);
        d->removeFromParent();
    }
}

TEST_F(ZQDialogTest, TheToastSlidesOutAfterItsDelayAndRunsOkOnce) {
    ZQDialog* d = open(ZQDialogToast, true);
    d->setText("Saved", 28);
    int oks = 0;
    d->setMenuItemCallBack(BtnOK, [&](engine::Ref*) { ++oks; });
    d->runDelayfunc(1.0f);
    // Just short of the 1 s delay, so nothing has moved yet.
    advance(0.95);
    EXPECT_EQ(d->getBackground()->getPosition().x, 360);
    // Now 1.15 s in: the background heads left and the text right, and OK has to wait for the
    // slide to end.
    advance(0.2);
    EXPECT_LT(d->getBackground()->getPosition().x, 360);
    EXPECT_GT(d->getLabel()->getPosition().x, 360);
    EXPECT_EQ(oks, 0);
    advance(0.2);
    // At 1.35 s both have left the 720 wide screen, the background at 360 - 1080 and the text at
    // 360 + 720.
    EXPECT_EQ(d->getBackground()->getPosition().x, -720);
    EXPECT_EQ(d->getLabel()->getPosition().x, 1080);
    EXPECT_EQ(oks, 1);
    // A tap on the toast is its OK too, and OK runs once in all.
    touch({100, 200}, {100, 200});
    // Leaves time for a late second OK to show up.
    advance(1.0);
    EXPECT_EQ(oks, 1);

    // Without a callback the toast's tap goes to the delegate's onOK.
    d->removeFromParent();
    ZQDialog* plain = open(ZQDialogToast, true);
    touch({100, 200}, {100, 200});
    // The calls were not cleared in this test, so a lone "ok" also shows that the first toast,
    // which had a callback, did not reach the delegate.
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"ok"});
    EXPECT_EQ(plain->getParent(), root);
}

} // namespace
