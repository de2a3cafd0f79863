#pragma once
#include "game/ui/ZQShowLayer.h"

class singleItem;

// The table's overlay at the end of a single-player level that opens the
// next one: that level's tile loses its chains and offers to play it. Its
// destruction ends the queue step that opened it.
class singleUnLock : public ZQShowLayer {
public:
    static constexpr const char* kLight = "cardMap_light.png";
    static constexpr float kLightTurn = 720.0f;  // degrees per second
    static constexpr int kTileZ = 1;

    // `level`: the number of the single-player level just finished.
    static singleUnLock* create(int level);
    bool init(int level);

    void click(engine::Ref* sender);
    singleItem* getTile() const { return tile_; }

    singleUnLock();

protected:
    ~singleUnLock() override;
    void onEnter() override;
    void onShowTouchEnd(engine::Touch* touch) override;

private:
    singleItem* tile_ = nullptr;
    int level_ = 0;
};
