#pragma once
#include <string>

#include "engine/scene/Layer.h"
#include "game/ui/AlertDelegate.h"

namespace engine {
class HttpClient;
class HttpResponse;
}
class csDialog;

// Test-only screen: sends one page request behind a busy overlay and handles
// the reply as every game screen does: a refusal shows "msg" in a one-button
// dialog, a transport failure or a body that is not JSON shows the
// connection-lost dialog whose OK sends the same request again, a success
// just removes the overlay. It has a button of its own, "btn_owner".
class PopupRequestOwner : public engine::Layer, public AlertDelegate {
public:
    static constexpr int kOverlayTag = 101;
    static constexpr int kDialogTag = 102;

    static PopupRequestOwner* create(const std::string& page, const std::string& body);
    bool init(const std::string& page, const std::string& body);

    void send();

    csDialog* dialog() const;
    bool busy() const { return getChildByTag(kOverlayTag) != nullptr; }
    int clicks() const { return clicks_; }
    int successes() const { return successes_; }

    void onExit() override;

protected:
    ~PopupRequestOwner() override;

private:
    using engine::Layer::init;
    void onReply(engine::HttpClient* client, engine::HttpResponse* response);
    void showDialog(int type, const std::string& text, bool resend);

    std::string page_;
    std::string body_;
    int clicks_ = 0;
    int successes_ = 0;
};
