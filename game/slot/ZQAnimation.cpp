/*
 * Runs two number counts drawn with bitmap-font labels, a win counter and a reward counter, plus
 * the chip stack that falls during a win. ShowGetChips sets a start value and a rate, GetChipsRoll
 * advances them frame by frame, and a delayed action on the label calls ChipsFinish, which
 * quickChip can bring forward. ChipsEndMove flies the label away and forgets it, so the next count
 * builds a new one. The reward count keeps separate state: ShowGetMoney starts GoldRun for the
 * digits and a timer for GoldClose, which reports the end.
 */
#include "game/slot/ZQAnimation.h"

#include <cstdio>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Label.h"
#include "engine/services/BoxedBool.h"
#include "engine/widgets/LayoutLoader.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/slot/CountMath.h"

namespace {
// Key of the timer that stops the fall sound; RemoveChipdown and quickChipdown cancel it by this
// key when they stop the sound early.
constexpr const char* kChipSoundKey = "ChipdownSound";
// Resting scale after each reward pulse, indexed by pulse number in ShowGetMoney. A reward tier
// may therefore have at most six pulses; a longer one needs more entries here.
constexpr float kRewardScales[] = {1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f};
} // namespace

ZQAnimation::~ZQAnimation() = default;

bool ZQAnimation::init() {
    if (!Node::init()) return false;
    // Arms the flag that ShowBouns clears when the first bonus symbol arrives.
    bonus_ = true;
    return true;
}

// The timers capture a raw this, so they are dropped when the node leaves the screen. Whatever
// still waits on one, such as GoldClose, does not run.
void ZQAnimation::onExit() {
    stopAllActions();
    unscheduleAllCallbacks();
    Node::onExit();
}

// Takes a double so that int totals and float running values both pass through without loss. A
// null label is skipped, which lets callers go on after the label has flown off.
void ZQAnimation::showValue(engine::Label* label, double value) {
    if (!label) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", CountMath::shown(value));
    label->setString(text);
}

void ZQAnimation::RefreshMoney() { ZQNotification::post("N_SETMONEY"); }

// --- win counter ---

void ZQAnimation::ShowGetChips(int bet, int amount, int finalValue, std::function<void()> callback) {
    const float ratio = CountMath::winRatio(bet, amount);
    const float seconds = CountMath::countSeconds(ratio);
    ZQSound::getInstance()->playrEffic(effic_ChipCollect);
    factor_ = CountMath::stepFactor(ratio);
    final_ = finalValue;
    bet_ = bet;
    countSeconds_ = seconds;
    counting_ = true;
    // A label left from an earlier count is reused with its grown scale; labelScale_ goes back to
    // 1 only with a new label.
    if (!chipLabel_) {
        labelScale_ = 1.0f;
        chipLabel_ = engine::Label::createWithBMFont(kChipFont, "0");
        if (chipLabel_) {
            chipLabel_->setPosition(kCounterX, kCounterY);
            chipLabel_->setScale(0.8f);
            engine::Action* grow = engine::Scale::to(0.3f, 1.0f);
            grow->setTag(kScaleTag);
            chipLabel_->runAction(grow);
            addChild(chipLabel_, 1);
        }
    }
    if (chipLabel_) {
        // A count continued on the same label replaces the pending finish, so each count ends once.
        chipLabel_->stopActionByTag(kFinishTag);
        engine::Action* finish = engine::Sequence::create(
            {engine::Delay::create(seconds + 0.1f), engine::Call::create([this, callback] { ChipsFinish(callback); })});
        finish->setTag(kFinishTag);
        chipLabel_->runAction(finish);
    }
    // Units per second, negative when the amount is. With amount 600, finalValue 1600 and 3
    // seconds, the count starts at 1000 and gains 200 a second.
    rate_ = static_cast<float>(amount) / seconds;
    current_ = static_cast<float>(finalValue) - static_cast<float>(amount);
    // With a zero rate neither stop test in GetChipsRoll could come true, so the count ends here.
    // ChipsFinish also stops the finish action queued above, which keeps the end single.
    if (rate_ == 0) {
        ChipsFinish(callback);
        return;
    }
    schedule([this](float dt) { GetChipsRoll(dt); }, 0, kRollKey);
}

// Advances the win count by one frame. The stop test covers both directions and only ends the
// rolling; the finish action on the label still reports the end.
void ZQAnimation::GetChipsRoll(float dt) {
    const float target = static_cast<float>(final_);
    if ((rate_ > 0 && current_ > target) || (rate_ < 0 && current_ < target)) {
        current_ = target;
        showValue(chipLabel_, final_);
        unschedule(kRollKey);
        return;
    }
    const float prev = current_;
    const float step = CountMath::stepSize(bet_, factor_);
    current_ = prev + rate_ * dt;
    // Pulses when the value crosses a multiple of the step. labelScale_ holds the resting scale,
    // so an interrupted pulse snaps to it first; from 1.0 the label dips to 0.75 and then grows to
    // the next resting scale.
    if (chipLabel_ && CountMath::crossesStep(prev, current_, step)) {
        chipLabel_->stopActionByTag(kScaleTag);
        const float old = labelScale_;
        chipLabel_->setScale(old);
        labelScale_ = CountMath::nextScale(old);
        engine::Action* pulse =
            engine::Sequence::create({engine::Scale::to(0.1f, old - 0.25f), engine::Scale::to(0.15f, labelScale_)});
        pulse->setTag(kScaleTag);
        chipLabel_->runAction(pulse);
    }
    showValue(chipLabel_, current_);
}

// The callback is taken by value because stopping kFinishTag can release the very action whose
// lambda holds the original. The reference to this keeps the node alive if the callback or a
// listener removes it from the screen.
void ZQAnimation::ChipsFinish(std::function<void()> callback) {
    engine::RefPtr<ZQAnimation> hold(this);
    if (chipLabel_) {
        chipLabel_->stopActionByTag(kScaleTag);
        chipLabel_->stopActionByTag(kFinishTag);
    }
    current_ = static_cast<float>(final_);
    // Shows the int total, not current_: a float cannot hold every integer above 16,777,216.
    showValue(chipLabel_, final_);
    unschedule(kRollKey);
    counting_ = false;
    ZQNotification::post("N_SLOTJACKPOTEFFECT", engine::BoxedBool::create(false));
    if (callback) callback();
    else ZQNotification::post("N_SLOTFINISHCALLBACK");
}

void ZQAnimation::FinishChips() {
    showValue(chipLabel_, final_);
    ChipsFinish(nullptr);
}

void ZQAnimation::quickChip() {
    if (!counting_) return;
    quickChipdown();
    if (chipLabel_) {
        // Without this stop the pending finish would run later and end the same count a second
        // time.
        chipLabel_->stopActionByTag(kScaleTag);
        chipLabel_->stopActionByTag(kFinishTag);
    }
    showValue(chipLabel_, final_);
    // Has to come before ChipsFinish, which sets current_ to final_ and so wipes out the distance
    // still to count that this scale is worked out from.
    labelScale_ = CountMath::quickScale(labelScale_, final_, current_, bet_, factor_);
    if (chipLabel_) chipLabel_->setScale(labelScale_);
    unschedule(kRollKey);
    ChipsFinish(nullptr);
}

void ZQAnimation::ChipsEndMove(float delay, const engine::Vec2& target, float duration, int, int) {
    if (!chipLabel_) return;
    showValue(chipLabel_, final_);
    const engine::Vec2 to = convertToNodeSpace(target);
    chipLabel_->runAction(engine::Sequence::create(
        {engine::Delay::create(delay),
         engine::Parallel::create({engine::Move::to(duration, to), engine::Scale::to(duration, 0)}),
         engine::Call::create([] { RefreshMoney(); }), engine::Detach::create()}));
    // The parent keeps the label until the sequence detaches it. Clearing the pointer now lets a
    // new count start with its own label during the flight.
    chipLabel_ = nullptr;
}

// --- chip stack ---

void ZQAnimation::ShowChipdown(const engine::Vec2& position) {
    engine::Node* stack = engine::LayoutLoader::loadNode(kChipStack);
    if (!stack) return;
    stack->setPosition(convertToNodeSpace(position));
    stack->setName(kChipStackName);
    addChild(stack, -1);
    chipTimeline_.reset(engine::LayoutLoader::loadTimeline(kChipStack));
    float seconds = 0;
    if (chipTimeline_) {
        stack->runAction(chipTimeline_.get());
        chipTimeline_->gotoFrameAndPlay(0, false);
        // Frames times seconds per frame: 90 frames at 1/60 s give 1.5 s. Without a timeline it
        // stays 0 and the sound stops at the timer's first chance.
        seconds = chipTimeline_->getDuration() * chipTimeline_->getFrameInterval();
    }
    ZQSound::getInstance()->playrEffic(effic_ChipFall);
    scheduleOnce([](float) { ZQSound::getInstance()->stopEffic(effic_ChipFall); }, seconds, kChipSoundKey);
}

void ZQAnimation::RemoveChipdown(const engine::Vec2& target) {
    if (engine::Node* stack = getChildByName(kChipStackName)) {
        if (chipTimeline_) chipTimeline_->gotoFrameAndPause(chipTimeline_->getDuration());
        chipTimeline_.reset();
        // The chips are children of the stack, so the target is converted into the stack's space,
        // not this node's.
        const engine::Vec2 to = stack->convertToNodeSpace(target);
        for (engine::Node* chip : stack->getChildren()) {
            chip->runAction(engine::Sequence::create(
                {engine::Parallel::create({engine::Move::to(kStackFly, to), engine::Scale::to(kStackFly, 0.1f)}),
                 engine::Visibility::hide()}));
        }
        stack->runAction(engine::Sequence::create({engine::Delay::create(kStackFly), engine::Detach::create()}));
        // The stack stays on screen for the 0.7 s flight. Without its name it is not found again
        // by a second call, and a new stack can take the name meanwhile.
        stack->setName("");
    }
    unschedule(kChipSoundKey);
    ZQSound::getInstance()->stopEffic(effic_ChipFall);
}

void ZQAnimation::quickChipdown() {
    if (chipTimeline_) chipTimeline_->gotoFrameAndPause(chipTimeline_->getDuration());
    unschedule(kChipSoundKey);
    ZQSound::getInstance()->stopEffic(effic_ChipFall);
}

// --- reward count-up ---

void ZQAnimation::ShowGetMoney(int unit, int value, bool postAtEnd, std::function<void(engine::Ref*)> callback,
                               const std::string& font, const engine::Vec2& position, float scale, int start) {
    rewardCallback_ = std::move(callback);
    postAtEnd_ = postAtEnd;
    unit_ = unit;
    // A start of 0 means a fresh count with a new label; any other start carries on with the label
    // that is there, in the font it already has.
    if (rewardLabel_ && start == 0) {
        rewardLabel_->removeFromParent();
        rewardLabel_ = nullptr;
    }
    if (!rewardLabel_) {
        rewardLabel_ = engine::Label::createWithBMFont(font, "0");
        if (rewardLabel_) addChild(rewardLabel_);
    }
    if (rewardLabel_) {
        rewardLabel_->setScale(scale);
        rewardLabel_->setPosition(convertToNodeSpace(position));
    }
    const CountMath::RewardTier tier = CountMath::rewardTier(CountMath::rewardRatio(value, unit));
    rewardPulses_ = tier.pulses;
    rewardSeconds_ = tier.seconds;
    if (tier.pulses > 0) ZQSound::getInstance()->playrEffic(effic_ChipCollect);
    rewardCurrent_ = static_cast<float>(start);
    rewardTarget_ = value;
    if (tier.seconds > 0) {
        rewardRate_ = static_cast<float>(value) / tier.seconds;
        ZQSound::getInstance()->playrEffic(effic_ChipFall);
        schedule([this](float dt) { GoldRun(dt); }, 0, kGoldRunKey);
    } else {
        // No count time: the value shows at once.
        rewardRate_ = 0;
        rewardCurrent_ = static_cast<float>(value);
        showValue(rewardLabel_, value);
    }
    if (rewardLabel_ && tier.pulses > 0) {
        std::vector<engine::FiniteTimeAction*> pulses;
        // The waits split the count time into pulses + 1 parts. With 3 pulses over 4 s each wait
        // is 1 s and each pulse 0.2 s, so the last one ends at 3.6 s; at scale 1 they settle at
        // 1.0, 1.1 and 1.2.
        for (int i = 0; i < tier.pulses; ++i) {
            pulses.push_back(engine::Delay::create(tier.seconds / static_cast<float>(tier.pulses + 1)));
            pulses.push_back(engine::Ease::out(engine::Scale::by(0.1f, 0.6f), 2));
            pulses.push_back(engine::Ease::in(engine::Scale::to(0.1f, scale * kRewardScales[i]), 2));
        }
        rewardLabel_->runAction(engine::Sequence::create(pulses));
    }
    // The end is reported by this timer, half a second after the count time, and does not depend
    // on GoldRun or on the label.
    scheduleOnce([this](float) { GoldClose(); }, tier.seconds + 0.5f, kGoldCloseKey);
}

// The second test lets the frame that reaches the target fall through to the end, where the exact
// target replaces any overshoot.
void ZQAnimation::GoldRun(float dt) {
    if (rewardCurrent_ < static_cast<float>(rewardTarget_)) {
        rewardCurrent_ += dt * rewardRate_;
        showValue(rewardLabel_, rewardCurrent_);
        if (rewardCurrent_ < static_cast<float>(rewardTarget_)) return;
    }
    ZQSound::getInstance()->stopEffic(effic_ChipFall);
    unschedule(kGoldRunKey);
    showValue(rewardLabel_, rewardTarget_);
}

void ZQAnimation::GoldClose() {
    engine::RefPtr<ZQAnimation> hold(this);
    if (rewardCallback_) {
        // Moved out and cleared before the call, since the callback may start another
        // ShowGetMoney, whose new callback must not be overwritten afterwards.
        auto callback = std::move(rewardCallback_);
        rewardCallback_ = nullptr;
        callback(this);
    } else if (postAtEnd_) {
        ZQNotification::post("N_SLOTJACKPOTEFFECT", engine::BoxedBool::create(false));
        ZQNotification::post("N_SLOTFINISHCALLBACK");
    }
}

void ZQAnimation::Gold_Fly(float delay, const engine::Vec2& target, float duration,
                           std::function<void(engine::Ref*)> callback) {
    if (rewardLabel_) {
        showValue(rewardLabel_, rewardTarget_);
        // The sequence runs on this label, so the raw pointer is still good when the call hands it
        // to the callback, just before the detach.
        engine::Label* label = rewardLabel_;
        label->runAction(engine::Sequence::create(
            {engine::Delay::create(delay),
             engine::Parallel::create(
                 {engine::Move::to(duration, convertToNodeSpace(target)), engine::Scale::to(duration, 0.1f)}),
             engine::Call::create([callback, label] {
                 if (callback) callback(label);
                 else RefreshMoney();
             }),
             engine::Detach::create()}));
    }
    unschedule(kGoldRunKey);
    rewardLabel_ = nullptr;
}

// Drops the label, the digits and the sound. The GoldClose timer is left running, so the end is
// still reported at its time.
void ZQAnimation::StopShowGetMoeny() {
    removeChildByTag(kRewardExtraTag);
    if (rewardLabel_) rewardLabel_->removeFromParent();
    rewardLabel_ = nullptr;
    unschedule(kGoldRunKey);
    ZQSound::getInstance()->stopEffic(effic_ChipFall);
}
