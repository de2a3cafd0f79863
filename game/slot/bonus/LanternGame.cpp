/*
 * Plays the pick as a chain of timed steps: Click, DownCallback, UP, UPCallback and scaleCallback,
 * each scheduling the next with a delayed action on the layer rather than listening to the
 * timelines. chosen_ is set in Click before the chain starts, and the later steps use it as an
 * index without checking it. endsStep_ records who owes the table its finish notification: the
 * lantern from the end of init, the wheel once it is added.
 */
#include "game/slot/bonus/LanternGame.h"

#include "engine/actions/CompositeActions.h"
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

LanternGame* LanternGame::create(const std::string& spins, const std::string& bet) {
    auto* game = new LanternGame();
    if (!game->init(spins, bet)) {
        game->release();
        return nullptr;
    }
    game->autorelease();
    return game;
}

bool LanternGame::init(const std::string& spins, const std::string& bet) {
    if (!ZQShowLayer::init()) return false;
    spins_ = spins;
    bet_ = bet;
    setIntoActionByType(ActionMoveInBottom);
    setOutActionByType(ActionMoveOutBottom);
    _LoadScene();
    // Nothing to pick would hold the table's step for ever.
    if (lanterns_ == 0) {
        engine::log("LanternGame: no lantern in %s", kLayout);
        return false;
    }
    ZQNotification::add(this, &LanternGame::MSG_Slotfinish, "N_SLOTFINISHCALLBACK");
    // Set last, so a lantern that fails init posts nothing from its destructor.
    endsStep_ = true;
    return true;
}

LanternGame::~LanternGame() {
    // Unregistered before the post below, so the lantern's own notification cannot call back into
    // an object being destroyed.
    ZQNotification::removeAll(this);
    // With its wheel added, the wheel ends the step; without, the lantern does.
    if (endsStep_) ZQNotification::post("N_SLOTFINISHCALLBACK");
}

void LanternGame::_Load() {
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return;
    addChild(layout_);
    layoutTimeline_ = engine::LayoutLoader::loadTimeline(kLayout);
    if (layoutTimeline_) layout_->runAction(layoutTimeline_);
    for (int i = 0; i < kLanterns; ++i) {
        engine::Widget* l = lantern(i);
        if (!l) continue;
        // Counts the lanterns found; one missing from the layout leaves its slots null, which the
        // later steps test.
        ++lanterns_;
        items_[i] = engine::LayoutLoader::loadTimeline(kItem);
        if (items_[i]) l->runAction(items_[i]);
        bodies_[i] = l->getChildByName("lantern_body");
        l->addClickEventListener([this](engine::Ref* sender) { Click(sender); });
        Itemflutter(i);
    }
}

engine::Widget* LanternGame::lantern(int index) const {
    return layout_ ? dynamic_cast<engine::Widget*>(
                         SlotFunction::seekNodeByName(layout_, "lantern_" + std::to_string(index)))
                   : nullptr;
}

void LanternGame::after(int frames, void (LanternGame::*next)()) {
    // Frames become seconds at 0.025 s each: the drop's 15 wait 0.375 s, the rise's 20 wait 0.5 s
    // and the scene's 30 wait 0.75 s.
    runAction(engine::Sequence::create({engine::Delay::create(static_cast<float>(frames) * kFrameInterval),
                                        engine::Call::create([this, next] { (this->*next)(); })}));
}

void LanternGame::Itemflutter(int index) {
    if (items_[index]) items_[index]->gotoFrameAndPlay(0, 80, false);
}

// Frames 90 to 105 span kDownFrames, and ItemUp's 105 to 125 span kUpFrames; change a range and
// its constant together, or the next step starts early or late.
void LanternGame::ItemDown(int index) {
    if (items_[index]) items_[index]->gotoFrameAndPlay(90, 105, false);
}

void LanternGame::ItemUp(int index) {
    if (items_[index]) items_[index]->gotoFrameAndPlay(105, 125, false);
}

void LanternGame::Click(engine::Ref* sender) {
    if (chosen_ >= 0) return;
    for (int i = 0; i < kLanterns; ++i)
        if (lantern(i) == sender) chosen_ = i;
    // A sender that is none of the lanterns leaves the choice open for another click.
    if (chosen_ < 0) return;
    // All three at once: a second pick before the drop ends would open a second wheel.
    for (int i = 0; i < kLanterns; ++i)
        if (engine::Widget* l = lantern(i)) l->setEnabled(false);
    ItemDown(chosen_);
    after(kDownFrames, &LanternGame::DownCallback);
}

void LanternGame::DownCallback() {
    if (engine::Node* body = bodies_[chosen_]) {
        if (engine::Node* light = body->getChildByName("lantern_light")) {
            light->setVisible(true);
            // This blend adds the light's colour multiplied by what lies behind it, so it
            // brightens the scene and its black parts change nothing.
            if (auto* s = dynamic_cast<engine::Sprite*>(light))
                s->setBlendFunc({engine::BlendFactor::DstColor, engine::BlendFactor::One});
        }
        if (auto* value = dynamic_cast<engine::UILabelParent*>(body->getChildByName("bitmap_value")))
            value->setUILabelString(spins_);
    }
    for (int i = 0; i < kLanterns; ++i) {
        engine::Widget* l = lantern(i);
        if (!l) continue;
        l->setEnabled(false);
        // The fade lasts 0.6 s and the wait below 0.5 s, so the chosen lantern starts to rise just
        // before the others are gone.
        if (i != chosen_) l->runAction(engine::Fade::out(kFade));
    }
    runAction(engine::Sequence::create({engine::Delay::create(kLitWait), engine::Call::create([this] { UP(); })}));
}

void LanternGame::UP() {
    ItemUp(chosen_);
    after(kUpFrames, &LanternGame::UPCallback);
}

void LanternGame::UPCallback() {
    if (engine::Widget* l = lantern(chosen_))
        if (engine::Node* shadow = l->getChildByName("lantern_shadow")) shadow->setVisible(false);
    if (layoutTimeline_) layoutTimeline_->gotoFrameAndPlay(0, 30, false);
    after(kScaleFrames, &LanternGame::scaleCallback);
}

void LanternGame::scaleCallback() {
    Fruit* wheel = Fruit::create(false, bet_, "", false);
    if (!wheel) {
        engine::log("LanternGame: the wheel could not be made");
        // endsStep_ is still true here, so the destructor posts the finish.
        onClose(this);
        return;
    }
    wheel->showBack(false);
    wheel->setEndFly(true);
    engine::Node* roll = SlotFunction::seekNodeByName(layout_, "panel_roll");
    (roll ? roll : layout_)->addChild(wheel);
    // Both flags change after the wheel is in the scene: from here its notification closes the
    // lantern, and the destructor stays silent.
    wheelAdded_ = true;
    endsStep_ = false;
}

void LanternGame::MSG_Slotfinish(engine::Ref*) {
    // Only its own wheel's end: before it, the step is still the lantern's.
    if (!wheelAdded_) return;
    onClose(this);
}
