#pragma once
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Timeline.h"

namespace engine {
class Label;
} // namespace engine

class Card;

// A screen's effects node: the win counter over the reels with its falling chip
// stack and its flight into the balance, and the reward count-up whose label
// then flies to the wallet. The slot table keeps one per level; the lobby and
// the reward screens make their own for the count-up.
//
// No create(): construct, init() and autorelease(), then add it to the screen.
// Every point passed in is a world point; it is converted into this node's
// space. Each count ends exactly once, through ChipsFinish: with the callback
// when one is set, otherwise by posting "N_SLOTFINISHCALLBACK" (a queue step's
// end). Pass a callback that does nothing to end a count outside the queue.
class ZQAnimation : public engine::Node {
public:
    static constexpr int kScaleTag = 1;       // the counter's pulse
    static constexpr int kFinishTag = 2;      // the counter's pending finish
    static constexpr int kRewardExtraTag = 20;
    static constexpr const char* kChipFont = "nub1.fnt";
    static constexpr const char* kChipStack = "ChipsStack_0.csb";
    static constexpr const char* kChipStackName = "ShowChipdown";
    static constexpr const char* kRollKey = "GetChipsRoll";
    static constexpr const char* kGoldRunKey = "GoldRun";
    static constexpr const char* kGoldCloseKey = "GoldClose";
    static constexpr float kCounterX = 360, kCounterY = 580;
    static constexpr float kStackFly = 0.7f;

    ZQAnimation() = default;
    bool init() override;
    void onExit() override;

    // --- win counter ---
    // Counts from finalValue - amount to finalValue over the count time of
    // CountMath; ends in ChipsFinish(callback) after that time + 0.1 s.
    void ShowGetChips(int bet, int amount, int finalValue, std::function<void()> callback);
    // The spin button was touched during a count: the count and the chip stack
    // finish at once. Nothing happens with no count running.
    void quickChip();
    void ChipsFinish(std::function<void()> callback);
    void FinishChips();
    // Flies the counter label to `target` and posts "N_SETMONEY" on arrival.
    void ChipsEndMove(float delay, const engine::Vec2& target, float duration, int unused1, int unused2);
    engine::Label* getChiplbl() const { return chipLabel_; }
    bool isCounting() const { return counting_; }
    float getCounterScale() const { return labelScale_; }
    float getCountSeconds() const { return countSeconds_; }

    // --- chip stack ---
    void ShowChipdown(const engine::Vec2& position);
    void RemoveChipdown(const engine::Vec2& target);
    void quickChipdown();
    engine::Timeline* getChipTimeline() const { return chipTimeline_.get(); }

    // --- reward count-up ---
    void ShowGetMoney(int unit, int value, bool postAtEnd, std::function<void(engine::Ref*)> callback,
                      const std::string& font, const engine::Vec2& position, float scale, int start);
    void Gold_Fly(float delay, const engine::Vec2& target, float duration,
                  std::function<void(engine::Ref*)> callback);
    void StopShowGetMoeny();
    engine::Label* getRewardLabel() const { return rewardLabel_; }
    int getRewardPulses() const { return rewardPulses_; }
    float getRewardSeconds() const { return rewardSeconds_; }

    static void RefreshMoney();

    bool isBonusShown() const { return bonus_; }

    // --- win and feature effects (ZQAnimationEffects.cpp) ---
    // The queue steps among them end by one "N_SLOTFINISHCALLBACK" at their
    // time; the others post none.
    static constexpr float kRomanBigWin = 4.1f;
    void ShowBigWin();
    void ShowFiveLine();
    void ShowMul(int multiplier);
    // True when the banner was up already (then only its number changes and
    // the caller ends the step).
    bool ShowFree(int count);
    void ShowFreeMul(int count, const engine::Vec2& start);
    void removeFree();
    void JackPotEffect(int amount);
    void ShowPropsChipsMul(const engine::Vec2& start);
    // Flies a copy of a bonus symbol to the middle; the first to arrive while
    // the bonus flag is set clears it and posts "N_TOFURIT".
    void ShowBouns(Card* cell);
    void setBonusShown(bool on) { bonus_ = on; }
    // The free-spin light frame; `row` is the table's "pel_light" (may be null).
    void ShowLightEj(engine::Node* row);
    void RemoveFreeRunLbl(engine::Node* row);
    void setFreeLabel(const std::string& text);
    // The "vampire" entry into free spins; `callback` runs once at its end.
    void showBloodTooth(std::function<void()> callback);
    engine::Node* getLightNode() const { return lightNode_; }

protected:
    ~ZQAnimation() override;

private:
    void GetChipsRoll(float dt);
    void GoldRun(float dt);
    void GoldClose();
    void showValue(engine::Label* label, double value);
    void endStepAfter(float seconds);
    void showRomanBigWin(engine::Node* holder);
    void restoreLightRow(engine::Node* row);

    bool bonus_ = false;

    float rate_ = 0;
    float labelScale_ = 1.0f;
    float current_ = 0;
    int final_ = 0;
    float factor_ = 0;
    int bet_ = 0;
    float countSeconds_ = 0;
    bool counting_ = false;
    engine::Label* chipLabel_ = nullptr;

    bool postAtEnd_ = true;
    std::function<void(engine::Ref*)> rewardCallback_;
    int rewardTarget_ = 0;
    float rewardRate_ = 0;
    float rewardCurrent_ = 0;
    engine::Label* rewardLabel_ = nullptr;
    int unit_ = 0;
    int rewardPulses_ = 0;
    float rewardSeconds_ = 0;

    engine::RefPtr<engine::Timeline> chipTimeline_;

    // Nothing creates the free-run label; the light frame is ShowLightEj's.
    engine::Node* freeRunLabel_ = nullptr;
    engine::Node* freeRunText_ = nullptr;
    engine::Node* lightNode_ = nullptr;
};
