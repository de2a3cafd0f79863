#pragma once
#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"

namespace engine {
class HttpResponse;
class LabelWidget;
class Timeline;
class Widget;
} // namespace engine

// When each step of the win dialog's roll-up happens, in seconds after the
// dialog enters the stage. Waits counted in timeline frames use the layout's
// frame interval.
struct ActWinnerSchedule {
    static constexpr float kRoll = 1.5f;       // 0 -> prize
    static constexpr float kBonusWait = 0.5f;  // after the first roll, before the prop bonus
    static constexpr float kBonusRoll = 2.0f;  // prize -> bonus prize
    static constexpr float kPulseUp = 0.5f, kPulseHold = 0.7f, kPulseDown = 0.3f;

    // Two thirds of the timeline.
    static float rollStart(int frames, float frameInterval) { return frames * frameInterval * 2.0f / 3.0f; }
    // OK enabled without a bonus.
    static float okWithoutBonus(float rollStart) { return rollStart + 2 * kRoll; }
    // The bonus roll's start (after the icon's first pulse when there is an icon).
    static float bonusStart(float rollStart, bool icon) {
        return rollStart + kRoll + kBonusWait + (icon ? kIconUp + kIconDown : 0.0f);
    }
    // OK enabled with a bonus.
    static float okWithBonus(float rollStart, bool icon) {
        return bonusStart(rollStart, icon) + kBonusRoll + kPulseUp + kPulseHold + kPulseDown;
    }
    static constexpr float kIconUp = 0.5f, kIconDown = 0.4f;
};

// The tournament's win: place, the prize rolled up, an optional prop bonus
// that raises it, and the collect button that claims the prize record.
class Act_Winner : public engine::Layer {
public:
    static constexpr const char* kLayout = "Act_Winner/Act_Winner.csb";
    static constexpr const char* kFlight = "ef_Chips_mul_%d.png";
    static constexpr int kFlightFrames = 21;
    static constexpr int kLoadingTag = 101;
    static constexpr int kLoadingZ = 5;
    static constexpr int kDialogZ = 5;
    static constexpr int kClaimTimeout = 7;

    static Act_Winner* create(int place, int prize, int bonusPrize, int selfid);
    static Act_Winner* create(int place, int prize, int selfid) { return create(place, prize, -1, selfid); }
    bool init(int place, int prize, int bonusPrize, int selfid);

    void onEnter() override;
    void onExit() override;

    bool hasBonus() const { return bonusPrize_ > 0; }
    // The collect: busy overlay and the prize claim.
    void collect();

protected:
    ~Act_Winner() override;

private:
    void startRoll();
    void showBonus();
    void bonusRoll();
    void enableOk();
    void onClaim(engine::HttpResponse* response);
    void closeSelf();

    engine::LabelWidget* value_ = nullptr;
    engine::Widget* ok_ = nullptr;
    engine::Node* root_ = nullptr;
    engine::RefPtr<engine::Timeline> timeline_;
    int selfid_ = 0;
    int place_ = 0;
    int prize_ = 0;
    int bonusPrize_ = 0;
};

// The tournament's end without a prize: place and the amount, a close button
// and one that leaves the level for the lobby's shop.
class Act_Winner_Lose : public engine::Layer {
public:
    static constexpr const char* kLayout = "Act_Winner/Act_Winner_lose.csb";
    static constexpr int kShopTab = 1;

    static Act_Winner_Lose* create(int place, int amount);
    bool init(int place, int amount);
};
