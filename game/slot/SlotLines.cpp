// The table's win lines: the payline layer, the cycling display of the win
// lines with their cells' highlight, and the props list it opens.
#include <set>

#include "engine/core/Director.h"
#include "engine/services/BoxedBool.h"
#include "game/economy/PropLayer.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/DrawLines.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotUserPel.h"
#include "game/slot/SlotMachine.h"

// Makes the layer once, and only when both the background and the reel panel exist. The layer
// hangs under the background but is aligned to the panel, so the panel's origin is passed in world
// coordinates.
void Slot::makeLineLayer() {
    if (drawLines_ || !slotBg_ || !slotPanel_) return;
    drawLines_ = DrawLines::create();
    drawLines_->setbeyond(kLineOverhang);
    drawLines_->setTargetSize(slotPanel_->convertToWorldSpace({0, 0}), slotPanel_->getContentSize());
    slotBg_->addChild(drawLines_, kLineLayerZ);
}

// Two themes draw no lines. Their winning cells still light up, because ShowCardWin_Array starts
// the card effect separately.
void Slot::drawline(int lineNo, std::vector<int>& positions, bool clear) {
    if (!drawLines_) return;
    const std::string tag = theme();
    if (tag == JsonData::LevelType_romanholiday || tag == JsonData::LevelType_vampire) return;
    drawLines_->drawSlotLines(lineNo, positions, clear);
}

void Slot::drawlineClear() {
    if (drawLines_) drawLines_->clear();
}

// Goes on from the current lineIndex_; only ForeachCardWin(true) rewinds to the first line before
// showing.
void Slot::MSG_ShowCardWin(engine::Ref*) { ShowCardWin_Array(); }

// Shows one step of the cycle and hands itself to showCardEffect as the follow-up, so the display
// keeps itself going. With three lines the index runs 0, 1, 2; at 3 it wraps to 0, unless the spin
// is a cascade, which stops after one pass. The local reference keeps the table alive until the
// method returns.
void Slot::ShowCardWin_Array() {
    engine::RefPtr<Slot> hold(this);
    drawlineClear();
    const std::vector<WinLine>& lines = spin_.winLines;
    if (lines.empty() || lineIndex_ >= lines.size()) {
        if (spin_.isCascade()) {
            // One pass in a cascade: the next cascade animation waits for it and the queue's end.
            if (spin_.finishRollOrShow(1, true)) {
                // Both flags are reset before showEndAni(), so it already sees this round as
                // finished.
                spin_.queueAtEnd = spin_.linesShown = false;
                showEndAni();
            }
            return;
        }
        if (lines.empty()) return;  // nothing to show: the display ends
        lineIndex_ = 0;
    }
    auto again = [this] { ShowCardWin_Array(); };
    if (isAutoBtn()) {
        std::vector<int> cells;
        std::set<int> seen;
        for (const auto& line : lines) {
            std::vector<int> p = std::get<1>(line);
            drawline(std::get<0>(line), p, false);
            for (int c : p)
                if (seen.insert(c).second) cells.push_back(c);
        }
        lineIndex_ = lines.size();
        if (machine_) machine_->showCardEffect(cells, again, true);
        return;
    }
    std::vector<int> cells = std::get<1>(lines[lineIndex_]);
    const int lineNo = std::get<0>(lines[lineIndex_]);
    // Advanced before the effect starts, so the follow-up call finds the next line.
    ++lineIndex_;
    if (machine_) machine_->showCardEffect(cells, again, true);
    drawline(lineNo, cells, false);
}

// True starts the display from the first line. False ends it: stopCardEffect with true also
// cancels the waiting sequence, without which the follow-up would light the next line again.
void Slot::ForeachCardWin(bool show) {
    if (show) {
        lineIndex_ = 0;
        ShowCardWin_Array();
        return;
    }
    if (machine_) {
        std::vector<int> cells;
        std::set<int> seen;
        for (const auto& line : spin_.winLines)
            for (int c : std::get<1>(line))
                if (seen.insert(c).second) cells.push_back(c);
        machine_->stopCardEffect(cells, true);
    }
    drawlineClear();
    ZQNotification::post("N_SLOTJACKPOTEFFECT", engine::BoxedBool::create(false));
}

engine::Vec2 Slot::balancePoint() const {
    // The own seat's chip label; without one the centre of its panel.
    if (engine::Node* label = ownSeat_ ? ownSeat_->getMoneylbl() : nullptr)
        return SlotFunction::convertWorldByPoint(label, {0.5f, 0.5f});
    if (selfPanel_) {
        const engine::Size size = selfPanel_->getContentSize();
        return selfPanel_->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    // With neither a seat label nor a panel, the middle of the window serves as the target.
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    return {win.width / 2, win.height / 2};
}

// The bottom centre of the reel panel, moved 50 left and 70 up. The shift is added after the
// conversion, so it is in world units: an unscaled panel 600 wide at (100, 200) gives (350, 270).
engine::Vec2 Slot::chipPilePoint() const {
    if (!slotPanel_) return {};
    const engine::Size size = slotPanel_->getContentSize();
    return slotPanel_->convertToWorldSpace({size.width / 2, 0}) + engine::Vec2(-50, 70);
}

// The new layer's first reference belongs to this method: it is released if init fails, otherwise
// handed to the autorelease pool while the table holds the layer as a child.
void Slot::showPropLayer() {
    auto* layer = new PropLayer();
    if (!layer->init()) {
        layer->release();
        return;
    }
    layer->autorelease();
    addChild(layer, kPropLayerZ);
}
