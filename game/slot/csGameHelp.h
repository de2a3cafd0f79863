#pragma once
#include <string>

#include "game/framework/ZQMData.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class ScrollView;
}

// The pay table of a level: a scrolling page with one panel per symbol, the
// symbol and what it pays for five down to one of a kind, from "help.json".
class csGameHelp : public ZQShowLayer {
public:
    static constexpr const char* kHelpFile = "help.json";
    static constexpr const char* kJackpotCode = "4000";

    // Null when "help.json" cannot be parsed. The type is not used: the
    // current level type is.
    static csGameHelp* create(int levelNumber, ZQMData::LevelType type);
    bool init(int levelNumber, ZQMData::LevelType type);

    engine::ScrollView* getScroll() const { return scroll_; }
    size_t getPanelCount() const { return panels_; }

private:
    // False only when the file does not parse; a missing entry leaves the page bare.
    bool fill(int levelNumber, bool egypt);

    engine::ScrollView* scroll_ = nullptr;
    size_t panels_ = 0;
};
