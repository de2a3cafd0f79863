#pragma once
#include "engine/core/Ref.h"
#include "game/slot/CardMapPlan.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class Sprite;
}

// The "egypt" treasure map: the current map with the pieces owned so far,
// opened from the table's map button to look at, or by the queue when a spin
// brings a new piece, which then flies into its place; a full map is revealed
// and its coins shown. In new-piece mode its destruction ends the queue step.
class cardMap : public ZQShowLayer {
public:
    static constexpr const char* kWinLayout = "LevelEgypt/cardMap_win.csb";
    static constexpr float kLandRise = 300.0f;
    static constexpr float kLandScale = 3.0f;
    static constexpr const char* kRevealKey = "complete";

    static cardMap* create(int mapNumber, int pieces, bool newPiece, bool complete, int coins);
    bool init(int mapNumber, int pieces, bool newPiece, bool complete, int coins);

    // The map shown last while it lives; null otherwise.
    static cardMap* getCurrent();
    static bool isLife();

    void runcloase(float delay);

    bool isClosable() const { return closable_; }
    bool isBannerShown() const { return bannerShown_; }
    const CardMapPlan& getPlan() const { return plan_; }

protected:
    ~cardMap() override;
    void onShowTouchEnd(engine::Touch* touch) override;

private:
    void landed();
    void reveal(float dt);

    engine::Sprite* complete_ = nullptr;  // "map_complete"
    bool newPiece_ = false;
    int mapIndex_ = 0;
    int pieces_ = 0;
    float revealWidth_ = 0;
    bool closable_ = false;
    int coins_ = 0;
    bool bannerShown_ = false;
    bool moneyPosted_ = false;
    CardMapPlan plan_;
};
