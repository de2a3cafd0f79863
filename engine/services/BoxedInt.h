#pragma once
#include "engine/core/Ref.h"

namespace engine {

// An integer carried as a notification object.
class BoxedInt : public Ref {
public:
    static BoxedInt* create(int value) { return createAutoreleased<BoxedInt>(value); }
    int getValue() const { return value_; }

    bool init(int value) {
        value_ = value;
        return true;
    }

private:
    int value_ = 0;
};

} // namespace engine
