#pragma once
#include <string>

#include <rapidjson/document.h>

#include "game/framework/net/wsDelegate.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

class csDialog;

// The offer, at the end of a free-spin run, to share free spins with the
// table. OK sends "SendFreeTrun" and waits behind the busy overlay for its
// answer; Close, No or 5 s without a choice close it. Its going ends the
// table's queue step ("N_SLOTFINISHCALLBACK"), unless it went with the table.
class sharefreespin : public ZQShowLayer, public AlertDelegate, public wsDelegate {
public:
    static constexpr int kAutoCloseTag = 1;
    static constexpr float kAutoClose = 5.0f;
    static constexpr int kBusyTag = 101;
    static constexpr int kBusyZ = 5;
    static constexpr int kDialogZ = 5;

    static sharefreespin* create();
    bool init() override;

    // The confirm step: only while the popup is open.
    void onOK(engine::Ref* sender) override;
    void onWSMessage(const std::string& type, rapidjson::Document& document) override;

    csDialog* getOffer() const { return offer_; }

    void onExit() override;

protected:
    ~sharefreespin() override;

private:
    void leave();
    void answerDialog(int type, const std::string& text);

    csDialog* offer_ = nullptr;  // a child
    bool leaving_ = false;       // it removes itself: its going ends the step
    bool wentWithHost_ = false;  // it left the stage while still showing
};
