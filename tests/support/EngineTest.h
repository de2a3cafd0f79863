#pragma once
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace testserver {
class Server;
}

// Gives each test a fresh engine: director, scheduler, caches, clock (manual,
// fixed start), random seed, an empty writable folder and the packaged asset root
// as the only search path. Time moves only through runFrames/advance.
class EngineTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.025;

    void SetUp() override;
    void TearDown() override;

    // Runs n frames of 0.025 s each.
    void runFrames(int n);
    // Runs the frames that cover `seconds` of virtual time (2.5 s = 100 frames).
    void advance(double seconds);
    // For real sockets: runs frames with a short real pause between them until `done`
    // holds or `realSeconds` pass. Virtual time stands still while an HTTP request is
    // in flight and otherwise runs at most 8 times real time, so network answers never
    // race the game's timers.
    bool pumpUntil(const std::function<bool()>& done, double realSeconds = 5.0);

    const std::string& writablePath() const { return writable_; }

    // Points the game at `server` the way a deployer would: a settings file
    // naming its base URLs and key, read through the engine's settings reader.
    bool pointGameAt(const testserver::Server& server);

private:
    std::string writable_;
};
