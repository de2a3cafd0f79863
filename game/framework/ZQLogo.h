#pragma once
#include <string>

#include "engine/scene/Layer.h"
#include "game/ui/AlertDelegate.h"

namespace engine {
class Scene;
}

// The first screen and the login screen: the start picture and version label,
// the update layer (OnlineUpdate), then the two ways in: the channel SDK login
// through the host, or playing as a guest with the device id ("Later"). Both
// end in GameScene::switchToMain(0). The host's answers to an SDK login arrive
// through native entry points that reach the layer through `_logo`.
class ZQLogo : public engine::Layer, public AlertDelegate {
public:
    static constexpr int kTagLoginView = 13;
    static constexpr int kTagSdkButton = 11;   // in the login view
    static constexpr int kTagGuest = 12;       // in the login view
    static constexpr int kZUpdate = 4;
    static constexpr int kZDialog = 10;
    static constexpr float kSdkLoginDelay = 2.0f;

    // The logo layer while one exists.
    static ZQLogo* _logo;
    // The host's channel code, read at init; sent with the version and login requests.
    static std::string channelCode;

    static ZQLogo* create(bool flag);
    static engine::Scene* createScene(bool flag);
    virtual bool init(bool flag);
    void onEnter() override;

    // The files are current: shows the login view.
    void NetWorkload(bool reload);
    void ShowLoginView();
    void sdkLogin(engine::Ref* sender);
    void login(engine::Ref* sender);
    void OtherLoginEnd();
    void ToCustomsScene();
    // This app version must be replaced: a dialog whose OK opens `url` and stays.
    void showNeedUpdate(const std::string& url, const std::string& msg);

    // For the native entry points; each does nothing without a logo layer
    // holding a login view.
    static void SdkLogin();
    static void showOtherLoginError();
    static void LoginVerification(const std::string& userId, const std::string& userName);
    // Points the native entries loginVerification, LoginEnd and BtnSDKlogin at the statics above.
    static void connectRoutes();

    engine::Node* getLoginView() const { return getChildByTag(kTagLoginView); }
    bool isUpdateFinished() const { return updateFinished_; }

    ZQLogo();

protected:
    ~ZQLogo() override;

private:
    using engine::Layer::init;
    // Enables or disables both choices ("Later" with its touch).
    void setChoicesEnabled(bool enabled);

    bool flag_ = false;
    bool updateFinished_ = false;
};
