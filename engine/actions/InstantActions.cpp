/*
 * Implements actions whose whole effect happens in a single update: changing visibility, position
 * or mirroring, calling a function, or removing the target from its parent. The factories pass on
 * the settings that init stores, and update applies them, ignoring the time it is given. Clones
 * are built from those settings alone, so they carry over no target.
 */
#include "engine/actions/InstantActions.h"

#include "engine/scene/Node.h"

namespace engine {

// --- Visibility ---

Visibility* Visibility::show() { return createAutoreleased<Visibility>(Mode::Show); }
Visibility* Visibility::hide() { return createAutoreleased<Visibility>(Mode::Hide); }
Visibility* Visibility::toggle() { return createAutoreleased<Visibility>(Mode::Toggle); }

bool Visibility::init(Mode mode) {
    mode_ = mode;
    return true;
}

void Visibility::update(float) {
    if (!target_) return;
    switch (mode_) {
    case Mode::Show: target_->setVisible(true); break;
    case Mode::Hide: target_->setVisible(false); break;
    // The state is read when the action runs, so two toggles in a row cancel out.
    case Mode::Toggle: target_->setVisible(!target_->isVisible()); break;
    }
}

Visibility* Visibility::clone() const { return createAutoreleased<Visibility>(mode_); }

// The reverse is the opposite command, not an undo: a reversed show hides the target even if it
// was already visible before the show ran.
Visibility* Visibility::reverse() const {
    switch (mode_) {
    case Mode::Show: return hide();
    case Mode::Hide: return show();
    case Mode::Toggle: break;
    }
    return toggle();
}

// --- Place ---

Place* Place::at(const Vec2& position) { return createAutoreleased<Place>(position); }

bool Place::init(const Vec2& position) {
    position_ = position;
    return true;
}

void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

Place* Place::clone() const { return at(position_); }

// --- Call ---

Call* Call::create(std::function<void()> fn) {
    if (!fn) return nullptr;
    // The wrapper drops the node argument, so both factories end up storing the same function
    // type.
    return createAutoreleased<Call>([fn = std::move(fn)](Node*) { fn(); });
}

Call* Call::createWithTarget(std::function<void(Node*)> fn) {
    if (!fn) return nullptr;
    return createAutoreleased<Call>(std::move(fn));
}

bool Call::init(std::function<void(Node*)> fn) {
    fn_ = std::move(fn);
    // An empty function makes init fail, because update calls it without a check and an empty
    // std::function throws.
    return static_cast<bool>(fn_);
}

void Call::update(float) {
    // A copy: the function may replace or drop what owns it.
    auto fn = fn_;
    fn(target_);
}

Call* Call::clone() const { return createAutoreleased<Call>(fn_); }
Call* Call::reverse() const { return clone(); }

// --- Detach ---

Detach* Detach::create(bool cleanup) { return createAutoreleased<Detach>(cleanup); }

bool Detach::init(bool cleanup) {
    cleanup_ = cleanup;
    return true;
}

void Detach::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

Detach* Detach::clone() const { return create(cleanup_); }

// --- Flip ---

Flip* Flip::x(bool flipped) { return createAutoreleased<Flip>(true, flipped); }
Flip* Flip::y(bool flipped) { return createAutoreleased<Flip>(false, flipped); }

bool Flip::init(bool horizontal, bool flipped) {
    horizontal_ = horizontal;
    flipped_ = flipped;
    return true;
}

void Flip::update(float) {
    if (!target_) return;
    if (horizontal_) target_->setFlippedX(flipped_);
    else target_->setFlippedY(flipped_);
}

Flip* Flip::clone() const { return createAutoreleased<Flip>(horizontal_, flipped_); }
Flip* Flip::reverse() const { return createAutoreleased<Flip>(horizontal_, !flipped_); }

} // namespace engine
