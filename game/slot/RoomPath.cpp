/*
 * Builds the slash-separated login path of a room socket. join() and rejoin() differ in the kind
 * text and the table, and both go through build(), which checks the codes before joining anything.
 */
#include "game/slot/RoomPath.h"

#include "game/framework/SlotFunction.h"

std::string RoomPath::joinKind(ZQMData::LevelType type) {
    switch (type) {
    case ZQMData::Main: return "-1";
    case ZQMData::Multi: return "0";
    case ZQMData::Single: return "1";
    }
    return "-1";
}

// The Main type rejoins as "1", although its first join sends "-1".
std::string RoomPath::rejoinKind(ZQMData::LevelType type) { return type == ZQMData::Multi ? "0" : "1"; }

// "-1" (any table) is a safe code as well.
bool RoomPath::isTableCode(const std::string& tableCode) { return SlotFunction::isSafeCode(tableCode); }

std::string RoomPath::build(const std::string& userCode, int level, const std::string& tableCode,
                            const std::string& kind, const std::string& signature) {
    // One refused code empties the whole result, so callers must test for "" before connecting.
    // Level and kind are not checked: they come from an int and fixed texts.
    if (!SlotFunction::isSafeCode(userCode) || !isTableCode(tableCode) || !SlotFunction::isSafeCode(signature))
        return "";
    return userCode + "/" + std::to_string(level) + "/" + tableCode + "/" + kind + "/" + signature;
}

std::string RoomPath::join(const std::string& userCode, int level, const std::string& tableCode,
                           ZQMData::LevelType type, const std::string& signature) {
    return build(userCode, level, tableCode, joinKind(type), signature);
}

std::string RoomPath::rejoin(const std::string& userCode, int level, ZQMData::LevelType type,
                             const std::string& signature) {
    return build(userCode, level, "-1", rejoinKind(type), signature);
}
