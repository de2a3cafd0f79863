// The themes' own mechanics on the table: the two cascades ("vampire" pops and
// drops, "Pirates" shifts right), the "dragon" lantern meter, the "GWTW"
// sticky wilds and free-spin background, the blue fire, the win particles and
// the free-spin count set from outside.
#include <set>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/AnimateFrames.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/UILabelParent.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/slot/CachedAnimation.h"
#include "game/slot/Card.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotMachine.h"
#include "game/slot/ThemeRules.h"
#include "game/ui/SpriteTexRectActionBy.h"

namespace {
// ShowPop schedules the single CardPopFinish call under this name.
constexpr const char* kPopFinishKey = "CardPopFinish";
// Seconds ShowPop waits before the drop when there is no cell to pop.
constexpr float kNoPopWait = 2.0f;
constexpr float kFallTime = 0.3f;
// How far a card's y may differ from its cell centre, in either direction, and still count as at
// rest in dropCards; a difference of exactly 10 counts as at rest.
constexpr float kRestTolerance = 10.0f;
constexpr float kShiftTime = 0.6f;
constexpr const char* kWaveSheet = "LevelPirates/Level_wave_ani.plist";
constexpr const char* kWildFile = "LevelGWTW/Card/Card_10001.csb";
// Marks the timed show-and-hide of the rule panel, so that toggleLanternRule can stop that action
// alone.
constexpr int kTipTag = 1;
constexpr float kTipSeconds = 5.0f;
// Length of one of the three stages of a lantern copy: grow, hold, shrink. The flame therefore
// starts 3 x 0.3 = 0.9 s after the copy appears.
constexpr float kLanternFly = 0.3f;
// Has to outlast the flame's trip: it leaves at 0.9 s and flies for 0.4 s, so it arrives at 1.3 s
// and the meter is redrawn just after, at 1.4 s. Change it together with kLanternFly.
constexpr float kFishWait = 1.4f;
constexpr int kBlueFireCount = 5;
// Shorter than kBlueFireLife, so a column's fire still burns when its neighbour's starts. Column 1
// lights at 0 s and column 5 at 4 x 0.4 = 1.6 s, going out at 2.4 s.
constexpr float kBlueFireGap = 0.4f;
constexpr float kBlueFireLife = 0.8f;
constexpr int kBlueFireZ = 5;

// One log line per missing piece, so a stalled table can be told from an art gap.
void missing(const std::string& name) {
    // Kept for the life of the program and shared by all callers here; insert reports true only
    // for a name not yet in the set, which is what limits the log to one line per name.
    static std::set<std::string> logged;
    if (logged.insert(name).second) engine::log("Slot: missing %s", name.c_str());
}

// Gives null when the file yields no particle system, after logging its name, so callers have to
// test the result.
engine::ParticleSystem* particles(const std::string& file) {
    engine::ParticleSystem* p = engine::ParticleSystem::create(file);
    if (!p) missing(file);
    return p;
}
} // namespace

// --- cascades ---

void Slot::showEndAni() {
    // Both branches lead in the end to actionFinish, from cardRefresh or from CardToRightCallback.
    // For any other theme nothing is started and actionFinish is not called from here.
    const std::string tag = theme();
    if (tag == JsonData::LevelType_vampire) ShowPop();
    else if (tag == JsonData::LevelType_Pirates) ShowSlotToRight();
}

// First half of the vampire cascade: pops the winning cells, then hands over to CardPopFinish by
// timer. The pop order is worked out before winningCells is cleared, and the clearing keeps these
// cells from being popped again by the next cascade.
void Slot::ShowPop() {
    ForeachCardWin(false);
    const std::vector<int> order = ThemeRules::popOrder(spin_.winningCells);
    spin_.winningCells.clear();
    ZQSound::getInstance()->playrEffic(effic_CascadeMove);
    float length = kNoPopWait;
    // With cells to pop, the wait comes from the cards instead. Each card found overwrites length,
    // so the last one in the order sets it; if no card is found it stays 0 and the drop follows at
    // once.
    if (!order.empty()) length = 0;
    for (int p : order)
        if (Card* card = machine_ ? machine_->getCardByPos(p) : nullptr) length = card->ShowPopAniAndHide(nullptr);
    scheduleOnce([this](float dt) { CardPopFinish(dt); }, length, kPopFinishKey);
}

// The machine must have its shifted and new symbols before cardRefresh, because dropCards compares
// where the cards stand now with where they belong.
void Slot::CardPopFinish(float) {
    cardPopDown();
    cardRefresh();
}

// The machine closes the gaps first, and the new symbols are written to the resulting table. The
// pairs hold code first and position second, while showNewSymbol takes them the other way round.
// Clearing the list keeps the next cascade from writing the same symbols again.
void Slot::cardPopDown() {
    if (!machine_) return;
    machine_->cardPopDown();
    for (const auto& [code, position] : spin_.newSymbols) machine_->showNewSymbol(position, code);
    spin_.newSymbols.clear();
}

void Slot::cardRefresh() {
    dropCards();
    // The next answer is asked for while the symbols still fall.
    actionFinish();
}

// Lets displaced cards fall to their own cell centre. It works from positions alone and needs no
// list of what popped: with a centre at y 200, a card at 207 is left alone and one at 320 falls
// 120 in 0.3 s.
void Slot::dropCards() {
    // The machine is tested in the loop condition, so without one the loop does not run at all.
    for (int p = 0; p < ReelModel::kCells && machine_; ++p) {
        Card* card = machine_->getCardByPos(p);
        if (!card) continue;
        const engine::Vec2 rest = machine_->model().cellCentre(ReelModel::columnOf(p), ReelModel::rowOf(p));
        if (std::abs(card->getPositionY() - rest.y) <= kRestTolerance) continue;
        // The hop and the squash follow the fall, as a landing bounce of another 0.3 s. The jump
        // has no net travel and the scale returns to 1, so the card ends exactly at rest, as the
        // tolerance test of the next cascade expects.
        card->runAction(engine::Sequence::create(
            {engine::Move::to(kFallTime, rest),
             engine::Parallel::create({engine::Jump::by(kFallTime, {0, 0}, 20, 1),
                                       engine::Sequence::create({engine::Scale::to(kFallTime / 2, 1, 0.8f),
                                                                 engine::Scale::to(kFallTime / 2, 1, 1)})})}));
    }
}

void Slot::ShowSlotToRight() {
    ForeachCardWin(false);
    CardToRight();
}

void Slot::CardToRight() {
    if (!machine_) return actionFinish();
    // The cache lookup means the frames are registered on the first shift and reused afterwards.
    if (!engine::AnimationCache::instance().getAnimation("Level_wave_ani"))
        CachedAnimation{kWaveSheet, "Level_wave_ani", "Level_wave_%d.png", 15, 0.05f}.addOnce();
    ZQSound::getInstance()->playrEffic(effic_CascadeMove);
    const float cell = machine_->model().cellWidth();
    const float reelHeight = machine_->getContentSize().height;
    engine::Sprite* wave = nullptr;
    // Asked for again because the registration above may have produced nothing. In that case the
    // wave is left out and the cards still shift.
    engine::Animation* waveAni = engine::AnimationCache::instance().getAnimation("Level_wave_ani");
    if (waveAni) wave = engine::Sprite::createWithSpriteFrameName("Level_wave_0.png");
    if (!wave) {
        missing(kWaveSheet);
    } else {
        wave->setAnchorPoint({0.65f, 0.535f});
        wave->setPosition(-20, reelHeight / 2);
        wave->runAction(engine::Loop::create(engine::AnimateFrames::create(waveAni)));
        machine_->addChild(wave, 5);
        engine::ParticleSystem* spray = nullptr;
        if (auto* batch = engine::ParticleBatchNode::create("LevelPirates/particle_wave.png", 500)) {
            spray = particles("LevelPirates/particle_wave.plist");
            if (spray) {
                const engine::Size size = wave->getContentSize();
                // The same fractions as the wave's anchor, so the spray comes out at the point by
                // which the wave is positioned.
                spray->setPosition(size.width * 0.65f, size.height * 0.535f);
                batch->addChild(spray, 0);
            }
            wave->addChild(batch);
        }
        // Holds the spray until the delayed stop has run, even if it has left the scene by then.
        // It may be empty, hence the test in the callback.
        engine::RefPtr<engine::ParticleSystem> keep(spray);
        // The wave goes from x -20 to the width of one cell, rests 0.2 s and goes back: 0.6 + 0.2
        // + 0.3 = 1.1 s, the same as the last column's sequence. The spray stops before the way
        // back, so its remaining particles can die out while the wave fades.
        wave->runAction(engine::Sequence::create(
            {engine::Parallel::create({engine::Move::by(kShiftTime, {cell + 20, 0}), engine::Fade::to(kShiftTime, 200)}),
             engine::Delay::create(0.2f), engine::Call::create([keep] {
                 if (keep) keep->stop();
             }),
             engine::Parallel::create({engine::Move::by(0.3f, {-(cell + 20), 0}), engine::Fade::to(0.3f, 0)})}));
    }
    // Keeps the wave alive until CardToRightCallback takes it off the machine. It is empty when
    // the wave could not be made, and the callback accepts that.
    engine::RefPtr<engine::Node> sender(wave);
    for (int c = 0; c < ReelModel::kColumns; ++c) {
        for (int row = 0; row < ReelModel::kSlots; ++row) {
            Card* card = machine_->getCardByPos(c, row);
            if (!card) continue;
            std::vector<engine::FiniteTimeAction*> steps{
                engine::Ease::sineOut(engine::Move::by(kShiftTime, {cell, 0}))};
            // Only the last column would leave the table. Its cards jump to column 0 while fully
            // transparent, so neither the jump nor the change of symbols is seen.
            if (c == ReelModel::kColumns - 1) {
                steps.push_back(engine::Fade::to(0.2f, 0));
                steps.push_back(engine::Place::at(machine_->model().cellCentre(0, row)));
                // Just one card, in the last row of this column, carries the reload and the final
                // callback, so each happens once per shift. By now, at 0.8 s, the slides of the
                // other columns are over.
                if (row == ReelModel::kSlots - 1) steps.push_back(engine::Call::create([this] { CardToRightReload(); }));
                steps.push_back(engine::Fade::to(0.3f, 255));
                if (row == ReelModel::kSlots - 1)
                    steps.push_back(engine::Call::create([this, sender] { CardToRightCallback(sender.get()); }));
            }
            card->runAction(engine::Sequence::create(steps));
        }
    }
}

// Runs while the wrapped column is invisible. The machine is shifted first, so the new codes are
// written to cells as they are after the shift.
void Slot::CardToRightReload() {
    machine_->shiftRight();
    for (const auto& [code, position] : spin_.newSymbols) machine_->showNewSymbol(position, code);
    spin_.newSymbols.clear();
}

// The end of the shift. A null sender fails the cast and skips the removal, but actionFinish is
// called in either case.
void Slot::CardToRightCallback(engine::Ref* sender) {
    if (auto* wave = dynamic_cast<engine::Node*>(sender)) wave->removeFromParent();
    actionFinish();
}

// --- "GWTW" sticky wilds ---

engine::Node* Slot::wildLayer(bool make) {
    if (engine::Node* layer = getChildByTag(kWildLayerTag)) return layer;
    if (!make || !slotPanel_) return nullptr;
    engine::Node* layer = engine::Node::create();
    layer->setContentSize(slotPanel_->getContentSize());
    // Puts the layer's origin over that of the slot panel, although the layer is a child of this
    // node.
    layer->setPosition(convertToNodeSpace(slotPanel_->convertToWorldSpace({0, 0})));
    addChild(layer, kWildLayerZ, kWildLayerTag);
    return layer;
}

// A queue step: each path has to end in one continueQueue, either here when there is nothing to
// place or from placeWild after the last wild.
void Slot::wildsOn() {
    if (spin_.wilds.empty()) return continueQueue();
    std::set<int> shown;
    if (engine::Node* layer = wildLayer(false))
        for (engine::Node* wild : layer->getChildren()) shown.insert(wild->getTag());
    const std::vector<int> place = ThemeRules::wildsToPlace(spin_.wilds, shown);
    if (place.empty()) return continueQueue();
    placeWild(place, 0);
}

// Places one wild, then calls itself for the next when the picture's animation is over. For
// positions {3, 8} index 0 fills cell 3, index 1 fills cell 8, and index 2 is past the end and
// continues the queue. The list is passed by value because the delayed call needs its own copy.
void Slot::placeWild(std::vector<int> positions, size_t index) {
    if (index >= positions.size()) return continueQueue();
    engine::Node* layer = wildLayer(true);
    engine::Node* wild = layer && machine_ ? engine::LayoutLoader::loadNode(kWildFile) : nullptr;
    engine::Timeline* timeline = wild ? engine::LayoutLoader::loadTimeline(kWildFile) : nullptr;
    if (!wild) {
        // Without the wild's picture the next one still comes, at once.
        missing(kWildFile);
        return placeWild(std::move(positions), index + 1);
    }
    const int p = positions[index];
    wild->setAnchorPoint({0.5f, 0.5f});
    wild->setPosition(machine_->getCardPosbyIndex(p, {0.5f, 0.5f}));
    // The tag has to be the cell position; wildsOn and wildsOff read it back.
    layer->addChild(wild, 0, p);
    // Stays 0 without a timeline, so the next wild follows with no wait.
    float length = 0;
    if (timeline) {
        wild->runAction(timeline);
        timeline->gotoFrameAndPause(0);
        timeline->gotoFrameAndPlay(0, false);
        length = timeline->getDurationInSeconds();
    }
    ZQSound::getInstance()->playrEffic(effic_CascadeMove);
    // After its animation the wild lifts slightly and grows by 5 percent. The next wild does not
    // wait for this. wildsOff moves it back by the opposite offset.
    wild->runAction(engine::Sequence::create(
        {engine::Delay::create(length),
         engine::Parallel::create({engine::Move::by(0.6f, {-5, 5}), engine::Scale::to(0.6f, 1.05f)})}));
    runAction(engine::Sequence::create({engine::Delay::create(length), engine::Call::create([this, positions, index] {
                                            placeWild(positions, index + 1);
                                        })}));
}

// Fades out the wilds that ThemeRules says should go. They leave together, so the last in the list
// alone continues the queue, after 0.2 + 0.5 = 0.7 s; with no layer or nothing to remove, it
// continues at once.
void Slot::wildsOff() {
    engine::Node* layer = wildLayer(false);
    if (!layer) return continueQueue();
    std::set<int> shown;
    for (engine::Node* wild : layer->getChildren()) shown.insert(wild->getTag());
    const std::vector<int> leave = ThemeRules::wildsToRemove(spin_.wilds, shown);
    if (leave.empty()) return continueQueue();
    for (size_t i = 0; i < leave.size(); ++i) {
        engine::Node* wild = layer->getChildByTag(leave[i]);
        std::vector<engine::FiniteTimeAction*> steps{engine::Move::by(0.2f, {5, -5}), engine::Fade::to(0.5f, 0)};
        if (i + 1 == leave.size()) steps.push_back(engine::Call::create([this] { continueQueue(); }));
        steps.push_back(engine::Detach::create());
        SlotFunction::setAllOpacityEnabled(wild, true);
        wild->runAction(engine::Sequence::create(steps));
    }
}

// Remembers the last state asked for, so repeated calls with the same value do not restart the
// fades. The flag changes before the panel is looked up, so it follows the request even when the
// panel is not found.
void Slot::ShowFreeEffect(bool on) {
    if (theme() != JsonData::LevelType_GWTW || on == freeEffectOn_) return;
    freeEffectOn_ = on;
    engine::Node* background = SlotFunction::seekNodeByName(root_, "background");
    engine::Node* panel = SlotFunction::seekNodeByName(background, "effect_panel");
    if (!panel) return missing("effect_panel");
    if (!on) {
        for (engine::Node* child : panel->getChildren())
            child->runAction(engine::Sequence::create({engine::Fade::to(1.0f, 0), engine::Detach::create()}));
        return;
    }
    // The effect may come back within the second in which the old pictures fade; they are dropped
    // here so that they do not stay beside the new ones.
    panel->removeAllChildren();
    if (engine::Sprite* back = engine::Sprite::create("LevelGWTW/gwtw_bg_1.jpg")) {
        const engine::Rect full = back->getTextureRect();
        back->setAnchorPoint({0, 1});
        back->setPosition(0, panel->getContentSize().height);
        // Starts as a strip of zero width and grows to the full width in 1.5 s. The anchor at the
        // top left keeps that edge still, so the picture unrolls to the right.
        back->setTextureRect({full.origin.x, full.origin.y, 0, full.size.height});
        back->setOpacity(0);
        panel->addChild(back);
        back->runAction(engine::Parallel::create(
            {SpriteTexRectActionBy::create(1.5f, {full.size.width, 0}), engine::Fade::to(1.5f, 255)}));
    } else {
        missing("LevelGWTW/gwtw_bg_1.jpg");
    }
    if (engine::Sprite* bottom = engine::Sprite::create("LevelGWTW/gwtw_buttom.png")) {
        bottom->setAnchorPoint({0, 0});
        bottom->setPosition(0, 0);
        bottom->setOpacity(0);
        panel->addChild(bottom);
        bottom->runAction(engine::Fade::to(1.5f, 255));
    } else {
        missing("LevelGWTW/gwtw_buttom.png");
    }
}

// --- "dragon" lantern meter ---

void Slot::loadLantern() {
    // The meter exists only in the dragon theme and for the Multi type. Otherwise the lantern
    // pointers are not set here, and the methods that use them test for null.
    if (theme() != JsonData::LevelType_dragon || type_ != ZQMData::Multi) return;
    spin_.lanternValue = room_.loongjackpotNum;
    spin_.lanternMax = room_.loongjackpotNumMax;
    lanternLabel_ = SlotFunction::seekNodeByName(root_, "dragon_jackpot_lbl");
    lanternBar_ = dynamic_cast<engine::LoadingBar*>(SlotFunction::seekNodeByName(root_, "dragon_jackpot_progress"));
    lanternFish_ = SlotFunction::seekNodeByName(root_, "dragon_fish");
    lanternRule_ = SlotFunction::seekNodeByName(root_, "jackpot_rule");
    // Hidden first so that the toggle at the end of this method finds it hidden and shows it,
    // which opens the rule for five seconds on loading.
    if (lanternRule_) lanternRule_->setVisible(false);
    UploadDragonJackpot();
    if (auto* panel = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(root_, "Jackpot_panel"))) {
        panel->setTouchEnabled(true);
        // Lets a touch pass on to what lies below the panel as well as opening the rule.
        panel->setSwallowTouches(false);
        panel->addClickEventListener([this](engine::Ref*) { toggleLanternRule(); });
        const auto& lights = panel->getChildren();
        const size_t n = lights.size();
        // A running light. The delays before and after add up to the same for each light, so the
        // loops keep their offsets. With n = 4 a round takes 1.9 s: light 1 waits 0.3, glows 1.0
        // and waits 0.6; light 3 waits 0.9, glows 1.0 and waits 0.
        for (size_t i = 0; i < n; ++i) {
            engine::Node* light = lights[i];
            light->setVisible(true);
            light->setOpacity(0);
            light->runAction(engine::Loop::create(engine::Sequence::create(
                {engine::Delay::create(0.3f * i), engine::Fade::to(0.5f, 255), engine::Fade::to(0.5f, 0),
                 engine::Delay::create(0.3f * (n - i - 1))})));
        }
    }
    toggleLanternRule();
}

// Redraws the meter from spin_ and changes no value. Label and bar are tested separately, so
// either works without the other.
void Slot::UploadDragonJackpot() {
    if (auto* label = dynamic_cast<engine::UILabelParent*>(lanternLabel_))
        label->setUILabelString(ThemeRules::lanternText(spin_.lanternValue, spin_.lanternMax));
    if (lanternBar_) lanternBar_->setPercent(ThemeRules::lanternPercent(spin_.lanternValue, spin_.lanternMax));
}

void Slot::toggleLanternRule() {
    if (!lanternRule_) return missing("jackpot_rule");
    // An earlier tip may still have its hide pending. Opened at 0 s, closed by a tap at 3 s and
    // opened again at 4 s, the panel would otherwise be hidden by the first tip at 5 s, after one
    // second.
    lanternRule_->stopActionByTag(kTipTag);
    if (lanternRule_->isVisible()) {
        lanternRule_->setVisible(false);
        return;
    }
    ZQMData* data = ZQMData::getInstance();
    // The text is rebuilt on each opening, so it shows the current lanternMax.
    if (auto* text = dynamic_cast<engine::UILabelParent*>(SlotFunction::seekNodeByName(lanternRule_, "txt_jackpot_rule")))
        text->setUILabelString(data->ReadXMl("dragonJackpotBagen") + std::to_string(spin_.lanternMax) +
                               data->ReadXMl("dragonJackpotEnd"));
    engine::Action* tip = engine::Sequence::create(
        {engine::Visibility::show(), engine::Delay::create(kTipSeconds), engine::Visibility::hide()});
    tip->setTag(kTipTag);
    lanternRule_->runAction(tip);
}

// Shows the new lanterns flying to the meter, then redraws it and continues the queue. The swap
// empties the list in spin_, so the same lanterns do not fly twice. With no positions the fish and
// the redraw still run, and the queue goes on after the same time.
void Slot::lanternFly() {
    std::vector<int> positions;
    positions.swap(spin_.lanternPositions);
    // Created on the first flight and kept under its tag, so later flights share one batch node.
    engine::Node* batch = getChildByTag(kLanternFireTag);
    if (!batch) {
        batch = engine::ParticleBatchNode::create("effect/particle_jackpot_fire.png", 500);
        if (batch) addChild(batch, kLanternFireZ, kLanternFireTag);
        else missing("effect/particle_jackpot_fire.png");
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // World coordinates, the middle of the screen if there is no bar. With a bar it is the end of
    // the filled part for the value now in spin_: 25 percent of a bar 200 wide gives x 50.
    engine::Vec2 target(win.width / 2, win.height / 2);
    if (lanternBar_) {
        const engine::Size bar = lanternBar_->getContentSize();
        target = lanternBar_->convertToWorldSpace(
            {bar.width * ThemeRules::lanternPercent(spin_.lanternValue, spin_.lanternMax) / 100, bar.height / 2});
    }
    for (int p : positions) {
        if (!machine_) break;
        // A separate card is animated, so the one on the reels stays in place.
        Card* copy = Card::create();
        copy->Replace_card(machine_->getCodeByindex(p), ReelModel::kNone);
        copy->setAnchorPoint({0.5f, 0});
        copy->setPosition(convertToNodeSpace(machine_->convertToWorldSpace(machine_->getCardPosbyIndex(p, {0.5f, 0.5f}))));
        copy->setScale(0.1f);
        addChild(copy, kLanternCopyZ);
        engine::RefPtr<engine::Node> fire(batch);
        copy->runAction(engine::Sequence::create(
            {engine::Scale::to(kLanternFly, 1.1f), engine::Delay::create(kLanternFly), engine::Scale::to(kLanternFly, 0.1f),
             engine::Call::create([copy, fire, target] {
                 engine::ParticleSystem* flame = fire ? particles("effect/particle_jackpot_fire.plist") : nullptr;
                 if (!flame) return;
                 // Reads the copy's place while it is still in the scene; the Detach that ends its
                 // sequence must therefore come after this call. The flame is then a child of the
                 // batch, and both its start and its target are converted to that node's space.
                 flame->setPosition(fire->convertToNodeSpace(copy->convertToWorldSpace({0, 0})));
                 fire->addChild(flame, 0);
                 flame->runAction(engine::Sequence::create({engine::Move::to(0.4f, fire->convertToNodeSpace(target)),
                                                            engine::Delay::create(0.8f), engine::Detach::create()}));
             }),
             engine::Detach::create()}));
    }
    // Deferred until the flames have arrived, so the meter does not rise before they reach it.
    auto redraw = [this] { UploadDragonJackpot(); };
    if (lanternFish_) {
        lanternFish_->runAction(engine::Sequence::create(
            {engine::Delay::create(kFishWait), engine::Call::create(redraw), engine::Scale::to(0.3f, 1.1f),
             engine::Scale::to(0.3f, 1.0f), engine::Call::create([this] { continueQueue(); })}));
    } else {
        missing("dragon_fish");
        // Without the fish, a delay of 0.6 s replaces its two scalings of 0.3 s, so the queue
        // continues after 2.0 s either way.
        runAction(engine::Sequence::create({engine::Delay::create(kFishWait), engine::Call::create(redraw),
                                            engine::Delay::create(0.6f),
                                            engine::Call::create([this] { continueQueue(); })}));
    }
}

// --- table-wide effects ---

void Slot::MSG_ShowblueFire(engine::Ref*) { blueFire(1); }

// Lights column tag and schedules the next one, so a call with 1 runs across the table. Tags count
// from 1 while columnCentres_ counts from 0, so tag must be at least 1. If the particle file fails
// to load, the chain still runs on.
void Slot::blueFire(int tag) {
    if (!slotPanel_ || tag > kBlueFireCount) return;
    if (engine::ParticleSystem* fire = particles("effect/particle_bluefire.plist")) {
        fire->setPosition(static_cast<float>(columnCentres_[tag - 1]), slotPanel_->getContentSize().height / 2 - 10);
        slotPanel_->addChild(fire, kBlueFireZ, tag);
        fire->runAction(engine::Sequence::create({engine::Delay::create(kBlueFireLife), engine::Detach::create()}));
    }
    if (tag < kBlueFireCount)
        runAction(engine::Sequence::create(
            {engine::Delay::create(kBlueFireGap), engine::Call::create([this, tag] { blueFire(tag + 1); })}));
}

// Restarts or stops the particle systems in the tree under pel_win_effect. An object that is not a
// BoxedBool is ignored.
void Slot::MSG_showJackpoteffect(engine::Ref* object) {
    auto* on = dynamic_cast<engine::BoxedBool*>(object);
    if (!on) return;
    // An explicit stack takes the place of recursion. If the node is not found, the null pushed
    // here is skipped by the test in the loop.
    std::vector<engine::Node*> open{SlotFunction::seekNodeByName(root_, "pel_win_effect")};
    while (!open.empty()) {
        engine::Node* n = open.back();
        open.pop_back();
        if (!n) continue;
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(n)) {
            if (on->getValue()) p->reset();
            else p->stop();
        }
        for (engine::Node* child : n->getChildren()) open.push_back(child);
    }
}

// Sets the total and the current count to the same number. Null or an object of another type
// leaves both as they were.
void Slot::MSG_SETFREE(engine::Ref* object) {
    auto* count = dynamic_cast<engine::BoxedInt*>(object);
    if (!count) return;
    spin_.freeCount = spin_.currentFree = count->getValue();
}

// --- "Pirates" cannons ---

void Slot::MSG_ShowUserEffect(engine::Ref* object) {
    auto* kind = dynamic_cast<engine::BoxedInt*>(object);
    if (!kind || theme() != JsonData::LevelType_Pirates) return;
    engine::Node* panel = SlotFunction::seekNodeByName(root_, "Panel_cannon");
    if (!panel) return missing("Panel_cannon");
    // A new message replaces a volley still in progress, so two do not overlap.
    panel->stopActionByTag(kCannonTag);
    const int v = kind->getValue();
    // One of three fixed files: the server's number only picks among them.
    const std::string file = v == 2 ? "LevelPirates/Connon_ani_B.csb"
                             : v == 3 ? "LevelPirates/Connon_ani_P.csb"
                                      : "LevelPirates/Connon_ani_O.csb";
    engine::RefPtr<engine::Node> held(panel);
    // Zero asks for no volley: the cannons are set to the first frame of their animation and stay
    // there.
    if (v == 0) return CannonFire(panel, 0, file);
    engine::ActionInterval* once = engine::Sequence::create(
        {engine::Call::create([this, held, file] { CannonFire(held.get(), 1, file); }), engine::Delay::create(1.0f)});
    // Three shots, one second apart, the first at once. The tag is what lets the next message stop
    // the volley.
    engine::Action* fire = engine::Repeat::create(once, 3);
    fire->setTag(kCannonTag);
    panel->runAction(fire);
}

// Loads a timeline of its own for each cannon. Form 1 plays frames 0 to 40 once, any other form
// stops at frame 0. A cannon whose timeline fails to load stays still and the rest go on.
void Slot::CannonFire(engine::Node* panel, int form, std::string file) {
    ZQSound::getInstance()->playrEffic(effic_Cannon);
    for (engine::Node* cannon : panel->getChildren()) {
        // Ends the timeline of the previous shot, so that two do not drive the same cannon.
        cannon->stopAllActions();
        engine::Timeline* timeline = engine::LayoutLoader::loadTimeline(file);
        if (!timeline) {
            missing(file);
            continue;
        }
        timeline->setTag(kCannonTag);
        cannon->runAction(timeline);
        if (form == 1) timeline->gotoFrameAndPlay(0, 40, false);
        else timeline->gotoFrameAndPause(0);
    }
}

// --- "christmas" lights ---

void Slot::startLights() {
    if (theme() != JsonData::LevelType_christmas) return;
    engine::Node* lights = SlotFunction::seekNodeByName(root_, "pel_light");
    if (!lights) return missing("pel_light");
    int i = 0;
    for (engine::Node* light : lights->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(light);
        // An ImageView is not itself a Sprite, so the blend mode has to go to the sprite inside
        // it.
        if (auto* image = dynamic_cast<engine::ImageView*>(light)) sprite = image->getSprite();
        // Adds the light's colour multiplied by what is already drawn beneath: 0.5 under a light
        // of 0.4 becomes 0.5 x 0.4 + 0.5 = 0.7. Black parts of the picture leave the background
        // unchanged.
        if (sprite) sprite->setBlendFunc({engine::BlendFactor::DstColor, engine::BlendFactor::One});
        engine::ActionInterval* blink = engine::Sequence::create(
            {engine::Visibility::show(), engine::Delay::create(1.0f), engine::Visibility::hide(), engine::Delay::create(1.0f)});
        // Odd lights start a second late, dark until then, so that neighbours alternate.
        if (i++ % 2 == 0) light->runAction(engine::Loop::create(blink));
        else {
            light->setVisible(false);
            // The blink is built now but first run a second later; the reference captured by the
            // callback keeps it alive until then.
            engine::RefPtr<engine::ActionInterval> later(blink);
            light->runAction(engine::Sequence::create({engine::Delay::create(1.0f), engine::Call::create([light, later] {
                                                           light->runAction(engine::Loop::create(later.get()));
                                                       })}));
        }
    }
}
