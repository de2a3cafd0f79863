/*
 * Brings the game up at launch and carries background and foreground changes to the engine, the
 * music and the rest of the game. Launch prepares the view and search paths first, then runs the
 * root scene and puts the logo on it. Pausing and resuming share one flag in ZQMData and one
 * notification, "N_ONBACK".
 */
#include "game/framework/GameApp.h"

#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/FileUtils.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"

void GameApp::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.red = attrs.green = attrs.blue = attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    engine::Application::setGLContextAttrs(attrs);
}

GameScene* GameApp::createRootScene() { return GameScene::create(); }

bool GameApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // An existing view is kept; otherwise a 400 by 600 window is made.
    if (!director->getView()) director->setView(std::make_unique<engine::View>("Slot", engine::Size(400, 600)));
    director->setDisplayStats(false);
    // Seconds per frame: 0.025 gives 40 frames a second.
    director->setAnimationInterval(0.025);
    // ExactFit scales each axis on its own: in a 400 by 600 window, 720 by 1280 shrinks by about
    // 0.56 across and 0.47 down.
    director->getView()->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::ExactFit);
    // Downloaded resources in the write path hide the packaged ones.
    engine::FileUtils::instance().addSearchPath(ZQMData::getZQWiritePath(), engine::FileUtils::Position::Front);

    GameScene* scene = createRootScene();
    if (!scene) {
        engine::log("GameApp: the root scene failed to initialise");
        return false;
    }
    director->runWithScene(scene);
    scene->switchToLogo();
    return true;
}

void GameApp::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::instance().pauseMusic();
    // Set before the post, so an observer that reads the flag already finds the new state.
    ZQMData::getInstance()->setOnback(true);
    ZQNotification::post("N_ONBACK", engine::BoxedBool::create(true));
}

void GameApp::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    ZQMData::getInstance()->setOnback(false);
    ZQNotification::post("N_ONBACK", engine::BoxedBool::create(false));
    engine::AudioEngine::instance().resumeMusic();
}
