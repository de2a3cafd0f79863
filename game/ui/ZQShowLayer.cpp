/*
 * Drives a popup from its busy overlay to its removal. _LoadScene swaps the overlay for the
 * content, puts the layer in the start state of its enter type and hands over to runActionbyType;
 * onClose uses the same function for the leave type. Enter animations end in ActionCallBack, leave
 * animations in removethis, and the destructor then reports the close. loaded_ and open_ each
 * change once and are never reset, which makes building and closing one-time steps.
 */
#include "game/ui/ZQShowLayer.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "game/ui/Loading.h"

using engine::Ease;
using engine::Move;
using engine::Sequence;

ZQShowLayer* ZQShowLayer::create() { return engine::createAutoreleased<ZQShowLayer>(); }

ZQShowLayer::~ZQShowLayer() {
    if (closeCallback_) {
        CloseCallback callback = std::move(closeCallback_);
        // A moved-from std::function has no specified content, so it is emptied explicitly before
        // the callback runs.
        closeCallback_ = nullptr;
        callback(this);
    }
}

bool ZQShowLayer::init() {
    if (!Layer::init()) return false;
    Loading* overlay = Loading::create(true, 1.5f);
    // The overlay is optional: without it the popup is simply empty until _LoadScene.
    if (overlay) {
        addChild(overlay, 0);
        loading_ = overlay;
    }
    return true;
}

// The qualified call runs this class's init even when a subclass overrides it.
bool ZQShowLayer::initWithColor(const engine::Color4B&) { return ZQShowLayer::init(); }

void ZQShowLayer::_LoadScene() {
    if (loaded_) return;
    loaded_ = true;  // before _Load, so a subclass calling back in cannot load twice
    if (loading_) {
        loading_->removeFromParentAndCleanup(true);
        loading_.reset();
    }
    // The content is built before the start state is set, so it moves, scales or fades together
    // with the layer.
    _Load();
    engine::Size win = engine::Director::getInstance()->getWinSize();
    // Only types that need a start state appear here. ActionMoveInBottom sets its own in
    // runActionbyType, and ActionNoneIn needs none.
    switch (intoType_) {
    case ActionFadeIn:
        // Lets the layer's opacity reach its children; otherwise only the layer itself would fade.
        setCascadeOpacityEnabled(true);
        setOpacity(0);
        setVisible(false);
        break;
    case ActionMoveInLeft: setPositionX(-win.width); break;
    case ActionScaleIn: setScale(0.1f); break;
    case ActionMoveInTop: setPositionY(win.height); break;
    default: break;
    }
    runActionbyType(intoType_);
}

void ZQShowLayer::onClose(engine::Ref*) {
    if (!open_) return;
    // Cleared before the animation, because ActionNoneOut removes the popup inside the next call
    // and no member may be touched after that.
    open_ = false;
    runActionbyType(outType_);
}

void ZQShowLayer::runActionbyType(actionType type) {
    engine::Size win = engine::Director::getInstance()->getWinSize();
    // These two build the closing step on demand, so only the chosen case creates one.
    auto entered = [this] { return engine::Call::create([this] { ActionCallBack(); }); };
    auto removed = [this] { return engine::Call::create([this] { removethis(); }); };
    auto leave = [this](engine::ActionInterval* curve, engine::FiniteTimeAction* end) {
        // Ends a tagged enter animation that is still running; otherwise both would work on the
        // layer at once, for example on its position.
        stopActionByTag(kActionTag);
        engine::Action* action = Sequence::create({curve, end});
        action->setTag(kActionTag);
        runAction(action);
    };

    switch (type) {
    case ActionFadeIn:
        // _LoadScene left the layer hidden, so it has to be shown after the delay and before the
        // fade. ActionCallBack follows about 0.8 s after the start.
        runAction(Sequence::create({engine::Delay::create(0.4f), engine::Visibility::show(),
                                    Ease::in(engine::Fade::in(0.4f), 2), entered()}));
        break;
    case ActionMoveInLeft:
        runAction(Sequence::create({Ease::sineOut(Move::to(0.2f, {0, getPositionY()})), entered()}));
        break;
    case ActionScaleIn:
        runAction(Sequence::create({Ease::in(engine::Scale::to(0.35f, 1), 2), entered()}));
        break;
    case ActionMoveInTop:
        runAction(Sequence::create({Ease::in(Move::to(0.6f, {0, 0}), 2), entered()}));
        break;
    case ActionMoveInBottom: {
        // The start position is set here, so this type also works when runActionbyType is called
        // directly.
        setPositionY(-win.height);
        engine::Action* action = Sequence::create({Ease::sineIn(Move::to(0.6f, {0, 0})), entered()});
        action->setTag(kActionTag);
        runAction(action);
        break;
    }
    // Runs synchronously, so in the _LoadScene path the subclass gets it before _LoadScene
    // returns.
    case ActionNoneIn: ActionCallBack(); break;

    case ActionFadeOut: leave(Ease::sineIn(engine::Fade::out(0.4f)), removed()); break;
    // Keeps the current height and moves one window width to the right; the two vertical leaves go
    // to x = 0 instead.
    case ActionMoveOutRight: leave(Ease::sineIn(Move::to(0.2f, {win.width, getPositionY()})), removed()); break;
    case ActionScaleOut: leave(Ease::in(engine::Scale::to(0.35f, 0.1f), 2), removed()); break;
    case ActionMoveOutTop: leave(Ease::sineIn(Move::to(0.6f, {0, win.height})), removed()); break;
    case ActionMoveOutBottom: leave(Ease::in(Move::to(0.6f, {0, -win.height}), 2), removed()); break;
    // The popup may be destroyed when this returns, so nothing after it uses a member.
    case ActionNoneOut: removethis(); break;

    default:
        // No caller passes one; a slip in a subclass shows up here.
        engine::log("ZQShowLayer: unknown animation type %d", static_cast<int>(type));
        break;
    }
}

void ZQShowLayer::removethis() { removeFromParentAndCleanup(true); }

void ZQShowLayer::showBack(bool show) {
    // The wish is remembered because the picture is not made until onEnter. On a popup already on
    // stage without a picture, this alone shows nothing.
    backWanted_ = show;
    if (background_) background_->setVisible(show);
}

void ZQShowLayer::ShowBackGround() {
    if (background_) return;
    engine::Sprite* picture = engine::Sprite::create("dialog_bg.jpg");
    if (!picture) return;
    picture->setAnchorPoint({0, 0});
    // Z-order -1 keeps it behind the overlay, which sits at 0.
    addChild(picture, -1);
    background_ = picture;
    pinBackGround();
}

void ZQShowLayer::HideBackGround() {
    if (!background_) return;
    background_->removeFromParentAndCleanup(true);
    background_.reset();
}

void ZQShowLayer::pinBackGround() {
    // A child's position is relative to the popup, so the popup's own offset is taken back: with
    // the popup at (-960, 0) the picture goes to (960, 0).
    if (background_) background_->setPosition(engine::Vec2(0, 0) - getPosition());
}

void ZQShowLayer::setPosition(const engine::Vec2& position) {
    Layer::setPosition(position);
    // Must follow the base call, since pinBackGround reads the new position.
    pinBackGround();
}

// Goes through the other form so that the picture is pinned here too.
void ZQShowLayer::setPosition(float x, float y) { setPosition(engine::Vec2(x, y)); }

void ZQShowLayer::onEnter() {
    // Done before Layer::onEnter, so the picture is already a child when the base class enters.
    if (backWanted_) ShowBackGround();
    auto* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    // An override that returns false does not claim the touch.
    listener->onTouchBegan = [this](engine::Touch* t) { return onShowTouchBegan(t); };
    listener->onTouchMoved = [this](engine::Touch* t) { onShowTouchMove(t); };
    listener->onTouchEnded = [this](engine::Touch* t) { onShowTouchEnd(t); };
    listener->onTouchCancelled = [this](engine::Touch* t) { onShowTouchCancel(t); };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener, this);
    Layer::onEnter();
}

void ZQShowLayer::onExit() {
    // onEnter adds a new listener each time, so without this a popup that re-enters would handle
    // each touch twice.
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    Layer::onExit();
}
