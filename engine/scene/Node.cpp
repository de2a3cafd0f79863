/*
 * Implements the scene tree: child ownership and order, inherited colour and opacity, transforms,
 * and entering and leaving the running state. A parent holds one reference to each child and keeps
 * the list sorted by z-order, then by arrival, which both lookup and drawing rely on. Schedules,
 * actions and event listeners live in the Director's managers, keyed by the node, and are paused
 * while it is not running. Handlers may change the tree while it is being walked, so the walks use
 * retained copies or childWalk_ and check the parent again.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
// Shared by all nodes and raised on each add or reorder, so a later arrival sorts behind its
// equals.
unsigned gArrival = 0;
constexpr float kPi = 3.14159265358979323846f;
} // namespace

Node* Node::create() { return createAutoreleased<Node>(); }

Node::Node() = default;

bool Node::init() { return true; }

Node::~Node() {
    // Derived destructors have run; now the engine lets go of this node.
    Director* d = Director::getInstance();
    // The managers know this node by its address, so their entries have to go before the memory
    // does.
    d->getScheduler()->unscheduleAll(this);
    d->getActionManager()->removeAllActionsFromTarget(this);
    d->getEventDispatcher()->removeListenersForNode(this);
    for (Node* child : children_) {
        // A child may live on if someone else holds it; clearing parent_ keeps it from reaching a
        // destroyed parent.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
}

// --- tree ---

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
    if (!child) return;
    if (child->parent_) {
        log("addChild: child already has a parent");
        return;
    }
    // The list's own reference, given back in removeChild or in the destructor.
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = ++gArrival;
    // The newest arrival goes after every child of the same or a lower z-order.
    auto at = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                               [](int z, const Node* c) { return z < c->localZOrder_; });
    // Comes before the list changes, here as in sorting and removal, because visit walks the same
    // list through childWalk_.
    childWalk_.beforeEdit(children_);
    children_.insert(at, child);
    // A child that joins takes on the parent's displayed values at once, before its onEnter runs.
    if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
    if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
    if (running_) {
        // Keeps the child alive through both calls even if its onEnter removes it from the tree.
        RefPtr<Node> hold(child);
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // Set before the add, so the child's onEnter can already see it.
    child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    addChild(child, localZOrder);
}

void Node::sortChildren() {
    childWalk_.beforeEdit(children_);
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->localZOrder_ = localZOrder;
    // The new arrival number moves the child behind siblings of equal z: with A and B both at 0,
    // reordering A to 0 gives B, A.
    child->orderOfArrival_ = ++gArrival;
    sortChildren();
}

void Node::setLocalZOrder(int z) {
    // Goes through the parent so that its list is sorted again. Without a parent the value is only
    // stored, and addChild without a z-order uses it later.
    if (parent_) parent_->reorderChild(this, z);
    else localZOrder_ = z;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    RefPtr<Node> hold(child);  // survives its own onExit
    // Exit and cleanup run while the child is still in the list with its parent set, so its
    // handlers can still reach the parent.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // onExit may have removed it already.
    it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    childWalk_.beforeEdit(children_);
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Removal edits children_, so the loop needs a copy, and the extra references keep each entry
    // valid. A child already taken out by another's exit handler fails removeChild's parent check
    // and is skipped.
    std::vector<Node*> copy = children_;
    for (Node* c : copy) c->retain();
    for (Node* c : copy) removeChild(c, cleanup);
    for (Node* c : copy) c->release();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

Node* Node::findByName(Node* root, const std::string& name, const std::function<bool(Node*)>& accept) {
    if (!root) return nullptr;
    // Breadth first, starting with the root itself, so the match nearest the root wins and
    // siblings are tried in list order. A match that accept turns down does not end the search,
    // and its children are still examined.
    std::deque<Node*> queue{root};
    while (!queue.empty()) {
        Node* n = queue.front();
        queue.pop_front();
        if (n->name_ == name && (!accept || accept(n))) return n;
        for (Node* c : n->children_) queue.push_back(c);
    }
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// --- geometry ---

void Node::setPosition(const Vec2& position) { position_ = position; }
void Node::setPosition(float x, float y) { setPosition(Vec2(x, y)); }

void Node::setNormalizedPosition(const Vec2& f) {
    // Worked out once from the present size: (0.5, 0.5) in a parent of 480 by 320 gives (240,
    // 160). A later resize of the parent does not move the node.
    Size ps = parent_ ? parent_->getContentSize() : Director::getInstance()->getWinSize();
    setPosition(f.x * ps.width, f.y * ps.height);
}

void Node::setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
void Node::setContentSize(const Size& size) { size_ = size; }
void Node::setScaleX(float s) { scaleX_ = s; }
void Node::setScaleY(float s) { scaleY_ = s; }
void Node::setRotation(float degrees) { rotation_ = degrees; }

void Node::setOpacity(uint8_t opacity) {
    realOpacity_ = opacity;
    // 255 stands for no influence: without a parent, or under one that does not cascade, the node
    // shows its own opacity.
    uint8_t parentOpacity = (parent_ && parent_->cascadeOpacity_) ? parent_->displayedOpacity_ : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Multiplied as int, so it cannot overflow, then rounded down: 128 under a parent at 128 gives
    // 16384 / 255 = 64.
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    if (cascadeOpacity_)
        for (Node* c : children_) c->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    Color3B parentColor = (parent_ && parent_->cascadeColor_) ? parent_->displayedColor_ : Color3B::white();
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& p) {
    // Each channel is scaled like the opacity, so a white parent leaves the colour as it is.
    displayedColor_ = Color3B(static_cast<uint8_t>(realColor_.r * p.r / 255), static_cast<uint8_t>(realColor_.g * p.g / 255),
                              static_cast<uint8_t>(realColor_.b * p.b / 255));
    if (cascadeColor_)
        for (Node* c : children_) c->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool on) {
    cascadeOpacity_ = on;
    // Switching off must also push 255, or the children would keep the dimming they had inherited.
    for (Node* c : children_) c->updateDisplayedOpacity(on ? displayedOpacity_ : 255);
}

void Node::setCascadeColorEnabled(bool on) {
    cascadeColor_ = on;
    for (Node* c : children_) c->updateDisplayedColor(on ? displayedColor_ : Color3B::white());
}

AffineTransform Node::getNodeToParentTransform() const {
    Vec2 ap = getAnchorPointInPoints();
    Vec2 pos = position_;
    // Cancels the anchor shift below, so that without scale or rotation position_ names the
    // lower-left corner, while the anchor remains the pivot.
    if (ignoreAnchor_) pos += ap;
    float rad = -rotation_ * kPi / 180.0f;  // clockwise degrees
    float c = std::cos(rad), s = std::sin(rad);
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // Pivot about the anchor: translate(pos) * R * S * translate(-ap)
    t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
    // With position (100, 100), anchor at (20, 10), scale 2 and no rotation, the offset is (60,
    // 80), and the anchor lands on 2 * 20 + 60 = 100 and 2 * 10 + 80 = 100, exactly the position.
    t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Climbs from the parent to the root; each ancestor's transform acts on the result of those
    // below it, so the order of concat matters.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& w) const { return getWorldToNodeTransform().apply(w); }
Vec2 Node::convertToWorldSpace(const Vec2& n) const { return getNodeToWorldTransform().apply(n); }
Vec2 Node::convertToNodeSpaceAR(const Vec2& w) const { return convertToNodeSpace(w) - getAnchorPointInPoints(); }
Vec2 Node::convertToWorldSpaceAR(const Vec2& n) const { return convertToWorldSpace(n + getAnchorPointInPoints()); }

Rect Node::getBoundingBox() const {
    // Read before the transform is built, so a label's pending update has already run. The box is
    // in the parent's coordinates and encloses the rotated shape.
    Size s = getContentSize();
    return getNodeToParentTransform().applyRect(Rect(0, 0, s.width, s.height));
}

// --- lifecycle ---

void Node::onEnter() {
    running_ = true;
    resume();
    // running_ is already set, so a child added by a handler during this loop enters through
    // addChild. The copy leaves it out, and the running check skips children that have entered
    // already.
    std::vector<Node*> copy = children_;
    for (Node* c : copy) c->retain();
    for (Node* c : copy)
        if (c->parent_ == this && !c->running_) c->onEnter();
    for (Node* c : copy) c->release();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> copy = children_;
    for (Node* c : copy) c->retain();
    for (Node* c : copy)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
    for (Node* c : copy) c->release();
}

void Node::onExit() {
    // The reverse of onEnter: children leave first, while this node still counts as running, and
    // only then is it paused.
    std::vector<Node*> copy = children_;
    for (Node* c : copy) c->retain();
    for (Node* c : copy)
        if (c->parent_ == this && c->running_) c->onExit();
    for (Node* c : copy) c->release();
    pause();
    running_ = false;
}

void Node::cleanup() {
    // Ends actions and schedules for the whole subtree but leaves event listeners alone, so
    // removal without cleanup keeps the actions and schedules, paused, for a later re-add.
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<Node*> copy = children_;
    for (Node* c : copy) c->retain();
    for (Node* c : copy) c->cleanup();
    for (Node* c : copy) c->release();
}

void Node::pause() {
    Director* d = Director::getInstance();
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
    d->getEventDispatcher()->pauseListenersForNode(this);
}

void Node::resume() {
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
    d->getEventDispatcher()->resumeListenersForNode(this);
}

// --- schedules ---

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, Scheduler::kRepeatForever, 0.0f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Scheduler* s = Director::getInstance()->getScheduler();
    s->schedule(this, key, std::move(callback), interval, repeat, delay);
    // A node outside the running scene must not tick; the resume in onEnter starts the callback.
    if (!running_) s->pauseTarget(this);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // With interval and repeat both 0, only the delay decides when the single call comes.
    schedule(std::move(callback), 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(this, key); }

void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAll(this); }

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(const_cast<Node*>(this), key);
}

void Node::scheduleUpdate() {
    Scheduler* s = Director::getInstance()->getScheduler();
    // The callback holds a bare this and does not keep the node alive, so it must not outlast the
    // node.
    s->scheduleUpdate(this, 0, [this](float dt) { update(dt); });
    if (!running_) s->pauseTarget(this);
}

void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

void Node::update(float) {}

// --- actions ---

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // The last argument starts the action paused while the node is not running.
    Director::getInstance()->getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
// Unlike the calls by tag, this passes no target, so the action is not checked against this node.
void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) {
    Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- visit ---

void Node::visit() {
    // Runs before the children, so a label brings its content up to date first. A child that has
    // lost this parent by its turn is skipped.
    onVisit();
    childWalk_.walk(children_, [this](Node* c) {
        if (c->parent_ == this) c->visit();
    });
}

void Node::collectInDrawOrder(std::vector<Node*>& out) {
    size_t i = 0;
    // Relies on the list being sorted by z. Children at -1, 0 and 2 give the order: child -1, this
    // node, child 0, child 2, each child with its whole subtree.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->collectInDrawOrder(out);
    out.push_back(this);
    for (; i < children_.size(); ++i) children_[i]->collectInDrawOrder(out);
}

} // namespace engine
