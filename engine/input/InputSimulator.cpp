/*
 * Plays scripted touches and keys by calling the Director's event dispatcher, which is looked up
 * afresh for each call. The compound gestures are built from the single steps, so a tap or drag
 * reaches listeners as a press, any moves, then a release under one touch id.
 */
#include "engine/input/InputSimulator.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
} // namespace

Node* InputSimulator::find(const std::string& name) {
    return Node::findByName(Director::getInstance()->getRunningScene(), name);
}

Vec2 InputSimulator::centreOf(const Node* node) {
    Size s = node->getContentSize();
    return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

bool InputSimulator::tap(const std::string& name) {
    // The centre is worked out once, before the press, and the node is not used afterwards, so a
    // press callback may move or remove it.
    Node* n = find(name);
    if (!n) return false;
    tapAt(centreOf(n));
    return true;
}

void InputSimulator::tapAt(const Vec2& p) {
    press(p);
    release(p);
}

void InputSimulator::press(const Vec2& p, int id) { dispatcher()->touchBegan(id, p); }
void InputSimulator::move(const Vec2& p, int id) { dispatcher()->touchMoved(id, p); }
void InputSimulator::release(const Vec2& p, int id) { dispatcher()->touchEnded(id, p); }
void InputSimulator::cancel(const Vec2& p, int id) { dispatcher()->touchCancelled(id, p); }

void InputSimulator::drag(const Vec2& from, const Vec2& to, int steps, int id) {
    press(from, id);
    // The cast keeps the division fractional. From x 0 to 100 in 5 steps the moves land on 20, 40,
    // 60, 80 and 100, so the release adds no travel; with zero steps there are no moves.
    for (int i = 1; i <= steps; ++i) move(from + (to - from) * (static_cast<float>(i) / steps), id);
    release(to, id);
}

void InputSimulator::pressKey(KeyCode code) { dispatcher()->keyPressed(code); }
void InputSimulator::releaseKey(KeyCode code) { dispatcher()->keyReleased(code); }

void InputSimulator::backKey() {
    pressKey(KeyCode::Back);
    releaseKey(KeyCode::Back);
}

} // namespace engine
