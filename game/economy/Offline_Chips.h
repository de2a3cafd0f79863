#pragma once
#include <rapidjson/document.h>

#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpClient;
class HttpResponse;
} // namespace engine

// The chips earned while away: asks "freeMoney.asp" for the amount (type 0),
// shows it, and on collect has the server credit it (type 1), counts it up and
// flies the coins to the lobby's chip counter; the balance becomes the
// server's as the coins land, then the popup closes. Every failure shows its
// dialog, whose OK closes the popup. Construct, init() and autorelease().
class Offline_Chips : public ZQShowLayer {
public:
    static constexpr const char* kPage = "freeMoney.asp";
    static constexpr const char* kLayout = "OfflineChips/OfflineChips.csb";
    static constexpr int kCollectTag = 102;
    static constexpr int kOverlayZ = 5;
    static constexpr int kDialogZ = 5;

    Offline_Chips() = default;
    bool init() override;
    void link();
    void setTotalMoney(int amount);
    void collect(engine::Ref* sender);
    void onEnterHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);

    int getAmount() const { return amount_; }
    bool isCollected() const { return collected_; }

    void onExit() override;

protected:
    ~Offline_Chips() override;
    void _Load() override;

private:
    void post(int type, bool collecting);
    // Reads a reply; false after showing the failure's dialog (or, for a
    // collect reply without "code", after leaving the popup as it was).
    bool readReply(engine::HttpResponse* response, rapidjson::Document& reply, bool collecting);
    void showDialog(int type, const std::string& text);
    void landed(int total);

    engine::Node* layout_ = nullptr;  // a child once loaded
    int amount_ = 0;
    bool collected_ = false;
};
