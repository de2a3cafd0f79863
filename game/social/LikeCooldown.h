#pragma once

// The like button's cool-down: the remaining seconds out of the full length.
// The profile ticks it every second and shows the overlay at percent().
class LikeCooldown {
public:
    // True when a cool-down runs (remaining above 0).
    bool start(float remaining, float full);
    // Takes dt off; true while it still runs.
    bool tick(float dt);
    bool running() const { return remaining_ > 0; }
    bool enabled() const { return !running(); }
    // remaining / full x 100, 0..100; 0 when stopped or the full length is 0 or less.
    float percent() const;
    float remaining() const { return remaining_; }

private:
    float remaining_ = 0;
    float full_ = 0;
};
