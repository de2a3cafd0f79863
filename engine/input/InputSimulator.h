#pragma once
#include <string>

#include "engine/core/Geometry.h"
#include "engine/input/EventListener.h"

namespace engine {

class Node;

// Drives touches and keys through the real dispatcher, for tests and the demo.
// Points are in design coordinates.
class InputSimulator {
public:
    // Finds a node by name in the running scene (breadth first).
    static Node* find(const std::string& name);
    // The centre of a node's content in world space.
    static Vec2 centreOf(const Node* node);
    // Press and release at the centre of the named node; false when not found.
    static bool tap(const std::string& name);
    static void tapAt(const Vec2& p);
    static void press(const Vec2& p, int id = 0);
    static void move(const Vec2& p, int id = 0);
    static void release(const Vec2& p, int id = 0);
    static void cancel(const Vec2& p, int id = 0);
    // Press at `from`, move in `steps` steps, release at `to`.
    static void drag(const Vec2& from, const Vec2& to, int steps = 5, int id = 0);
    static void pressKey(KeyCode code);
    static void releaseKey(KeyCode code);
    // Press and release of the back key.
    static void backKey();
};

} // namespace engine
