/*
 * Holds the one reader and ties its registration with the layout loader to its lifetime: the first
 * getInstance makes both, purge undoes both.
 */
#include "game/economy/DailyTaskReader.h"

#include <memory>

#include "engine/widgets/LayoutLoader.h"
#include "game/economy/DailyTaskLayer.h"

namespace {
std::unique_ptr<DailyTaskReader>& instance() {
    static std::unique_ptr<DailyTaskReader> reader;
    return reader;
}
} // namespace

DailyTaskReader* DailyTaskReader::getInstance() {
    if (!instance()) {
        instance().reset(new DailyTaskReader());
        engine::LayoutLoader::setNodeReader(kType, [](const rapidjson::Value& entry) {
            // Looks the reader up at call time, so a callback run after purge gives null, not a
            // dangling pointer.
            return instance() ? instance()->createNodeWithFlatBuffers(entry) : nullptr;
        });
    }
    return instance().get();
}

void DailyTaskReader::purge() {
    engine::LayoutLoader::setNodeReader(kType, nullptr);
    instance().reset();
}

engine::Node* DailyTaskReader::createNodeWithFlatBuffers(const rapidjson::Value&) { return DailyTaskLayer::create(); }
