/*
 * Chooses the symbol class from the level's tag and the code; createCardByCode() only looks up the
 * tag before handing over to createCardByTagCode().
 */
#include "game/slot/CardMain.h"

#include "game/framework/JsonData.h"
#include "game/slot/csCard.h"
#include "game/slot/group_photo.h"

CardParent* CardMain::createCardByCode(int level, int code, int stackIndex, int cardLevel, ZQMData::LevelType type) {
    return createCardByTagCode(JsonData::getInstance()->getTag(level, type), code, stackIndex, cardLevel);
}

CardParent* CardMain::createCardByTagCode(const std::string& tag, int code, int stackIndex, int cardLevel) {
    if (tag == JsonData::LevelType_romanholiday) {
        // Index -1, used for a cell without a slice, becomes slice 0.
        if (code == kCoupleCode) return group_photo::create(code, stackIndex < 0 ? 0 : stackIndex);
        return csCard::create("LevelRomanHoliday", code, cardLevel);
    }
    return csCard::create(JsonData::getLevelRes(tag), code, cardLevel);
}
