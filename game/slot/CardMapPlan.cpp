/*
 * Turns the popup's inputs into a timetable by adding up the landing, reveal and banner phases in
 * order.
 */
#include "game/slot/CardMapPlan.h"

#include <algorithm>

void CardMapPlan::plan() {
    endsStep = newPiece;
    piecesShown = 0;
    landing = reveal = banner = false;
    moneyAt = -1;
    if (!layoutExists) {
        closableAt = 0;
        closeAt = 1;
        return;
    }
    piecesShown = std::clamp(pieces, 0, std::max(0, layoutPieces));
    if (!newPiece) {
        closableAt = 0;
        closeAt = 5;
        return;
    }
    // Without a last piece there is nothing to fly: go on as if it had landed.
    landing = piecesShown > 0 && piecesShown == pieces;
    float t = landing ? kLandSeconds : 0;
    float delay = 3;
    // Example: a landing piece, a 300 px picture and coins give t = 1 + 2 = 3, so closableAt is 3,
    // moneyAt 4 and closeAt 10.
    if (complete) {
        reveal = true;
        t += std::max(0.0f, revealWidth) / kRevealSpeed;
        delay = 6;
        banner = coins > 0;
    }
    closableAt = t;
    if (banner) {
        moneyAt = t + kBannerToMoney;
        closeAt = moneyAt + delay;
    } else {
        closeAt = t + delay;
    }
}

float CardMapPlan::revealStep(float width, float dt, float fullWidth, bool& done) {
    const float next = width + kRevealSpeed * dt;
    // Capped at the full width, so a long frame cannot overshoot.
    done = next >= fullWidth;
    return done ? fullWidth : next;
}
