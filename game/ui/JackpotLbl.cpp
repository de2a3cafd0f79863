/*
 * Runs a repeating count-up on a label it retains. init derives the start value and the speed from
 * target, ratio and seconds; update then advances the value once per frame and passes it to show,
 * which writes it as a whole number.
 */
#include "game/ui/JackpotLbl.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/widgets/UILabelParent.h"
#include "game/framework/SlotFunction.h"

JackpotLbl* JackpotLbl::create(engine::UILabelParent* label, float target, float ratio, float seconds) {
    return engine::createAutoreleased<JackpotLbl>(label, target, ratio, seconds);
}

bool JackpotLbl::init(engine::UILabelParent* label, float target, float ratio, float seconds) {
    if (!Node::init()) return false;
    label_.reset(label);
    target_ = target;
    // Ratios are decimal literals (0.9); undo the float's binary error so that
    // 90 % of a round amount is that round amount.
    ratio_ = std::round(static_cast<double>(ratio) * 1e6) / 1e6;
    seconds_ = seconds > 0 ? seconds : 1;
    // For target 1000, ratio 0.9 and 10 seconds the climb starts at 900 and gains 10 per second.
    current_ = target_ * ratio_;
    rate_ = target_ * (1 - ratio_) / seconds_;
    show(current_);
    scheduleUpdate();
    return true;
}

// The new speed applies at once to the climb in progress, from whatever value it has reached.
void JackpotLbl::setTargetMoney(float target) {
    target_ = target;
    rate_ = target_ * (1 - ratio_) / seconds_;
}

void JackpotLbl::update(float dt) {
    if (current_ < target_) {
        current_ += dt * rate_;
        show(current_);
    } else {
        show(target_);
        current_ = target_ * ratio_;
    }
}

void JackpotLbl::show(double value) {
    if (!label_) return;
    double whole = std::trunc(value);
    // Casting NaN or a value beyond int's range is undefined behaviour, so NaN becomes 0 and the
    // rest is clamped first.
    int n = static_cast<int>(std::isnan(whole) ? 0.0 : std::clamp(whole, double(INT_MIN), double(INT_MAX)));
    label_->setUILabelString(SlotFunction::convertToString(n));
}
