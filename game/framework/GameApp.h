#pragma once
#include "engine/core/Application.h"

class GameScene;

// The application object: answers the engine's launch, background and
// foreground events.
class GameApp : public engine::Application {
public:
    void initGLContextAttrs() override;
    // Sets up the view, frame rate, design size and search paths, then runs the
    // root scene on the logo screen. False (nothing run) when the root scene
    // cannot be made, so the engine ends.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

protected:
    // The root scene, initialised and autoreleased; null when init fails.
    virtual GameScene* createRootScene();
};
