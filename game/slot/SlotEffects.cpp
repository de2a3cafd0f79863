// The table's win and feature effects: which effect each queue step plays,
// and the mega-win announcement's place on the table.
#include "engine/core/Log.h"
#include "game/slot/Slot.h"
#include "game/slot/ZQBreakSingle.h"

bool Slot::runEffect(const std::string& step) {
    SpinState& s = spin_;
    if (step == "break") {
        ZQBreakSingle* announcement =
            ZQBreakSingle::create(std::to_string(s.win), std::to_string(s.historyMaxMoney), s.freeCount);
        if (!announcement) return false;
        addChild(announcement, kBreakZ, kBreakName);
        return true;
    }
    return false;
}

void Slot::dropBreak() {
    while (engine::Node* announcement = getChildByName(kBreakName)) removeChild(announcement);
}
