#pragma once
// The adventure map as the lobby's room panel shows it.
#include "engine/widgets/ListView.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/Customs_level.h"
#include "game/lobby/singleItem.h"
#include "game/lobby/singleLevel.h"

namespace e2e {

// The map shown in place of the room grid, or null.
inline singleLevel* shownMap(CustomsScene* lobby) {
    Customs_level* panel = lobby ? lobby->getRoomPanel() : nullptr;
    return panel ? dynamic_cast<singleLevel*>(panel->getChildByTag(Customs_level::kTagSwap)) : nullptr;
}

// The map's tiles, once it has `tiles` of them.
inline bool hasTiles(singleLevel* map, size_t tiles) {
    return map && map->getList() && map->getList()->getItems().size() == tiles;
}

// How many tiles have their play button enabled.
inline int openTiles(singleLevel* map) {
    int open = 0;
    for (engine::Widget* w : map->getList()->getItems())
        if (auto* tile = dynamic_cast<singleItem*>(w)) open += tile->getPlayButton()->isEnabled();
    return open;
}

} // namespace e2e
