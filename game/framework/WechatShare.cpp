/*
 * Shares an invitation link through the host and collects the server's reward for it. wechatshare
 * hands the texts to ZQPlatform; the host's answer returns through NativeRoutes to
 * shareResultHandler, which settles ShareStatus and on success lets ShareNet post the signed user
 * code. The reply ends in onHttpRequestCompleted, which writes the new balance to ZQMData and
 * notifies the screens.
 */
#include "game/framework/WechatShare.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/host/NativeEntries.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"

int WechatShare::ShareStatus = 0;

namespace {
engine::ResetHook resetHook(100, [](const engine::EnginePaths&) { WechatShare::ShareStatus = 0; });
} // namespace

void WechatShare::connectRoute() { NativeRoutes::get().shareResult = [](int result) { shareResultHandler(result); }; }

void WechatShare::wechatshare(engine::Node*, const std::string& text) {
    connectRoute();
    // Set before the host is called, so that an answer arriving during the call is not overwritten
    // by 3.
    ShareStatus = 3;
    ZQMData* data = ZQMData::getInstance();
    const std::string link =
        data->ReadXMl("shareURL") + "?invitationCode=" + ZQNetWorking::UrlEncode(data->invitationCode);
    ZQPlatform::share(data->ReadXMl("sharetitle"), data->ReadXMl("appname"), text, data->ReadXMl("imgURL"), link);
}

void WechatShare::shareResultHandler(int result) {
    ZQMData* data = ZQMData::getInstance();
    if (result == 1) {
        const std::string text = data->ReadXMl("ShareSuccess");
        // Stays off until a reply with "totalMoney" switches it on again in
        // onHttpRequestCompleted.
        data->SetIsShare(false);
        ShareNet();
        ShareStatus = 1;
        ZQPlatform::ShowMsg(text);
    } else if (result == 0) {
        ShareStatus = 0;
        ZQPlatform::ShowMsg(data->ReadXMl("ShareFailure"));
    } else {
        ShareStatus = 0;
    }
}

void WechatShare::ShareNet() {
    ZQMData* data = ZQMData::getInstance();
    FormBody body;
    body.add("userCode", data->userCode).add("md5", data->md5key());
    ZQNetWorking::link_post(nullptr, "share.asp", body.str(), "WechatShare", &WechatShare::onHttpRequestCompleted,
                            ZQNetWorking::kDefaultTimeout);
}

void WechatShare::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response || !response->isSucceed()) {
        ZQNetWorking::reportFailure(response, "WechatShare");
        return;
    }
    rapidjson::Document doc;
    // A reply that cannot be read, or that reports no success, changes neither balance nor flag.
    if (!ReplyRead::parse(doc, response->getResponseData()) || !doc.IsObject()) return;
    if (!ReplyRead::isSuccess(doc) || !ReplyRead::has(doc, "param")) return;
    ZQMData* data = ZQMData::getInstance();
    const rapidjson::Value& param = ReplyRead::httpParam(doc);
    for (const auto& element : param.GetArray()) {
        const rapidjson::Value* total = ReplyRead::find(element, "totalMoney");
        if (!total) continue;
        data->SetIsShare(true);
        // Stored before the posts, so that a listener reading the record finds the new balance.
        // With several totals the last one stands.
        data->money = ReplyRead::asInt(total);
        ZQNotification::post("N_SETMONEY");
        ZQNotification::post("N_SHARESUCCESS");
    }
}
