/*
 * Keeps where a touch started, where it is and where it was one move earlier, so listeners can
 * read both position and movement.
 */
#pragma once
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

// One finger's touch, in design (world) coordinates with y up.
class Touch : public Ref {
public:
    explicit Touch(int id, const Vec2& start) : id_(id), start_(start), location_(start), previous_(start) {}
    int getId() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getStartLocation() const { return start_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(const Vec2& p) {
        // Saved before the overwrite, or getDelta() would be zero. From (10, 10), moveTo (15, 10)
        // gives a delta of (5, 0).
        previous_ = location_;
        location_ = p;
    }

private:
    int id_;
    Vec2 start_, location_, previous_;
};

} // namespace engine
