#pragma once
#include <string>

#include "engine/actions/Action.h"

namespace engine {
class UILabelParent;
}

// Rolls a number on any label widget (system font, atlas, bitmap font) through
// UILabelParent::setUILabelString. It never ends on its own (isDone is false):
// after reaching its target it idles until retargeted.
//
// Values are doubles, so counts above 2^24 keep every unit.
//
// Whoever retargets it keeps a reference (retain or RefPtr) and, since stopping
// the label's actions drops it from the label, calls ensureRunningOn(label)
// before each retarget: the count then continues from the value shown.
class uiLblRunTo : public engine::ActionInterval {
public:
    // Number format of the shown integer part.
    enum LblType : int { Plain = 0, Comma = 1, LenPlain = 2, LenComma = 3, ShortPlain = 4, ShortComma = 5 };
    static constexpr int kActionTag = 0x4C424C;  // at most one per label

    // Speed form: each second covers `speed` times the remaining distance.
    static uiLblRunTo* create(int from, int to, LblType format, int limit, int speed);
    // Linear over `seconds` when it is not 0, else the speed form.
    static uiLblRunTo* create(float seconds, int from, int to, LblType format, int limit, int speed);
    bool init(float seconds, int from, int to, LblType format, int limit, int speed);

    void setLbl(int to, int seconds, int speed, int limit);
    void setLbl(int to, int seconds) { setLbl(to, seconds, static_cast<int>(speedOrRate_), limit_); }
    void setLbl(int to, int seconds, int limit) { setLbl(to, seconds, static_cast<int>(speedOrRate_), limit); }
    void setLblBySpeed(int to, int speed, int limit) { setLbl(to, 0, speed, limit); }
    void setLblBySpeed(int to, int speed) { setLbl(to, 0, speed, limit_); }

    // Runs this action on `label` again when the label no longer runs it.
    void ensureRunningOn(engine::UILabelParent* label);

    // The text of v in a format (v clamped to the int range first).
    static std::string format(double v, LblType type, int limit);

    uiLblRunTo* clone() const override;
    uiLblRunTo* reverse() const override { return nullptr; }
    bool isDone() const override { return false; }
    void startWithTarget(engine::Node* target) override;
    void step(float dt) override;

    double getCurrent() const { return current_; }
    double getTargetValue() const { return target_value_; }
    bool isFinished() const { return done_; }
    int getLimit() const { return limit_; }

private:
    bool notThere() const { return up_ ? current_ < target_value_ : current_ > target_value_; }

    double seconds_ = 0;
    double current_ = 0;
    double target_value_ = 0;
    double speedOrRate_ = 0;
    int limit_ = 0;
    bool done_ = false;
    bool up_ = false;
    LblType format_ = Plain;
};
