#pragma once
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/services/NotificationCenter.h"

// The game's way to post and observe named notifications. Delivery is
// synchronous: every observer runs before `post` returns.
class ZQNotification {
public:
    using Handler = std::function<void(engine::Ref* object)>;

    static void post(const std::string& name, engine::Ref* object = nullptr);

    // Observes `name` (only posts of `object` when it is not null) with a
    // member handler of `target`.
    template <class T>
    static void add(T* target, void (T::*handler)(engine::Ref*), const std::string& name,
                    engine::Ref* object = nullptr) {
        add(static_cast<engine::Ref*>(target), Handler([target, handler](engine::Ref* o) { (target->*handler)(o); }),
            name, object);
    }
    static void add(engine::Ref* target, Handler handler, const std::string& name, engine::Ref* object = nullptr);

    // Observers leave by target, usually in their destructor.
    static void remove(engine::Ref* target, const std::string& name);
    static void removeAll(engine::Ref* target);
};
