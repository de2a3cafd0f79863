#pragma once
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {
class DrawNode;
}

// The line button's preview: the line just added, drawn through fixed design
// points in its colour (line 25 in 0, 0, 254).
class ZQLine : public engine::Layer {
public:
    // Null for a line below 1.
    static ZQLine* create(int lineNo, bool flag);
    virtual bool init(int lineNo, bool flag);
    void onEnter() override;

    // The preview points of `lineNo` and its colour; no points above 25.
    void LoadArray(std::vector<engine::Vec2>& points, int lineNo, int& r, int& g, int& b);
    void drawlineNum(std::vector<engine::Vec2>& points);

    engine::DrawNode* getDrawNode() const { return draw_; }
    const std::vector<engine::Vec2>& getPoints() const { return points_; }
    int getLineNo() const { return lineNo_; }

private:
    bool flag_ = false;
    int r_ = 0, g_ = 0, b_ = 0;
    int lineNo_ = 0;
    engine::DrawNode* draw_ = nullptr;
    std::vector<engine::Vec2> points_;
};
