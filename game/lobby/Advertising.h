#pragma once
#include <string>

#include "engine/scene/Node.h"
#include "game/lobby/AdsRules.h"

namespace engine {
class HttpClient;
class HttpResponse;
} // namespace engine

// The start-up ads, first entry of the lobby's popup queue: asks
// "advertisement.asp" for the day's promotions and shows them one page after
// another, once per run. A waiting lobby wheel opens first; the pages follow
// "N_SHOWAD". The node takes every touch while it lives, so every way out
// (the last page, a level, a verified buy, the shop, a failed or unreadable
// reply) removes it; leaving the stage moves the queue on.
class Advertising : public engine::Node {
public:
    static constexpr const char* kPage = "advertisement.asp";
    static constexpr int kBusyTag = 2;
    static constexpr int kBusyZ = 5;
    static constexpr float kCloseDelay = 0.4f;
    static constexpr float kPageIn = 0.3f;

    static Advertising* create();

    void link();
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    void MSG_Loadedgoods(engine::Ref* sender);
    void load_init(const std::string& bigType);
    void close(engine::Ref* sender);
    void toslot(engine::Ref* sender);
    void buy(engine::Ref* sender);
    void ShowMore(engine::Ref* sender);
    void MSG_Close(engine::Ref* sender);

    const AdsRules& getRules() const { return rules_; }
    engine::Node* getPage() const { return page_; }
    bool isClosing() const { return closing_; }

    void onEnter() override;
    void onExit() override;

protected:
    ~Advertising() override;

private:
    bool init() override;
    // The end after the last page: the flag, "MSG_FIRSTINTO", removal in 0.4 s.
    void finish();
    // Every other end: the flag, then the node goes now.
    void leave();

    AdsRules rules_;
    std::string productCode_;
    std::string pageCode_;
    int levelType_ = 1;
    engine::Node* page_ = nullptr;  // a child while shown
    bool closing_ = false;
    bool buying_ = false;
};
