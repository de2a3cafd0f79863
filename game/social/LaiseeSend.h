#pragma once
#include <string>

#include <rapidjson/document.h>

#include "game/framework/net/wsDelegate.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

// The offer to send a red envelope to the table, a step of the table's
// presentation queue. It goes by itself after 10 s; yes waits for the room
// answer (at most SocialRequests::kAnswerWait). A confirmed send posts
// "self,all,0,0" as "N_GIVETOUSER" when it leaves the stage; its destructor
// posts "N_SLOTFINISHCALLBACK" once, so the queue goes on.
class LaiseeSend : public ZQShowLayer, public AlertDelegate, public wsDelegate {
public:
    static constexpr const char* kLayout = "laiseeSend.csb";
    static constexpr int kCloseTag = 1;
    static constexpr int kLoadingTag = 101;
    static constexpr int kDialogZ = 5;
    static constexpr float kShowTime = 10.0f;

    static LaiseeSend* create(const std::string& level, const std::string& bet, const std::string& line);
    virtual bool init(const std::string& level, const std::string& bet, const std::string& line);

    void YES(engine::Ref* sender);
    void link();
    void onWSMessage(const std::string& type, rapidjson::Document& document) override;
    void onClose(engine::Ref* sender);
    void onOK(engine::Ref* dialog) override;
    void onCancel(engine::Ref* dialog) override;

    bool isSent() const { return sent_; }

    LaiseeSend();

protected:
    ~LaiseeSend() override;
    void _Load() override;
    void onExit() override;

private:
    using ZQShowLayer::init;
    std::string level_, bet_, line_;
    bool sent_ = false;
};
