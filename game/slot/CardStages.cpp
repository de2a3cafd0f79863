/*
 * Tracks three card stages and works out how their place nodes should look after progress is
 * reported. setWaitValue() only stores the reported count and stage; reload() later makes that
 * stage current and returns one instruction per existing node. The shown count changes separately,
 * through setValue(). Three numberings meet here: stages run from 1 to 3, while array indices and
 * places run from 0 to 2, with place 1 as the main one.
 */
#include "game/slot/CardStages.h"

#include <cmath>
#include <string>

#include "game/slot/RoomState.h"

namespace {
constexpr int kStages = 3;
constexpr float kPi = 3.14159265358979f;

// Nodes 0 and 1 swap places, so node 0 supplies the position of the main place.
int placeOfNode(int nodeIndex) { return nodeIndex == 0 ? 1 : nodeIndex == 1 ? 0 : 2; }
} // namespace

CardStages::CardStages(int count, int stage, const std::vector<int>& maxima, const std::vector<int>& cardIds,
                       const std::vector<int>& ownedCardIds, bool egypt)
    : count_(count), stage_(stage), newCount_(count), newStage_(stage), egypt_(egypt) {
    for (int i = 0; i < kStages; ++i) {
        Stage& s = stages_[i];
        if (i < static_cast<int>(maxima.size())) s.max = maxima[i];
        if (i < static_cast<int>(cardIds.size())) s.cardId = cardIds[i];
        // Card id 0 means the stage has no card, so a 0 in the owned list must not match it.
        for (int owned : ownedCardIds)
            if (s.cardId != 0 && owned == s.cardId) s.owned = true;
    }
}

CardStages CardStages::fromRoom(const RoomState& room, bool egypt) {
    std::vector<int> cardIds;
    for (int i = 1; i <= kStages; ++i) {
        int id = 0;
        // A missing name leaves id 0, which keeps the later stages at their own index; of
        // duplicate names the last one counts.
        for (const auto& [name, value] : room.singleGoldCards)
            if (name == "card" + std::to_string(i)) id = value;
        cardIds.push_back(id);
    }
    return CardStages(room.cardNum, room.cardLevel, room.cardNumMax, cardIds, room.singleHaveGoldCards, egypt);
}

void CardStages::setNodePosition(int nodeIndex, Point position) {
    if (nodeIndex < 0 || nodeIndex >= kStages) return;
    // The flag is kept by node index but the position by place, and reload() relies on both.
    nodes_[nodeIndex] = true;
    placePositions_[placeOfNode(nodeIndex)] = position;
}

bool CardStages::hasNode(int nodeIndex) const { return nodeIndex >= 0 && nodeIndex < kStages && nodes_[nodeIndex]; }

std::pair<int, int> CardStages::initialProgress(int index) const {
    if (index < 0 || index >= kStages) return {0, 0};
    return {index + 1 == stage_ ? count_ : 0, stages_[index].max};
}

void CardStages::setWaitValue(int count, int stage) {
    newCount_ = count;
    newStage_ = stage;
    // Moving from or to a negative stage, such as the initial -1, does not count as a change.
    changed_ = stage >= 0 && stage_ >= 0 && stage != stage_;
}

void CardStages::markOwned(int cardId) {
    if (cardId == 0) return;  // no card: a missing stage entry stays unowned
    for (Stage& s : stages_)
        if (s.cardId == cardId) s.owned = true;
}

bool CardStages::allOwned() const {
    for (const Stage& s : stages_)
        if (!s.owned) return false;
    return true;
}

int CardStages::placeOf(int stage, int currentStage) {
    // Rows are the current stage, columns the stage asked for. With stage 3 current, the last row
    // puts stage 1 in place 0, stage 2 in place 2 and stage 3 in place 1. Any other current stage
    // than 2 or 3 uses the first row.
    static const int layouts[3][3] = {{1, 0, 2}, {0, 1, 2}, {0, 2, 1}};
    const int row = currentStage == 2 ? 1 : currentStage == 3 ? 2 : 0;
    if (stage < 1 || stage > kStages) return -1;
    return layouts[row][stage - 1];
}

std::vector<CardStages::Place> CardStages::reload() {
    // Must come first, since placeOf() below arranges the stages around the new current one.
    stage_ = newStage_;
    const bool all = allOwned();
    std::vector<Place> out;
    for (int i = 0; i < kStages; ++i) {
        if (!nodes_[i]) continue;
        Place p;
        p.stage = i + 1;
        p.place = placeOf(p.stage, stage_);
        p.scale = getScale(p.place);
        if (auto pos = placePositions_[p.place]) {
            p.position = *pos;
            p.moves = !egypt_;
        }
        p.main = p.place == 1;
        // Once all stages are owned, the main place falls through to the owned branch and shows
        // full progress like the others. Until then its progress stays unset, which leaves the
        // text alone.
        if (p.main && !all) {
            p.effect = true;
            p.unlock = !egypt_;
            p.tip = true;
        } else if (stages_[i].owned) {
            p.unlock = true;
            p.progress = std::make_pair(stages_[i].max, stages_[i].max);
        } else {
            p.progress = std::make_pair(0, stages_[i].max);
        }
        out.push_back(p);
    }
    return out;
}

int CardStages::getMaxByLevel(int stage) const {
    return stage >= 1 && stage <= kStages ? stages_[stage - 1].max : 0;
}

int CardStages::getCardidByIndex(int index) const {
    return index >= 0 && index < kStages ? stages_[index].cardId : 0;
}

std::optional<CardStages::Point> CardStages::getPos(int place) const {
    if (place < 0 || place >= kStages) return std::nullopt;
    return placePositions_[place];
}

bool CardStages::hasCurrentPlace() const { return stage_ >= 1 && stage_ <= kStages && nodes_[stage_ - 1]; }

float CardStages::flameRotation(Point from, Point to) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    if (dx == 0 && dy == 0) return 0;
    // Converts an angle measured counterclockwise from the x axis into a clockwise one from up: a
    // target straight up gives 90 - 90 = 0, one to the right 90 - 0 = 90.
    return 90.0f - std::atan2(dy, dx) * 180.0f / kPi;
}
