#pragma once
#include "engine/scene/ClippingNode.h"

namespace engine {
class Sprite;
}

// A small roulette icon: the wheel, clipped to a round stencil, turns two full
// rounds, rests a second, and turns again, for as long as it is shown.
class Effect_Clip_Roulette : public engine::ClippingNode {
public:
    static constexpr float kAlphaThreshold = 0.6f;
    static constexpr float kInnerScale = 0.71f;
    static constexpr float kTurn = 720;
    static constexpr float kTurnTime = 1.2f;
    static constexpr float kRestTime = 1.0f;
    static constexpr float kPointerAngle = 45;

    static Effect_Clip_Roulette* create();
    bool init() override;

    engine::Sprite* getWheel() const { return wheel_; }
    engine::Sprite* getPointer() const { return pointer_; }

private:
    engine::Sprite* wheel_ = nullptr;    // inside the clip
    engine::Sprite* pointer_ = nullptr;
};
