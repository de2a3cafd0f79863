#pragma once
#include "engine/scene/Sprite.h"
#include "game/slot/CardParent.h"

// One third of the tall couple symbol of "romanholiday": the symbol picture
// "card_<code>.png" and its frame "big_card_bg.png", cut to the third of the
// stack index (0 the top third). A missing picture is skipped.
class group_photo : public CardParent {
public:
    static constexpr float kWinDelay = 1.2f;

    static group_photo* create(int code, int stackIndex);
    bool init(int code, int stackIndex);

    void bagenAni(const std::function<void()>& done) override;
    float bagenAni() override { return 0; }
    void endAni() override {}

    int getCode() const { return code_; }
    engine::Sprite* getSymbolSprite() const { return symbol_; }
    engine::Sprite* getFrameSprite() const { return frame_; }

private:
    int code_ = 0;
    engine::Sprite* symbol_ = nullptr;
    engine::Sprite* frame_ = nullptr;
    engine::Node* effect_ = nullptr;  // nothing sets it
};
