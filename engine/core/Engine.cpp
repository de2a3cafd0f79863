/*
 * Holds the list of reset hooks and the current paths, both shared by the whole process. A reset
 * walks the hooks forward and a shutdown walks them backward, so what is set up first is torn down
 * last; frames go straight to the director.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Ref.h"

namespace engine {
namespace {
struct Hook {
    int order;
    std::function<void(const EnginePaths&)> onReset;
    std::function<void()> onShutdown;
};
std::vector<Hook>& hooks() {
    // Built on first use, because hooks register from static constructors in other source files,
    // whose order across files is not fixed.
    static std::vector<Hook> h;
    return h;
}
EnginePaths& currentPaths() {
    static EnginePaths p;
    return p;
}
} // namespace

ResetHook::ResetHook(int order, std::function<void(const EnginePaths&)> onReset, std::function<void()> onShutdown) {
    auto& h = hooks();
    h.push_back({order, std::move(onReset), std::move(onShutdown)});
    // The stable sort keeps hooks of equal order in the sequence they registered.
    std::stable_sort(h.begin(), h.end(), [](const Hook& a, const Hook& b) { return a.order < b.order; });
}

void Engine::runFrame(float dt) { Director::getInstance()->mainLoop(dt); }

void Engine::resetForTest(const std::string& assetRoot, const std::string& writablePath) {
    // Stored before the hooks run, so a hook that calls paths() sees the new values too.
    currentPaths() = {assetRoot, writablePath};
    for (auto& h : hooks())
        if (h.onReset) h.onReset(currentPaths());
}

void Engine::shutdown() {
    auto& h = hooks();
    for (auto it = h.rbegin(); it != h.rend(); ++it)
        if (it->onShutdown) it->onShutdown();
    // Comes after the hooks, so work they post is dropped without running.
    MainThreadQueue::instance().clear();
    AutoreleasePool::instance().drain();
}

const EnginePaths& Engine::paths() { return currentPaths(); }

} // namespace engine
