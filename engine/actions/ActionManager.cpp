/*
 * Holds one entry per target, each with that target's actions in the order they were added, and an
 * index from node to entry. Removal has two phases: the public calls only mark actions or entries,
 * and compact() later erases and releases them. While update() is stepping, locked_ makes
 * compact() return at once, so the vectors can grow but not shrink and the loop indices stay
 * valid. stop() is called here only for an action that finishes by itself, not for one that is
 * removed.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::~ActionManager() { removeAll(); }

// May return an entry already marked removed, since the index is cleaned only in compact().
ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

// `paused` counts for a new or revived entry; a live entry keeps the state it has. The same action
// added twice is retained and stepped twice.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* e = find(target);
    if (!e) {
        auto entry = std::make_unique<Entry>();
        entry->target = target;
        entry->paused = paused;
        e = entry.get();
        entries_.push_back(std::move(entry));
        index_[target] = e;
    }
    // The target was cleared earlier in this update and its entry still waits for compact(). It is
    // revived, so the target does not get a second entry.
    if (e->removed) {
        e->removed = false;
        e->paused = paused;
    }
    action->retain();
    // Stored before it starts, so a start that looks up or removes actions already finds it.
    // During update(dt, 10) nextFrame_ is 11, so the action is skipped in frame 10 and first
    // stepped in 11.
    e->actions.push_back({action, nextFrame_});
    action->startWithTarget(target);
}

void ActionManager::markRemoved(Entry& e, size_t i) {
    Running& r = e.actions[i];
    if (r.removed) return;
    r.removed = true;
    dirty_ = true;
}

void ActionManager::removeAction(Action* action) {
    for (auto& e : entries_)
        for (size_t i = 0; i < e->actions.size(); ++i)
            if (e->actions[i].action == action) markRemoved(*e, i);
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (Entry* e = find(target)) {
        for (size_t i = 0; i < e->actions.size(); ++i) markRemoved(*e, i);
        // Marking the entry too makes a running update() leave this target's loop.
        e->removed = true;
        dirty_ = true;
    }
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Entry* e = find(target)) {
        for (size_t i = 0; i < e->actions.size(); ++i)
            if (!e->actions[i].removed && e->actions[i].action->getTag() == tag) {
                markRemoved(*e, i);
                break;
            }
    }
    compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (Entry* e = find(target)) {
        for (size_t i = 0; i < e->actions.size(); ++i)
            if (e->actions[i].action->getTag() == tag) markRemoved(*e, i);
    }
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (Entry* e = find(target))
        for (auto& r : e->actions)
            if (!r.removed && r.action->getTag() == tag) return r.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    size_t n = 0;
    if (Entry* e = find(target))
        for (auto& r : e->actions)
            if (!r.removed) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

void ActionManager::removeAll() {
    for (auto& e : entries_)
        for (size_t i = 0; i < e->actions.size(); ++i) markRemoved(*e, i);
    for (auto& e : entries_) e->removed = true;
    compact();
}

void ActionManager::update(float dt, uint64_t frame) {
    nextFrame_ = frame + 1;
    ++locked_;
    // Indexed loops, because a step may add actions or targets and move the vectors' storage.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry* e = entries_[i].get();
        if (e->paused || e->removed) continue;
        // Keeps the node alive should a step drop the last other reference to it.
        RefPtr<Node> hold(e->target);
        for (size_t j = 0; j < e->actions.size(); ++j) {
            if (e->removed || e->paused) break;
            Running& r = e->actions[j];
            if (r.removed || r.startFrame > frame) continue;
            RefPtr<Action> action(r.action);
            action->step(dt);
            // The entry's vector may have grown during step; index again.
            Running& after = e->actions[j];
            // An action removed during its own step is not stopped here as well.
            if (!after.removed && action->isDone()) {
                after.removed = true;
                dirty_ = true;
                action->stop();
            }
        }
    }
    --locked_;
    if (dirty_) compact();
}

void ActionManager::compact() {
    // dirty_ stays set when locked, so the update() that ends the lock does the work.
    if (locked_ || !dirty_) return;
    dirty_ = false;
    std::vector<Action*> toRelease;
    for (auto& e : entries_) {
        auto& as = e->actions;
        for (auto& r : as)
            if (r.removed) toRelease.push_back(r.action);
        as.erase(std::remove_if(as.begin(), as.end(), [](const Running& r) { return r.removed; }), as.end());
        // An entry left empty goes too, so the index keeps no pointer to a node that may soon be
        // gone.
        if (as.empty()) e->removed = true;
    }
    auto it = std::remove_if(entries_.begin(), entries_.end(), [&](const std::unique_ptr<Entry>& e) {
        if (!e->removed) return false;
        auto found = index_.find(e->target);
        if (found != index_.end() && found->second == e.get()) index_.erase(found);
        return true;
    });
    entries_.erase(it, entries_.end());
    // Released last: an action's destructor may touch the manager.
    for (Action* a : toRelease) a->release();
}

} // namespace engine
