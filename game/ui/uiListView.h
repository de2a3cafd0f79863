#pragma once
#include "engine/core/Geometry.h"

namespace engine {
class ListView;
}

// Reach into a list view's own jump of its inner container.
class uiListView {
public:
    // Lays the list out if needed and moves the container there at once.
    static void jumpToDestination(engine::ListView* list, const engine::Vec2& position);
};
