/*
 * Counts a cool-down down to 0: after start(60, 60), tick(15) leaves 45 and percent() gives 75.
 */
#include "game/social/LikeCooldown.h"

#include "game/social/PlayerRecord.h"

bool LikeCooldown::start(float remaining, float full) {
    remaining_ = remaining;
    full_ = full;
    return running();
}

bool LikeCooldown::tick(float dt) {
    remaining_ -= dt;
    if (remaining_ <= 0) remaining_ = 0;
    return running();
}

float LikeCooldown::percent() const { return running() ? PlayerRecord::percent(remaining_, full_) : 0; }
