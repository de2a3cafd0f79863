/*
 * Drives each frame in a fixed order and owns what the frame needs: the view, the scheduler, the
 * action manager, the event dispatcher and one reference to the running scene. The single director
 * is created on first use and replaced by reset, which takes the old scene down before deleting
 * its director. The frame counter is pushed to the scheduler and action manager so that both
 * number their work alike.
 */
#include "engine/core/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/services/KeyValueStore.h"

namespace engine {
namespace {
Director* gDirector = nullptr;

ResetHook directorHook(
    0, [](const EnginePaths&) { Director::reset(); },
    [] {
        // Pooled objects go first, while the director they may still reach exists.
        AutoreleasePool::instance().drain();
        Director::reset();
    });
} // namespace

void View::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    designSize_ = {w, h};
    policy_ = policy;
}

Vec2 View::frameToDesign(const Vec2& p) const {
    // An axis with no frame size falls back to a scale of 1, which avoids a division by zero.
    float sx = frameSize_.width > 0 ? designSize_.width / frameSize_.width : 1.0f;
    float sy = frameSize_.height > 0 ? designSize_.height / frameSize_.height : 1.0f;
    // The y flip happens in frame pixels, before scaling. With a 360 x 640 frame and a 720 x 1280
    // design, (90, 160) becomes (180, (640 - 160) * 2) = (180, 960).
    return {p.x * sx, (frameSize_.height - p.y) * sy};
}

Director* Director::getInstance() {
    if (!gDirector) gDirector = new Director();
    return gDirector;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()) {}

Director::~Director() = default;

void Director::reset() {
    if (gDirector) {
        gDirector->purge();
        // Nodes freed here still reach the old director's scheduler and managers.
        AutoreleasePool::instance().drain();
        Director* old = gDirector;
        gDirector = nullptr;
        delete old;
    }
    gDirector = new Director();
}

void Director::setView(std::unique_ptr<View> view) { view_ = std::move(view); }

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(720, 1280); }

void Director::runWithScene(Scene* scene) {
    // A call while a scene is running is ignored. The reference taken below is given back in
    // purge.
    if (!scene || runningScene_) return;
    scene->retain();
    runningScene_ = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::mainLoop(float dt) {
    if (ended_) return;
    if (animating_) {
        ++frame_;
        // Set before the queue drains, so delivered work already finds the new frame number in
        // both managers.
        scheduler_->setCurrentFrame(frame_);
        actionManager_->setCurrentFrame(frame_);
        MainThreadQueue::instance().drain();
        Clock::advance(dt);
        scheduler_->update(dt, frame_);
        actionManager_->update(dt, frame_);
        if (runningScene_) {
            // This extra reference keeps the scene alive until visit returns, even if the
            // director's own is dropped meanwhile.
            RefPtr<Scene> hold(runningScene_);
            runningScene_->visit();
        }
        // Between frames both managers hold the coming number: after frame 5 they read 6, which
        // the next running frame will use.
        scheduler_->setCurrentFrame(frame_ + 1);
        actionManager_->setCurrentFrame(frame_ + 1);
    } else {
        // Manual time still moves while animation is stopped, but frame_ stands still.
        Clock::advance(dt);
    }
    AutoreleasePool::instance().drain();
}

void Director::end() {
    if (ended_) return;
    ended_ = true;
    KeyValueStore& store = KeyValueStore::instance();
    if (store.isOpen()) store.flush();
}

void Director::purge() {
    if (runningScene_) {
        Scene* s = runningScene_;
        if (s->isRunning()) s->onExit();
        s->cleanup();
        // Cleared before the release, so code run by the scene's destruction finds no running
        // scene.
        runningScene_ = nullptr;
        s->release();
    }
    eventDispatcher_->removeAll();
    actionManager_->removeAll();
}

} // namespace engine
