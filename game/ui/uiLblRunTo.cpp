/*
 * Counts a label's number towards a target, one step per frame. A create or setLbl call stores
 * target, format and pace, startWithTarget derives rate and direction from the current value, and
 * step moves the value and writes its text. Starting and retargeting both clear done_ and
 * recompute up_, which step needs to tell whether the target still lies ahead.
 */
#include "game/ui/uiLblRunTo.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Ref.h"
#include "engine/widgets/UILabelParent.h"
#include "game/framework/SlotFunction.h"

uiLblRunTo* uiLblRunTo::create(int from, int to, LblType format, int limit, int speed) {
    return create(0.0f, from, to, format, limit, speed);
}

uiLblRunTo* uiLblRunTo::create(float seconds, int from, int to, LblType format, int limit, int speed) {
    return engine::createAutoreleased<uiLblRunTo>(seconds, from, to, format, limit, speed);
}

bool uiLblRunTo::init(float seconds, int from, int to, LblType format, int limit, int speed) {
    initWithDuration(seconds);
    seconds_ = seconds;
    current_ = from;
    target_value_ = to;
    speedOrRate_ = speed;
    limit_ = limit;
    format_ = format;
    setTag(kActionTag);
    return true;
}

void uiLblRunTo::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = false;
    // With a duration this becomes units per second: 0 to 100 in 4 s gives 25. With none it stays
    // the factor given as speed.
    if (seconds_ != 0) speedOrRate_ = (target_value_ - current_) / seconds_;
    up_ = target_value_ > current_;
}

void uiLblRunTo::setLbl(int to, int seconds, int speed, int limit) {
    target_value_ = to;
    limit_ = limit;
    seconds_ = seconds;
    done_ = false;
    speedOrRate_ = seconds != 0 ? (target_value_ - current_) / seconds : speed;
    up_ = target_value_ > current_;
}

void uiLblRunTo::ensureRunningOn(engine::UILabelParent* label) {
    if (!label || label->getActionByTag(kActionTag) == this) return;
    label->runAction(this);
}

void uiLblRunTo::step(float dt) {
    auto* label = dynamic_cast<engine::UILabelParent*>(getTarget());
    if (done_ || !label) return;
    if (notThere()) {
        if (seconds_ != 0) {
            current_ += dt * speedOrRate_;
        } else {
            // Speed 2 and dt 0.1 from 0 to 100 add 20, then 16 of the remaining 80, so the count
            // slows down.
            double delta = (target_value_ - current_) * dt * speedOrRate_;
            // Below one unit, one unit: the count ends exactly on the target.
            if (std::fabs(delta) < 1.0) delta = up_ ? 1.0 : -1.0;
            current_ += delta;
        }
    } else {
        done_ = true;
        current_ = target_value_;
    }
    label->setUILabelString(format(current_, format_, limit_));
}

std::string uiLblRunTo::format(double v, LblType type, int limit) {
    double whole = std::trunc(v);
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined.
    int n = static_cast<int>(std::isnan(whole) ? 0.0 : std::clamp(whole, double(INT_MIN), double(INT_MAX)));
    switch (type) {
    case Comma: return SlotFunction::convertEnNub(n);
    case LenPlain: return SlotFunction::convertEnNubLen(n, limit, false);
    case LenComma: return SlotFunction::convertEnNubLen(n, limit, true);
    case ShortPlain: return SlotFunction::convertStrShot(n, false);
    case ShortComma: return SlotFunction::convertStrShot(n, true);
    default: return std::to_string(n);
    }
}

uiLblRunTo* uiLblRunTo::clone() const {
    // create takes ints, so the doubles are copied afterwards to keep their fractions.
    // startWithTarget sets up_ and done_.
    auto* copy = create(static_cast<float>(seconds_), 0, 0, format_, limit_, 0);
    copy->current_ = current_;
    copy->target_value_ = target_value_;
    copy->speedOrRate_ = speedOrRate_;
    return copy;
}
