#pragma once
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {
class UILabelParent;
}

// An invisible node that makes a jackpot amount creep up on a label: each cycle
// climbs from ratio x target to the target in `seconds`, shows the target for
// one frame and starts again. Add it next to the label it drives.
class JackpotLbl : public engine::Node {
public:
    static JackpotLbl* create(engine::UILabelParent* label, float target, float ratio, float seconds);
    bool init(engine::UILabelParent* label, float target, float ratio, float seconds);

    // The current value is kept; a target below it restarts on the next frame.
    void setTargetMoney(float target);
    void update(float dt) override;

    double getCurrent() const { return current_; }

protected:
    ~JackpotLbl() override = default;

private:
    void show(double value);

    double rate_ = 0;
    double current_ = 0;
    double target_ = 0;
    double ratio_ = 0;
    double seconds_ = 1;
    // Retained: a label removed before this node must not be left dangling.
    engine::RefPtr<engine::UILabelParent> label_;
};
