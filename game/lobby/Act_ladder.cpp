/*
 * Loads the dialog from its layout, plays the layout's timeline from frame 0 and lets one button
 * dismiss it. The setters look their labels up under the root that init stores, so they belong
 * after a successful create. A click ends in a fade followed by removal from the parent.
 */
#include "game/lobby/Act_ladder.h"

#include <string>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/Widget.h"
#include "game/social/SocialNodes.h"

Act_ladder* Act_ladder::create() { return engine::createAutoreleased<Act_ladder>(); }

bool Act_ladder::init() {
    if (!Layer::init()) return false;
    root_ = engine::LayoutLoader::loadNode(kLayout);
    if (!root_) return false;
    addChild(root_);
    if (engine::Timeline* timeline = engine::LayoutLoader::loadTimeline(kLayout)) {
        root_->runAction(timeline);
        timeline->gotoFrameAndPlay(0, false);
    }
    button_ = SocialNodes::widget(root_, "ladder_btn_bg");
    if (button_) {
        button_->setTouchEnabled(true);
        button_->addClickEventListener([this](engine::Ref*) { onClick(); });
    }
    // The fade reaches every part of the dialog.
    setCascadeOpacityEnabled(true);
    // Opacity is handed down level by level, so the root needs its own flag for the layer's fade
    // to get past it.
    root_->setCascadeOpacityEnabled(true);
    return true;
}

void Act_ladder::setPrize(int n) { SocialNodes::setText(root_, "txt_prize", std::to_string(n)); }

void Act_ladder::setRew(int n) { SocialNodes::setText(root_, "txt_rew", std::to_string(n)); }

void Act_ladder::onClick() {
    // Disabled first, so a second tap during the half-second fade cannot start another sequence.
    if (button_) button_->setEnabled(false);
    runAction(engine::Sequence::create(
        {engine::Fade::out(kFadeTime), engine::Call::create([this] { removeFromParent(); })}));
}
