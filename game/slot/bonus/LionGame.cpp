/*
 * Drops a lion into view among floating lights, takes one tap on a light and opens the bonus
 * wheel. _Load prepares the scene, ActionCallBack brings the lion down and starts the idle frames,
 * menucallback accepts the tap and showNext adds the wheel after a pause. picked_ keeps the idle
 * loop from taking the timeline back after a tap, and wheelAdded_ makes MSG_Slotfinish ignore
 * notifications that come before the wheel. The layer posts no finish of its own.
 */
#include "game/slot/bonus/LionGame.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/UILabelParent.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/bonus/Fruit.h"

namespace {
// Per light: the pause in its pulse, its drift sideways and its bob, and the drift's length.
struct Float {
    float pause, dx, dy, seconds;
};
// The differing times keep the lights out of step. The first pulses in 1 + 0.2 + 1 = 2.2 s and
// drifts by (10, 5) and back in 2 x 2.6 = 5.2 s.
constexpr Float kFloats[LionGame::kLights] = {{0.2f, 10, 5, 2.6f}, {0.4f, 12, 6, 2.8f}, {0.6f, 12, 4, 3.0f}};

// A local static exists from the first call on, whatever the order of other statics. It starts
// empty, and showNext then makes a Fruit itself.
LionGame::WheelFactory& wheelFactory() {
    static LionGame::WheelFactory factory;
    return factory;
}
} // namespace

void LionGame::setWheelFactory(WheelFactory factory) { wheelFactory() = std::move(factory); }

LionGame* LionGame::create(const std::string& reward, const std::string& bet) {
    auto* game = new LionGame();
    if (!game->init(reward, bet)) {
        game->release();
        return nullptr;
    }
    game->autorelease();
    return game;
}

bool LionGame::init(const std::string& reward, const std::string& bet) {
    if (!ZQShowLayer::initWithColor({0, 0, 0, 128})) return false;
    reward_ = reward;
    bet_ = bet;
    setIntoActionByType(ActionMoveInBottom);
    setOutActionByType(ActionMoveOutBottom);
    ZQNotification::add(this, &LionGame::MSG_Slotfinish, "N_SLOTFINISHCALLBACK");
    _LoadScene();
    // Nothing to tap would leave the lion over the screen for good.
    if (lights_ == 0) {
        engine::log("LionGame: no light in %s", kLayout);
        return false;
    }
    return true;
}

// onExit unregisters too; this covers a layer that never entered, such as one whose init failed
// after registering.
LionGame::~LionGame() { ZQNotification::removeAll(this); }

void LionGame::onExit() {
    ZQNotification::removeAll(this);
    ZQShowLayer::onExit();
}

void LionGame::_Load() {
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return;
    addChild(layout_);
    timeline_ = engine::LayoutLoader::loadTimeline(kLayout);
    if (timeline_) layout_->runAction(timeline_);
    rewardLabel_ = SlotFunction::seekNodeByName(layout_, "txt_reward");
    if (auto* label = dynamic_cast<engine::UILabelParent*>(rewardLabel_)) label->setUILabelString(reward_);
    if (engine::Node* lion = SlotFunction::seekNodeByName(layout_, "pel_lion")) {
        // Hidden until ActionCallBack has raised it above its place, so it is not seen standing
        // there before the drop.
        lion->setVisible(false);
        if (engine::Node* eyes = lion->getChildByName("lion_eyes"))
            eyes->runAction(engine::Loop::create(engine::Sequence::create(
                {engine::Delay::create(kBlinkWait), engine::Visibility::show(), engine::Delay::create(kBlinkShown),
                 engine::Visibility::hide()})));
    }
    for (int i = 0; i < kLights; ++i) {
        engine::Widget* l = light(i);
        if (!l) continue;
        ++lights_;
        l->setTouchEnabled(true);
        l->addClickEventListener([this](engine::Ref* sender) { menucallback(sender); });
        const Float& f = kFloats[i];
        if (engine::Node* glow = l->getChildByName("light")) {
            if (auto* s = dynamic_cast<engine::Sprite*>(glow))
                s->setBlendFunc({engine::BlendFactor::DstColor, engine::BlendFactor::One});
            glow->runAction(engine::Loop::create(engine::Sequence::create(
                {engine::Ease::out(engine::Fade::in(1.0f), 2), engine::Delay::create(f.pause),
                 engine::Ease::in(engine::Fade::out(1.0f), 2)})));
        }
        // The second move is the exact reverse of the first, so the light returns to its start and
        // does not wander off as the loop repeats.
        l->runAction(engine::Loop::create(engine::Sequence::create(
            {engine::Move::by(f.seconds, {f.dx, f.dy}), engine::Move::by(f.seconds, {-f.dx, -f.dy})})));
    }
}

engine::Widget* LionGame::light(int index) const {
    return layout_ ? dynamic_cast<engine::Widget*>(
                         SlotFunction::seekNodeByName(layout_, "img_light_" + std::to_string(index)))
                   : nullptr;
}

void LionGame::play(int from, int to, bool loop) {
    if (timeline_) timeline_->gotoFrameAndPlay(from, to, loop);
}

void LionGame::ActionCallBack() {
    engine::Node* lion = layout_ ? SlotFunction::seekNodeByName(layout_, "pel_lion") : nullptr;
    if (!lion) {
        // A tap may have come first, and starting the idle loop would cut off the frames it plays.
        if (!picked_) play(0, 195, true);
        return;
    }
    // The layout's place is read before the lion is raised, because the drop has to end there; the
    // jumps move by (0, 0) and land on it again.
    const engine::Vec2 place = lion->getPosition();
    lion->setPosition(place.x, place.y + kDropHeight);
    lion->setVisible(true);
    lion->runAction(engine::Sequence::create({engine::Ease::out(engine::Move::to(kDrop, place), 2),
                                              engine::Jump::by(kJump, {0, 0}, kJumpHeight, kJumps),
                                              engine::Call::create([this] {
                                                  // A light tapped mid-jump has the timeline already.
                                                  if (!picked_) play(0, 195, true);
                                              })}));
}

void LionGame::menucallback(engine::Ref* sender) {
    if (picked_) return;
    picked_ = true;
    // Playing these frames replaces the idle loop on the shared timeline.
    play(260, 275, false);
    for (int i = 0; i < kLights; ++i) {
        engine::Widget* l = light(i);
        if (!l) continue;
        l->setEnabled(false);
        // The tapped light keeps its glow and the others lose theirs, which shows the choice until
        // the wheel opens.
        if (l != sender) l->removeChildByName("light");
    }
    runAction(engine::Sequence::create(
        {engine::Delay::create(kNextWait), engine::Call::create([this] { showNext(); })}));
}

void LionGame::showNext() {
    Fruit* wheel = wheelFactory() ? wheelFactory()(bet_) : Fruit::create(false, bet_, "", false);
    if (!wheel) {
        // Its wheel's end is the only way out; outside any queue, it posts nothing.
        engine::log("LionGame: the wheel could not be made");
        onClose(this);
        return;
    }
    wheel->showBack(false);
    wheel->setEndFly(true);
    // Without "img_bg" the wheel goes on the layout itself, so it still appears.
    engine::Node* bg = SlotFunction::seekNodeByName(layout_, "img_bg");
    (bg ? bg : layout_)->addChild(wheel);
    // Set once the wheel is in the scene; from here a finish notification closes the lion.
    wheelAdded_ = true;
    play(280, 300, false);
}

void LionGame::MSG_Slotfinish(engine::Ref*) {
    // Only its own wheel's end closes it.
    if (!wheelAdded_) return;
    // Unregistered before closing, so another finish posted while the layer moves out does not
    // close it twice.
    ZQNotification::removeAll(this);
    onClose(this);
}
