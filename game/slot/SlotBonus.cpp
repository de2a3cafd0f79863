// The table's bonus games: the "fruit" step and the game "N_TOFURIT" opens.
// Open seams here: the own seat's bonus effect (SlotUserPel), the bonus-symbol
// flight of the bonus lines (ForeachBounsWin), the lantern game ("dragon") and
// the games of "egypt", "Pirates" and "GWTW"; each logs once and the queue goes on.
#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/framework/JsonData.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/Slot.h"
#include "game/slot/bonus/Fruit.h"

namespace {
std::set<std::string>& reported() {
    static std::set<std::string> names;
    return names;
}

engine::ResetHook resetHook(100, [](const engine::EnginePaths&) { reported().clear(); });

void notBuiltYet(const std::string& name) {
    if (reported().insert(name).second) engine::log("not built yet: %s", name.c_str());
}
} // namespace

void Slot::showBonusGame() {
    const std::string tag = theme();
    spin_.bonusCount = 0;
    if (tag == JsonData::LevelType_dragon) {
        notBuiltYet("LanternGame");
        return continueQueue();
    }
    // "vampire" opens its wheel at once; the others only without bonus lines,
    // which first fly their bonus symbols.
    if (tag == JsonData::LevelType_vampire || spin_.bonusLines.empty()) return ZQNotification::post("N_TOFURIT");
    notBuiltYet("Slot::ForeachBounsWin");
    continueQueue();
}

void Slot::MSG_ShowFruit(engine::Ref*) {
    const std::string tag = theme();
    engine::Node* game = nullptr;
    if (tag == JsonData::LevelType_egypt) notBuiltYet("JugGame");
    else if (tag == JsonData::LevelType_Pirates) notBuiltYet("BonusGame");
    else if (tag == JsonData::LevelType_GWTW) notBuiltYet("Bonus_select_hero");
    else if (!(game = Fruit::create(false, getCurrentBet(), getCurrentLine(), false))) notBuiltYet("Fruit (create failed)");
    // Without a game the step ends here; a game ends it when it goes.
    if (!game) return continueQueue();
    addChild(game, kBonusGameZ);
}
