// The table's level-up popup and the card panel of single-player levels: the
// panel over the seat area, the values each answer hands it, and the queue
// steps "levelup", "TypeSingleCard", "TypeSingleCardGet" and
// "TypeSingleReload"; "TypeSingleCardAllGet" shows the next level's tile
// losing its chains (singleUnLock).
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"
#include "game/slot/Card.h"
#include "game/slot/LeveUp.h"
#include "game/slot/ReelModel.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotMachine.h"
#include "game/slot/cardMap.h"
#include "game/slot/cs_select_panel.h"
#include "game/slot/single_collect.h"
#include "game/lobby/singleUnLock.h"

namespace {
// The time "TypeSingleReload" gives MSG_ListCallbackdelay before the queue goes on, so the
// reloaded panel can be seen.
constexpr float kReloadPause = 2.0f;

} // namespace

// Builds the panel only for a single-player level whose room has a card maximum, and only once the
// user panel exists. Otherwise cardPanel_ is left as it was, and the other methods read null as
// "this table has no cards".
void Slot::loadCardPanel() {
    if (type_ != ZQMData::Single || !room_.hasCardNumMax || !userPanel_) return;
    cardPanel_ = cs_select_panel::create(room_, theme() == JsonData::LevelType_egypt);
    for (int i = 0; i < 3; ++i) {
        // The layout names its three card holders sc_node_0 to sc_node_2; the same index picks the
        // holder and the card id, so the two must stay in step.
        char name[24];
        std::snprintf(name, sizeof name, "sc_node_%d", i);
        cardPanel_->addItem(SlotFunction::seekNodeByName(userPanel_, name), i, cardPanel_->getCardidByIndex(i));
    }
    cardPanel_->setContent(userPanel_);
    cardPanel_->reload();
}

// The panel is owned through a plain pointer, not as a child node. Clearing it makes a second call
// harmless and turns the null checks in the other card methods into early exits.
void Slot::dropCardPanel() {
    delete cardPanel_;
    cardPanel_ = nullptr;
}

void Slot::dropQueuePopups() {
    // They end their steps as they go; the table's observers are gone by now.
    while (engine::Node* popup = getChildByName(kLevelUpName)) removeChild(popup);
    while (engine::Node* popup = getChildByName(kCollectName)) removeChild(popup);
    while (engine::Node* popup = getChildByName(kUnlockName)) removeChild(popup);
    // Card maps are recognised by type, not by name. They are collected first because removeChild
    // changes the child list, which must not happen while it is being walked.
    std::vector<engine::Node*> maps;
    for (engine::Node* child : getChildren())
        if (dynamic_cast<cardMap*>(child)) maps.push_back(child);
    for (engine::Node* map : maps) removeChild(map);
}

// Passes the last reply's values to the panel as waiting amounts; cardPanelContext and the
// "TypeSingleCardGet" step read the chips and VIP amounts back later.
void Slot::feedCardPanel() {
    if (!cardPanel_) return;
    const rapidjson::Value& reply = spin_.storedReply;
    if (!reply.IsObject()) return;
    // A card count and level are handed over only if the reply says a card was won and carries
    // both fields, so a partial reply leaves the panel's values alone.
    if (ReplyRead::getInt(reply, "isGetCard") == 1 && ReplyRead::has(reply, "cardLevel") && ReplyRead::has(reply, "cardNum"))
        cardPanel_->setWaitValue(spin_.cardNum, spin_.cardLevel);
    // The reply's key only tells whether there is a reward; the amount itself comes from spin_.
    if (ReplyRead::has(reply, "sWMoney")) cardPanel_->setWaitMoeny(spin_.pendingChips);
    if (ReplyRead::has(reply, "sWVipNum")) cardPanel_->setWaitVip(spin_.pendingVip);
}

// Fills in the card facts of the queue's context. Without a panel only cardPanel is written, and
// the other three fields keep what the caller put there.
void Slot::cardPanelContext(PresentationQueue::Context& context) const {
    context.cardPanel = cardPanel_ != nullptr;
    if (!cardPanel_) return;
    context.cardReward = cardPanel_->getWaitMoeny() > 0 || cardPanel_->getWaitVip() > 0;
    context.cardStageChanged = cardPanel_->isStageChanged();
    context.cardCells = !spin_.singlePoints.empty();
}

// Returns true if the step is one of the card steps, even when its popup could not be made: in
// that case continueQueue() has already been called, so the caller must not advance again. False
// means the step is not handled here.
bool Slot::runCardStep(const std::string& step) {
    if (step == "levelup") {
        const std::string level = std::to_string(ZQMData::getInstance()->level);
        LeveUp* popup = LeveUp::create(level, ReplyRead::getArray(spin_.storedReply, "levelUpStr"));
        if (!popup) {
            engine::log("Slot: no level-up popup (%s missing)", LeveUp::kLayout);
            continueQueue();
            return true;
        }
        addChild(popup, kCardPopupZ, kLevelUpName);
        return true;
    }
    if (step == "TypeSingleCard") {
        std::vector<int> cells;
        // Swapping empties singlePoints, so the same cells cannot fly twice and cardCells reads
        // false from here on.
        cells.swap(spin_.singlePoints);
        if (!cardPanel_ || cells.empty()) {
            continueQueue();
            return true;
        }
        // Each cell gets its call even if its card is missing, with a default start point, so that
        // the "last" flag is still sent: with three cells it is true for i = 2 only.
        for (size_t i = 0; i < cells.size(); ++i) {
            Card* card = machine_ ? machine_->getCardByPos(cells[i]) : nullptr;
            const engine::Vec2 from = card ? SlotFunction::convertWorldByPoint(card, {0.5f, 0.5f}) : engine::Vec2();
            cardPanel_->showGetEffect(from, i + 1 == cells.size());
        }
        return true;
    }
    if (step == "TypeSingleCardGet") {
        if (!cardPanel_) {
            continueQueue();
            return true;
        }
        const int cardId = ReplyRead::getInt(spin_.storedReply, "singleCardId");
        // The stage just paid is owned from now on, so the reload shows it collected.
        cardPanel_->markOwned(cardId);
        // The popup takes the waiting amounts before they are zeroed below. They are cleared even
        // if it cannot be made, which keeps cardReward from reporting the same reward again.
        single_collect* popup = single_collect::create(cardPanel_->getWaitMoeny(), cardPanel_->getWaitVip(), cardId);
        cardPanel_->setWaitMoeny(0);
        cardPanel_->setWaitVip(0);
        spin_.pendingChips = spin_.pendingVip = 0;
        if (!popup) {
            engine::log("Slot: no card reward popup (%s missing)", single_collect::kLayout);
            continueQueue();
            return true;
        }
        addChild(popup, kCardPopupZ, kCollectName);
        return true;
    }
    if (step == "TypeSingleReload") {
        if (cardPanel_) cardPanel_->reload();
        // The pause runs with or without a panel, so the step ends the same way in both cases.
        MSG_ListCallbackdelay(kReloadPause);
        return true;
    }
    if (step == "TypeSingleCardAllGet") {
        // The overlay's destruction ends the step.
        singleUnLock* unlock = singleUnLock::create(level_);
        if (!unlock) {
            continueQueue();
            return true;
        }
        addChild(unlock, kCardPopupZ, kUnlockName);
        return true;
    }
    return false;
}
