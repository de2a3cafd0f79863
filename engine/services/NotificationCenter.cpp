#include "engine/services/NotificationCenter.h"

#include <utility>

#include "engine/core/Engine.h"

namespace engine {
namespace {
ResetHook resetHook(
    -80, [](const EnginePaths&) { NotificationCenter::instance().clear(); },
    [] { NotificationCenter::instance().clear(); });
} // namespace

NotificationCenter& NotificationCenter::instance() {
    static NotificationCenter centre;
    return centre;
}

NotificationCenter::~NotificationCenter() { clear(); }

bool NotificationCenter::addObserver(Ref* target, const std::string& name, Callback callback, Ref* filter) {
    List& list = lists_[name];
    for (const auto& e : list)
        if (e->alive && e->target == target && e->filter == filter) return false;
    list.push_back(std::make_unique<Entry>(Entry{target, filter, std::move(callback)}));
    return true;
}

void NotificationCenter::markRemoved(Entry& e) {
    e.alive = false;
    hasRemoved_ = true;
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    auto it = lists_.find(name);
    if (it == lists_.end()) return;
    for (auto& e : it->second)
        if (e->alive && e->target == target) markRemoved(*e);
    compactIfIdle();
}

void NotificationCenter::removeAllObservers(Ref* target) {
    for (auto& [name, list] : lists_)
        for (auto& e : list)
            if (e->alive && e->target == target) markRemoved(*e);
    compactIfIdle();
}

// Removed entries stay in place while any post runs (posts walk the lists by
// index). Once idle they are taken out, and their callbacks destroyed only after
// the lists are consistent again: a callback may own the last reference to an
// object whose destructor posts or unregisters.
void NotificationCenter::compactIfIdle() {
    if (postDepth_ > 0 || !hasRemoved_) return;
    hasRemoved_ = false;
    std::vector<std::unique_ptr<Entry>> dead;
    for (auto it = lists_.begin(); it != lists_.end();) {
        List& list = it->second;
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i]->alive)
                list[kept++] = std::move(list[i]);
            else
                dead.push_back(std::move(list[i]));
        }
        list.resize(kept);
        it = list.empty() ? lists_.erase(it) : std::next(it);
    }
    dead.clear();
}

void NotificationCenter::post(const std::string& name, Ref* object) {
    auto it = lists_.find(name);
    if (it == lists_.end()) return;
    // Map nodes are stable, and no list shrinks while postDepth_ > 0.
    List& list = it->second;
    RefPtr<Ref> keepObject(object);
    ++postDepth_;
    const size_t count = list.size(); // observers added from here on wait for the next post
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *list[i];
        if (!e.alive) continue;
        if (e.filter && e.filter != object) continue;
        // Zero references: the target is inside its destructor.
        if (e.target && e.target->getReferenceCount() == 0) continue;
        RefPtr<Ref> keepTarget(e.target);
        e.callback(object);
    }
    --postDepth_;
    compactIfIdle();
}

bool NotificationCenter::hasObserver(Ref* target, const std::string& name) const {
    auto it = lists_.find(name);
    if (it == lists_.end()) return false;
    for (const auto& e : it->second)
        if (e->alive && e->target == target) return true;
    return false;
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    size_t n = 0;
    for (const auto& [listName, list] : lists_) {
        if (!name.empty() && listName != name) continue;
        for (const auto& e : list) n += e->alive ? 1 : 0;
    }
    return n;
}

void NotificationCenter::clear() {
    for (auto& [name, list] : lists_)
        for (auto& e : list) markRemoved(*e);
    if (postDepth_ > 0) return;
    // Destroying callbacks may re-enter: take the lists out first.
    auto old = std::move(lists_);
    lists_.clear();
    hasRemoved_ = false;
    old.clear();
}

} // namespace engine
