#pragma once
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"

namespace engine {

class Node;

// Delivers touches and keys. Listeners bound to a node are asked front to back
// in the running scene's drawing order; fixed-priority listeners with a negative
// priority come before them and positive ones after. A listener removed during a
// dispatch is not called afterwards; one added during it waits for the next event.
// The listener and its node are kept alive while their callback runs.
class EventDispatcher {
public:
    ~EventDispatcher();
    void addListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addListenerWithFixedPriority(EventListener* listener, int priority);
    void removeListener(EventListener* listener);
    void removeListenersForNode(Node* node);
    void pauseListenersForNode(Node* node);
    void resumeListenersForNode(Node* node);
    void removeAll();
    size_t listenerCount() const;

    // Touch input in design coordinates.
    void touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);
    void keyPressed(KeyCode code);
    void keyReleased(KeyCode code);

private:
    struct ActiveTouch {
        RefPtr<Touch> touch;
        std::vector<RefPtr<TouchListener>> claimed;
    };
    std::vector<EventListener*> orderedListeners(EventListener::Kind kind);
    bool isLive(const EventListener* l) const;
    void add(EventListener* listener);
    void compact();
    ActiveTouch* findTouch(int id);
    void finishTouch(int id, const Vec2& location, bool cancelled);

    std::vector<EventListener*> listeners_;  // retained
    std::vector<ActiveTouch> touches_;
    unsigned order_ = 0;
    int dispatching_ = 0;
    bool dirty_ = false;
};

} // namespace engine
