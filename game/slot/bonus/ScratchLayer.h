#pragma once
#include <functional>
#include <string>

#include "engine/scene/Layer.h"
#include "game/slot/bonus/ScratchModel.h"
#include "game/ui/AlertDelegate.h"

namespace engine {
class HttpResponse;
class MenuItem;
class Widget;
} // namespace engine

class NetSprite;
class csDialog;

// The scratch-card lottery's panel: the jackpot, the price, the last winning
// number and winner ("Wishing.asp", bigType 0) and the buy button, which
// makes a ScratchCard. A tap above or below the panel, its close button or
// the back key close it.
class ScratchLayer : public engine::Layer, public AlertDelegate {
public:
    static constexpr const char* kLayout = "quorvel/Scratch.ExportJson";
    static constexpr int kBusyTag = 10;
    static constexpr int kBusyZ = 4;
    static constexpr int kDialogZ = 4;
    static constexpr int kCardZ = 7;
    static constexpr float kCardY = -200;
    static constexpr float kTapSlop = 10;            // half the 20 x 20 square a tap ends in
    static constexpr float kCloseAbove = 800, kCloseBelow = 365;

    // The argument is not used.
    static ScratchLayer* create(engine::MenuItem* item);
    bool init() override;

    void onOK(engine::Ref* sender) override;
    void closeBtn(engine::Ref* sender);
    void setRuchangMoney(const std::string& price);
    void updateEnterMoney();
    void setBtnBuyEnable(bool on);
    // The buy button's work: a card at kCardZ.
    void buyCard();
    // A failure's dialog on `host` at kDialogZ, tagged as the model says; null when it cannot be made.
    static csDialog* addDialog(engine::Node* host, const ScratchModel::Dialog& d,
                               std::function<void(engine::Ref*)> ok);

    engine::Node* getLayout() const { return layout_; }
    engine::Widget* getBuyButton() const { return buy_; }
    NetSprite* getHead() const { return head_; }
    bool hasPanelData() const { return panelData_; }

    void onEnter() override;
    void onExit() override;

protected:
    ~ScratchLayer() override;

private:
    using engine::Layer::init;
    void Wishing();
    void onReply(engine::HttpResponse* response);
    void showNumber(engine::Node* label, long long value);
    void close();

    engine::Node* layout_ = nullptr;
    engine::Node* jackpot_ = nullptr;
    engine::Node* winningNumber_ = nullptr;
    engine::Node* lastWinName_ = nullptr;
    engine::Node* lastPrize_ = nullptr;
    engine::Node* cost_ = nullptr;
    engine::Widget* buy_ = nullptr;
    NetSprite* head_ = nullptr;
    bool panelData_ = false;
};
