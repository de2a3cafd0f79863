/*
 * Keeps the root scene running and swaps the screens shown on it, with the back key and the wait
 * picture handled beside them. The switch methods build a screen and pass it to showScreen, which
 * removes the old one before adding the new. Going to the lobby differs: switchToMain removes the
 * screen at once and starts a login request, and the lobby is shown only when the replies have
 * arrived.
 */
#include "game/framework/GameScene.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "engine/services/FileUtils.h"
#include "game/framework/GameSceneScreens.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/framework/host/NativeEntries.h"

namespace {
// Not an owning pointer: init sets it and the destructor clears it.
GameScene* gGameScene = nullptr;
} // namespace

GameScene* GameScene::create() { return engine::createAutoreleased<GameScene>(); }

GameScene* GameScene::getInstance() { return gGameScene; }

GameScene::~GameScene() {
    // The login requests name this scene as their owner and their callbacks capture it, so they
    // must be withdrawn before it goes.
    ZQNetWorking::removeNetresquest(this);
    // Cleared only if it still points here, so a scene that has since taken over stays registered.
    if (gGameScene == this) gGameScene = nullptr;
}

bool GameScene::init() {
    if (!Scene::init()) return false;
    auto& files = engine::FileUtils::instance();
    files.addSearchPath("quorvel/Level");
    files.addSearchPath(ZQMData::getZQWiritePath());
    ZQMData::getInstance()->LoadXMl();
    ZQSound::getInstance()->LoadRecMusic();
    ZQSound::getInstance()->playBackgroudMusic();

    auto* keys = engine::KeyboardListener::create();
    keys->onKeyReleased = [this](engine::KeyCode code) { onKeyReleased(code); };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(keys, this);

    // Set after the base init has succeeded, so a scene that fails there is never handed out by
    // getInstance.
    gGameScene = this;
    NativeEntries::install();
    return true;
}

void GameScene::leaveCurrentScreen() {
    if (!currentScreen_) return;
    engine::Node* leaving = currentScreen_;
    // Cleared before the removal, so code that runs while the screen is being removed finds no
    // current screen and cannot remove it twice.
    currentScreen_ = nullptr;
    ZQSound::getInstance()->StopAllEffect();
    removeChild(leaving);
}

void GameScene::showScreen(engine::Node* screen, int mode, bool fitWindow) {
    engine::RefPtr<engine::Node> hold(screen);  // a fresh screen is only in the pool
    leaveCurrentScreen();
    screenMode_ = mode;
    if (!screen) {
        engine::log("GameScene: no screen to show for mode %d", mode);
        return;
    }
    if (fitWindow) screen->setContentSize(engine::Director::getInstance()->getWinSize());
    addChild(screen, 0);
    currentScreen_ = screen;
}

void GameScene::switchToLogo() { showScreen(GameSceneScreens::createLogo(), ModeLogo, true); }

void GameScene::swithToGameLoad(int level, const std::string& tableCode, ZQMData::LevelType type) {
    showScreen(GameSceneScreens::createLevelLoader(level, tableCode, type), ModeLevelLoader, true);
}

void GameScene::swithToGame(int level, const rapidjson::Value& roomState, ZQMData::LevelType type) {
    showScreen(GameSceneScreens::createSlotScene(level, roomState, type), ModeSlot, false);
}

void GameScene::switchToMain(int tab) {
    // The screen goes but screenMode_ stays, because GetUserEnter and the music check below still
    // need to know where the player came from. ToMainScene sets the lobby mode later, through
    // showScreen.
    leaveCurrentScreen();
    lobbyTab_ = tab;
    setWaitLayer(true);
    // A new login chain: an older one still waiting builds nothing, and its
    // failure dialog goes.
    ++loginChain_;
    loginChainDone_ = false;
    while (engine::Node* stale = getChildByName(kLoginDialogName)) removeChild(stale);
    GetUserEnter(nullptr);
    ZQMData::getInstance()->setCurrentLevels(0, ZQMData::Main);
    // The mode is still the one being left; from the logo the lobby music already plays.
    if (screenMode_ != ModeLogo) ZQSound::getInstance()->playBackgroudMusic();
}

void GameScene::GameEnd() { engine::Director::getInstance()->end(); }

void GameScene::AddKeyListener(engine::Ref* owner, std::function<void()> handler) {
    // The owner is stored as a plain pointer and not kept alive, so it has to call
    // removeKeyListener before it is destroyed.
    keyListeners_.push_back({std::move(handler), owner});
}

void GameScene::removeKeyListener(engine::Ref* owner) {
    // Drops every entry of this owner, wherever it sits in the stack; the newest one left then
    // receives the back key.
    std::erase_if(keyListeners_, [owner](const KeyEntry& e) { return e.owner == owner; });
}

void GameScene::onKeyReleased(engine::KeyCode code) {
    if (code != engine::KeyCode::Back || keyListeners_.empty()) return;
    // A copy, and the owner held: the handler may erase its own entry and
    // remove its owner while it runs.
    std::function<void()> handler = keyListeners_.back().handler;
    engine::RefPtr<engine::Ref> owner(keyListeners_.back().owner);
    // An empty handler still uses up the key: older entries are not tried.
    if (handler) handler();
}

void GameScene::setWaitLayer(bool show) {
    if (show) {
        if (waitLayer_) return;
        engine::Sprite* picture = engine::Sprite::create("dialog_bg.jpg");
        if (!picture) return;
        picture->setAnchorPoint({0, 0});
        picture->setPosition(0, 0);
        picture->setOpacity(0);
        addChild(picture, kWaitLayerZ);
        picture->runAction(engine::Fade::to(0.1f, kWaitLayerOpacity));
        waitLayer_ = picture;
    } else if (waitLayer_) {
        engine::Node* picture = waitLayer_.get();
        // Stops a fade-in that may still be running, which would otherwise work against the
        // fade-out.
        picture->stopAllActions();
        picture->runAction(engine::Sequence::create({engine::Fade::out(0.3f), engine::Detach::create()}));
        // The handle is dropped at once while the child list keeps the picture through its 0.3
        // second fade. A call to show it during that time therefore creates a new picture instead
        // of returning early.
        waitLayer_.reset();
    }
}
