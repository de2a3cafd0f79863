#pragma once
#include <string>

#include "engine/scene/Node.h"
#include "game/slot/bonus/ScratchGrid.h"
#include "game/slot/bonus/ScratchModel.h"
#include "game/ui/AlertDelegate.h"

namespace engine {
class DrawNode;
class HttpResponse;
class Label;
class Sprite;
} // namespace engine

class ScratchLayer;

// One bought card ("Wishing.asp", bigType 1): the server's code under a grey
// cover the finger scratches off; once little of the code is still covered
// the result shows: a win plays ScratchEffects, a loss the scratch-finished
// dialog. A child of the panel, which it disables for buying while it lives.
class ScratchCard : public engine::Node, public AlertDelegate {
public:
    static constexpr const char* kSheet = "scratch.plist";
    static constexpr int kBusyTag = 10;
    static constexpr int kBusyZ = 4;
    static constexpr int kDialogZ = 4;
    static constexpr int kCodeTag = 1;
    static constexpr int kEffectsTag = 222;
    static constexpr int kEffectsZ = 10;
    static constexpr int kMoneylessZ = 4;
    static constexpr float kDotRadius = 15;
    static constexpr float kResultDelay = 0.5f;
    static const engine::Vec2 kBackground, kCover, kCodeAt;

    static ScratchCard* create();
    bool init() override;

    void onOK(engine::Ref* sender) override;
    void onTouchout(engine::Ref* sender) override;
    void setCardCode(const std::string& code);
    // A scratch at a point of the card's space.
    void guagua(const engine::Vec2& point);
    void ShowOver(float dt);
    // The win's end: the balance, then the whole panel goes.
    void removethis();

    const ScratchGrid& getGrid() const { return grid_; }
    const ScratchModel::Card& getCard() const { return card_; }
    engine::Node* getStencilHolder() const { return stencil_; }
    engine::DrawNode* getDots() const { return dots_; }
    engine::Label* getCodeLabel() const { return code_; }
    bool isPaid() const { return paid_; }

    void onEnter() override;
    void onExit() override;

protected:
    ~ScratchCard() override;

private:
    void Wishing();
    void onReply(engine::HttpResponse* response);
    ScratchLayer* panel() const;
    void showDialog(const ScratchModel::Dialog& d);

    std::string msg_;
    engine::Node* stencil_ = nullptr;   // the window-sized holder of the dots (the clipping's stencil)
    engine::DrawNode* dots_ = nullptr;  // in the holder
    ScratchGrid grid_;
    ScratchModel::Card card_;
    engine::Label* code_ = nullptr;
    bool paid_ = false;      // the price went off the chips shown
    bool settled_ = false;   // the chips shown are the card's result
};
