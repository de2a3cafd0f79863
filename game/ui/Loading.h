#pragma once
#include "engine/scene/Layer.h"

namespace engine {
class Touch;
}

// The modal busy overlay. It takes every touch from the moment it is on stage,
// and shows its dimming and its turning, hopping icon only after a delay, so a
// fast answer causes no flicker. Its adder removes it when the answer arrives.
class Loading : public engine::Layer {
public:
    static constexpr int kTagIcon = 3;
    static constexpr int kTagDim = 4;

    // The delay counts from entering the stage; callers add the overlay in the
    // frame they create it. Delay 0 shows everything at once.
    static Loading* create(bool dim, float delay);
    virtual bool init(bool dim, float delay);

    // Makes the icon and the dimming visible (whichever exist).
    void show(float dt);
    bool onTouchBegan(engine::Touch* touch);
    // Removes the overlay's parent.
    void Back(engine::Ref* sender);

    void onEnter() override;
    void onExit() override;

private:
    using engine::Layer::init;
};
