#pragma once
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/scene/SpriteBatchNode.h"

namespace engine {
class Sprite;
}

// A small self-running reel animation for a lobby tile: five columns of random
// symbols spin one after another, snap to the grid, rest and spin again. One
// batch node and one texture, so the whole thing is one draw call.
class smallSlot : public engine::SpriteBatchNode {
public:
    static constexpr int kColumns = 5;
    static constexpr int kRows = 4;  // three on show, one waiting above
    static constexpr int kSymbols = 7;
    static constexpr int kCapacity = 29;
    static constexpr float kColumnGap = 0.2f;   // s between column starts
    static constexpr float kSpinTime = 1.0f;    // s each column runs
    static constexpr float kRest = 1.0f;        // s after the last column stops
    static constexpr float kSpeed = 16.0f;      // cell heights per second

    struct Column {
        std::vector<engine::Sprite*> sprites;  // row order; children of this node
        float remaining = 0;
        float speed = 0;
    };

    static smallSlot* create();
    bool init();
    void onEnter() override;

    void load();
    void AllStart();
    void start(int column);
    void updateRun(float dt, int column);
    void end(float pause, int column);
    void setCard(engine::Sprite* sprite, int symbol);
    engine::Vec2 getPosByIndex(int index) const;
    // Grid position of index 0..19 for a cell, for a sprite anchored at its top middle.
    static engine::Vec2 gridPosition(int index, const engine::Size& cell);

    const Column& column(int c) const { return columns_[c]; }
    const engine::Size& cellSize() const { return cell_; }

private:
    std::vector<Column> columns_;
    engine::Size cell_;
};
