#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

// Lays its children out in one row, left to right without gaps, each centred
// on the row's middle height. The row is as wide as its children together and
// as high as the tallest.
class NodeRow : public engine::Node {
public:
    static NodeRow* create();
    bool init() override;

    void PushChild(engine::Node* node);
    // Null outside 0 .. count - 1.
    engine::Node* getChildByIndex(int i) const;
    void refresh();

protected:
    ~NodeRow() override = default;

private:
    std::vector<engine::RefPtr<engine::Node>> pushed_;
};
