/*
 * Turns an action's progress from 0 to 1 into the frame a sprite shows. init precomputes where
 * each frame starts within a pass, update finds the frame for the current time, and stop puts the
 * earlier frame back if startWithTarget kept one. The animation is shared by reference, also with
 * clones.
 */
#include "engine/scene/AnimateFrames.h"

#include <cmath>

#include "engine/scene/Sprite.h"

namespace engine {

AnimateFrames* AnimateFrames::create(Animation* animation) { return createAutoreleased<AnimateFrames>(animation); }

bool AnimateFrames::init(Animation* animation) {
    if (!animation) return false;
    animation_.reset(animation);
    float units = animation->getTotalDelayUnits();
    float at = 0;
    splits_.clear();
    for (const Animation::Frame& f : animation->getFrames()) {
        // Delays of 1, 2 and 1 units give starts of 0, 0.25 and 0.75. If all the delays are 0,
        // every start is 0 and update goes straight to the last frame.
        splits_.push_back(units > 0 ? at / units : 0);
        at += f.delayUnits;
    }
    return initWithDuration(animation->getDuration() * float(std::max(1u, animation->getLoops())));
}

Sprite* AnimateFrames::sprite() const { return dynamic_cast<Sprite*>(target_); }

void AnimateFrames::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No index equals -1, so the first update sets a frame even when that is frame 0.
    current_ = -1;
    loopShown_ = 0;
    Sprite* s = sprite();
    original_.reset(s && animation_->getRestoreOriginalFrame() ? s->getSpriteFrame() : nullptr);
}

void AnimateFrames::update(float time) {
    Sprite* s = sprite();
    const auto& frames = animation_->getFrames();
    if (!s || frames.empty()) return;
    unsigned loops = std::max(1u, animation_->getLoops());
    // The slack keeps a time that lands exactly on a frame's start (0.3 s of
    // 0.025 s frames summed in floats) from showing the frame before it.
    float passes = time * float(loops) + 1e-5f;
    // With 2 loops, time 0.6 gives about 1.2 passes: loop 1, 0.2 of the way through it.
    unsigned loop = unsigned(passes);
    float within = passes - float(loop);
    if (loop >= loops) {  // the very end shows the last frame
        loop = loops - 1;
        within = 1;
    }
    if (loop != loopShown_) {
        loopShown_ = loop;
        current_ = -1;
    }
    int index = 0;
    for (size_t i = 0; i < splits_.size(); ++i)
        if (within >= splits_[i]) index = int(i);
    if (index != current_) {
        current_ = index;
        s->setSpriteFrame(frames[size_t(index)].frame.get());
    }
}

void AnimateFrames::stop() {
    if (Sprite* s = sprite(); s && original_) s->setSpriteFrame(original_.get());
    original_.reset();
    ActionInterval::stop();
}

AnimateFrames* AnimateFrames::clone() const { return create(animation_.get()); }

AnimateFrames* AnimateFrames::reverse() const {
    auto* reversed = Animation::create();
    const auto& frames = animation_->getFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) reversed->addSpriteFrame(it->frame.get(), it->delayUnits);
    reversed->setDelayPerUnit(animation_->getDelayPerUnit());
    reversed->setLoops(animation_->getLoops());
    reversed->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(reversed);
}

} // namespace engine
