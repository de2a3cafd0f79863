/*
 * Drives csDialog through its public calls and simulated touches, checking layouts, text-driven
 * resizing, button feedback, callbacks and removal. The tests that touch a dialog add it to the
 * shared root node at z-order 2, then press, release or tap by position or button name. Callbacks
 * receive the dialog as their sender, and the dialog stays on screen until the test or a delegate
 * takes it off. A probe shared with the test records destruction or clicks, so a result can be
 * read after the dialog is gone.
 */
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/input/InputSimulator.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQSound.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/csDialog.h"
#include "tests/game/ui/UiTestSupport.h"

namespace {

using engine::InputSimulator;
using engine::Size;
using engine::Vec2;

// A csDialog whose destruction can be seen from outside. The probe is handed in after construction
// and the destructor uses it unchecked, so create must be given a non-null one. The test keeps its
// own copy of the pointer, because the dialog's copy goes with the dialog.
class TrackedDialog : public csDialog {
public:
    static TrackedDialog* create(csDialogType type, uitest::ProbePtr p) {
        auto* d = engine::createAutoreleased<TrackedDialog>(type);
        d->probe_ = std::move(p);
        return d;
    }
    ~TrackedDialog() override { probe_->destroyed = true; }

private:
    uitest::ProbePtr probe_;
};

class csDialogTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ZQSound::getInstance()->LoadRecMusic();
    }
    // Gives null when the background holds no such node or the node is not a Text, because a
    // dynamic_cast of null is null.
    static engine::Text* content(csDialog* d) {
        return dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(d->getBackground(), "txt_content"));
    }
    static Vec2 centre(engine::Node* n) { return InputSimulator::centreOf(n); }
};

// Each row lists the exact buttons a layout has and whether it ships with text of its own. A
// missing button and an unexpected one both fail, since presence is compared with membership in
// the set.
TEST_F(csDialogTest, EveryTypeLoadsItsLayout) {
    struct Row {
        int type;
        std::set<std::string> buttons;
        bool ownText;
    };
    const std::vector<Row> rows = {
        {DialogTips, {"btn_ok"}, false},
        {DialogTipsTwo, {"btn_ok", "btn_no"}, false},
        {DialogLeftTable, {"btn_ok", "btn_no"}, true},
        {DialogConnectionLost, {"btn_ok", "btn_close"}, true},
        {DialogCongratulation, {"btn_ok", "btn_no", "btn_close"}, true},
        {DialogScratchFinish, {"btn_ok"}, true},
        {DialogInvite, {"btn_ok", "btn_no"}, false},
        {DialogToPopular, {"btn_ok", "btn_no", "btn_close"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("type " + std::to_string(row.type));
        csDialog* d = csDialog::create(static_cast<csDialogType>(row.type));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getContentSize(), Size(720, 1280));
        // The null checks are ASSERTs where the next lines dereference the pointer: the test stops
        // there instead of crashing.
        ASSERT_NE(d->getLayout(), nullptr);
        EXPECT_EQ(d->getLayout()->getParent(), d);
        ASSERT_NE(d->getBackground(), nullptr);
        EXPECT_EQ(d->getBackground()->getName(), "img_bg");
        EXPECT_GT(d->getBackgroundLoadedSize().width, 0);
        EXPECT_GT(d->getBackgroundLoadedSize().height, 0);
        engine::Text* text = content(d);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString().empty(), !row.ownText);
        // All three names are looked up for each type. For DialogTips, btn_ok must be found while
        // btn_no and btn_close must come back null.
        for (const char* name : {"btn_ok", "btn_no", "btn_close"}) {
            engine::Node* b = d->safeGetChildByName(name);
            EXPECT_EQ(b != nullptr, row.buttons.count(name) == 1) << name;
            if (b) {
                EXPECT_NE(dynamic_cast<engine::Widget*>(b), nullptr) << name;
            }
        }
    }

    // A type value without a layout still yields a dialog, only an empty one. Layout and
    // background are null, so lookups and setText must cope with having nothing to work on.
    csDialog* empty = csDialog::create(static_cast<csDialogType>(8));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getLayout(), nullptr);
    EXPECT_EQ(empty->getBackground(), nullptr);
    EXPECT_EQ(empty->safeGetChildByName("img_bg"), nullptr);
    empty->setText("ignored");  // nothing to show it in
    EXPECT_EQ(empty->getChildrenCount(), 0u);
}

// Growth is measured from the background's loaded height, so the result depends on the current
// text alone and not on how often setText ran before. The width must never change.
TEST_F(csDialogTest, BackgroundGrowsByTheWrappedTextHeight) {
    // Three words, each alone filling most of a line: at the wrap width of 0.8 x
    // the background, no two fit on one line.
    auto word = [](char c) { return std::string(30, c); };
    const std::string threeLines = word('a') + " " + word('b') + " " + word('c');

    for (int type : {DialogTips, DialogTipsTwo, DialogInvite}) {
        SCOPED_TRACE("type " + std::to_string(type));
        csDialog* d = csDialog::create(static_cast<csDialogType>(type));
        const Size loaded = d->getBackgroundLoadedSize();
        EXPECT_EQ(d->getBackground()->getContentSize(), loaded);  // the layout's own text is empty

        engine::Text* text = content(d);
        const float fontSize = text->getFontSize();
        const float wrap = 0.8f * loaded.width;
        // With 30 letters a word is 15 font sizes wide and must fit in the wrap width. Two words
        // and the space between them make 61 characters, or 30.5 font sizes, and must not fit. The
        // two ASSERTs guard these assumptions, so a changed font or background is reported here
        // and not as a wrong height.
        const float advance = 0.5f * fontSize;  // a narrow code point
        ASSERT_LE(30 * advance, wrap);
        ASSERT_GT(61 * advance, wrap);
        // Each line is 1.25 font sizes high, so three lines add 3.75: at a font size of 24 that
        // would be 90.
        const float expected = 3 * 1.25f * fontSize;

        d->setText(threeLines);
        EXPECT_EQ(text->getString(), threeLines);
        EXPECT_FLOAT_EQ(text->getTextAreaSize().width, wrap);
        EXPECT_FLOAT_EQ(d->getBackground()->getContentSize().width, loaded.width);
        EXPECT_FLOAT_EQ(d->getBackground()->getContentSize().height, loaded.height + expected);

        d->setText(threeLines);  // from the loaded size again, not the grown one
        EXPECT_FLOAT_EQ(d->getBackground()->getContentSize().height, loaded.height + expected);

        // Going from three lines to one must shrink the background again, which fails if heights
        // only ever accumulate.
        d->setText(word('x'));
        EXPECT_FLOAT_EQ(d->getBackground()->getContentSize().height, loaded.height + 1.25f * fontSize);
    }
}

// These types take new text but never resize for it. DialogToPopular is among them although its
// layout text starts empty, so an empty text does not mark a type that grows.
TEST_F(csDialogTest, FixedLayoutsKeepTheirSize) {
    for (int type : {DialogLeftTable, DialogConnectionLost, DialogCongratulation, DialogScratchFinish,
                     DialogToPopular}) {
        SCOPED_TRACE("type " + std::to_string(type));
        csDialog* d = csDialog::create(static_cast<csDialogType>(type));
        const Size loaded = d->getBackgroundLoadedSize();
        const std::string own = content(d)->getString();
        EXPECT_EQ(d->getBackground()->getContentSize(), loaded);
        EXPECT_EQ(content(d)->getString(), own);  // nothing set: the layout's text stays

        // The same kind of three-word text that adds three lines in the growing types. The text
        // must differ from the layout's own, which shows that setText took effect while the size
        // stayed put.
        d->setText(std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(30, 'c'));
        EXPECT_NE(content(d)->getString(), own);
        EXPECT_EQ(d->getBackground()->getContentSize(), loaded);
    }
}

// The button's own scale shows the press, and the click sound is tracked by the id of its last
// play. A second press must stop exactly that id before starting a new one, so quick presses do
// not pile up sounds.
TEST_F(csDialogTest, PressScalesDownAndRestartsTheClick) {
    auto& audio = engine::AudioEngine::instance();
    csDialog* d = csDialog::create(DialogTips);
    root->addChild(d, 2);
    engine::Node* ok = d->safeGetChildByName("btn_ok");
    ASSERT_NE(ok, nullptr);
    const Vec2 at = centre(ok);

    InputSimulator::press(at);
    EXPECT_FLOAT_EQ(ok->getScale(), 0.9f);
    auto plays = audio.callsTo("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].file, "music/effic_0.wav");
    const unsigned first = plays[0].id;
    EXPECT_TRUE(audio.callsTo("stopEffect").empty());  // nothing to stop yet
    // The point lies outside the button, so the press ends without counting as a click.
    InputSimulator::release({5, 5});
    EXPECT_FLOAT_EQ(ok->getScale(), 1.0f);

    InputSimulator::press(at);
    auto stops = audio.callsTo("stopEffect");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].id, first);
    plays = audio.callsTo("playEffect");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_NE(plays[1].id, first);
    // Stopped before it plays again.
    const auto& calls = audio.calls();
    // Both calls happen within one press, so only their positions in the call log can tell the
    // order. The play is matched by its id as well, because the first press also left a playEffect
    // entry in the log.
    size_t stopAt = 0, playAt = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].op == "stopEffect") stopAt = i;
        if (calls[i].op == "playEffect" && calls[i].id == plays[1].id) playAt = i;
    }
    EXPECT_LT(stopAt, playAt);
    InputSimulator::release({5, 5});
}

// DialogToPopular is used because it has all three buttons. Each pass builds a new dialog and
// takes it off the root at the end, since the callbacks refer to locals of that pass.
TEST_F(csDialogTest, ReleaseInsideRunsTheButtonsOwnCallback) {
    for (const char* name : {"btn_ok", "btn_no", "btn_close"}) {
        SCOPED_TRACE(name);
        csDialog* d = csDialog::create(DialogToPopular);
        root->addChild(d, 2);
        std::vector<std::string> ran;
        // Starts at 0, a scale the button never has here, so reading 1.0 later proves that the
        // callback ran and saw the restored scale.
        float scaleSeen = 0;
        engine::Node* button = d->safeGetChildByName(name);
        // Builds one callback per button. The returned lambda outlives this call, so it copies the
        // parameter which; ran, scaleSeen and button are held by reference and live until the end
        // of the pass.
        auto record = [&, d](const char* which) {
            return [&, d, which](engine::Ref* sender) {
                EXPECT_EQ(sender, d);
                ran.push_back(which);
                scaleSeen = button->getScale();
            };
        };
        d->setOkCallBack(record("btn_ok"));
        d->setNoCallBack(record("btn_no"));
        d->setCloseCallBack(record("btn_close"));

        // Released outside: scale restored, nothing runs.
        InputSimulator::press(centre(button));
        InputSimulator::release({5, 5});
        EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
        EXPECT_TRUE(ran.empty());

        InputSimulator::press(centre(button));
        InputSimulator::release(centre(button));
        // Comparing the whole list checks that the right callback ran, that it ran once, and that
        // neither of the other two ran.
        ASSERT_EQ(ran, std::vector<std::string>{name});
        EXPECT_FLOAT_EQ(scaleSeen, 1.0f);  // scaled back before the callback
        EXPECT_EQ(d->getParent(), root);   // it never closes itself
        d->removeFromParent();
    }
}

// Covers a callback that destroys the dialog owning it. The callable has to stay alive until it
// returns, or the captured body would be read after it was freed.
TEST_F(csDialogTest, OkThatRemovesTheDialogLeavesNothingBehind) {
    struct Owner : AlertDelegate {};
    Owner owner;
    uitest::ProbePtr probe = uitest::probe();
    TrackedDialog* d = TrackedDialog::create(DialogTips, probe);
    d->setText("Table closed");
    // Like a resend, the callback carries data it still reads after the removal.
    std::vector<std::string> resent;
    // The body is owned by the lambda itself, while owner and resent are references to locals that
    // outlive the dialog. The removal comes first on purpose, so that push_back reads the capture
    // afterwards.
    d->setOkCallBack([&owner, &resent, body = std::string("userCode=u1&md5=abc")](engine::Ref* sender) {
        owner.onTouchout(sender);
        resent.push_back(body);
    });
    root->addChild(d, 2);
    runFrames(1);  // only the root scene holds it now

    ASSERT_TRUE(InputSimulator::tap("btn_ok"));
    EXPECT_TRUE(probe->destroyed);
    EXPECT_EQ(resent, std::vector<std::string>{"userCode=u1&md5=abc"});
    EXPECT_EQ(InputSimulator::find("btn_ok"), nullptr);
    // A touch at the middle of the old dialog, some frames later, must not reach a node that no
    // longer exists.
    runFrames(2);
    InputSimulator::tapAt({360, 640});
}

// A button covering the full 720 x 1280 area lies under the dialog and counts what gets through.
// Taps on the dialog's buttons, in a corner and in the middle must all leave that count at 0.
TEST_F(csDialogTest, WithoutCallbacksItStaysAndTakesEveryTouch) {
    uitest::ProbePtr below = uitest::probe();
    root->addChild(uitest::makeButton("below_btn", {0, 0}, {720, 1280}, below));
    csDialog* d = csDialog::create(DialogCongratulation);
    root->addChild(d, 2);
    for (const char* name : {"btn_ok", "btn_no", "btn_close"}) ASSERT_TRUE(InputSimulator::tap(name));
    InputSimulator::tapAt({10, 10});
    InputSimulator::tapAt({360, 640});
    EXPECT_EQ(d->getParent(), root);
    EXPECT_EQ(below->clicks, 0);

    // The counter-check: the same corner tap now reaches the button, so the earlier 0 was due to
    // the dialog and not to a button that cannot be clicked.
    d->removeFromParent();
    InputSimulator::tapAt({10, 10});
    EXPECT_EQ(below->clicks, 1);
}

// Plain AlertDelegate handlers for OK and cancel leave the dialog on its parent. An owner that
// wants it closed has to go through onTouchout, passing the dialog as the sender.
TEST_F(csDialogTest, OnlyTouchoutRemovesTheDialog) {
    AlertDelegate base;
    csDialog* d = csDialog::create(DialogTipsTwo);
    root->addChild(d, 2);
    d->setOkCallBack([&base](engine::Ref* s) { base.onOK(s); });
    d->setNoCallBack([&base](engine::Ref* s) { base.onCancel(s); });
    ASSERT_TRUE(InputSimulator::tap("btn_ok"));
    ASSERT_TRUE(InputSimulator::tap("btn_no"));
    EXPECT_EQ(d->getParent(), root);

    base.onTouchout(d);
    EXPECT_EQ(d->getParent(), nullptr);
}

} // namespace
