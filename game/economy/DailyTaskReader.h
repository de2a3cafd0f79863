#pragma once
#include <rapidjson/document.h>

#include "engine/scene/Node.h"

// The layout loader's reader for a "DailyTaskLayer" node: a new task panel,
// which asks for its tasks as it is made. No shipped layout holds one; the
// reader is registered while its instance lives.
class DailyTaskReader {
public:
    static constexpr const char* kType = "DailyTaskLayer";
    static DailyTaskReader* getInstance();
    static void purge();
    // The node of a layout entry of type kType (its common fields are the loader's).
    engine::Node* createNodeWithFlatBuffers(const rapidjson::Value& options);

private:
    DailyTaskReader() = default;
};
