/*
 * Works out where the badge and the chips icon sit beside the counter label, and how long the icon
 * flies, from plain numbers.
 */
#include "game/slot/EffectPlacement.h"

#include <cmath>

engine::Vec2 EffectPlacement::badgeAnchor(float cornerX, float badgeWidth) {
    // A badge that exactly touches the edge flips too: 600 + 120 is not below 720.
    return cornerX + badgeWidth < kWindowWidth ? engine::Vec2(0, 0) : engine::Vec2(1, 1);
}

engine::Vec2 EffectPlacement::chipsIconTarget(const engine::Rect& label, const engine::Size& icon) {
    const engine::Vec2 beside(label.getMinX() - icon.width / 2, label.getMidY());
    // The target is the icon's centre, hence the half widths: a 60 px icon beside a label starting
    // at x 50 would reach -40, so it takes the fallback.
    if (beside.x - icon.width / 2 >= 0) return beside;
    return {label.getMinX() + icon.width / 2, label.getMaxY() + icon.height / 2};
}

float EffectPlacement::chipsIconMoveTime(float distance) {
    if (!(distance > 0)) return 0;
    // 500 px at 200 px per second is 2.5, cut to 2 s.
    return std::floor(distance / kIconSpeed);
}
