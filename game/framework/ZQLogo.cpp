/*
 * Runs the start and login screen up to the switch into the main scene. init builds the picture
 * and version label and connects the native entries, onEnter adds the update layer, and
 * NetWorkload then opens the login view. A guest goes straight from login to OtherLoginEnd; an SDK
 * login leaves through ZQPlatform and comes back through static functions that find the layer by
 * _logo. Both ways meet in ToCustomsScene.
 */
#include "game/framework/ZQLogo.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/OnlineUpdate.h"
#include "game/framework/WechatShare.h"
#include "game/framework/ZQMData.h"
#include "game/framework/host/NativeEntries.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/ui/csDialog.h"

ZQLogo* ZQLogo::_logo = nullptr;
std::string ZQLogo::channelCode;

namespace {
constexpr const char* kSettingSheet = "quorvel/Seting0.plist";
const engine::Color3B kGuestColour(42, 227, 255);

// The code is static and outlives the layer, so an engine reset has to clear it.
engine::ResetHook resetHook(100, [](const engine::EnginePaths&) { ZQLogo::channelCode.clear(); });

// Gives null for a missing view, a missing child or a child that is no widget, so callers need a
// single check.
engine::Widget* choice(engine::Node* view, int tag) {
    return view ? dynamic_cast<engine::Widget*>(view->getChildByTag(tag)) : nullptr;
}
} // namespace

ZQLogo::ZQLogo() { _logo = this; }

ZQLogo::~ZQLogo() {
    // A newer layer may already have taken over _logo; the older one must not clear it.
    if (_logo == this) _logo = nullptr;
}

ZQLogo* ZQLogo::create(bool flag) { return engine::createAutoreleased<ZQLogo>(flag); }

engine::Scene* ZQLogo::createScene(bool flag) {
    engine::Scene* scene = engine::Scene::create();
    if (ZQLogo* logo = create(flag)) scene->addChild(logo);
    return scene;
}

// The handlers capture no layer and call statics that check _logo, so they may stay connected
// after this screen is gone.
void ZQLogo::connectRoutes() {
    NativeRoutes& routes = NativeRoutes::get();
    routes.loginVerification = [](const std::string& id, const std::string& name) { LoginVerification(id, name); };
    routes.loginEnd = [] { showOtherLoginError(); };
    routes.sdkLogin = [] { SdkLogin(); };
}

bool ZQLogo::init(bool flag) {
    if (!Layer::init()) return false;
    flag_ = flag;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    ZQMData* data = ZQMData::getInstance();

    if (engine::Sprite* picture = engine::Sprite::create("guide_pic.jpg")) {
        picture->setAnchorPoint({0, 0});
        picture->setPosition(0, 0);
        addChild(picture, 0);
    }
    engine::Label* version = engine::Label::createWithSystemFont(
        "V-" + ZQPlatform::GetChanneName() + "-" + data->appVersion, "Arial", 30);
    // Anchored at its right edge, so a longer version text grows to the left and stays on screen.
    version->setAnchorPoint({1, 0.5f});
    version->setPosition(win.width, win.height - 20);
    addChild(version, 2);

    AppStatistics::send(stts_logo, "");
    channelCode = ZQPlatform::GetChanneCode();
    data->deviceCode = ZQPlatform::GetMacId();
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kSettingSheet);

    connectRoutes();
    WechatShare::connectRoute();
    return true;
}

void ZQLogo::onEnter() {
    Layer::onEnter();
    if (OnlineUpdate* update = OnlineUpdate::create(0, -1, "")) addChild(update, kZUpdate);
}

void ZQLogo::NetWorkload(bool reload) {
    updateFinished_ = true;
    // The update may have brought new frames.
    if (reload) engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kSettingSheet);
    // The login view takes nothing from the text table, which can therefore load after it.
    ShowLoginView();
    ZQPlatform::NeedLogin();
    ZQMData::getInstance()->LoadXMl();
}

void ZQLogo::ShowLoginView() {
    // The view is found by its tag, so a repeated call must not add a second one beside it.
    if (getLoginView()) return;
    engine::Layer* view = engine::Layer::create();
    addChild(view, 0, kTagLoginView);

    engine::Button* sdk = engine::Button::create("sdklogin.png");
    sdk->setName("sdklogin");
    sdk->setPosition(360, 390);
    sdk->addClickEventListener([this](engine::Ref* sender) { sdkLogin(sender); });
    view->addChild(sdk, 1, kTagSdkButton);

    engine::Text* guest = engine::Text::create("Later", "", 40);
    guest->setName("Later");
    guest->setColor(kGuestColour);
    guest->setPosition(360, 280);
    guest->setTouchEnabled(true);
    guest->addClickEventListener([this](engine::Ref* sender) { login(sender); });
    view->addChild(guest, 1, kTagGuest);

    engine::Text* underline = engine::Text::create("_____", "", 40);
    underline->setColor(kGuestColour);
    underline->setPosition(360, 275);
    view->addChild(underline, 1);
}

// Without a login view both lookups give null and nothing happens.
void ZQLogo::setChoicesEnabled(bool enabled) {
    engine::Node* view = getLoginView();
    if (engine::Widget* sdk = choice(view, kTagSdkButton)) sdk->setEnabled(enabled);
    if (engine::Widget* guest = choice(view, kTagGuest)) {
        guest->setEnabled(enabled);
        guest->setTouchEnabled(enabled);
    }
}

// Both choices are locked before the host is asked, so a second tap cannot start another login
// meanwhile. They stay locked until showOtherLoginError opens them again.
void ZQLogo::sdkLogin(engine::Ref* sender) {
    if (auto* widget = dynamic_cast<engine::Widget*>(sender)) widget->setEnabled(false);
    engine::Node* view = getLoginView();
    if (!view) return;
    if (engine::Widget* guest = choice(view, kTagGuest)) guest->setEnabled(false);
    ZQPlatform::sdklogin();
}

void ZQLogo::login(engine::Ref* sender) {
    if (auto* widget = dynamic_cast<engine::Widget*>(sender)) {
        widget->setEnabled(false);
        widget->setTouchEnabled(false);
    }
    ZQMData* data = ZQMData::getInstance();
    data->loginKind = 0;
    engine::Node* view = getLoginView();
    if (!view) return;
    if (engine::Widget* sdk = choice(view, kTagSdkButton)) sdk->setEnabled(false);
    // Read again because LoginVerification may have put the host's user id here.
    data->deviceCode = ZQPlatform::GetMacId();
    OtherLoginEnd();
}

void ZQLogo::OtherLoginEnd() { ToCustomsScene(); }

void ZQLogo::ToCustomsScene() {
    engine::RefPtr<ZQLogo> hold(this);  // the root scene removes this layer
    // Drops what is still waiting on this layer. If two SDK answers each queued a delayed
    // OtherLoginEnd, the first to run removes the other, and the scene is switched once.
    cleanup();
    if (GameScene* root = GameScene::getInstance()) root->switchToMain(0);
}

// The callback keeps its own copy of url, since OK is pressed after this call has returned.
void ZQLogo::showNeedUpdate(const std::string& url, const std::string& msg) {
    csDialog* dialog = csDialog::create(DialogTips);
    if (!dialog) return;
    dialog->setText(msg);
    // The dialog stays: start-up goes no further in this run.
    dialog->setOkCallBack([url](engine::Ref*) { ZQPlatform::GoToUrl(url); });
    addChild(dialog, kZDialog);
}

// Does for the host what a tap on the SDK button does, with both choices locked in the same way.
void ZQLogo::SdkLogin() {
    if (!_logo || !_logo->getLoginView()) return;
    _logo->setChoicesEnabled(false);
    ZQPlatform::sdklogin();
}

void ZQLogo::showOtherLoginError() {
    if (!_logo || !_logo->getLoginView()) return;
    _logo->setChoicesEnabled(true);
}

void ZQLogo::LoginVerification(const std::string& userId, const std::string& userName) {
    // A late answer outside the login screen must not rename the player or
    // swap the device code of the next lobby entry.
    if (!_logo || !_logo->getLoginView()) return;
    ZQMData* data = ZQMData::getInstance();
    data->userName = userName;
    // For an SDK login the host's user id takes the place of the device id; loginKind = 1 tells
    // the two apart.
    data->deviceCode = userId;
    data->loginKind = 1;
    ZQLogo* logo = _logo;
    // The record is complete before the delay starts, so the main scene finds it filled. The
    // action runs on the layer itself, which is why the plain pointer is enough.
    logo->runAction(engine::Sequence::create(
        {engine::Delay::create(kSdkLoginDelay), engine::Call::create([logo] { logo->OtherLoginEnd(); })}));
}
