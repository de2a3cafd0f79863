// The table's bonus games: the "fruit" step, the bonus lines' highlight and
// the game "N_TOFURIT" opens, through the table's seam list (SlotScreens).
#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/framework/JsonData.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/Card.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotMachine.h"
#include "game/slot/SlotScreens.h"
#include "game/slot/SlotUserPel.h"
#include "game/slot/ZQAnimation.h"

namespace {
std::set<std::string>& reported() {
    static std::set<std::string> names;
    return names;
}

engine::ResetHook resetHook(100, [](const engine::EnginePaths&) { reported().clear(); });

// The lantern sits below the table's other games; its wheel is inside it.
constexpr int kLanternZ = 5;

void reportOnce(const std::string& line) {
    if (reported().insert(line).second) engine::log("%s", line.c_str());
}
} // namespace

void Slot::showBonusGame() {
    const std::string tag = theme();
    const int spins = spin_.bonusCount;
    spin_.bonusCount = 0;
    if (ownSeat_) ownSeat_->showBonusEffect();
    if (tag == JsonData::LevelType_dragon) {
        SlotScreens::Args args;
        args.texts = {std::to_string(spins), getCurrentBet()};
        engine::Node* game = SlotScreens::create(SlotScreens::Screen::LanternGame, args);
        if (!game) return continueQueue();
        return addChild(game, kLanternZ);
    }
    // "vampire" opens its wheel at once; the others only without bonus lines,
    // which are highlighted first.
    if (tag == JsonData::LevelType_vampire || spin_.bonusLines.empty()) return ZQNotification::post("N_TOFURIT");
    ForeachBounsWin();
}

void Slot::ForeachBounsWin() {
    std::vector<int> cells;
    for (const auto& line : spin_.bonusLines) {
        const std::vector<int> p = SpinState::positionsOf(line);
        cells.insert(cells.end(), p.begin(), p.end());
    }
    spin_.bonusLines.clear();
    const std::string tag = theme();
    if (tag == JsonData::LevelType_romanholiday || tag == JsonData::LevelType_Pirates ||
        tag == JsonData::LevelType_GWTW) {
        // All lines light together and end the step once, after the last.
        if (!machine_ || cells.empty()) return continueQueue();
        return machine_->showCardEffect(cells, [] { ZQNotification::post("N_SLOTFINISHCALLBACK"); }, false);
    }
    std::vector<Card*> symbols;
    for (int p : cells)
        if (Card* card = machine_ ? machine_->getCardByPos(p) : nullptr) symbols.push_back(card);
    // The first arrival opens the game; without a flight it opens at once.
    if (!winCounter_ || symbols.empty()) return ZQNotification::post("N_TOFURIT");
    winCounter_->setBonusShown(true);
    for (Card* card : symbols) winCounter_->ShowBouns(card);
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
        if (screen == SlotScreens::Screen::Fruit) reportOnce("bonus wheel could not be made: Fruit");
        return continueQueue();
    }
    addChild(game, kBonusGameZ);
}
