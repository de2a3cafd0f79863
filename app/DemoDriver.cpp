#include "app/DemoDriver.h"

#include <cstdio>

#include "engine/input/InputSimulator.h"
#include "engine/widgets/ScrollView.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQLogo.h"
#include "game/framework/ZQMData.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/Customs_level.h"
#include "game/slot/Customs_Wall.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotUserPel.h"
#include "game/slot/SlotScene.h"

namespace {

GameScene* root() { return GameScene::getInstance(); }

CustomsScene* lobby() {
    if (!root() || root()->getScreenMode() != GameScene::ModeLobby) return nullptr;
    return dynamic_cast<CustomsScene*>(root()->getCurrentScreen());
}

Customs_level* roomPanel() {
    CustomsScene* l = lobby();
    return l ? l->getRoomPanel() : nullptr;
}

Slot* table() {
    if (!root() || root()->getScreenMode() != GameScene::ModeSlot) return nullptr;
    auto* scene = dynamic_cast<SlotScene*>(root()->getCurrentScreen());
    Slot* s = scene ? scene->getSlot() : nullptr;
    return s && s->isRoomBound() ? s : nullptr;
}

int roomCount() {
    Customs_level* panel = roomPanel();
    if (!panel) return 0;
    int n = 0;
    for (const std::string& name : panel->getTileNames())
        if (name.rfind("btn_level", 0) == 0) ++n;
    return n;
}

// The spin has ended: the reels rest and the queue gave the button back.
bool atRest(Slot* s) {
    return s && s->isSpinAllowed() && s->isSpinButtonEnabled() && !s->getSpin().outstanding &&
           s->getQueue().current() == "TypeFinish";
}

// Taps the centre of a node as a finger would.
void tapNode(engine::Node* n) {
    if (n) engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(n));
}

} // namespace

DemoDriver::DemoDriver(Options options) : options_(options) {
    add({"update", 30,
         [] { return ZQLogo::_logo && ZQLogo::_logo->getLoginView() && ZQLogo::_logo->isUpdateFinished(); },
         [] {
             std::printf("step update ok\n");
             engine::Node* guest = ZQLogo::_logo->getLoginView()->getChildByTag(ZQLogo::kTagGuest);
             tapNode(guest);
         },
         "no login view"});
    add({"login", 20, [] { return roomCount() > 0; },
         [] {
             std::printf("step login ok userCode=%s\n", ZQMData::getInstance()->userCode.c_str());
             std::printf("step lobby rooms=%d\n", roomCount());
         },
         "no lobby with rooms"});
    if (options_.room <= 0) return;
    const int room = options_.room;
    // The tiles fade in after the lobby shows; give them a moment, then scroll
    // the room's tile into view and tap it.
    add({"room", 5, [] { return roomPanel() != nullptr; }, {}, "no room panel", 1.5});
    steps_.back().after = [room] {
        Customs_level* panel = roomPanel();
        if (!panel) return;
        std::string name = "btn_level" + std::to_string(room - 1);
        engine::Node* tile = engine::Node::findByName(panel, name);
        if (!tile) return;
        if (engine::ScrollView* scroll = panel->getScrollView()) {
            float x = tile->getPosition().x;
            scroll->jumpToDestination({-(x - 200), 0});
        }
        tapNode(tile);
    };
    add({"room enter", 5,
         [room] {
             return root() && root()->getScreenMode() == GameScene::ModeLevelLoader &&
                    Customs_level::lastEnteredLevel() == room;
         },
         [room] { std::printf("step room enter level=%d\n", room); }, "the room did not open"});
    add({"room join", 30, [] { return table() != nullptr; },
         [] {
             Slot* s = table();
             std::printf("step room join ok level=%d lines=%d chips=%d\n", s->getLevel(), s->getMaxLines(),
                         ZQMData::getInstance()->money);
         },
         "no table"});
    for (int i = 1; i <= options_.spins; ++i) {
        add({"spin", 5, [] { return atRest(table()); },
             [] { tapNode(SlotFunction::seekNodeByName(table(), "btn_start")); }, "the spin button never came back"});
        // The reels take seconds to land; the check waits until the spin is under way.
        add({"spin", 30, [] { return atRest(table()); },
             [i] {
                 Slot* s = table();
                 std::printf("step spin n=%d win=%d chips=%d\n", i, s->getSpin().win, ZQMData::getInstance()->money);
             },
             "the spin did not end", 1.0});
    }
    if (options_.stay > 0) add({"stay", options_.stay + 5, [] { return table() != nullptr; }, {}, "no table", options_.stay});
    add({"leave", 1, [] { return true; }, [] { engine::InputSimulator::backKey(); }, ""});
    add({"leave", 20, [] { return lobby() != nullptr && roomCount() > 0; },
         [] { std::printf("step leave ok\n"); }, "not back in the lobby"});
}

void DemoDriver::fail(const std::string& step, const std::string& reason) {
    std::printf("step %s failed: %s\n", step.c_str(), reason.c_str());
    failed_ = true;
}

void DemoDriver::watchSeats() {
    Slot* s = table();
    Customs_Wall* wall = s ? s->getWall() : nullptr;
    if (wall != seatsOf_) {
        seatsOf_ = wall;
        seats_.assign(SeatMap::kPositions, SeatSeen{});
        likesSeen_ = wall ? wall->getLikesPlayed() : 0;
    }
    if (!wall) return;
    for (int p = 0; p < SeatMap::kPositions; ++p) {
        SlotUserPel* seat = wall->getSeats()[static_cast<size_t>(p)].get();
        SeatSeen& seen = seats_[static_cast<size_t>(p)];
        const std::string code = seat && seat->isOccupied() ? seat->getUserCode() : "";
        const long long chips = code.empty() ? -1 : seat->getMoney();
        if (code == seen.userCode && chips == seen.chips) continue;
        if (code.empty()) std::printf("step seat clear pos=%d\n", p);
        else if (code != seen.userCode) std::printf("step seat fill pos=%d user=%s chips=%lld\n", p, code.c_str(), chips);
        else std::printf("step seat chips pos=%d user=%s chips=%lld\n", p, code.c_str(), chips);
        seen = {code, chips};
    }
    for (; likesSeen_ < wall->getLikesPlayed(); ++likesSeen_) {
        const auto& like = wall->getLastLike();
        std::printf("step seat like from=%d to=%d\n", like.first, like.second);
    }
}

bool DemoDriver::tick(double now) {
    watchSeats();
    if (failed_ || current_ >= steps_.size()) return false;
    Step& s = steps_[current_];
    if (stepStarted_ < 0) stepStarted_ = now;
    if (now - stepStarted_ >= s.settle && s.reached()) {
        if (s.after) s.after();
        ++current_;
        stepStarted_ = -1;
        return current_ < steps_.size();
    }
    if (now - stepStarted_ > s.timeout) {
        fail(s.name, s.failure.empty() ? "timed out" : s.failure);
        return false;
    }
    return true;
}
