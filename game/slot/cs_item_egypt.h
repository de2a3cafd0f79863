#pragma once
#include "game/slot/cs_Item.h"

// The "egypt" place: a treasure jar that opens instead of turning, with a
// label background in place of the glow.
class cs_item_egypt : public cs_Item {
public:
    static constexpr int kJumpTag = 1;

    static cs_item_egypt* create(engine::Node* node, int index, bool flag);

    void unlock(float seconds) override;
    void setEffect(bool on) override;
    void setNub(int count, int max) override;
    void showGet() override;
    void setEffectVisit(bool on) override;
    void change(engine::Ref* sender) override;

protected:
    cs_item_egypt(engine::Node* node, int index) : cs_Item(node, index) {}
    void setUp() override;
};
