// The table's bonus games: the "fruit" step and the game "N_TOFURIT" opens,
// both through the table's seam list (SlotScreens). Open seam here: the
// bonus-symbol flight of the bonus lines (ForeachBounsWin); it logs once and
// the queue goes on.
#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/framework/JsonData.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScreens.h"

namespace {
std::set<std::string>& reported() {
    static std::set<std::string> names;
    return names;
}

engine::ResetHook resetHook(100, [](const engine::EnginePaths&) { reported().clear(); });

// The lantern sits below the table's other games; its wheel is inside it.
constexpr int kLanternZ = 5;

void notBuiltYet(const std::string& name) {
    if (reported().insert(name).second) engine::log("not built yet: %s", name.c_str());
}
} // namespace

void Slot::showBonusGame() {
    const std::string tag = theme();
    const int spins = spin_.bonusCount;
    spin_.bonusCount = 0;
    if (tag == JsonData::LevelType_dragon) {
        SlotScreens::Args args;
        args.texts = {std::to_string(spins), getCurrentBet()};
        engine::Node* game = SlotScreens::create(SlotScreens::Screen::LanternGame, args);
        if (!game) return continueQueue();
        return addChild(game, kLanternZ);
    }
    // "vampire" opens its wheel at once; the others only without bonus lines,
    // which first fly their bonus symbols.
    if (tag == JsonData::LevelType_vampire || spin_.bonusLines.empty()) return ZQNotification::post("N_TOFURIT");
    notBuiltYet("Slot::ForeachBounsWin");
    continueQueue();
}

void Slot::MSG_ShowFruit(engine::Ref*) {
    const std::string tag = theme();
    SlotScreens::Screen screen = SlotScreens::Screen::Fruit;
    if (tag == JsonData::LevelType_egypt) screen = SlotScreens::Screen::JugGame;
    else if (tag == JsonData::LevelType_Pirates) screen = SlotScreens::Screen::BonusGame;
    else if (tag == JsonData::LevelType_GWTW) screen = SlotScreens::Screen::Bonus_select_hero;
    SlotScreens::Args args;
    args.texts = {getCurrentBet(), getCurrentLine()};
    engine::Node* game = SlotScreens::create(screen, args);
    // Without a game the step ends here; a game ends it when it goes.
    if (!game) {
        if (screen == SlotScreens::Screen::Fruit) notBuiltYet("Fruit (create failed)");
        return continueQueue();
    }
    addChild(game, kBonusGameZ);
}
