// Lobby entry on the root scene: the login request, the version request after
// a fresh login, and the lobby built from the login reply.
#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/GameSceneScreens.h"
#include "game/framework/ZQLogo.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/ui/csDialog.h"

namespace {

// A null sender, as on the first request of a chain, fails the cast and nothing is removed.
void removeSender(engine::Ref* sender) {
    if (auto* node = dynamic_cast<engine::Node*>(sender)) node->removeFromParent();
}

// Copies by range, so the length comes from the data and not from a terminating zero.
std::string bodyText(engine::HttpResponse* response) {
    const auto& data = response->getResponseData();
    return std::string(data.begin(), data.end());
}

void logFailure(engine::HttpResponse* response) {
    engine::log("response failed");
    engine::log("error buffer: %s", response->getErrorBuffer().c_str());
}

} // namespace

void GameScene::GetUserEnter(engine::Ref* sender) {
    // The sender is the dialog whose OK callback is running; removing it could drop its last
    // reference, so it is held until this method returns.
    engine::RefPtr<engine::Ref> hold(sender);
    removeSender(sender);
    ZQMData* data = ZQMData::getInstance();
    FormBody body;
    body.add("mobileCode", data->deviceCode);
    body.add("channelCode", ZQLogo::channelCode);
    // A player without a code yet sends no userCode field; the reply handler stores the one the
    // server returns.
    if (!data->userCode.empty()) body.add("userCode", data->userCode);
    // "0" only when coming from the logo; from a slot table, the level loader or the lobby it is
    // "1".
    body.add("iscustmos", screenMode_ != ModeLogo ? "1" : "0");
    body.add("MacId", ZQPlatform::GetMacId());
    body.add("userName", data->userName);
    // Copied now, so the reply can be matched to its chain. If chain 1 is waiting and switchToMain
    // starts chain 2, the reply carrying 1 is ignored.
    const unsigned chain = loginChain_;
    ZQNetWorking::link_post(this, "userender.asp", body.str(), "login",
                            [this, chain](engine::HttpClient*, engine::HttpResponse* response) {
                                onHttpRequestCompleted(response, chain);
                            });
}

void GameScene::GetChangeVersion(engine::Ref* sender, const std::string& loginReply) {
    engine::RefPtr<engine::Ref> hold(sender);
    removeSender(sender);
    ZQMData* data = ZQMData::getInstance();
    FormBody body;
    body.add("md5", data->md5key());
    body.add("userCode", data->userCode);
    const unsigned chain = loginChain_;
    ZQNetWorking::link_post(this, "changeVersion.asp", body.str(), "GetChangeVersion",
                            [this, chain, loginReply](engine::HttpClient*, engine::HttpResponse* response) {
                                onVersionHttpRequestCompleted(response, loginReply, chain);
                            });
}

void GameScene::showLoginFailure(const std::string& text, std::function<void(engine::Ref* dialog)> retry) {
    csDialog* dialog = csDialog::create(DialogConnectionLost);
    if (!dialog) return;
    // With no text given, the dialog keeps the one it was created with.
    if (!text.empty()) dialog->setText(text);
    // switchToMain finds leftover dialogs by this name and removes them.
    dialog->setName(kLoginDialogName);
    dialog->setOkCallBack(std::move(retry));
    addChild(dialog, kLoginDialogZ);
}

void GameScene::onHttpRequestCompleted(engine::HttpResponse* response, unsigned chain) {
    // A newer switchToMain owns the lobby entry now, or this chain built it already.
    if (chain != loginChain_ || loginChainDone_) return;
    // OK passes the dialog back as sender, so GetUserEnter removes it before posting again.
    auto retry = [this](engine::Ref* dialog) { GetUserEnter(dialog); };
    // Three kinds of failure lead to the same retry: transport, an unreadable reply and a refusal
    // by the server. Only the first is counted in the statistics, and only the last shows the
    // server's message.
    if (!response->isSucceed()) {
        logFailure(response);
        AppStatistics::send(stts_netwarning, "userenter");
        return showLoginFailure("", retry);
    }
    rapidjson::Document reply;
    if (!ReplyRead::parse(reply, response->getResponseData()) || !reply.IsObject())
        return showLoginFailure("", retry);
    if (!ReplyRead::isSuccess(reply)) return showLoginFailure(ReplyRead::msg(reply), retry);

    ZQMData* data = ZQMData::getInstance();
    // If several elements carry a userCode, the last one stays. It must be stored before
    // GetChangeVersion, which sends it.
    for (const rapidjson::Value& element : ReplyRead::httpParam(reply).GetArray()) {
        if (!ReplyRead::has(element, "userCode")) continue;
        data->userCode = ReplyRead::getText(element, "userCode");
        ZQPlatform::setTDAccount(data->userCode.c_str());
    }
    // Only a start from the logo needs the version request; otherwise the lobby is built straight
    // away. On the logo path loginChainDone_ stays false, or the version reply would be dropped by
    // its own check.
    if (screenMode_ != ModeLogo) {
        loginChainDone_ = true;
        ToMainScene(bodyText(response));
    } else {
        GetChangeVersion(nullptr, bodyText(response));
    }
}

void GameScene::onVersionHttpRequestCompleted(engine::HttpResponse* response, const std::string& loginReply,
                                              unsigned chain) {
    if (chain != loginChain_ || loginChainDone_) return;
    // A retry repeats only the version request and reuses the login reply already received.
    auto retry = [this, loginReply](engine::Ref* dialog) { GetChangeVersion(dialog, loginReply); };
    if (!response->isSucceed()) {
        logFailure(response);
        AppStatistics::send(stts_netwarning, "changeVersion");
        return showLoginFailure("", retry);
    }
    rapidjson::Document reply;
    if (!ReplyRead::parse(reply, response->getResponseData()) || !reply.IsObject())
        return showLoginFailure("", retry);
    if (!ReplyRead::isSuccess(reply)) return showLoginFailure(ReplyRead::msg(reply), retry);
    // The login reply, not this one, builds the lobby.
    loginChainDone_ = true;
    ToMainScene(loginReply);
}

void GameScene::ToMainScene(const std::string& loginReply) {
    rapidjson::Document reply;
    // An unreadable text becomes an empty object, so createLobby still receives an object.
    if (!ReplyRead::parse(reply, loginReply)) reply.SetObject();
    engine::Node* lobby = GameSceneScreens::createLobby(reply, lobbyTab_);
    // The mode changes to lobby here. The wait picture sits above the screens and is faded only
    // afterwards, so it covers the swap.
    showScreen(lobby, ModeLobby, true);
    setWaitLayer(false);
}
