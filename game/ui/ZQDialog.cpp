/*
 * Builds a modal dialog of the chosen kind and turns taps, buttons and a toast's timer into one
 * call, run. init creates the box or girl and the buttons; onEnter adds the dim layer, the
 * entrance scaling and the touch listener, and onExit takes the listener away. A touch is offered
 * to the menu first; when no button takes it, its end may count as a closing tap. run picks the
 * slot's callback or the delegate, and leaves removing the dialog to that handler.
 */
#include "game/ui/ZQDialog.h"

#include <cmath>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Menu.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ShaderEffect.h"

namespace {

constexpr const char* kFont = "Arial";
constexpr const char* kBoxFile = "dialogbg.png";
constexpr const char* kButtonFile = "btn2.png";
const engine::Vec2 kBoxCentre(361, 627);  // the middle of the default touch rectangle
const engine::Size kBoxSize(678, 332);
const engine::Size kToastSize(600, 140);
const engine::Vec2 kOkAlone(360, 524), kOkPair(190, 524), kCancelPair(530, 524);
constexpr float kTextWidth = 626, kGirlTextWidth = 587, kToastTextWidth = 537;
constexpr float kLeaveLeft = -720, kLeaveRight = 1080;
constexpr int kEaseRate = 2;

// A menu that takes no touches of its own: the dialog's fixed-priority listener
// hands them on, so the buttons work although the dialog swallows everything.
class DialogMenu : public engine::Menu {
public:
    static DialogMenu* create() { return engine::createAutoreleased<DialogMenu>(); }
    // Goes straight to Node::onEnter, so whatever Menu does on entering is skipped; the using
    // lines make the touch handlers callable from ZQDialog.
    void onEnter() override { Node::onEnter(); }
    using Menu::onTouchBegan;
    using Menu::onTouchCancelled;
    using Menu::onTouchEnded;
    using Menu::onTouchMoved;
};

bool hasBox(ZQDialogType kind) {
    return kind == ZQDialogOne || kind == ZQDialogTwo || kind == ZQDialogBox || kind == ZQDialogBoxPlain ||
           kind == ZQDialogToast;
}

bool isGirl(ZQDialogType kind) { return kind == ZQDialogGirlLeft || kind == ZQDialogGirlRight; }

} // namespace

// Same size as kBoxSize around kBoxCentre: x 22 to 700, y 461 to 793. Change them together, or
// taps near the box's edge land on the wrong side of the rectangle.
const engine::Rect ZQDialog::kDefaultTouchRect(22, 461, 678, 332);

ZQDialog* ZQDialog::create(AlertDelegate* delegate, ZQDialogType kind, bool dim, bool tapToClose) {
    return engine::createAutoreleased<ZQDialog>(delegate, kind, dim, tapToClose);
}

bool ZQDialog::init(AlertDelegate* delegate, ZQDialogType kind, bool dim, bool tapToClose) {
    // An int cast to the enum can hold other values; only 0 to 7 pass.
    if (kind < ZQDialogOne || kind > ZQDialogToast) return false;
    if (!Layer::init()) return false;
    delegate_ = delegate;
    kind_ = kind;
    dim_on_ = dim;
    tapToClose_ = tapToClose;
    // The build methods read kind_, so it is set before them.
    if (hasBox(kind)) buildBox();
    if (isGirl(kind)) buildGirl();
    if (kind == ZQDialogOne || kind == ZQDialogTwo) buildButtons();
    return true;
}

ZQDialog::~ZQDialog() { removeListener(); }

void ZQDialog::buildBox() {
    auto* box = engine::NineSliceSprite::create(kBoxFile);
    // Without the image background_ stays null, and the toast's slide skips it.
    if (!box) return;
    box->setPreferredSize(kind_ == ZQDialogToast ? kToastSize : kBoxSize);
    box->setPosition(kind_ == ZQDialogToast ? engine::Vec2(360, 617) : kBoxCentre);
    addChild(box);
    background_ = box;
}

void ZQDialog::buildGirl() {
    // Left and right positions add up to 720: the girl at 120 and 600, the bubble at 343 and 377,
    // its tail at 93 and 627.
    const bool right = kind_ == ZQDialogGirlRight;
    auto* holder = engine::Node::create();
    addChild(holder);
    background_ = holder;
    // The bubble sits beside the girl; the right-hand look mirrors the left one.
    const float girlX = right ? 600 : 120, bubbleX = right ? 377 : 343;
    if (auto* bubble = engine::Sprite::create("slot_chart_bg.png")) {
        bubble->setPosition(bubbleX, 287);
        bubble->setFlippedX(right);
        holder->addChild(bubble);
    }
    if (auto* tail = engine::Sprite::create("slot_chart_bg2.png")) {
        tail->setPosition(right ? bubbleX + 250 : bubbleX - 250, 240);
        tail->setFlippedX(right);
        holder->addChild(tail);
    }
    if (auto* girl = engine::Sprite::create("gril_shop.png")) {
        girl->setPosition(girlX, 200);
        girl->setFlippedX(right);
        holder->addChild(girl);
        if (auto* eye = engine::Sprite::create("gril_shop_eye.png")) {
            const engine::Size s = girl->getContentSize();
            eye->setPosition(s.width / 2, s.height * 0.8f);
            eye->setFlippedX(right);
            girl->addChild(eye);
        }
    }
}

void ZQDialog::buildButtons() {
    auto* menu = DialogMenu::create();
    menu->setPosition(0, 0);  // its children in the dialog's space
    addChild(menu, 1);
    // Set before make runs, since make adds its items through menu_.
    menu_ = menu;
    auto make = [this](const char* captionFile, bool bloom, BtnType slot) -> engine::MenuItem* {
        engine::Sprite* normal = engine::Sprite::create(kButtonFile);
        engine::Sprite* pressed = engine::Sprite::create(kButtonFile);
        // A missing button image leaves ok_ or cancel_ null, hence the checks before each
        // setPosition.
        if (!normal) return nullptr;
        if (pressed && bloom) ShaderEffect::getInstance()->setShader(pressed, ShaderBloom);
        auto* item = engine::MenuItemSprite::create(normal, pressed, nullptr, [this, slot](engine::Ref*) { run(slot); });
        if (auto* caption = engine::Sprite::create(captionFile)) {
            caption->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2);
            item->addChild(caption, 1);
        }
        menu_->addChild(item);
        return item;
    };
    if (kind_ == ZQDialogOne) {
        ok_ = make("btn_ok.png", false, BtnOK);
        if (ok_) ok_->setPosition(kOkAlone);
        return;
    }
    ok_ = make("btn_ok.png", true, BtnOK);
    cancel_ = make("btn_cancel.png", true, BtnCancel);
    if (ok_) ok_->setPosition(kOkPair);
    if (cancel_) cancel_->setPosition(kCancelPair);
}

engine::MenuItem* ZQDialog::getButton(BtnType slot) const {
    if (slot == BtnOK) return ok_;
    if (slot == BtnCancel) return cancel_;
    return nullptr;
}

void ZQDialog::setTouchbackRect(const engine::Rect& rect, bool outside) {
    touchRect_ = rect;
    outside_ = outside;
}

void ZQDialog::setMenuItemCallBack(BtnType slot, Callback callback) {
    // The slot is the array index; callbacks_ has four entries for the values 0, 1 and 3, and
    // entry 2 belongs to no named slot.
    if (slot < BtnOK || slot > BtnTouchOut) return;
    callbacks_[slot] = std::move(callback);
}

void ZQDialog::setText(const std::string& text, float size, engine::TextHAlignment alignment,
                       const engine::Color3B& colour) {
    if (label_) {
        removeChild(label_);
        label_ = nullptr;
    }
    float width = kTextWidth;
    engine::Vec2 at(360, 669);
    if (isGirl(kind_)) {
        width = kGirlTextWidth;
        // The same centres as the bubbles in buildGirl; move both together.
        at = kind_ == ZQDialogGirlLeft ? engine::Vec2(343, 287) : engine::Vec2(377, 287);
    } else if (kind_ == ZQDialogToast) {
        width = kToastTextWidth;
        at = engine::Vec2(360, 617);
    }
    label_ = engine::Label::createWithSystemFont(text, kFont, size, engine::Size(width, 0), alignment);
    label_->setColor(colour);
    label_->setPosition(at);
    addChild(label_, 2);
}

void ZQDialog::runDelayfunc(float seconds) {
    if (kind_ != ZQDialogToast) return;
    // The box goes left and the text right, each at its own height.
    auto slide = [](engine::Node* part, float x) {
        if (!part) return;
        part->runAction(engine::Ease::out(engine::Move::to(kLeaveTime, engine::Vec2(x, part->getPosition().y)),
                                          kEaseRate));
    };
    // With seconds = 2 the slide starts at 2.0 s and the OK handling follows at 2.3 s. background_
    // and label_ are read when the slide starts, so text set after this call slides too.
    runAction(engine::Sequence::create({engine::Delay::create(seconds), engine::Call::create([this, slide] {
                                            slide(background_, kLeaveLeft);
                                            slide(label_, kLeaveRight);
                                        }),
                                        engine::Delay::create(kLeaveTime), engine::Call::create([this] { run(BtnOK); })}));
}

void ZQDialog::run(BtnType slot) {
    if (kind_ == ZQDialogToast && slot == BtnOK) {
        // A tap and the timer can both reach OK; only the first one gets through.
        if (toastDone_) return;
        toastDone_ = true;
    }
    // The handler usually removes the dialog: keep it alive until the handler returns.
    engine::RefPtr<ZQDialog> hold(this);
    if (callbacks_[slot]) {
        // A copy runs, so a handler may set its own slot anew while it executes. A set callback
        // replaces the delegate call.
        Callback callback = callbacks_[slot];
        callback(this);
        return;
    }
    if (!delegate_) return;
    switch (slot) {
    case BtnOK: delegate_->onOK(this); break;
    case BtnCancel: delegate_->onCancel(this); break;
    case BtnTouchOut: delegate_->onTouchout(this); break;
    }
}

void ZQDialog::onEnter() {
    Layer::onEnter();
    // dim_ is kept when the dialog leaves the scene, so entering again adds no second layer.
    if (dim_on_ && !dim_) {
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        auto* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, kDimOpacity), win.width,
                                               win.height + kDimExtra);
        // Half of the extra 200 goes below the window and half above: a 1280-high window gives a
        // layer from -100 to 1380.
        dim->setPosition(0, -kDimExtra / 2);
        addChild(dim, -1);
        dim_ = dim;
    }
    if (kind_ != ZQDialogBare && kind_ != ZQDialogToast) {
        setScale(kEnterScale);
        runAction(engine::Ease::in(engine::Scale::to(kEnterTime, 1.0f), kEaseRate));
    }
    // The handlers capture this, so the listener may not outlive the dialog: onExit and the
    // destructor both call removeListener, and the second call finds null.
    if (!listener_) {
        listener_ = engine::TouchListener::create();
        listener_->retain();
        listener_->setSwallowTouches(true);
        listener_->onTouchBegan = [this](engine::Touch* t) { return onTouchBegan(t); };
        listener_->onTouchMoved = [this](engine::Touch* t) { onTouchMoved(t); };
        listener_->onTouchEnded = [this](engine::Touch* t) { onTouchEnded(t); };
        listener_->onTouchCancelled = [this](engine::Touch* t) { onTouchCancelled(t); };
        engine::Director::getInstance()->getEventDispatcher()->addListenerWithFixedPriority(listener_,
                                                                                             kTouchPriority);
    }
}

void ZQDialog::onExit() {
    removeListener();
    Layer::onExit();
}

void ZQDialog::removeListener() {
    if (!listener_) return;
    // Removed while the dialog still holds its own reference, so the pointer is valid for the
    // dispatcher; clearing it afterwards lets onEnter make a new one.
    engine::Director::getInstance()->getEventDispatcher()->removeListener(listener_);
    listener_->release();
    listener_ = nullptr;
    menuTouch_ = false;
}

bool ZQDialog::onTouchBegan(engine::Touch* touch) {
    // Refusing the touch lets a hidden dialog leave it to others.
    if (!isVisible()) return false;
    // The cast holds because buildButtons alone sets menu_, to a DialogMenu.
    menuTouch_ = menu_ && static_cast<DialogMenu*>(menu_)->onTouchBegan(touch);
    // Claimed even when no button wants it: swallowing depends on the claim, and a tap is judged
    // at its end.
    return true;
}

void ZQDialog::onTouchMoved(engine::Touch* touch) {
    if (menuTouch_) static_cast<DialogMenu*>(menu_)->onTouchMoved(touch);
}

void ZQDialog::onTouchEnded(engine::Touch* touch) {
    if (menuTouch_) {
        // Cleared first, because the button's handler may remove the dialog; no member is touched
        // after the call.
        menuTouch_ = false;
        static_cast<DialogMenu*>(menu_)->onTouchEnded(touch);
        return;
    }
    if (!tapToClose_) return;
    const engine::Vec2 from = touch->getStartLocation(), to = touch->getLocation();
    if (std::fabs(to.x - from.x) >= kTapSlop || std::fabs(to.y - from.y) >= kTapSlop) return;
    // Equal means the wrong side: with outside_ on, a tap inside gives true == true and is
    // ignored, one outside gives false == true and goes on.
    if (touchRect_.containsPoint(to) == outside_) return;
    // A tapped toast takes the same slot as its timer, so toastDone_ covers both.
    run(kind_ == ZQDialogToast ? BtnOK : BtnTouchOut);
}

void ZQDialog::onTouchCancelled(engine::Touch* touch) {
    if (menuTouch_) static_cast<DialogMenu*>(menu_)->onTouchCancelled(touch);
    menuTouch_ = false;
}
