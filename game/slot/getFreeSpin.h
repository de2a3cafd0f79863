#pragma once
#include <string>

#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

class NetSprite;

// Another player shared free spins: the popup names them and claims the spins
// ("SendGetFreeSpin") the moment it opens; a touch or 5 s close it. Its going
// lets the wall show its next request ("N_EFFECTCALLBACK"), unless it went
// with the table.
class getFreeSpin : public ZQShowLayer, public AlertDelegate {
public:
    static constexpr const char* kLayout = "getShareSpin.csb";
    static constexpr int kAutoCloseTag = 1;
    static constexpr float kAutoClose = 5.0f;

    static getFreeSpin* create(const std::string& headCode, const std::string& name);
    bool init(const std::string& headCode, const std::string& name);

    // Closes the popup.
    void onOK(engine::Ref* sender) override;

    NetSprite* getHead() const { return head_; }

    void onExit() override;

protected:
    ~getFreeSpin() override;
    void _Load() override;
    bool onShowTouchBegan(engine::Touch*) override { return true; }
    void onShowTouchEnd(engine::Touch*) override { onOK(this); }

private:
    using ZQShowLayer::init;
    std::string headCode_, name_;
    NetSprite* head_ = nullptr;
    bool wentWithHost_ = false;
};
