#pragma once
#include "engine/scene/Node.h"

namespace engine {

// The root of a shown tree; window-sized.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

} // namespace engine
