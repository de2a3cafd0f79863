#pragma once
#include <memory>
#include <string>

#include "engine/core/Geometry.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Scene;
class Scheduler;

enum class ResolutionPolicy { ExactFit };

// The window the game draws into. Headless: it keeps its title and sizes.
class View {
public:
    View(std::string title, Size frameSize) : title_(std::move(title)), frameSize_(frameSize) {}
    const std::string& getTitle() const { return title_; }
    const Size& getFrameSize() const { return frameSize_; }
    void setFrameSize(const Size& s) { frameSize_ = s; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // A point on the frame (origin top-left, y down, in frame pixels) in design
    // coordinates (origin bottom-left, y up). Exact fit stretches each axis.
    Vec2 frameToDesign(const Vec2& framePoint) const;

private:
    std::string title_;
    Size frameSize_;
    Size designSize_{720, 1280};
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
};

// Runs the frames: main-thread deliveries, timers, actions, a headless visit of
// the running scene, then the autorelease pool drain.
class Director {
public:
    static Director* getInstance();

    void setView(std::unique_ptr<View> view);
    View* getView() const { return view_.get(); }
    // The design size (720 x 1280 once set).
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return {0, 0}; }

    void runWithScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    // One frame of `dt` seconds.
    void mainLoop(float dt);
    // Ends the main loop; the key-value store is flushed at once.
    void end();
    bool isEnded() const { return ended_; }
    // While stopped no timer, action or delivery runs; queued work waits.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    uint64_t getFrameCount() const { return frame_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }

    // Replaces the director with a fresh one (tests).
    static void reset();

    ~Director();

private:
    Director();
    void purge();

    std::unique_ptr<View> view_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    Scene* runningScene_ = nullptr;  // retained
    double animationInterval_ = 1.0 / 60.0;
    bool displayStats_ = false;
    bool animating_ = true;
    bool ended_ = false;
    uint64_t frame_ = 0;
};

} // namespace engine
