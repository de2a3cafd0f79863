/*
 * Bends the time of an interval action. ActionInterval::step() works out the even fraction of time
 * gone, apply() maps it through the chosen curve, and the result goes to the inner action's
 * update(). The inner action's own step() is not used, so the Ease alone keeps the time and
 * decides the end. Back and elastic curves leave the range 0 to 1 on the way, and the inner action
 * must cope with that.
 */
#include "engine/actions/EaseActions.h"

#include <cmath>

namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;
// How far the back curves pull back (about 10 % of the way).
constexpr double kBack = 1.70158;

double bounceOut(double t) {
    // Four falling arcs, each lower than the last, landing at 1.
    constexpr double k = 7.5625, w = 2.75;
    // As 2.75 squared is 7.5625, the first arc reaches exactly 1 at t = 1 / 2.75. Each later shift
    // centres its arc, and the added constant is its lowest point: the second dips to 0.75 and is
    // back at 1 on both sides.
    if (t < 1 / w) return k * t * t;
    if (t < 2 / w) { t -= 1.5 / w; return k * t * t + 0.75; }
    if (t < 2.5 / w) { t -= 2.25 / w; return k * t * t + 0.9375; }
    t -= 2.625 / w;
    return k * t * t + 0.984375;
}

// Starts at exactly 0, but at t = 1 it is only within about 0.001 of 1, which is why apply()
// handles the ends itself. The period must not be zero.
double elasticOut(double t, double period) {
    return std::pow(2.0, -10 * t) * std::sin((t - period / 4) * 2 * kPi / period) + 1;
}

// `p` is the rate for the power curves and the period for the elastic ones; the others ignore it.
// With p = 2, t = 0.5 gives 0.25 for In and about 0.71 for Out.
double curveValue(EaseCurve curve, double t, double p) {
    switch (curve) {
    case EaseCurve::In: return std::pow(t, p);
    case EaseCurve::Out: return std::pow(t, 1 / p);
    case EaseCurve::InOut:
        t *= 2;
        return t < 1 ? 0.5 * std::pow(t, p) : 1 - 0.5 * std::pow(2 - t, p);
    case EaseCurve::SineIn: return 1 - std::cos(t * kPi / 2);
    case EaseCurve::SineOut: return std::sin(t * kPi / 2);
    case EaseCurve::SineInOut: return 0.5 * (1 - std::cos(t * kPi));
    // Negative at first: t = 0.5 gives about -0.088.
    case EaseCurve::BackIn: return t * t * ((kBack + 1) * t - kBack);
    case EaseCurve::BackOut: t -= 1; return t * t * ((kBack + 1) * t + kBack) + 1;
    case EaseCurve::BackInOut: {
        constexpr double s = kBack * 1.525;
        t *= 2;
        // Both halves give 0.5 in the middle, so the curve has no jump there.
        if (t < 1) return 0.5 * t * t * ((s + 1) * t - s);
        t -= 2;
        return 0.5 * t * t * ((s + 1) * t + s) + 1;
    }
    // An In curve made from its Out curve by turning it half round: 1 - f(1 - t).
    case EaseCurve::ElasticIn: return 1 - elasticOut(1 - t, p);
    case EaseCurve::ElasticOut: return elasticOut(t, p);
    case EaseCurve::ElasticInOut:
        return t < 0.5 ? 0.5 * (1 - elasticOut(1 - 2 * t, p)) : 0.5 * elasticOut(2 * t - 1, p) + 0.5;
    case EaseCurve::BounceIn: return 1 - bounceOut(1 - t);
    case EaseCurve::BounceOut: return bounceOut(t);
    case EaseCurve::BounceInOut: return t < 0.5 ? 0.5 * (1 - bounceOut(1 - 2 * t)) : 0.5 * bounceOut(2 * t - 1) + 0.5;
    }
    return t;
}

// A reversed action that started slowly must end slowly, so In and Out change places. The InOut
// curves are symmetric and stay as they are.
EaseCurve mirrored(EaseCurve c) {
    switch (c) {
    case EaseCurve::In: return EaseCurve::Out;
    case EaseCurve::Out: return EaseCurve::In;
    case EaseCurve::SineIn: return EaseCurve::SineOut;
    case EaseCurve::SineOut: return EaseCurve::SineIn;
    case EaseCurve::BackIn: return EaseCurve::BackOut;
    case EaseCurve::BackOut: return EaseCurve::BackIn;
    case EaseCurve::ElasticIn: return EaseCurve::ElasticOut;
    case EaseCurve::ElasticOut: return EaseCurve::ElasticIn;
    case EaseCurve::BounceIn: return EaseCurve::BounceOut;
    case EaseCurve::BounceOut: return EaseCurve::BounceIn;
    default: return c;
    }
}

float defaultParameter(EaseCurve c) {
    switch (c) {
    case EaseCurve::In:
    case EaseCurve::Out:
    case EaseCurve::InOut: return 2.0f;
    case EaseCurve::ElasticIn:
    case EaseCurve::ElasticOut: return 0.3f;
    case EaseCurve::ElasticInOut: return 0.45f;
    default: return 0.0f;
    }
}

} // namespace

// Values outside 0 to 1, such as those from an outer ease, pass through unchanged. The parameter
// is used as given; the usual value is filled in only by init().
float Ease::apply(EaseCurve curve, float t, float parameter) {
    // Exact ends: a sequence under the ease must see 1 to run its last part.
    if (t <= 0.0f || t >= 1.0f) return t;
    return static_cast<float>(curveValue(curve, t, parameter));
}

Ease* Ease::create(EaseCurve curve, ActionInterval* inner, float parameter) {
    return createAutoreleased<Ease>(curve, inner, parameter);
}

bool Ease::init(EaseCurve curve, ActionInterval* inner, float parameter) {
    if (!inner) return false;
    curve_ = curve;
    // A rate or period of zero (or less) means the usual one for the curve.
    parameter_ = parameter > 0 ? parameter : defaultParameter(curve);
    inner_.reset(inner);
    // The duration is read once here, so a later change to the inner action's duration does not
    // reach the ease.
    return initWithDuration(inner->getDuration());
}

void Ease::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Ease::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void Ease::update(float t) { inner_->update(apply(curve_, t, parameter_)); }

Ease* Ease::clone() const { return create(curve_, inner_->clone(), parameter_); }

Ease* Ease::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(mirrored(curve_), r, parameter_) : nullptr;
}

} // namespace engine
