/*
 * Passes posting, observing and leaving straight to the shared engine::NotificationCenter and
 * keeps no observer list here; the handler is moved along, and addObserver wants the name before
 * it, unlike add.
 */
#include "game/framework/ZQNotification.h"

#include <utility>

void ZQNotification::post(const std::string& name, engine::Ref* object) {
    engine::NotificationCenter::instance().post(name, object);
}

void ZQNotification::add(engine::Ref* target, Handler handler, const std::string& name, engine::Ref* object) {
    engine::NotificationCenter::instance().addObserver(target, name, std::move(handler), object);
}

void ZQNotification::remove(engine::Ref* target, const std::string& name) {
    engine::NotificationCenter::instance().removeObserver(target, name);
}

void ZQNotification::removeAll(engine::Ref* target) { engine::NotificationCenter::instance().removeAllObservers(target); }
