#pragma once
#include "engine/scene/Node.h"
#include "game/slot/RedMoonArc.h"

namespace engine {
class LayerColor;
class Sprite;
} // namespace engine

// The moon rising over the "vampire" table: it crosses the sky on its arc,
// the upper half of the window glows red near the top, and it howls once per
// pass. Lives under the table's "pel_redmoon" node (window-sized, at the
// origin), so its positions are window coordinates. Without the frame
// "vampire_moon.png" it stays empty and schedules nothing.
class RedMoon : public engine::Node {
public:
    static constexpr const char* kMoveKey = "RedMoonmove";
    static constexpr const char* kHowlKey = "Moon_Howl";
    static constexpr const char* kMoonFrame = "vampire_moon.png";

    static RedMoon* create();
    bool init() override;

    const RedMoonArc& getArc() const { return arc_; }
    engine::Sprite* getMoon() const { return moon_; }
    engine::LayerColor* getRedLayer() const { return redLayer_; }

private:
    void RedMoonmove(float dt);
    void howl();

    RedMoonArc arc_;  // the angle and the howl's arming
    engine::Sprite* moon_ = nullptr;
    engine::LayerColor* redLayer_ = nullptr;
};
