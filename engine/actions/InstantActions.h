#pragma once
#include <functional>

#include "engine/actions/Action.h"
#include "engine/core/Geometry.h"

namespace engine {

// Shows, hides or flips the visibility of its target.
class Visibility : public ActionInstant {
public:
    enum class Mode { Show, Hide, Toggle };
    static Visibility* show();
    static Visibility* hide();
    static Visibility* toggle();
    bool init(Mode mode);

    void update(float time) override;
    Visibility* clone() const override;
    // Show and hide swap; toggle stays toggle.
    Visibility* reverse() const override;
    Mode getMode() const { return mode_; }

private:
    Mode mode_ = Mode::Show;
};

// Puts its target at a point.
class Place : public ActionInstant {
public:
    static Place* at(const Vec2& position);
    bool init(const Vec2& position);

    void update(float time) override;
    Place* clone() const override;

private:
    Vec2 position_;
};

// Calls a function, optionally with the target.
class Call : public ActionInstant {
public:
    static Call* create(std::function<void()> fn);
    static Call* createWithTarget(std::function<void(Node*)> fn);
    bool init(std::function<void(Node*)> fn);

    void update(float time) override;
    Call* clone() const override;
    // A call has no direction: played backwards it still happens.
    Call* reverse() const override;

private:
    std::function<void(Node*)> fn_;
};

// Removes its target from its parent, by default with clean-up.
class Detach : public ActionInstant {
public:
    static Detach* create(bool cleanup = true);
    bool init(bool cleanup);

    void update(float time) override;
    Detach* clone() const override;

private:
    bool cleanup_ = true;
};

// Mirrors its target horizontally or vertically (through Node::setFlippedX/Y).
class Flip : public ActionInstant {
public:
    static Flip* x(bool flipped);
    static Flip* y(bool flipped);
    bool init(bool horizontal, bool flipped);

    void update(float time) override;
    Flip* clone() const override;
    Flip* reverse() const override;

private:
    bool horizontal_ = true;
    bool flipped_ = true;
};

} // namespace engine
