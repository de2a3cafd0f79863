/*
 * Fills a new autoreleased record, live from the start; whoever keeps it beyond the current pool
 * must retain it.
 */
#include "game/framework/net/NetChild.h"

NetChild* NetChild::create(unsigned long long sequence, const std::string& tag, engine::Ref* owner, Callback callback) {
    auto* record = engine::createAutoreleased<NetChild>();
    record->sequence = sequence;
    record->tag = tag;
    record->owner = owner;
    record->callback = std::move(callback);
    return record;
}
