/*
 * Animates the jackpot label: setPool sets the target and the speed, and step, called once a
 * frame, advances the amount and returns what to show.
 */
#include "game/slot/JackpotRoll.h"

void JackpotRoll::setPool(int pool) {
    lastPool_ = pool;
    const double a = pool;
    if (target_ >= a) shown_ = a * kStart;
    target_ = a;
    // A pool of 1000 climbs 100 in 60 s, about 1.67 a second.
    perSecond_ = a * kRise / kCycle;
}

long long JackpotRoll::step(double dt, int factor) {
    shown_ += dt * perSecond_;
    const double shown = shown_ * factor;
    const double target = target_ * factor;
    // The frame that reaches the target shows the full pool; the drop to 90 percent is seen on the
    // next one.
    if (shown >= target) {
        shown_ = target_ * kStart;
        perSecond_ = target_ * kRise / kCycle;
        return static_cast<long long>(target);
    }
    return static_cast<long long>(shown);
}
