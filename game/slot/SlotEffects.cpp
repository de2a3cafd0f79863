// The table's win and feature effects: which effect each queue step plays on
// the win counter, where the prop's flights start, and the mega-win
// announcement's place on the table.
#include "engine/core/Director.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"
#include "game/slot/PropIcon.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotUserPel.h"
#include "game/slot/ZQAnimation.h"
#include "game/slot/ZQBreakSingle.h"

namespace {
constexpr float kFreeShownPause = 0.5f;  // the award panel was already up
} // namespace

engine::Vec2 Slot::propStart() const {
    if (propIcon_) {
        const engine::Size size = propIcon_->getContentSize();
        return propIcon_->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    // Without its icon (no badge layout) the flights start where it would stand.
    if (selfPanel_) return selfPanel_->convertToWorldSpace({0, selfPanel_->getContentSize().height});
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    return {win.width / 2, win.height / 2};
}

bool Slot::runEffect(const std::string& step) {
    SpinState& s = spin_;
    if (step == "break") {
        effectsRun_.push_back(step);
        ZQBreakSingle* announcement =
            ZQBreakSingle::create(std::to_string(s.win), std::to_string(s.historyMaxMoney), s.freeCount);
        if (!announcement) return false;
        addChild(announcement, kBreakZ, kBreakName);
        return true;
    }
    ZQAnimation* fx = winCounter_;
    if (!fx) return false;
    if (step == "TypeBigWin") {
        fx->ShowBigWin();
    } else if (step == "TypeFiveLine") {
        fx->ShowFiveLine();
    } else if (step == "Jackpotwin") {
        fx->JackPotEffect(s.jackpotAmount);
    } else if (step == "TypeFreeShow") {
        effectsRun_.push_back(step);
        if (fx->ShowFree(s.currentFree)) MSG_ListCallbackdelay(kFreeShownPause);
        return true;
    } else if (step == "TypeFreeMul") {
        fx->ShowFreeMul(s.currentFree, propStart());
    } else if (step == "TypeFreeMulBack") {
        effectsRun_.push_back(step);
        fx->removeFree();
        return false;
    } else if (step == "TypePropsChipsEffect") {
        fx->ShowPropsChipsMul(propStart());
    } else if (step == "TypeMultipleEffect") {
        // The count-up has cleared the multiplier flag by now; the badge shows this answer's.
        fx->ShowMul(ReplyRead::getInt(s.storedReply, "lSMultiple"));
    } else {
        return false;
    }
    effectsRun_.push_back(step);
    return true;
}

void Slot::dropBreak() {
    while (engine::Node* announcement = getChildByName(kBreakName)) removeChild(announcement);
}

void Slot::showFreeLabels(bool freeSpinsLeft) {
    if (!winCounter_) return;
    if (freeSpinsLeft) winCounter_->setFreeLabel(std::to_string(spin_.freeCount));
    else winCounter_->RemoveFreeRunLbl(SlotFunction::seekNodeByName(root_, "pel_light"));
}

void Slot::awardFreeSpins() {
    if (winCounter_) {
        engine::Node* row = SlotFunction::seekNodeByName(root_, "pel_light");
        engine::RefPtr<engine::Node> lights(row);
        if (theme() == JsonData::LevelType_vampire) {
            // The counter is the table's child: the bite's end cannot outlive it.
            ZQAnimation* fx = winCounter_;
            fx->showBloodTooth([fx, lights] { fx->ShowLightEj(lights.get()); });
        } else {
            winCounter_->ShowLightEj(row);
        }
    }
    if (ownSeat_) ownSeat_->showFreeEffect();
}
