#pragma once
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

// The room state of a join answer ("gameOpen"/"gameOpenSingle"): its "param"
// when "code" is "0001". Every key is optional and read with the type the
// server sends; a missing or mistyped one keeps its default.
struct RoomState {
    bool bound = false;  // "code" "0001" with a "param" object
    int totalMoney = 0;
    int lineNum = 0;
    int isHighLevel = 0;
    int level = 0;
    double empiricValue = 0;
    double totalLevelValue = 0;
    int loongjackpotNum = 0, loongjackpotNumMax = 0;
    int telphoneSum = 0;
    std::vector<int> viewSet;   // symbol codes by position
    std::vector<int> bets;      // "betNum" values in order
    int seatsize = 0;
    int tablesize = 0;
    std::string resultStr;      // the seat records as JSON text, "" when absent
    int pujaskNum = 0;
    int freeCount = 0;
    int puzzleSumMax = 0, puzzleSum = 0, puzzleMoney = 0, puzzleLevel = 0;
    int isOpenFbActivity = 0;
    bool hasCardNumMax = false;
    int cardNum = 0, cardLevel = 0;
    std::vector<std::pair<std::string, int>> singleGoldCards;  // in order
    std::vector<int> cardNumMax;            // each stage's "NumMax", 0 when absent
    std::vector<int> singleHaveGoldCards;   // "cardId" of each owned card
    std::vector<int> goldCards;  // "cardId" of each element
    int isHaveProp = 0;

    static RoomState read(const rapidjson::Value& reply);
    // Whether a table can be played: at least one bet and one line.
    bool playable() const { return !bets.empty() && lineNum >= 1; }
};
