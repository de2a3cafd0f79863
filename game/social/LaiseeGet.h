#pragma once
#include <string>

#include <rapidjson/document.h>

#include "game/framework/net/wsDelegate.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class Widget;
}

// A red envelope falling onto the table, from the table's request queue. It
// claims no touch, so the table stays usable; it goes by itself after 5 s. A
// tap asks the server (at most SocialRequests::kAnswerWait) and opens it,
// caught or missed. Its destructor posts "N_EFFECTCALLBACK" once.
class LaiseeGet : public ZQShowLayer, public AlertDelegate, public wsDelegate {
public:
    static constexpr const char* kLayout = "laisee.csb";
    static constexpr const char* kOpenLayout = "laiseeOpen.csb";
    static constexpr const char* kLoadingName = "loading_tag";
    static constexpr const char* kPrizeText = "Get %s chips";
    static constexpr int kCloseTag = 1;
    static constexpr int kLoadingTag = 102;
    static constexpr int kDialogZ = 5;
    static constexpr float kShowTime = 5.0f;

    static LaiseeGet* create(const std::string& sender, const std::string& giftCode, const std::string& level,
                             const std::string& bet, const std::string& line);
    virtual bool init(const std::string& sender, const std::string& giftCode, const std::string& level,
                      const std::string& bet, const std::string& line);

    void getlaisee(engine::Ref* sender);
    // Whether "SendGetRedPage" went out.
    bool link();
    void OpenInto(bool caught, const std::string& headCode, const std::string& name, const std::string& prize);
    void onWSMessage(const std::string& type, rapidjson::Document& document) override;
    void onClose(engine::Ref* sender);
    void onOK(engine::Ref* dialog) override;

    engine::Node* getEnvelopeLayout() const { return layout_; }
    engine::Widget* getEnvelope() const { return envelope_; }
    engine::Node* getOpened() const { return opened_; }

    LaiseeGet();

protected:
    ~LaiseeGet() override;
    void _Load() override;
    void onExit() override;
    bool onShowTouchBegan(engine::Touch*) override { return false; }

private:
    using ZQShowLayer::init;
    void closeAfter(float seconds);
    void shrinkInto(const std::function<void()>& then);

    std::string sender_, giftCode_, level_, bet_, line_;
    engine::Node* layout_ = nullptr;
    engine::Widget* envelope_ = nullptr;
    engine::Node* opened_ = nullptr;
    bool closing_ = false;
};
