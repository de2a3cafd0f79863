/*
 * Shows and drives the reels: the ReelModel decides how columns move and which code each cell has,
 * and the Card nodes are moved and redrawn to match. start() schedules update(), which rolls every
 * moving column; after stop(), cards that wrap take the codes from setStopData, and the landing of
 * the last column leads to stopCallback(), which reports the end. Win effects and big cards lie in
 * two layers above the reels. Cards are looked up through a table by cell, which cardPopDown and
 * shiftRight reorder, so a position names a cell and not a fixed node.
 */
#include "game/slot/SlotMachine.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/LayoutLoader.h"
#include "game/framework/JsonData.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "game/slot/BigCardAni.h"
#include "game/slot/Card.h"

// A machine that fails init is deleted directly, as it was not yet autoreleased. A returned one is
// autoreleased, so the caller has to add or retain it to keep it.
SlotMachine* SlotMachine::create(const engine::Size& area) {
    auto* m = new SlotMachine();
    if (m->init(area)) {
        m->autorelease();
        return m;
    }
    delete m;
    return nullptr;
}

bool SlotMachine::init(const engine::Size& area) {
    if (!engine::Node::init()) return false;
    setContentSize(area);
    model_ = ReelModel(area);
    reel_ = engine::Node::create();
    reel_->setContentSize(area);
    addChild(reel_);
    // Cards are added from the last column and slot back to the first, so the child order is the
    // reverse of the cell order; slot() is what ties each card to its cell.
    for (int c = ReelModel::kColumns - 1; c >= 0; --c) {
        for (int k = ReelModel::kSlots - 1; k >= 0; --k) {
            Card* card = Card::create();
            card->setContentSize({model_.cellWidth(), model_.cellHeight()});
            card->setPosition(model_.cellCentre(c, k));
            reel_->addChild(card);
            slot(c, k) = card;
        }
    }
    bigLayer_ = engine::Node::create();
    bigLayer_->setContentSize(area);
    addChild(bigLayer_, 1);
    effectLayer_ = engine::Node::create();
    effectLayer_->setContentSize(area);
    addChild(effectLayer_, 2);
    return true;
}

// Looked up afresh on each call, so effects follow the current level and its type.
std::string SlotMachine::themeFolder() const {
    ZQMData* d = ZQMData::getInstance();
    return JsonData::getLevelRes(JsonData::getInstance()->getTag(d->getCurrentLevels(), d->getCurrentLevelsType()));
}

void SlotMachine::start() {
    model_.start();
    scheduleUpdate();
}

// Landing needs nothing more, since the rolling columns finish by themselves. With FinishNow no
// landing will trigger the end, so stopCallback() is called directly.
void SlotMachine::stop() {
    switch (model_.stop()) {
    case ReelModel::StopResult::Landing: break;
    case ReelModel::StopResult::Ignored: engine::log("reels: stop while landing, ignored"); break;
    case ReelModel::StopResult::FinishNow: stopCallback(); break;
    }
}

void SlotMachine::setStopData(const rapidjson::Value& viewSet) { model_.setStopData(viewSet); }

// Shows a view without a spin: the model takes the codes, then every card is redrawn at once.
void SlotMachine::FirstShow(const rapidjson::Value& viewSet) {
    model_.setStopData(viewSet);
    for (int c = 0; c < ReelModel::kColumns; ++c)
        for (int k = 0; k < ReelModel::kSlots; ++k) slot(c, k)->Replace_card(model_.code(c, k), model_.part(c, k));
}

// The elapsed time is unused: each call moves a rolling column by one step of the model, so the
// speed follows the frame rate.
void SlotMachine::update(float) {
    if (!model_.rolling()) return;
    for (int c = 0; c < ReelModel::kColumns; ++c)
        if (model_.columnRolls(c)) Roll(c);
}

// The model works on plain heights: they are copied out of the cards, changed in place by roll()
// and written back.
void SlotMachine::Roll(int column) {
    std::array<float, ReelModel::kSlots> ys;
    for (int k = 0; k < ReelModel::kSlots; ++k) ys[k] = slot(column, k)->getPositionY();
    ReelModel::RollEvents ev = model_.roll(column, ys);
    for (int k = 0; k < ReelModel::kSlots; ++k) slot(column, k)->setPositionY(ys[k]);
    // Only cards that wrapped around are redrawn, and only while stopping, so the result rolls in
    // with them instead of changing a card in mid-column.
    if (model_.stopping())
        for (int k : ev.wrapped) slot(column, k)->Replace_card(model_.code(column, k), model_.part(column, k));
    // Comes after the heights are written back, because land() sets its own start positions over
    // them.
    if (ev.landed) land(column);
}

// Puts the column's cards at their landing start and slides them to their cell centres. Only the
// very last card of the last column carries the call that ends the spin, so it fires once per spin
// and not once per card.
void SlotMachine::land(int column) {
    for (int l = 0; l < ReelModel::kSlots; ++l) {
        Card* card = slot(column, l);
        card->setPositionY(model_.landStartY(l));
        engine::FiniteTimeAction* move = engine::Move::to(kLandTime, model_.cellCentre(column, l));
        if (column == ReelModel::kColumns - 1 && l == ReelModel::kSlots - 1)
            card->runAction(engine::Sequence::create({move, engine::Call::create([this] { stopCallback(); })}));
        else
            card->runAction(move);
    }
    ZQSound::getInstance()->playrEffic(effic_ReelStop);
}

// Updating stops and the model is finished before the callback, so the callback may start a new
// spin. The machine is retained and the function copied because the callback could release the one
// or replace the other.
void SlotMachine::stopCallback() {
    unscheduleUpdate();
    model_.finish();
    if (finish_) {
        engine::RefPtr<SlotMachine> keep(this);
        std::function<void()> cb = finish_;
        cb();
    }
}

// Answers null for a cell outside the grid, which the effect methods use to skip bad positions.
Card* SlotMachine::getCardByPos(int column, int row) const {
    if (column < 0 || column >= ReelModel::kColumns || row < 0 || row >= ReelModel::kSlots) return nullptr;
    return slot(column, row);
}

Card* SlotMachine::getCardByPos(int position) const {
    if (position < 0 || position >= ReelModel::kCells) return nullptr;
    return getCardByPos(ReelModel::columnOf(position), ReelModel::rowOf(position));
}

// Changes only the table entry; the card's place on screen and the model's code stay as they are.
void SlotMachine::setCardByPos(Card* card, int column, int row) {
    if (!card || column < 0 || column >= ReelModel::kColumns || row < 0 || row >= ReelModel::kSlots) return;
    slot(column, row) = card;
}

void SlotMachine::setCardByPos(Card* card, int position) {
    if (position < 0 || position >= ReelModel::kCells) return;
    setCardByPos(card, ReelModel::columnOf(position), ReelModel::rowOf(position));
}

// Computed from the model's grid and not from the card, so the point is right even while a card is
// moving or scaled.
engine::Vec2 SlotMachine::getCardPosbyIndex(int column, int row, const engine::Vec2& anchor) const {
    return model_.cellPoint(column, row, anchor);
}

engine::Vec2 SlotMachine::getCardPosbyIndex(int position, const engine::Vec2& anchor) const {
    return model_.cellPoint(ReelModel::columnOf(position), ReelModel::rowOf(position), anchor);
}

// Lights the cells, waits for the longest effect, hides them again and then calls done. Times of
// 0.8, 1.2 and 0.5 make a wait of 1.2; with no valid cell the wait is 0 and done still runs.
void SlotMachine::showCardEffect(std::vector<int>& positions, const std::function<void()>& done, bool withEffect) {
    float longest = 0;
    const std::string effectFile = themeFolder() + "/Card/Card_Effect.csb";
    for (int p : positions) {
        Card* card = getCardByPos(p);
        if (!card) continue;
        card->setLocalZOrder(1);
        float t = card->ShowWin();
        if (withEffect) {
            // With an effect file its timeline sets the time instead of ShowWin(); if the file or
            // its timeline is missing, the cell counts as 0.
            t = 0;
            if (engine::Node* fx = engine::LayoutLoader::loadNode(effectFile)) {
                fx->setAnchorPoint({0.5f, 0.5f});
                fx->setPosition(getCardPosbyIndex(p, {0.5f, 0.5f}));
                effectLayer_->addChild(fx);
                if (engine::Timeline* tl = engine::LayoutLoader::loadTimeline(effectFile)) {
                    fx->runAction(tl);
                    tl->gotoFrameAndPlay(0, false);
                    // Frames times seconds per frame: 30 frames at 1/60 give 0.5 seconds.
                    t = tl->getDuration() * tl->getFrameInterval();
                }
            }
        }
        longest = std::max(longest, t);
    }
    // The sequence runs after this call has returned, so it needs its own copy of the cells.
    std::vector<int> cells = positions;
    // A newer display replaces a running tagged one, whose done is then not called.
    effectLayer_->stopActionByTag(kEffectSequenceTag);
    // Hiding comes before done, because done may start the next display, which would otherwise be
    // wiped at once.
    engine::Action* seq = engine::Sequence::create(
        {engine::Delay::create(longest), engine::Call::create([this, cells, withEffect]() mutable {
             hideCardEffect(cells, withEffect);
         }),
         engine::Call::create([done] {
             if (done) done();
         })});
    // Sequences without effects stay untagged and so are not cancelled here or in stopCardEffect.
    // ForeachBounsWin relies on this: its done ends a queue step.
    if (withEffect) seq->setTag(kEffectSequenceTag);
    effectLayer_->runAction(seq);
}

// Resets the given cards, but clearEffects empties the whole effect layer, including effects over
// other cells.
void SlotMachine::hideCardEffect(std::vector<int>& positions, bool clearEffects) {
    for (int p : positions) {
        Card* card = getCardByPos(p);
        if (!card) continue;
        card->StopShowWin();
        card->setLocalZOrder(0);
    }
    if (clearEffects) effectLayer_->removeAllChildren();
}

// Ends a display early: the tagged sequence is dropped, so its done is not called.
void SlotMachine::stopCardEffect(std::vector<int>& positions, bool clearEffects) {
    hideCardEffect(positions, clearEffects);
    if (clearEffects) effectLayer_->stopActionByTag(kEffectSequenceTag);
}

// Reorders each column by popPartition(), where order[k] is the old slot of the card that now
// belongs in k. Popped cards are also placed from row 4 upwards, two of them in rows 4 and 5,
// while the others keep their screen position here. The old column is saved first because slots
// are overwritten during the loop.
void SlotMachine::cardPopDown() {
    for (int c = 0; c < ReelModel::kColumns; ++c) {
        std::array<bool, ReelModel::kSlots> popped{};
        std::array<Card*, ReelModel::kSlots> before{};
        for (int k = 0; k < ReelModel::kSlots; ++k) {
            before[k] = slot(c, k);
            popped[k] = before[k]->isPop();
        }
        std::array<int, ReelModel::kSlots> order = ReelModel::popPartition(popped);
        int above = 4;
        for (int k = 0; k < ReelModel::kSlots; ++k) {
            Card* card = before[order[k]];
            slot(c, k) = card;
            if (card->isPop()) card->setPosition(model_.cellCentre(c, above++));
        }
    }
}

// Moves cards and codes one column to the right in the tables, the last column wrapping to column
// 0; the nodes themselves are not moved. Both tables are copied first, or column 1 would read a
// column 0 that had already been replaced.
void SlotMachine::shiftRight() {
    std::array<Card*, ReelModel::kCells> before = cards_;
    std::array<int, ReelModel::kCells> codes{};
    for (int p = 0; p < ReelModel::kCells; ++p) codes[p] = model_.code(p);
    for (int c = 0; c < ReelModel::kColumns; ++c) {
        // Adding kColumns before the remainder keeps column 0 from giving -1.
        const int from = (c + ReelModel::kColumns - 1) % ReelModel::kColumns;
        for (int k = 0; k < ReelModel::kSlots; ++k) {
            cards_[c * ReelModel::kSlots + k] = before[from * ReelModel::kSlots + k];
            model_.setCode(ReelModel::positionOf(c, k), codes[ReelModel::positionOf(from, k)]);
        }
    }
    model_.reloadCardType();
}

// The model is updated along with the card, so a later shiftRight carries the new code and not the
// old one.
void SlotMachine::showNewSymbol(int position, int code) {
    Card* card = getCardByPos(position);
    if (!card) return;
    model_.setCode(position, code);
    card->Replace_card(code, 0);
    card->ShowPopAniAndShow();
}

void SlotMachine::showBigCard(int position, int code) {
    // The position doubles as the child's tag, which allows one big card per cell at a time.
    if (position < 0 || position >= ReelModel::kCells || bigLayer_->getChildByTag(position)) return;
    BigCardType type;
    switch (code) {
    case 8: type = BigCardFemale; break;
    case 7: type = BigCardMale; break;
    case 1000: type = BigCardCouple; break;
    default: return;
    }
    BigCardAni* big = BigCardAni::create(type);
    if (!big) return;
    // Anchored at its top centre on the cell's top centre, so the big card extends down from
    // there.
    big->setAnchorPoint({0.5f, 1});
    big->setPosition(getCardPosbyIndex(position, {0.5f, 1}));
    bigLayer_->addChild(big, 0, position);
}

// Only asks each big card to end; nothing is removed here. As long as one stays in the layer, its
// tag blocks a new one in that cell.
void SlotMachine::hideBigCard() {
    for (engine::Node* child : bigLayer_->getChildren())
        if (auto* big = dynamic_cast<BigCardAni*>(child)) big->endAni();
}
