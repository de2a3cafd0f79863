#pragma once
#include <string>

#include <rapidjson/document.h>

#include "engine/widgets/Widget.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpClient;
class HttpResponse;
class ListView;
} // namespace engine

// The chip shop, the lobby's sale tab: the packs the server offers
// ("rollQianShu.asp" type 0) and the player's VIP standing (type 1). Tapping a
// pack starts a store purchase of kind 0; each successful store result is
// verified half a second later through the root scene's verification records,
// whether or not a shop is still open, so that every paid purchase is credited
// exactly once. Construct, init() and autorelease(); no create().
class Shop : public ZQShowLayer, public AlertDelegate {
public:
    static constexpr const char* kPage = "rollQianShu.asp";
    static constexpr const char* kLayout = "GameShop/Shop.csb";
    static constexpr int kBusyTag = 8;
    static constexpr int kBusyZ = 5;
    static constexpr int kLostTag = 111;
    static constexpr int kDialogZ = 6;
    // Re-posts after consecutive transport failures of one request kind.
    static constexpr int kMaxReposts = 2;
    static constexpr float kVerifyDelay = 0.5f;

    static Shop* _shop;

    Shop();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onOK(engine::Ref* dialog) override;

    void ShowVIP();
    void loadsCommodity();
    void linkVip();
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response, const std::string& tag);
    void onLoadPageRecharge(const rapidjson::Value& goods);
    void touchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void MenutouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void close(engine::Ref* sender);

    // The store's result of a shop purchase (PayFinish of kind 0).
    static void OtherPayFinish(int result, const std::string& purchaseData, const std::string& dataSignature);
    // Points the native route of kind-0 results at OtherPayFinish.
    static void connectRoute();

    engine::ListView* getGoodsView() const { return goods_; }
    engine::Node* getVipPanel() const { return vip_; }
    int getTouchedTag() const { return touchedTag_; }

protected:
    ~Shop() override;

private:
    void post(const std::string& tag);
    void selectPage(bool vipPage);
    void onTransportFailure(engine::HttpResponse* response, const std::string& tag);

    engine::Node* layout_ = nullptr;     // a child
    engine::ListView* goods_ = nullptr;  // under the layout
    engine::Node* vip_ = nullptr;
    int touchedTag_ = -1;
    int goodsFailures_ = 0;
    int vipFailures_ = 0;
};
