/*
 * Builds a message dialog from the layout file of its type and passes button touches on to the
 * owner's callbacks. init finds the background, notes its loaded size, fits it to the text already
 * in the layout and connects the buttons; setText fits it again. The three touch handlers share
 * buttonTouch, which does the press effect and sound and runs the callback on release. Without a
 * layout the node pointers stay null, and the methods that need them check for that.
 */
#include "game/ui/csDialog.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQSound.h"

using engine::Widget;

csDialog* csDialog::create(csDialogType type) { return engine::createAutoreleased<csDialog>(type); }

std::string csDialog::layoutFile(csDialogType type) {
    switch (type) {
    case DialogTips: return "csDialog/csDialog_Tips.csb";
    case DialogTipsTwo: return "csDialog/csDialog_Tips_Two.csb";
    case DialogLeftTable: return "csDialog/csDialog_LeftTable.csb";
    case DialogConnectionLost: return "csDialog/csDialog_Connectionlost.csb";
    case DialogCongratulation: return "csDialog/csDialog_Congratulation.csb";
    case DialogScratchFinish: return "csDialog/csDialog_scratchfinish.csb";
    case DialogInvite: return "csDialog/csDialog_Invite.csb";
    case DialogToPopular: return "csDialog/ToPopular.csb";
    }
    // Reached by a number outside the enum; init takes the empty name as "no layout".
    return "";
}

bool csDialog::init(csDialogType type) {
    if (!Node::init()) return false;
    type_ = type;
    setContentSize(engine::Director::getInstance()->getWinSize());

    std::string file = layoutFile(type);
    engine::Node* layout = file.empty() ? nullptr : engine::LayoutLoader::loadNode(file);
    // Still a success: the caller gets an empty dialog that can be shown and removed as usual.
    if (!layout) return true;
    background_ = SlotFunction::seekNodeByName(layout, "img_bg");
    // Has to be read before ReloadSize changes it, as every later height is worked out from this
    // size.
    if (background_) backgroundSize_ = background_->getContentSize();
    addChild(layout);
    layout_ = layout;
    ReloadSize();
    bind("btn_ok", &csDialog::okTouchcallback);
    bind("btn_no", &csDialog::noTouchcallback);
    bind("btn_close", &csDialog::closeTouchcallback);
    return true;
}

void csDialog::bind(const char* name, void (csDialog::*handler)(engine::Ref*, Widget::TouchEventType)) {
    auto* button = dynamic_cast<Widget*>(SlotFunction::seekNodeByName(layout_, name));
    // A layout need not have all three buttons; those it lacks are skipped.
    if (!button) return;
    button->addTouchEventListener([this, handler](engine::Ref* sender, Widget::TouchEventType type) {
        (this->*handler)(sender, type);
    });
}

void csDialog::setText(const std::string& text) {
    if (!background_) return;
    // Searched under the background, so a txt_content elsewhere in the layout is not found.
    auto* label = dynamic_cast<engine::UILabelParent*>(SlotFunction::seekNodeByName(background_, "txt_content"));
    if (!label) return;
    label->setUILabelString(text);
    ReloadSize();
}

engine::Node* csDialog::safeGetChildByName(const std::string& name) {
    return layout_ ? SlotFunction::seekNodeByName(layout_, name) : nullptr;
}

void csDialog::ReloadSize() {
    // For the other types the background keeps the size from the layout file.
    if (type_ != DialogTips && type_ != DialogTipsTwo && type_ != DialogInvite) return;
    if (!background_) return;
    auto* label = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(background_, "txt_content"));
    if (!label) return;
    // Height 0 leaves the height free, so the text wraps at 80% of the background width. This must
    // come before the label's height is read below. A 600 x 300 background wraps at 480; text 90
    // high makes it 390 high, and a later text 40 high makes it 340.
    label->setTextAreaSize(engine::Size(backgroundSize_.width * 0.8f, 0));
    // From the loaded size each time, so a text set twice grows it once.
    background_->setContentSize(
        engine::Size(backgroundSize_.width, backgroundSize_.height + label->getContentSize().height));
}

void csDialog::buttonTouch(engine::Ref* sender, Widget::TouchEventType type, const Callback& callback) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return;
    switch (type) {
    case Widget::TouchEventType::Began:
        button->setScale(0.9f);
        // Stops the click that may still be sounding, so quick taps do not overlap.
        ZQSound::getInstance()->stopEffic(effic_Button);
        ZQSound::getInstance()->playrEffic(effic_Button);
        break;
    case Widget::TouchEventType::Ended: {
        // Restored before the callback, which may take the button away with the dialog. A button
        // without a callback still shows the press effect but does nothing more.
        button->setScale(1.0f);
        if (!callback) break;
        // The callback usually removes the dialog: keep it and the callback alive until it returns.
        engine::RefPtr<csDialog> hold(this);
        // The parameter refers to a member, which the callback could replace through a setter
        // while it is running.
        Callback run = callback;
        run(this);
        break;
    }
    // The press was given up, so the button returns to full size and no callback runs.
    case Widget::TouchEventType::Cancelled: button->setScale(1.0f); break;
    case Widget::TouchEventType::Moved: break;
    }
}

void csDialog::okTouchcallback(engine::Ref* sender, Widget::TouchEventType type) {
    // The member is read at touch time, so a callback set after init, or replaced later, is the
    // one that runs.
    buttonTouch(sender, type, okCallback_);
}

void csDialog::noTouchcallback(engine::Ref* sender, Widget::TouchEventType type) {
    buttonTouch(sender, type, noCallback_);
}

void csDialog::closeTouchcallback(engine::Ref* sender, Widget::TouchEventType type) {
    buttonTouch(sender, type, closeCallback_);
}

void csDialog::onEnter() {
    auto* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    // Claiming every touch that gets here, together with swallowing, keeps it from the nodes
    // below.
    listener->onTouchBegan = [](engine::Touch*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener, this);
    Node::onEnter();
}

void csDialog::onExit() {
    // Pairs with onEnter, which adds a fresh listener on each entry.
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    Node::onExit();
}
