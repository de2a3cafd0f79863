#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"
#include "game/framework/PayVerification.h"
#include "game/framework/ZQMData.h"

namespace engine {
class HttpResponse;
}

// The root scene: the only engine scene of the run. It shows one screen at a
// time, keeps the back-key handler stack and the wait picture, and ends the app.
class GameScene : public engine::Scene {
public:
    // Screen modes.
    enum { ModeLogo = 0, ModeLobby = 1, ModeSlot = 2, ModeLevelLoader = 3 };
    // z-order of the wait picture on the root scene (screens sit at 0).
    static constexpr int kWaitLayerZ = 1;
    // The wait picture is dimmed, not opaque.
    static constexpr uint8_t kWaitLayerOpacity = 125;

    static GameScene* create();
    // The root scene once `init` has run; null before.
    static GameScene* getInstance();

    bool init() override;

    void switchToLogo();
    void switchToMain(int tab);
    void swithToGameLoad(int level, const std::string& tableCode, ZQMData::LevelType type);
    void swithToGame(int level, const rapidjson::Value& roomState, ZQMData::LevelType type);
    // Leaves the current screen, then shows `screen` at z-order 0 (window-sized
    // when asked) as the current one and sets the mode. A null screen leaves
    // none current. Safe to call from a callback of the screen being left.
    void showScreen(engine::Node* screen, int mode, bool fitWindow);
    // Ends the main loop, and with it the application.
    static void GameEnd();

    void setWaitLayer(bool show);
    // The wait picture while shown (a sprite of "dialog_bg.jpg").
    engine::Node* getWaitLayer() const { return waitLayer_.get(); }

    // Back key: only the newest entry's handler runs; an empty one blocks the key.
    void AddKeyListener(engine::Ref* owner, std::function<void()> handler);
    void removeKeyListener(engine::Ref* owner);
    void onKeyReleased(engine::KeyCode code);
    size_t getKeyListenerCount() const { return keyListeners_.size(); }

    engine::Node* getCurrentScreen() const { return currentScreen_; }
    int getScreenMode() const { return screenMode_; }
    int getLobbyTab() const { return lobbyTab_; }

    // Extra query text of the running in-level purchase.
    std::string purchaseExtra;

    // Lobby entry: the login request, the version request after a fresh login,
    // and the lobby built from the login reply. A `sender` (the failure dialog
    // whose OK called) is removed first. Each switchToMain starts a new login
    // chain; replies of an older chain build and show nothing.
    static constexpr int kLoginDialogZ = 2;
    static constexpr const char* kLoginDialogName = "loginFailure";
    void GetUserEnter(engine::Ref* sender);
    void GetChangeVersion(engine::Ref* sender, const std::string& loginReply);
    void ToMainScene(const std::string& loginReply);

    // Store purchases. GamePay replaces the extra text ("&AdProp=-1") and asks
    // the host to buy an offer; GamePayBack verifies a bought purchase with the
    // server until it answers definitively. The shop's purchases (kind 0) come
    // through Shop::OtherPayFinish and are verified without overlay or back-key entry.
    static constexpr int kPayOverlayTag = 102;
    static constexpr int kPayOverlayZ = 2;
    static constexpr int kPayDialogZ = 6;
    void GamePay(const std::string& productId, int kind, const std::string& extra);
    void GamePayBack(int kind, int result, const char* purchaseData, const char* dataSignature);
    // Verifications without a definitive answer yet.
    size_t getPendingPayCount() const { return pays_.size(); }

    GameScene() = default;

protected:
    ~GameScene() override;

private:
    struct KeyEntry {
        std::function<void()> handler;
        engine::Ref* owner;
    };

    void leaveCurrentScreen();
    void onHttpRequestCompleted(engine::HttpResponse* response, unsigned chain);
    void onVersionHttpRequestCompleted(engine::HttpResponse* response, const std::string& loginReply,
                                       unsigned chain);
    void showLoginFailure(const std::string& text, std::function<void(engine::Ref* dialog)> retry);
    void sendPay(PayVerification* pay);
    void onPayHttpRequestCompleted(engine::HttpResponse* response, const std::string& tag);
    void retryPayLater(PayVerification* pay);
    void updatePayOverlay();

    engine::Node* currentScreen_ = nullptr;  // owned by the child list
    int screenMode_ = ModeLogo;
    engine::RefPtr<engine::Node> waitLayer_;
    int lobbyTab_ = 0;
    std::vector<KeyEntry> keyListeners_;

    unsigned loginChain_ = 0;
    bool loginChainDone_ = false;
    std::vector<std::unique_ptr<PayVerification>> pays_;
    unsigned nextPayNumber_ = 1;
};
