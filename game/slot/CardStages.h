#pragma once
#include <array>
#include <optional>
#include <utility>
#include <vector>

struct RoomState;

// The three card-collection stages of a single-player level, kept apart from
// their nodes: each stage's maximum, card id and owned flag, the current and the
// reported count and stage, the reward waiting to be paid and the place each
// stage takes. The current stage always sits in place 1, the main place.
class CardStages {
public:
    struct Point {
        float x = 0;
        float y = 0;
    };
    struct Stage {
        int max = 0;
        int cardId = 0;
        bool owned = false;
    };
    // What reload() does to one stage's place node.
    struct Place {
        int stage = 0;      // 1 to 3
        int place = 0;      // 0 to 2
        Point position;     // where it moves (when moves)
        float scale = 1.0f;
        bool moves = false; // the "egypt" jars stay where the layout put them
        bool main = false;
        bool effect = false;  // the glow and the hovering card
        bool unlock = false;  // turn to the stage's picture
        bool tip = false;     // the "Get special card" tip
        std::optional<std::pair<int, int>> progress;  // "%d / %d"; none keeps the text
    };

    CardStages() = default;
    // Always three stages: missing entries have maximum 0, card id 0, not owned.
    CardStages(int count, int stage, const std::vector<int>& maxima, const std::vector<int>& cardIds,
               const std::vector<int>& ownedCardIds, bool egypt);
    // From the room state: "cardNum", "cardLevel", "cardNumMax", the card ids of
    // "singleGoldCards" ("card1" to "card3") and "singleHaveGoldCards".
    static CardStages fromRoom(const RoomState& room, bool egypt);

    // The position of the seat node "sc_node_<index>": node 0 is place 1, node 1
    // place 0, node 2 place 2.
    void setNodePosition(int nodeIndex, Point position);
    bool hasNode(int nodeIndex) const;
    // The progress a place shows when it is added: the count on the current stage, else 0.
    std::pair<int, int> initialProgress(int index) const;

    void setWaitValue(int count, int stage);
    void setWaitMoeny(int chips) { waitChips_ = chips; }
    void setWaitVip(int points) { waitVip_ = points; }
    // A stage paid during the level is owned from then on.
    void markOwned(int cardId);
    // Moves to the reported stage; one entry per stage whose place node exists.
    std::vector<Place> reload();
    void setValue(int count) { count_ = count; }

    int getWaitMoeny() const { return waitChips_; }
    int getWaitVip() const { return waitVip_; }
    int getWaitValue() const { return stage_; }
    int count() const { return count_; }
    int newCount() const { return newCount_; }
    int newStage() const { return newStage_; }
    bool stageChanged() const { return changed_; }
    bool allOwned() const;
    int getMaxByLevel(int stage) const;
    int getCardidByIndex(int index) const;
    const Stage& stage(int index) const { return stages_[index]; }
    // The place a stage sits in for a given current stage.
    static int placeOf(int stage, int currentStage);
    static float getScale(int place) { return place == 1 ? 1.0f : 0.8f; }
    std::optional<Point> getPos(int place) const;
    // Whether a flame has a target: the current stage is 1 to 3 and its place exists.
    bool hasCurrentPlace() const;

    // The flame's rotation in degrees, pointing from `from` to `to` (the frame
    // points up at 0): 90 - atan2(dy, dx), 0 when the points coincide.
    static float flameRotation(Point from, Point to);

private:
    std::array<Stage, 3> stages_{};
    std::array<std::optional<Point>, 3> placePositions_{};  // by place
    std::array<bool, 3> nodes_{};
    int count_ = -1, stage_ = -1, newCount_ = -1, newStage_ = -1;
    int waitChips_ = 0, waitVip_ = 0;
    bool changed_ = false;
    bool egypt_ = false;
};
