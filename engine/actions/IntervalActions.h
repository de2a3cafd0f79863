#pragma once
#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/core/Geometry.h"

namespace engine {

// The "to" forms end exactly on their value; the "by" forms work relative to the
// target's state when they start. A "to" form has no reverse (it does not know
// where it came from until it runs).

// Does nothing for a while.
class Delay : public ActionInterval {
public:
    static Delay* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    Delay* clone() const override;
    Delay* reverse() const override;
};

// Position. Relative moves stack: whatever else moves the target meanwhile (a
// second move, a jump) adds to this one instead of being overwritten.
class Move : public ActionInterval {
public:
    static Move* to(float duration, const Vec2& position);
    static Move* by(float duration, const Vec2& offset);
    bool init(float duration, const Vec2& value, bool relative);

    void startWithTarget(Node* target) override;
    void update(float time) override;
    Move* clone() const override;
    Move* reverse() const override;

private:
    Vec2 value_;
    bool relative_ = false;
    Vec2 start_, delta_, last_;
};

// Scale of both axes; "by" multiplies the starting scale.
class Scale : public ActionInterval {
public:
    static Scale* to(float duration, float scale) { return to(duration, scale, scale); }
    static Scale* to(float duration, float scaleX, float scaleY);
    static Scale* by(float duration, float factor) { return by(duration, factor, factor); }
    static Scale* by(float duration, float factorX, float factorY);
    bool init(float duration, float x, float y, bool relative);

    void startWithTarget(Node* target) override;
    void update(float time) override;
    Scale* clone() const override;
    // Null for a factor of zero.
    Scale* reverse() const override;

private:
    float x_ = 1, y_ = 1;
    bool relative_ = false;
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

// Rotation in degrees, clockwise. "to" turns the short way round (340 to 0 turns
// +20; exactly half a turn goes clockwise) and ends on the angle asked for.
class Rotate : public ActionInterval {
public:
    static Rotate* to(float duration, float degrees);
    static Rotate* by(float duration, float degrees);
    bool init(float duration, float degrees, bool relative);

    void startWithTarget(Node* target) override;
    void update(float time) override;
    Rotate* clone() const override;
    Rotate* reverse() const override;

private:
    float value_ = 0;
    bool relative_ = false;
    float start_ = 0, delta_ = 0;
};

// Opacity: in goes to 255, out to 0, both from the opacity at start.
class Fade : public ActionInterval {
public:
    static Fade* in(float duration);
    static Fade* out(float duration);
    static Fade* to(float duration, uint8_t opacity);
    bool init(float duration, int mode, uint8_t opacity);

    void startWithTarget(Node* target) override;
    void update(float time) override;
    Fade* clone() const override;
    // In and out swap; "to" has none.
    Fade* reverse() const override;

private:
    enum { kIn, kOut, kTo };
    int mode_ = kTo;
    uint8_t value_ = 255;
    float start_ = 255;
};

// Colour: "to" a colour, or "by" signed amounts per channel; channels clamp to 0..255.
class Tint : public ActionInterval {
public:
    static Tint* to(float duration, const Color3B& color);
    static Tint* by(float duration, int16_t red, int16_t green, int16_t blue);
    bool init(float duration, int red, int green, int blue, bool relative);

    void startWithTarget(Node* target) override;
    void update(float time) override;
    Tint* clone() const override;
    Tint* reverse() const override;

private:
    int value_[3] = {255, 255, 255};
    bool relative_ = false;
    float start_[3] = {255, 255, 255};
    float delta_[3] = {0, 0, 0};
};

// Hops along a line: `jumps` parabolic arcs of `height` while covering the offset
// (or reaching the point). Relative jumps stack like relative moves.
class Jump : public ActionInterval {
public:
    static Jump* to(float duration, const Vec2& position, float height, int jumps);
    static Jump* by(float duration, const Vec2& offset, float height, int jumps);
    bool init(float duration, const Vec2& value, float height, int jumps, bool relative);

    void startWithTarget(Node* target) override;
    void update(float time) override;
    Jump* clone() const override;
    Jump* reverse() const override;

private:
    Vec2 value_;
    float height_ = 0;
    int jumps_ = 1;
    bool relative_ = false;
    Vec2 start_, delta_, last_;
};

// A cubic curve through two control points to an end point. For "by" all three
// are offsets from the start; for "to" they are positions in the parent.
class Bezier : public ActionInterval {
public:
    static Bezier* to(float duration, const Vec2& control1, const Vec2& control2, const Vec2& end);
    static Bezier* by(float duration, const Vec2& control1, const Vec2& control2, const Vec2& end);
    bool init(float duration, const Vec2& control1, const Vec2& control2, const Vec2& end, bool relative);

    void startWithTarget(Node* target) override;
    void update(float time) override;
    Bezier* clone() const override;
    // The same curve walked backwards.
    Bezier* reverse() const override;

private:
    Vec2 points_[3];
    bool relative_ = false;
    Vec2 start_, offsets_[3], last_;
};

} // namespace engine
