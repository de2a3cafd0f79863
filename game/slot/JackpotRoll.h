#pragma once

// The jackpot label's roll, without nodes: the shown amount climbs from 90 to
// 100 percent of the pool in a minute and starts again; a pool at or below the
// target restarts at 90 percent of it, a rising one lets the climb go on. The
// display factor (a jackpot prop's multiplier) applies to what is compared and
// shown; amounts are doubles, so pool x factor never wraps.
class JackpotRoll {
public:
    static constexpr double kStart = 0.9;
    static constexpr double kRise = 0.1;
    static constexpr double kCycle = 60.0;  // seconds from 90 to 100 percent

    // A new pool from the server.
    void setPool(int pool);
    // One frame of `dt` seconds; the whole amount to display.
    long long step(double dt, int factor);

    int lastPool() const { return lastPool_; }
    double shown() const { return shown_; }
    double target() const { return target_; }
    double perSecond() const { return perSecond_; }

private:
    double target_ = 0, shown_ = 0, perSecond_ = 0;
    int lastPool_ = 0;
};
