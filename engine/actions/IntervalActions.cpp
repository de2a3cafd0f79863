/*
 * Implements actions that change a node's position, scale, rotation, opacity or colour over time,
 * plus a plain delay. The factories hand their values and a "to" or "by" choice to init;
 * startWithTarget then captures the node's current state and derives the change from it, and
 * update computes the state for a given t from that capture. So startWithTarget must run before
 * update, with a non-null target. Eased time can leave 0..1, and the formulas then simply
 * extrapolate. Callers of reverse must be ready for null from the "to" forms.
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {
namespace {

// Rounds before clamping, so 127.6 gives 128. The clamp matters when eased time overshoots: 280
// becomes 255 and -3 becomes 0, where a bare cast of an out-of-range value would be undefined.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Turn from `from` to `to` the short way, in (-180, 180].
float shortTurn(float from, float to) {
    // fmod keeps the sign of the difference and leaves it within one turn either way, so one
    // correction is enough. From 340 to 0 gives -340, then +20; from 10 to 350 gives 340, then
    // -20. Exactly -180 becomes +180, which keeps half turns in one direction.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

} // namespace

// --- Delay ---

Delay* Delay::create(float duration) { return createAutoreleased<Delay>(duration); }
Delay* Delay::clone() const { return create(duration_); }
Delay* Delay::reverse() const { return create(duration_); }

// --- Move ---

Move* Move::to(float duration, const Vec2& position) { return createAutoreleased<Move>(duration, position, false); }
Move* Move::by(float duration, const Vec2& offset) { return createAutoreleased<Move>(duration, offset, true); }

bool Move::init(float duration, const Vec2& value, bool relative) {
    value_ = value;
    relative_ = relative;
    return initWithDuration(duration);
}

void Move::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both start out equal, so the first relative update sees no outside movement.
    start_ = last_ = target->getPosition();
    delta_ = relative_ ? value_ : value_ - start_;
}

void Move::update(float t) {
    if (!target_) return;
    if (relative_) {
        // Whatever moved the node since the last write is folded into the start. With an offset of
        // 100 from x = 0, this action writes 50 at t = 0.5; if something else then shifts the node
        // to 60, start_ becomes 10 and t = 1 writes 110. last_ must hold exactly what was written,
        // or the action would count its own movement as outside movement.
        start_ += target_->getPosition() - last_;
        last_ = start_ + delta_ * t;
    } else {
        // Assigning the value itself at t = 1 avoids the rounding error of start plus delta.
        last_ = t == 1.0f ? value_ : start_ + delta_ * t;
    }
    target_->setPosition(last_);
}

// Copies what was asked for, not the progress, so a clone captures its own start when it runs.
Move* Move::clone() const { return createAutoreleased<Move>(duration_, value_, relative_); }
Move* Move::reverse() const { return relative_ ? by(duration_, -value_) : nullptr; }

// --- Scale ---

Scale* Scale::to(float duration, float sx, float sy) { return createAutoreleased<Scale>(duration, sx, sy, false); }
Scale* Scale::by(float duration, float fx, float fy) { return createAutoreleased<Scale>(duration, fx, fy, true); }

bool Scale::init(float duration, float x, float y, bool relative) {
    x_ = x;
    y_ = y;
    relative_ = relative;
    return initWithDuration(duration);
}

void Scale::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // The factor is applied once, at the start: scale 2 by 1.5 ends at 3. Unlike a relative move,
    // update overwrites scale changes made by others meanwhile.
    endX_ = relative_ ? startX_ * x_ : x_;
    endY_ = relative_ ? startY_ * y_ : y_;
}

void Scale::update(float t) {
    if (!target_) return;
    if (t == 1.0f) target_->setScale(endX_, endY_);
    else target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

Scale* Scale::clone() const { return createAutoreleased<Scale>(duration_, x_, y_, relative_); }

Scale* Scale::reverse() const {
    // A zero factor on either axis has no reciprocal; a factor of 4 reverses to 0.25.
    if (!relative_ || x_ == 0.0f || y_ == 0.0f) return nullptr;
    return by(duration_, 1.0f / x_, 1.0f / y_);
}

// --- Rotate ---

Rotate* Rotate::to(float duration, float degrees) { return createAutoreleased<Rotate>(duration, degrees, false); }
Rotate* Rotate::by(float duration, float degrees) { return createAutoreleased<Rotate>(duration, degrees, true); }

bool Rotate::init(float duration, float degrees, bool relative) {
    value_ = degrees;
    relative_ = relative;
    return initWithDuration(duration);
}

void Rotate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // Only the "to" form takes the short way. A relative turn keeps its full amount, so 720 really
    // spins twice.
    delta_ = relative_ ? value_ : shortTurn(start_, value_);
}

void Rotate::update(float t) {
    if (!target_) return;
    // The "to" form lands on the angle asked for, not on an equivalent one a turn away.
    target_->setRotation(!relative_ && t == 1.0f ? value_ : start_ + delta_ * t);
}

Rotate* Rotate::clone() const { return createAutoreleased<Rotate>(duration_, value_, relative_); }
Rotate* Rotate::reverse() const { return relative_ ? by(duration_, -value_) : nullptr; }

// --- Fade ---

Fade* Fade::in(float duration) { return createAutoreleased<Fade>(duration, kIn, uint8_t{255}); }
Fade* Fade::out(float duration) { return createAutoreleased<Fade>(duration, kOut, uint8_t{0}); }
Fade* Fade::to(float duration, uint8_t opacity) { return createAutoreleased<Fade>(duration, kTo, opacity); }

bool Fade::init(float duration, int mode, uint8_t opacity) {
    mode_ = mode;
    value_ = opacity;
    return initWithDuration(duration);
}

void Fade::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void Fade::update(float t) {
    // start_ is a float, so the difference can be negative and fades downwards work. No special
    // case for t = 1 is needed, since whole numbers this small are exact in a float.
    if (target_) target_->setOpacity(toByte(start_ + (value_ - start_) * t));
}

Fade* Fade::clone() const { return createAutoreleased<Fade>(duration_, mode_, value_); }

Fade* Fade::reverse() const {
    // The mode exists for this choice alone; update looks only at the value.
    if (mode_ == kIn) return out(duration_);
    if (mode_ == kOut) return in(duration_);
    return nullptr;
}

// --- Tint ---

Tint* Tint::to(float duration, const Color3B& c) { return createAutoreleased<Tint>(duration, c.r, c.g, c.b, false); }
Tint* Tint::by(float duration, int16_t r, int16_t g, int16_t b) {
    return createAutoreleased<Tint>(duration, int{r}, int{g}, int{b}, true);
}

bool Tint::init(float duration, int r, int g, int b, bool relative) {
    value_[0] = r;
    value_[1] = g;
    value_[2] = b;
    relative_ = relative;
    return initWithDuration(duration);
}

void Tint::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Color3B& c = target->getColor();
    start_[0] = c.r;
    start_[1] = c.g;
    start_[2] = c.b;
    for (int i = 0; i < 3; ++i) delta_[i] = relative_ ? float(value_[i]) : float(value_[i]) - start_[i];
}

void Tint::update(float t) {
    if (!target_) return;
    // Clamping happens on each write while the sum itself runs on: 200 by +100 reaches 255 at t =
    // 0.55 and stays there until the end.
    target_->setColor(Color3B(toByte(start_[0] + delta_[0] * t), toByte(start_[1] + delta_[1] * t),
                              toByte(start_[2] + delta_[2] * t)));
}

Tint* Tint::clone() const { return createAutoreleased<Tint>(duration_, value_[0], value_[1], value_[2], relative_); }

Tint* Tint::reverse() const {
    if (!relative_) return nullptr;
    // Builds the action directly instead of through by(), because negating -32768 gives 32768,
    // which does not fit the int16_t parameters.
    return createAutoreleased<Tint>(duration_, -value_[0], -value_[1], -value_[2], true);
}

// --- Jump ---

Jump* Jump::to(float duration, const Vec2& position, float height, int jumps) {
    return createAutoreleased<Jump>(duration, position, height, jumps, false);
}
Jump* Jump::by(float duration, const Vec2& offset, float height, int jumps) {
    return createAutoreleased<Jump>(duration, offset, height, jumps, true);
}

bool Jump::init(float duration, const Vec2& value, float height, int jumps, bool relative) {
    value_ = value;
    height_ = height;
    // With zero jumps the phase in update stays 0, and the jump becomes a straight move.
    jumps_ = std::max(jumps, 0);
    relative_ = relative;
    return initWithDuration(duration);
}

void Jump::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = last_ = target->getPosition();
    delta_ = relative_ ? value_ : value_ - start_;
}

void Jump::update(float t) {
    if (!target_) return;
    // The phase is the progress within the current hop, and 4p(1 - p) is a parabola that is 0 at
    // both ends and 1 in the middle. With two jumps, t = 0.25 gives phase 0.5 and full height,
    // while t = 0.5 gives phase 0, back on the line.
    float phase = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // Eased time below 0 makes fmod negative; -0.2 becomes 0.8, so the arc keeps its direction.
    if (phase < 0) phase += 1.0f;
    Vec2 offset = delta_ * t + Vec2(0, height_ * 4.0f * phase * (1.0f - phase));
    if (relative_) {
        start_ += target_->getPosition() - last_;
        last_ = start_ + offset;
    } else {
        last_ = t == 1.0f ? value_ : start_ + offset;
    }
    target_->setPosition(last_);
}

Jump* Jump::clone() const { return createAutoreleased<Jump>(duration_, value_, height_, jumps_, relative_); }
Jump* Jump::reverse() const { return relative_ ? by(duration_, -value_, height_, jumps_) : nullptr; }

// --- Bezier ---

Bezier* Bezier::to(float duration, const Vec2& c1, const Vec2& c2, const Vec2& end) {
    return createAutoreleased<Bezier>(duration, c1, c2, end, false);
}
Bezier* Bezier::by(float duration, const Vec2& c1, const Vec2& c2, const Vec2& end) {
    return createAutoreleased<Bezier>(duration, c1, c2, end, true);
}

bool Bezier::init(float duration, const Vec2& c1, const Vec2& c2, const Vec2& end, bool relative) {
    points_[0] = c1;
    points_[1] = c2;
    points_[2] = end;
    relative_ = relative;
    return initWithDuration(duration);
}

void Bezier::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = last_ = target->getPosition();
    for (int i = 0; i < 3; ++i) offsets_[i] = relative_ ? points_[i] : points_[i] - start_;
}

void Bezier::update(float t) {
    if (!target_) return;
    float u = 1.0f - t;
    // The cubic Bernstein weights, without the u cubed term because the curve's first point is the
    // zero offset. At t = 0.5 the weights are 0.375, 0.375 and 0.125.
    Vec2 offset = offsets_[0] * (3 * u * u * t) + offsets_[1] * (3 * u * t * t) + offsets_[2] * (t * t * t);
    if (relative_) {
        start_ += target_->getPosition() - last_;
        last_ = start_ + offset;
    } else {
        last_ = t == 1.0f ? points_[2] : start_ + offset;
    }
    target_->setPosition(last_);
}

Bezier* Bezier::clone() const { return createAutoreleased<Bezier>(duration_, points_[0], points_[1], points_[2], relative_); }

Bezier* Bezier::reverse() const {
    if (!relative_) return nullptr;
    const Vec2& end = points_[2];
    // The old end becomes the origin and the control points swap order. Offsets (0,10), (20,10),
    // (20,0) reverse to (0,10), (-20,10), (-20,0).
    return by(duration_, points_[1] - end, points_[0] - end, -end);
}

} // namespace engine
