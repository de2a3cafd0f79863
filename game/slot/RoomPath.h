#pragma once
#include <string>

#include "game/framework/ZQMData.h"

// The room socket's login path: user code/level/table/kind/signature. Every
// segment ends up in the server's path, so the level is written as an integer,
// the kind is a fixed text, and a user or table code that is not a safe code
// refuses the whole path (empty result): no socket is opened for it.
class RoomPath {
public:
    // First join: "-1" for the lobby type, "0" multi-seat, "1" single-player.
    static std::string joinKind(ZQMData::LevelType type);
    // Rejoin: "0" for multi-seat, "1" for every other type.
    static std::string rejoinKind(ZQMData::LevelType type);

    static std::string join(const std::string& userCode, int level, const std::string& tableCode,
                            ZQMData::LevelType type, const std::string& signature);
    // Any table ("-1") of the level.
    static std::string rejoin(const std::string& userCode, int level, ZQMData::LevelType type,
                              const std::string& signature);
    // Table codes are safe codes or "-1" (any table).
    static bool isTableCode(const std::string& tableCode);

private:
    static std::string build(const std::string& userCode, int level, const std::string& tableCode,
                             const std::string& kind, const std::string& signature);
};
