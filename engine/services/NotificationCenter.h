#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

// Named notifications, delivered synchronously on the main thread.
//
// An observer is a (target, name, filter) triple with a callback. The target
// is not retained while registered (observers unregister themselves, usually
// in their destructor); it is retained only while its callback runs, so the
// callback may remove or destroy the target. Within one post, an observer
// removed before its turn is skipped and one added during the post waits for
// the next post. A target whose destructor is running is never called.
class NotificationCenter {
public:
    // Receives the posted object (may be null).
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter& instance();

    NotificationCenter() = default;
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // With a non-null `filter`, only posts of that very object reach the
    // observer. Returns false (and changes nothing) when the same target,
    // name and filter are already registered.
    bool addObserver(Ref* target, const std::string& name, Callback callback, Ref* filter = nullptr);
    // Removes the target's observers of `name`, whatever their filter.
    void removeObserver(Ref* target, const std::string& name);
    // Removes every observer of the target.
    void removeAllObservers(Ref* target);

    // Calls every matching observer before returning. The object is retained
    // for the duration of the post.
    void post(const std::string& name, Ref* object = nullptr);

    bool hasObserver(Ref* target, const std::string& name) const;
    // Live observers of `name` (all names when empty).
    size_t observerCount(const std::string& name = {}) const;

    // Drops every observer (engine reset).
    void clear();

private:
    struct Entry {
        Ref* target;
        Ref* filter;
        Callback callback;
        bool alive = true;
    };
    using List = std::vector<std::unique_ptr<Entry>>;

    void markRemoved(Entry& e);
    void compactIfIdle();

    std::unordered_map<std::string, List> lists_;
    int postDepth_ = 0;
    bool hasRemoved_ = false;
};

} // namespace engine
