#pragma once
#include "engine/actions/Action.h"
#include "engine/scene/Animation.h"

namespace engine {

class Sprite;

// Plays an animation on a sprite: its duration is one pass times the loops.
// A target that is not a sprite is left alone.
class AnimateFrames : public ActionInterval {
public:
    static AnimateFrames* create(Animation* animation);
    bool init(Animation* animation);

    Animation* getAnimation() const { return animation_.get(); }
    // The index of the frame shown last, or -1 before the first.
    int getCurrentFrameIndex() const { return current_; }

    void startWithTarget(Node* target) override;
    void update(float time) override;
    void stop() override;
    AnimateFrames* clone() const override;
    // The frames in the opposite order, with the same delays.
    AnimateFrames* reverse() const override;

private:
    Sprite* sprite() const;

    RefPtr<Animation> animation_;
    std::vector<float> splits_;  // start of each frame within one pass, 0..1
    RefPtr<SpriteFrame> original_;
    int current_ = -1;
    unsigned loopShown_ = 0;
};

} // namespace engine
