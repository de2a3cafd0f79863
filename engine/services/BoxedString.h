/*
 * Carries a string inside a Ref object: create moves the text in, and getValue returns a reference
 * that lasts only while the object does.
 */
#pragma once
#include <string>
#include <utility>

#include "engine/core/Ref.h"

namespace engine {

// A text carried as a notification object.
class BoxedString : public Ref {
public:
    static BoxedString* create(std::string value) { return createAutoreleased<BoxedString>(std::move(value)); }
    const std::string& getValue() const { return value_; }

    bool init(std::string value) {
        value_ = std::move(value);
        return true;
    }

private:
    std::string value_;
};

} // namespace engine
