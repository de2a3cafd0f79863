// Offer purchases on the root scene: the host buys, the server verifies and
// credits. A verification is repeated until the server answers definitively.
#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/services/BoxedString.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/ui/Loading.h"
#include "game/ui/csDialog.h"

namespace {
constexpr float kOverlayDelay = 1.5f;

engine::Node* runningScene() { return engine::Director::getInstance()->getRunningScene(); }

std::string bodyText(engine::HttpResponse* response) {
    const auto& data = response->getResponseData();
    return std::string(data.begin(), data.end());
}
} // namespace

void GameScene::GamePay(const std::string& productId, int kind, const std::string& extra) {
    purchaseExtra = extra;
    ZQPlatform::OtherPay(productId, static_cast<Buytype>(kind));
}

void GameScene::GamePayBack(int kind, int result, const char* purchaseData, const char* dataSignature) {
    if (result != 1) return;  // nothing was bought
    std::string data = purchaseData ? purchaseData : "";
    // The host may hand the same purchase over twice; it is verified once.
    for (const auto& p : pays_)
        if (p->purchaseData() == data) {
            engine::log("purchase: %s is already being verified", p->tag().c_str());
            return;
        }
    std::string tag = "Judge" + std::to_string(nextPayNumber_++);
    pays_.push_back(std::make_unique<PayVerification>(kind, purchaseExtra, ZQMData::getInstance()->userCode,
                                                      std::move(data), dataSignature ? dataSignature : "", tag));
    sendPay(pays_.back().get());
}

void GameScene::sendPay(PayVerification* pay) {
    pay->waitingForPlayer = false;
    pay->countAttempt();
    updatePayOverlay();
    const std::string tag = pay->tag();
    // No owner: no screen's cancel may drop a purchase the store has charged.
    // The reply finds its record by tag, on whatever root scene is running then.
    ZQNetWorking::link_post_java(nullptr, PayVerification::kPath, pay->body(), tag,
                                 [tag](engine::HttpClient*, engine::HttpResponse* response) {
                                     if (GameScene* root = GameScene::getInstance())
                                         root->onPayHttpRequestCompleted(response, tag);
                                 });
}

void GameScene::onPayHttpRequestCompleted(engine::HttpResponse* response, const std::string& tag) {
    auto it = std::find_if(pays_.begin(), pays_.end(), [&](const auto& p) { return p->tag() == tag; });
    if (it == pays_.end()) return;
    PayVerification* pay = it->get();

    rapidjson::Document reply;
    const auto& data = response->getResponseData();
    auto verdict = PayVerification::judge(response->isSucceed(), data.data(), data.size(), reply);
    if (verdict == PayVerification::Verdict::Failure) {
        if (!response->isSucceed())
            AppStatistics::send(stts_netwarning, pay->kind() == Buytype_Shop ? "Shop onReload" : PayVerification::kPath);
        engine::log("purchase: %s attempt %d failed", tag.c_str(), pay->attempts());
        retryPayLater(pay);
        return;
    }

    // Definitive: the verification ends here, whatever the answer.
    const int kind = pay->kind();
    pays_.erase(it);
    updatePayOverlay();
    bool successful = verdict == PayVerification::Verdict::Accepted && PayVerification::applyCredit(reply);

    engine::Node* scene = runningScene();
    csDialog* dialog = csDialog::create(DialogTips);
    if (!scene || !dialog) return;
    dialog->setText(ReplyRead::msg(reply));
    std::string text = successful ? bodyText(response) : std::string();
    dialog->setOkCallBack([successful, kind, text](engine::Ref* sender) {
        engine::RefPtr<engine::Ref> hold(sender);
        if (successful && kind == Buytype_FruitAgain)
            ZQNotification::post("N_FRUITAGAIN", engine::BoxedString::create(text));
        if (successful && kind == Buytype_Offer)
            ZQNotification::post("N_PAYFINISHED", engine::BoxedString::create(text));
        static_cast<engine::Node*>(sender)->removeFromParentAndCleanup(true);
    });
    scene->addChild(dialog, kPayDialogZ);
}

void GameScene::retryPayLater(PayVerification* pay) {
    const std::string tag = pay->tag();
    if (!pay->roundExhausted()) {
        scheduleOnce(
            [this, tag](float) {
                for (const auto& p : pays_)
                    if (p->tag() == tag) return sendPay(p.get());
            },
            pay->retryDelay(), "retry" + tag);
        return;
    }
    // The round is over: the overlay goes and the player decides when to try again.
    pay->waitingForPlayer = true;
    updatePayOverlay();
    engine::Node* scene = runningScene();
    csDialog* dialog = csDialog::create(DialogConnectionLost);
    if (!scene || !dialog) return;
    dialog->setOkCallBack([tag](engine::Ref* sender) {
        engine::RefPtr<engine::Ref> hold(sender);
        static_cast<engine::Node*>(sender)->removeFromParentAndCleanup(true);
        GameScene* root = GameScene::getInstance();
        if (!root) return;
        for (const auto& p : root->pays_)
            if (p->tag() == tag) {
                p->startNewRound();
                return root->sendPay(p.get());
            }
    });
    scene->addChild(dialog, kPayDialogZ);
}

void GameScene::updatePayOverlay() {
    // A shop purchase is verified behind the player's back: no overlay, the back key stays free.
    bool busy = std::any_of(pays_.begin(), pays_.end(),
                            [](const auto& p) { return !p->waitingForPlayer && p->kind() != Buytype_Shop; });
    engine::Node* overlay = getChildByTag(kPayOverlayTag);
    if (busy && !overlay) {
        Loading* loading = Loading::create(false, kOverlayDelay);
        if (!loading) return;
        addChild(loading, kPayOverlayZ, kPayOverlayTag);
        // No handler: the back key does nothing while a purchase is verified.
        AddKeyListener(loading, nullptr);
    } else if (!busy && overlay) {
        removeKeyListener(overlay);
        removeChild(overlay);
    }
}
