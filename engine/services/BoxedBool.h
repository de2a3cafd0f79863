#pragma once
#include "engine/core/Ref.h"

namespace engine {

// A boolean carried as a notification object.
class BoxedBool : public Ref {
public:
    static BoxedBool* create(bool value) { return createAutoreleased<BoxedBool>(value); }
    bool getValue() const { return value_; }

    bool init(bool value) {
        value_ = value;
        return true;
    }

private:
    bool value_ = false;
};

} // namespace engine
