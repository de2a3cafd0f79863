#pragma once
#include "engine/actions/Action.h"
#include "engine/core/Ref.h"

namespace engine {

// Curves that reshape an action's time. Every curve maps 0 to 0 and 1 to 1; the
// back and elastic ones leave 0..1 on the way (the action overshoots).
enum class EaseCurve {
    In, Out, InOut,                 // power curves with a rate (t^rate)
    SineIn, SineOut, SineInOut,
    BackIn, BackOut, BackInOut,     // pull back, or overshoot, by a fixed amount
    ElasticIn, ElasticOut, ElasticInOut,  // a decaying spring; the parameter is its period
    BounceIn, BounceOut, BounceInOut,
};

// Wraps an interval action and feeds it eased time.
class Ease : public ActionInterval {
public:
    // The parameter is the rate for In, Out and InOut and the period for the
    // elastic curves; the other curves ignore it.
    static Ease* create(EaseCurve curve, ActionInterval* inner, float parameter = 0.0f);
    static Ease* in(ActionInterval* inner, float rate) { return create(EaseCurve::In, inner, rate); }
    static Ease* out(ActionInterval* inner, float rate) { return create(EaseCurve::Out, inner, rate); }
    static Ease* inOut(ActionInterval* inner, float rate) { return create(EaseCurve::InOut, inner, rate); }
    static Ease* sineIn(ActionInterval* inner) { return create(EaseCurve::SineIn, inner); }
    static Ease* sineOut(ActionInterval* inner) { return create(EaseCurve::SineOut, inner); }
    static Ease* sineInOut(ActionInterval* inner) { return create(EaseCurve::SineInOut, inner); }
    static Ease* backIn(ActionInterval* inner) { return create(EaseCurve::BackIn, inner); }
    static Ease* backOut(ActionInterval* inner) { return create(EaseCurve::BackOut, inner); }
    static Ease* backInOut(ActionInterval* inner) { return create(EaseCurve::BackInOut, inner); }
    static Ease* elasticIn(ActionInterval* inner, float period = 0.3f) { return create(EaseCurve::ElasticIn, inner, period); }
    static Ease* elasticOut(ActionInterval* inner, float period = 0.3f) { return create(EaseCurve::ElasticOut, inner, period); }
    static Ease* elasticInOut(ActionInterval* inner, float period = 0.45f) {
        return create(EaseCurve::ElasticInOut, inner, period);
    }
    static Ease* bounceIn(ActionInterval* inner) { return create(EaseCurve::BounceIn, inner); }
    static Ease* bounceOut(ActionInterval* inner) { return create(EaseCurve::BounceOut, inner); }
    static Ease* bounceInOut(ActionInterval* inner) { return create(EaseCurve::BounceInOut, inner); }

    // The curve itself, for `t` in 0..1.
    static float apply(EaseCurve curve, float t, float parameter);

    bool init(EaseCurve curve, ActionInterval* inner, float parameter);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    Ease* clone() const override;
    // The inner action reversed under the mirrored curve (in and out swap).
    Ease* reverse() const override;

    EaseCurve getCurve() const { return curve_; }
    float getParameter() const { return parameter_; }
    ActionInterval* getInner() const { return inner_.get(); }

private:
    EaseCurve curve_ = EaseCurve::In;
    float parameter_ = 0;
    RefPtr<ActionInterval> inner_;
};

} // namespace engine
