#pragma once
#include <string>

#include "engine/widgets/Widget.h"

namespace engine {

// The shared base of the three label widgets (system font, character atlas,
// bitmap font), so that code can set the shown text of any of them.
class UILabelParent : public Widget {
public:
    // Sets the shown text; each label calls its own setString.
    virtual void setUILabelString(const std::string& text) = 0;
};

} // namespace engine
