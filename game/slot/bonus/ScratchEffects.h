#pragma once
#include <string>

#include "engine/scene/Layer.h"

// A winning card's show: the code flies up, a burst plays and the scratch
// jackpot counts up; a touch after the count ends the card with its panel.
class ScratchEffects : public engine::Layer {
public:
    static constexpr const char* kSheet = "Scratch_effects/Scratch_effects.plist";
    static constexpr int kFrames = 21;
    static constexpr float kFrameTime = 0.05f;
    static constexpr float kFly = 1.0f, kFlyWait = 0.1f, kBurstWait = 1.1f;

    static ScratchEffects* create(const std::string& code);
    bool init(const std::string& code);
    // "hurt_0000%d.png" for frame n.
    static std::string frameName(int n);

    bool isDone() const { return done_; }

    void onEnter() override;
    void onExit() override;

private:
    using engine::Layer::init;
    void countPrize();

    bool done_ = false;
};
