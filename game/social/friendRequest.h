#pragma once
#include <string>

#include <rapidjson/document.h>

#include "game/framework/net/wsDelegate.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

// A friend request at the table, from the table's request queue. It goes by
// itself after 5 s; accept or refuse stop that and wait for the room answer
// (at most SocialRequests::kAnswerWait). Its destructor posts
// "N_EFFECTCALLBACK" once, so the queue shows the next request.
class friendRequest : public ZQShowLayer, public AlertDelegate, public wsDelegate {
public:
    static constexpr const char* kLayout = "friendRequest.csb";
    static constexpr int kCloseTag = 1;
    static constexpr int kLoadingTag = 101;
    static constexpr int kDialogZ = 5;
    static constexpr float kShowTime = 5.0f;

    static friendRequest* create(const std::string& headCode, const std::string& name, const std::string& userCode);
    virtual bool init(const std::string& headCode, const std::string& name, const std::string& userCode);

    void confirm(engine::Ref* sender);
    void refuse(engine::Ref* sender);
    void onWSMessage(const std::string& type, rapidjson::Document& document) override;
    // Removes the request popup.
    void onOK(engine::Ref* dialog) override;

    const std::string& getUserCode() const { return userCode_; }

protected:
    ~friendRequest() override;
    void onExit() override;

private:
    using ZQShowLayer::init;
    void answer(bool accept);

    std::string userCode_;
};
