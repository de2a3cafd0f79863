/*
 * Delivers touches and keys to registered listeners. A key or a new touch takes an ordered
 * snapshot of the live listeners and tests each again just before its call, because an earlier
 * handler may have changed it. Listeners that claim a touch are remembered in touches_, and only
 * they get its moves and its end. dispatching_ counts deliveries under way; while it is above zero
 * a removal only marks the listener, and compact() erases and releases it afterwards.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

TouchListener* TouchListener::create() {
    auto* l = new TouchListener();
    // Hands the creator's reference to the autorelease pool, so a listener lives on only if
    // someone retains it, as add() does.
    l->autorelease();
    return l;
}

KeyboardListener* KeyboardListener::create() {
    auto* l = new KeyboardListener();
    l->autorelease();
    return l;
}

EventDispatcher::~EventDispatcher() { removeAll(); }

void EventDispatcher::add(EventListener* listener) {
    // Paired with the release() in compact().
    listener->retain();
    listener->removed_ = false;
    listener->order_ = ++order_;
    listeners_.push_back(listener);
}

void EventDispatcher::addListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    listener->node_ = node;
    // On a node that is not running the listener starts paused, until resumeListenersForNode().
    listener->paused_ = !node->isRunning();
    add(listener);
}

void EventDispatcher::addListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    // A null node is what marks a listener as fixed-priority in orderedListeners().
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->paused_ = false;
    add(listener);
}

void EventDispatcher::removeListener(EventListener* listener) {
    for (EventListener* l : listeners_)
        if (l == listener && !l->removed_) {
            l->removed_ = true;
            dirty_ = true;
        }
    compact();
}

void EventDispatcher::removeListenersForNode(Node* node) {
    for (EventListener* l : listeners_)
        if (l->node_ == node && !l->removed_) {
            l->removed_ = true;
            dirty_ = true;
        }
    compact();
}

// Stops new touches and keys only. A touch the listener has already claimed still brings its moves
// and its end, since those test removed_ alone.
void EventDispatcher::pauseListenersForNode(Node* node) {
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->paused_ = true;
}

void EventDispatcher::resumeListenersForNode(Node* node) {
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->paused_ = false;
}

void EventDispatcher::removeAll() {
    for (EventListener* l : listeners_) l->removed_ = true;
    dirty_ = true;
    compact();
    // Claimed touches are forgotten without a call to onTouchCancelled.
    touches_.clear();
}

size_t EventDispatcher::listenerCount() const {
    size_t n = 0;
    for (auto* l : listeners_)
        if (!l->removed_) ++n;
    return n;
}

void EventDispatcher::compact() {
    if (dispatching_ || !dirty_) return;
    dirty_ = false;
    // remove_if leaves unspecified pointers in the tail, so the removed ones are gathered here.
    // They are released once listeners_ is whole again, as release() may destroy a listener.
    std::vector<EventListener*> gone;
    auto it = std::remove_if(listeners_.begin(), listeners_.end(), [&](EventListener* l) {
        if (!l->removed_) return false;
        gone.push_back(l);
        return true;
    });
    listeners_.erase(it, listeners_.end());
    for (EventListener* l : gone) {
        // The listener may live on in other hands, so its plain node pointer is cleared.
        l->node_ = nullptr;
        l->release();
    }
}

bool EventDispatcher::isLive(const EventListener* l) const {
    return !l->removed_ && l->enabled_ && !l->paused_;
}

std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Kind kind) {
    // Each node's place in the running scene's drawing order. Listeners on nodes outside it are
    // left out, and without a running scene that means all node listeners.
    std::unordered_map<const Node*, size_t> drawIndex;
    if (Scene* scene = Director::getInstance()->getRunningScene()) {
        std::vector<Node*> order;
        scene->collectInDrawOrder(order);
        for (size_t i = 0; i < order.size(); ++i) drawIndex[order[i]] = i;
    }
    std::vector<EventListener*> before, graph, after;
    for (EventListener* l : listeners_) {
        if (l->kind_ != kind || !isLive(l)) continue;
        if (l->node_) {
            if (drawIndex.count(l->node_)) graph.push_back(l);
        } else if (l->fixedPriority_ <= 0) {
            // Priorities up to 0 come before the node listeners and positive ones after: -1, 0,
            // nodes, 1.
            before.push_back(l);
        } else {
            after.push_back(l);
        }
    }
    auto byPriority = [](EventListener* a, EventListener* b) {
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        // Equal priorities go oldest first, the reverse of the rule for one node below.
        return a->order_ < b->order_;
    };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);
    // Front to back: later in drawing order first; on one node, the newer listener first.
    std::stable_sort(graph.begin(), graph.end(), [&](EventListener* a, EventListener* b) {
        // Both nodes passed the count() test above, so [] inserts nothing here. With A drawn at 0
        // and B at 1, B's listeners come first.
        size_t ia = drawIndex[a->node_], ib = drawIndex[b->node_];
        if (ia != ib) return ia > ib;
        return a->order_ > b->order_;
    });
    std::vector<EventListener*> out;
    out.reserve(before.size() + graph.size() + after.size());
    out.insert(out.end(), before.begin(), before.end());
    out.insert(out.end(), graph.begin(), graph.end());
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

EventDispatcher::ActiveTouch* EventDispatcher::findTouch(int id) {
    for (auto& t : touches_)
        if (t.touch->getId() == id) return &t;
    return nullptr;
}

void EventDispatcher::touchBegan(int id, const Vec2& location) {
    // A repeated id first cancels the touch still stored under it, since findTouch() expects one
    // entry per id.
    if (findTouch(id)) touchCancelled(id, location);
    ActiveTouch active;
    active.touch = RefPtr<Touch>(new Touch(id, location));
    active.touch->release();  // RefPtr holds the only reference
    // Counted references keep the listeners alive until the loop is over, whatever a handler
    // releases.
    std::vector<RefPtr<EventListener>> order;
    for (EventListener* l : orderedListeners(EventListener::Kind::Touch)) order.emplace_back(l);
    ++dispatching_;
    for (auto& holder : order) {
        auto* l = static_cast<TouchListener*>(holder.get());
        if (!isLive(l) || !l->onTouchBegan) continue;
        RefPtr<Node> node(l->node_);
        auto call = l->onTouchBegan;  // the handler may replace its own callback
        bool claimed = call(active.touch.get());
        if (claimed) {
            active.claimed.emplace_back(l);
            // A claim without swallowing lets the touch go on, so several listeners can claim it.
            if (l->isSwallowTouches()) break;
        }
    }
    --dispatching_;
    compact();
    // A touch nobody claimed is not stored, so its moves and end return early.
    if (!active.claimed.empty()) touches_.push_back(std::move(active));
}

void EventDispatcher::touchMoved(int id, const Vec2& location) {
    ActiveTouch* active = findTouch(id);
    if (!active) return;
    active->touch->moveTo(location);
    // Copies, because a handler may begin or end touches, which changes touches_ and leaves
    // `active` pointing elsewhere.
    RefPtr<Touch> touch = active->touch;
    std::vector<RefPtr<TouchListener>> claimed = active->claimed;
    ++dispatching_;
    for (auto& l : claimed) {
        if (l->removed_ || !l->onTouchMoved) continue;
        RefPtr<Node> node(l->node_);
        auto call = l->onTouchMoved;
        call(touch.get());
    }
    --dispatching_;
    compact();
}

void EventDispatcher::finishTouch(int id, const Vec2& location, bool cancelled) {
    ActiveTouch* active = findTouch(id);
    if (!active) return;
    active->touch->moveTo(location);
    RefPtr<Touch> touch = active->touch;
    std::vector<RefPtr<TouchListener>> claimed = std::move(active->claimed);
    // Taken out before the callbacks, so a handler can begin the same id anew, and ending it again
    // does nothing. The subtraction turns the pointer into an index.
    touches_.erase(touches_.begin() + (active - touches_.data()));
    ++dispatching_;
    for (auto& l : claimed) {
        if (l->removed_) continue;
        RefPtr<Node> node(l->node_);
        auto& cb = cancelled ? l->onTouchCancelled : l->onTouchEnded;
        if (cb) {
            auto call = cb;  // the listener may drop its own callbacks
            call(touch.get());
        }
    }
    --dispatching_;
    compact();
}

void EventDispatcher::touchEnded(int id, const Vec2& location) { finishTouch(id, location, false); }
void EventDispatcher::touchCancelled(int id, const Vec2& location) { finishTouch(id, location, true); }

// Keys are not claimed: each listener still live at its turn gets the key, in the order from
// orderedListeners().
void EventDispatcher::keyPressed(KeyCode code) {
    std::vector<RefPtr<EventListener>> order;
    for (EventListener* l : orderedListeners(EventListener::Kind::Keyboard)) order.emplace_back(l);
    ++dispatching_;
    for (auto& holder : order) {
        auto* l = static_cast<KeyboardListener*>(holder.get());
        if (!isLive(l) || !l->onKeyPressed) continue;
        RefPtr<Node> node(l->node_);
        auto call = l->onKeyPressed;
        call(code);
    }
    --dispatching_;
    compact();
}

// Not tied to the press: a listener added or resumed while the key was held gets the release
// alone.
void EventDispatcher::keyReleased(KeyCode code) {
    std::vector<RefPtr<EventListener>> order;
    for (EventListener* l : orderedListeners(EventListener::Kind::Keyboard)) order.emplace_back(l);
    ++dispatching_;
    for (auto& holder : order) {
        auto* l = static_cast<KeyboardListener*>(holder.get());
        if (!isLive(l) || !l->onKeyReleased) continue;
        RefPtr<Node> node(l->node_);
        auto call = l->onKeyReleased;
        call(code);
    }
    --dispatching_;
    compact();
}

} // namespace engine
