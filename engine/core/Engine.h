#pragma once
#include <functional>
#include <string>

namespace engine {

struct EnginePaths {
    std::string assetRoot;     // the packaged assets
    std::string writablePath;  // ends with "/"
};

// Process-level entry points of the engine: run one frame, and give tests a
// fresh engine. Each subsystem that keeps process-wide state registers a
// ResetHook in its own source file, so a reset reaches all of them.
class Engine {
public:
    // One frame: main-thread deliveries, timers, actions, a headless visit of the
    // running scene, then the autorelease pool drain. Skipped (deliveries wait)
    // while the animation is stopped.
    static void runFrame(float dt);

    static void resetForTest(const std::string& assetRoot, const std::string& writablePath);
    static void shutdown();
    static const EnginePaths& paths();
};

class ResetHook {
public:
    // `order`: lower runs first on reset and last on shutdown.
    ResetHook(int order, std::function<void(const EnginePaths&)> onReset,
              std::function<void()> onShutdown = {});
};

} // namespace engine
