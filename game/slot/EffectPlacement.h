#pragma once
#include "engine/core/Geometry.h"

// Where the win effects beside the counter label go, without nodes. Boxes and
// points are in the effects node's space (the window's, on the slot table).
class EffectPlacement {
public:
    static constexpr float kWindowWidth = 720.0f;
    static constexpr float kIconSpeed = 200.0f;  // px per second, counted in whole seconds

    // The multiplier badge hangs from the label's bottom-right corner: by its
    // own bottom-left (0, 0), or by its top-right (1, 1) when it would reach
    // past the window's right edge.
    static engine::Vec2 badgeAnchor(float cornerX, float badgeWidth);

    // The chips prop's icon (centre-anchored) comes to rest just left of the
    // label, or inside its top-left corner when it would leave the window.
    static engine::Vec2 chipsIconTarget(const engine::Rect& label, const engine::Size& icon);

    // The icon's flight time: whole seconds of 200 px, so under 200 px is instant.
    static float chipsIconMoveTime(float distance);
};
