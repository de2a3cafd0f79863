#pragma once
#include <string>

#include "game/framework/ZQMData.h"

class CardParent;

// Builds the symbol node of a code for a level's theme.
class CardMain {
public:
    static constexpr int kCoupleCode = 1000;  // "romanholiday": drawn in three thirds

    static CardParent* createCardByCode(int level, int code, int stackIndex, int cardLevel, ZQMData::LevelType type);
    static CardParent* createCardByTagCode(const std::string& tag, int code, int stackIndex, int cardLevel);
};
