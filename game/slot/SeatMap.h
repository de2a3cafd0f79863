#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

// The six positions of a multi-seat table and the seat records of the room
// state, without nodes.
class SeatMap {
public:
    static constexpr int kPositions = 6;
    static constexpr int kOwn = -1;   // the own seat
    static constexpr int kNone = -2;  // no seat

    // For each position 0-5: kOwn, the index of the layout seat (0 to
    // otherSeats - 1) or kNone. Lower positions than the own take the layout
    // seats in order, higher ones the seat before; an own position outside
    // 0-5 maps no position to the own seat and none past the layout seats.
    static std::array<int, kPositions> layout(int ownPosition, int otherSeats);

    // A seat position as pushes and records send it: an integer (or a text
    // holding one) in 0-5; missing, another type or out of range is -1.
    static int position(const rapidjson::Value* value);
    static int position(const rapidjson::Value& object, const char* key);

    // One seat record; the optional members were present with a usable type.
    struct Record {
        int seatsize = -1;
        std::string userName;
        std::optional<long long> telphoneSum;
        std::optional<std::string> touxiangCode;
        std::optional<long long> totalmoney;
        std::optional<std::string> userCode;
        std::optional<double> totalLevelValue;
        std::optional<double> empiricValue;
        std::optional<int> vipLevel;
        std::optional<bool> isFriend;
    };
    // The records of an array with both required keys ("seatsize" a seat
    // position, "userName" a text); others are skipped.
    static std::vector<Record> readRecords(const rapidjson::Value& array);
    static std::vector<Record> readRecords(const std::string& json);
};
