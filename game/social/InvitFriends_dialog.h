#pragma once
#include <string>

#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
}
class csDialog;

// An invitation from another player to the table they sit at, in the lobby
// or at a table. It goes by itself after delayClose's time, sending nothing;
// join stops that timer and asks the server where to go.
class InvitFriends_dialog : public ZQShowLayer, public AlertDelegate {
public:
    static constexpr int kCloseTag = 2;    // the delayed close
    static constexpr int kLoadingTag = 2;  // the join's overlay
    static constexpr int kDialogZ = 3;

    static InvitFriends_dialog* create(const std::string& name, const std::string& userCode,
                                       const std::string& headCode, const std::string& vipLevel);
    virtual bool init(const std::string& name, const std::string& userCode, const std::string& headCode,
                      const std::string& vipLevel);

    void delayClose(float seconds);
    void onDialogOK(engine::Ref* dialog);
    void onDialogNO(engine::Ref* dialog);
    void link();
    void onHttpRequestCompleted(engine::HttpResponse* response);
    void onOK(engine::Ref* dialog) override;

    const std::string& getUserCode() const { return userCode_; }
    csDialog* getDialog() const { return dialog_; }

    InvitFriends_dialog();

protected:
    ~InvitFriends_dialog() override;

private:
    using ZQShowLayer::init;
    std::string userCode_;
    csDialog* dialog_ = nullptr;
};
