#pragma once
#include <rapidjson/document.h>

#include "engine/scene/Layer.h"
#include "game/framework/ZQMData.h"

class Slot;

// The thin layer hosting one table: builds it from the join answer, swaps it
// for a new one after a rejoin, and when the level is left releases what the
// joining screen and the table preloaded and closes the socket.
class SlotScene : public engine::Layer {
public:
    // Null when the table cannot be built.
    static SlotScene* create(int level, const rapidjson::Value& reply, ZQMData::LevelType type);
    virtual bool init(int level, const rapidjson::Value& reply, ZQMData::LevelType type);

    // Replaces `oldTable` by a table built from `reply`; when none can be
    // built, the level is left.
    void loadSlotAgain(const rapidjson::Value& reply, engine::Layer* oldTable);
    void releaseRes();
    void onExit() override;

    // The shared preloads, the level's sounds, its "datalist" and "card_Pop".
    static void releaseLevel(int level, ZQMData::LevelType type);
    // The root scene could not show a table: close the socket, release the
    // level, log it and go back to the lobby.
    static void abandonLevel(int level, ZQMData::LevelType type);

    Slot* getSlot() const { return slot_; }

private:
    using engine::Layer::init;

    int level_ = 0;
    ZQMData::LevelType type_ = ZQMData::Multi;
    Slot* slot_ = nullptr;  // a child
    bool released_ = false;
};
