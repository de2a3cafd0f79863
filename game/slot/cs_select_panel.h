#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "game/slot/CardStages.h"

class cs_Item;
struct RoomState;

// The card panel of a single-player level: the three stages' places in the
// seat area, the flames that fly to the current one and the reload that moves
// the places on. A plain object the table owns; the rules are CardStages'.
class cs_select_panel {
public:
    static constexpr int kMoveTag = 101;
    static constexpr int kTipTag = 10;
    static constexpr int kTipZ = 2;
    static constexpr int kFlameZ = 1;
    static constexpr float kMoveSeconds = 1.0f;
    static constexpr float kFlameSeconds = 1.5f;
    static constexpr const char* kTipLayout = "csDialog/csDialog_Tips_s.csb";
    static constexpr const char* kFlameFrame = "effect_cs_fire_0.png";
    static constexpr const char* kFlameName = "cs_fire";

    static cs_select_panel* create(const CardStages& stages, bool egypt);
    static cs_select_panel* create(const RoomState& room, bool egypt);
    ~cs_select_panel();

    // Once per stage, in order; a null node leaves the stage without a place.
    void addItem(engine::Node* node, int index, int cardId);
    void setContent(engine::Node* node) { content_ = node; }
    void reload();

    void setWaitValue(int count, int stage) { stages_.setWaitValue(count, stage); }
    void setWaitMoeny(int chips) { stages_.setWaitMoeny(chips); }
    void setWaitVip(int points) { stages_.setWaitVip(points); }
    void markOwned(int cardId) { stages_.markOwned(cardId); }
    int getWaitMoeny() const { return stages_.getWaitMoeny(); }
    int getWaitVip() const { return stages_.getWaitVip(); }
    int getWaitValue() const { return stages_.getWaitValue(); }
    int getMaxByLevel(int stage) const { return stages_.getMaxByLevel(stage); }
    int getCardidByIndex(int index) const { return stages_.getCardidByIndex(index); }
    bool isStageChanged() const { return stages_.stageChanged(); }
    cs_Item* getItemByLevel(int stage) const;
    engine::Vec2 getPos(int place) const;
    static float getScale(int place) { return CardStages::getScale(place); }
    const CardStages& getStages() const { return stages_; }

    // One flame from a world point to the current place; `last` ends the step
    // when it arrives (at once when there is no current place).
    void showGetEffect(const engine::Vec2& worldPoint, bool last);
    void setValue(int count);
    void actionCallback(int count, int stage);

private:
    cs_select_panel(const CardStages& stages, bool egypt) : stages_(stages), egypt_(egypt) {}
    void addTip(engine::Node* node);

    CardStages stages_;
    std::vector<std::pair<int, cs_Item*>> places_;  // owned; one per stage, null when its node is missing
    engine::RefPtr<engine::Node> content_;
    // Flames in flight check it: the panel goes with its table.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool egypt_ = false;
};
