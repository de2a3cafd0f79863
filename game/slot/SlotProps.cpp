// The table's jackpot label and the prop the player has on: the label's roll
// towards the pool, the jackpot prop's frame, the prop icon beside the own
// seat, the experience prop's flights, the jackpot-chance markers on the
// symbols 4000, and the "egypt" treasure map (its button and a won piece).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/AnimateFrames.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/UILabelParent.h"
#include "engine/widgets/Widget.h"
#include "game/economy/ZQProps.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/ReplyRead.h"
#include "game/slot/Card.h"
#include "game/slot/PropIcon.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotMachine.h"
#include "game/slot/SlotScreens.h"
#include "game/slot/SlotUserPel.h"

namespace {
constexpr const char* kRollKey = "runlabel";
constexpr const char* kPropFrameAnimation = "prop_jackpot_ani";
constexpr const char* kPropFramePattern = "prop_jackpot_ani_%d.png";
// Frames are numbered 0 to 19; at 0.05 seconds each, one round takes a second.
constexpr int kPropFrames = 20;
constexpr float kPropFrameDelay = 0.05f;
constexpr const char* kChanceMarker = "kPropJackpotChance";
constexpr int kChanceProp = 2;
// The chance markers look at positions 0 to 14 only, out of the machine's 20 cells.
constexpr int kVisibleCells = 15;
constexpr int kJackpotCode = 4000;
// Half a card flip in seconds: one half closes the card, the other opens it.
constexpr float kFlipHalf = 0.5f;
constexpr int kExperienceProp = 1;
constexpr const char* kExperienceParticles = "GProps/particle_Exp.plist";
constexpr float kExperiencePulse = 0.5f;
constexpr float kFlightSeconds = 1.5f;
constexpr const char* kMapFile = "LevelEgypt/cardmap_open.csb";
constexpr int kMapLastFrame = 90;

// The set lives as long as the program and insert succeeds only for a new name, so a missing asset
// is logged once however often it is asked for.
void missingOnce(const std::string& name) {
    static std::set<std::string> logged;
    if (logged.insert(name).second) engine::log("Slot: missing %s", name.c_str());
}

// The JSON value only points at the caller's characters, which is enough because it does not
// outlive the call. The number goes through asInt before it becomes a float, and a float holds
// whole numbers exactly only up to 16777216.
float asFloat(const std::string& text) {
    rapidjson::Value v(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    return static_cast<float>(ReplyRead::asInt(&v));
}

// The frame's animation, made from the cached sheet on first use; null when its frames are missing.
engine::Animation* propFrameAnimation() {
    auto& cache = engine::AnimationCache::instance();
    if (engine::Animation* a = cache.getAnimation(kPropFrameAnimation)) return a;
    std::vector<engine::SpriteFrame*> frames;
    char name[64];
    // A frame that is not in the cache is skipped, so the animation gets shorter instead of
    // failing: 18 frames found would run for 0.9 seconds.
    for (int i = 0; i < kPropFrames; ++i) {
        std::snprintf(name, sizeof name, kPropFramePattern, i);
        if (engine::SpriteFrame* f = engine::SpriteFrameCache::instance().getSpriteFrameByName(name))
            frames.push_back(f);
    }
    if (frames.empty()) return nullptr;
    cache.addAnimation(engine::Animation::create(frames, kPropFrameDelay, 1), kPropFrameAnimation);
    return cache.getAnimation(kPropFrameAnimation);
}
} // namespace

// Two label names are tried in turn. The "dragon" theme gets no roll, because MSG_setJACKPOT
// writes the pool straight into its label and a running roll would overwrite that.
void Slot::loadJackpotLabel() {
    jackpotLabel_ = SlotFunction::seekNodeByName(root_, "lbl_jackpot");
    if (!jackpotLabel_) jackpotLabel_ = SlotFunction::seekNodeByName(root_, "fnt_jackpot");
    if (theme() != JsonData::LevelType_dragon) schedule([this](float dt) { runlabel(dt); }, 0, kRollKey);
}

// Needs the own seat's panel, so it must run after selfPanel_ is set. The icon starts with the
// visibility already kept in propVisible_.
void Slot::loadPropIcon() {
    if (!selfPanel_) return;
    propIcon_ = PropIcon::create();
    if (!propIcon_) return;
    propIcon_->setPosition(0, selfPanel_->getContentSize().height);
    propIcon_->setVisible(propVisible_);
    propIcon_->setClickCallBack([this](engine::Ref*) { showPropLayer(); });
    selfPanel_->addChild(propIcon_, kPropIconZ);
}

// Only prop type 4 supplies a factor; with another prop or no icon it is 1, which leaves callers
// free to read anything above 1 as the jackpot prop being on.
int Slot::jackpotFactor() const {
    return propIcon_ && propIcon_->getCurrentPropType() == 4 ? propIcon_->getCurrentOther() : 1;
}

// A post that carries no number reuses the last pool, so it can serve to refresh the prop's frame
// alone.
void Slot::MSG_setJACKPOT(engine::Ref* object) {
    auto* pool = dynamic_cast<engine::BoxedInt*>(object);
    const int v = pool ? pool->getValue() : jackpotRoll_.lastPool();
    jackpotRoll_.setPool(v);
    // "dragon" shows the pool as it comes; the others roll towards it.
    if (theme() == JsonData::LevelType_dragon)
        if (auto* label = dynamic_cast<engine::UILabelParent*>(jackpotLabel_))
            label->setUILabelString(std::to_string(v));
    ShowPropJackPotEffEct(jackpotFactor() > 1);
}

// The roll advances even when there is no label to write to, and the factor is read anew on each
// step, so a prop change takes effect at the next one.
void Slot::runlabel(float dt) {
    const long long shown = jackpotRoll_.step(dt, jackpotFactor());
    if (auto* label = dynamic_cast<engine::UILabelParent*>(jackpotLabel_))
        label->setUILabelString(std::to_string(shown));
}

// The named child is the only record of whether the frame is on, so a repeated "on" with the frame
// up does nothing, pulse included. If the frame cannot be made, the label still pulses.
void Slot::ShowPropJackPotEffEct(bool on) {
    engine::Node* parent = jackpotLabel_ ? jackpotLabel_->getParent() : nullptr;
    if (!parent) return;
    engine::Node* frame = parent->getChildByName(kJackpotPropEffect);
    if (!on) {
        if (frame) frame->removeFromParent();
        return;
    }
    if (frame) return;
    engine::Animation* animation = propFrameAnimation();
    engine::Sprite* sprite = animation ? engine::Sprite::createWithSpriteFrameName("prop_jackpot_ani_0.png") : nullptr;
    if (!sprite) {
        static bool logged = false;
        if (!logged) engine::log("Slot: no jackpot prop frame (%s)", kPropFrameAnimation);
        logged = true;
    } else {
        sprite->setName(kJackpotPropEffect);
        // The sprite is a sibling of the label, so the label's box in their parent's space can be
        // used directly. A box at (100, 40) of 200 by 50 puts the centre at (200, 65).
        const engine::Rect box = jackpotLabel_->getBoundingBox();
        sprite->setPosition(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
        sprite->runAction(engine::Loop::create(engine::AnimateFrames::create(animation)));
        parent->addChild(sprite, jackpotLabel_->getLocalZOrder());
    }
    // The pulse is relative to the label's scale at this moment and returns to it: 0.5 grows to
    // 0.6 and goes back to 0.5.
    const float scale = jackpotLabel_->getScaleX();
    jackpotLabel_->runAction(
        engine::Sequence::create({engine::Scale::to(0.5f, scale * 1.2f), engine::Scale::to(0.5f, scale)}));
}

// One step of the queue: finds the unmarked symbols 4000, flips each card to bring out its marker,
// and posts the finish notification once the flips are over. With nothing to mark, the queue goes
// on at once.
void Slot::showPropsJackpot() {
    std::vector<Card*> cards;
    // A null machine ends the loop at the start, leaving the list empty; the early return below
    // then protects the later uses of machine_.
    for (int p = 0; p < kVisibleCells && machine_; ++p) {
        Card* card = machine_->getCardByPos(p);
        // A card that already carries the marker is left out, so it is neither flipped again nor
        // given a second one.
        if (card && machine_->getCodeByindex(p) == kJackpotCode && !card->getChildByName(kChanceMarker))
            cards.push_back(card);
    }
    if (cards.empty()) return continueQueue();
    if (propIcon_)
        propIcon_->runAction(engine::Sequence::create({engine::Scale::to(0.4f, 1.2f), engine::Scale::to(0.3f, 1.0f)}));
    const engine::Size cell(machine_->model().cellWidth(), machine_->model().cellHeight());
    for (Card* card : cards) {
        if (engine::Node* marker = ZQProps::create(kChanceProp)) {
            marker->setName(kChanceMarker);
            marker->setAnchorPoint({0.5f, 0.5f});
            const engine::Size size = PropIcon::iconSize(marker);
            // The smaller ratio makes the marker fit both ways: in a cell of 160 by 140, a marker
            // of 200 by 100 gets min(0.8, 1.4) = 0.8 and becomes 160 by 80. A marker without a
            // size keeps its own scale.
            if (size.width > 0 && size.height > 0)
                marker->setScale(std::min(cell.width / size.width, cell.height / size.height));
            // Hidden until the card is edge-on at half the flip, so that it seems to be on the
            // card's other side.
            marker->setVisible(false);
            card->AddOther(marker);
            marker->runAction(engine::Sequence::create({engine::Delay::create(kFlipHalf), engine::Visibility::show()}));
        } else {
            engine::log("Slot: no jackpot-chance marker (%s)", ZQProps::iconFile(kChanceProp).c_str());
        }
        // HideCard runs when the horizontal scale has reached 0, so the change of face is not
        // seen. The flip runs even if the marker could not be made.
        card->runAction(engine::Sequence::create({engine::Scale::to(kFlipHalf, 0, 1),
                                                  engine::Call::create([card] { card->HideCard(); }),
                                                  engine::Scale::to(kFlipHalf, 1, 1)}));
    }
    // Two halves of 0.5 seconds: the post waits the full second that the flips take.
    runAction(engine::Sequence::create({engine::Delay::create(2 * kFlipHalf),
                                        engine::Call::create([] { ZQNotification::post("N_SLOTFINISHCALLBACK"); })}));
}

// --- the experience prop ---

void Slot::MSG_setExperience(engine::Ref*) {
    ZQMData* data = ZQMData::getInstance();
    const std::string current = data->experience;
    const std::string full = data->experienceNeeded;
    const bool changed = current != experienceShown_ || full != experienceFullShown_;
    const bool experienceProp = propIcon_ && propIcon_->getCurrentPropType() == kExperienceProp;
    if (experienceProp && changed) ShowPropExp();
    else if (ownSeat_) ownSeat_->setExperience(asFloat(full), asFloat(current));
    // Stored even while flights are still under way, so a repeat of the same values starts no
    // second set.
    experienceShown_ = current;
    experienceFullShown_ = full;
}

// The two numbers are read now and captured, so the seat later shows the values this call was made
// for, even if the shared data has moved on.
void Slot::ShowPropExp() {
    ZQMData* data = ZQMData::getInstance();
    const float total = asFloat(data->experienceNeeded);
    const float current = asFloat(data->experience);
    // The reference keeps the seat alive until the sequence has run, as the update comes seconds
    // after this call.
    engine::RefPtr<SlotUserPel> seat(ownSeat_);
    auto showOnSeat = [seat, total, current] {
        if (seat) seat->setExperience(total, current);
    };
    engine::Node* head = ownSeat_ ? ownSeat_->getHeadframe() : nullptr;
    // Points are in world space here and become the table's own only when the flights start. The
    // start button is a second source when there is one.
    std::vector<engine::Vec2> sources{propStart()};
    if (startButton_) sources.push_back(SlotFunction::convertWorldByPoint(startButton_, {0.5f, 0.5f}));
    // Aims at the head frame, else the seat's centre; with no seat the flight from the prop ends
    // where it began.
    const engine::Vec2 target = head ? SlotFunction::convertWorldByPoint(head, {0.5f, 0.5f})
                                : ownSeat_ ? ownSeat_->getCentreInWorld()
                                           : propStart();
    // Runs a second after this method has returned, so the points are captured by value.
    auto fly = [this, sources, target] {
        for (const engine::Vec2& source : sources) {
            engine::ParticleSystem* flight = engine::ParticleSystem::create(kExperienceParticles);
            if (!flight) {
                missingOnce(kExperienceParticles);
                // Both sources use the same particle file, so there is no use in trying the next
                // one.
                break;
            }
            // The sideways bend is a random part of half the height difference, to either side.
            // From y 100 to y 500 half is 200; a draw of 0.5 gives d = 100 or -100, which moves
            // both control points that far left or right. The floor of 1 keeps a range when both
            // ends are level.
            const float half = std::max(1.0f, std::abs(target.y - source.y) / 2);
            float d = engine::Random::unit() * half;
            if (engine::Random::next() % 2) d = -d;
            flight->setName(kExperienceFlight);
            flight->setPosition(convertToNodeSpace(source));
            addChild(flight, kExperienceFlightZ);
            // On landing the emitter stops first and the node goes a second later, which gives
            // particles already in the air time to fade.
            flight->runAction(engine::Sequence::create(
                {engine::Bezier::to(kFlightSeconds, convertToNodeSpace({source.x - d, source.y}),
                                    convertToNodeSpace({target.x - d, target.y}), convertToNodeSpace(target)),
                 engine::Call::create([flight] { flight->stop(); }), engine::Delay::create(1.0f),
                 engine::Detach::create()}));
        }
    };
    // The seat updates when the flights land, drawn or not.
    std::vector<engine::FiniteTimeAction*> steps{engine::Delay::create(2 * kExperiencePulse), engine::Call::create(fly),
                                                 engine::Delay::create(kFlightSeconds),
                                                 engine::Call::create(showOnSeat)};
    // The times add up: 1 second for the icon's pulse, then the launch, then 1.5 seconds of
    // flight, so the seat changes 2.5 seconds after the call.
    runAction(engine::Sequence::create(steps));
    if (propIcon_)
        propIcon_->runAction(engine::Sequence::create(
            {engine::Scale::to(kExperiencePulse, 1.3f), engine::Scale::to(kExperiencePulse, 1.0f)}));
}

// --- the "egypt" treasure map ---

void Slot::loadMapButton() {
    // Copied before the theme test because showMap and showPuzzle work from spin_; the room's
    // values are the starting state until spins change them.
    spin_.puzzleLevel = room_.puzzleLevel;
    spin_.puzzleSum = room_.puzzleSum;
    spin_.puzzleSumMax = room_.puzzleSumMax;
    spin_.puzzleMoney = room_.puzzleMoney;
    if (theme() != JsonData::LevelType_egypt || type_ == ZQMData::Single) return;
    engine::Node* layout = engine::LayoutLoader::loadNode(kMapFile);
    if (!layout) return missingOnce(kMapFile);
    addChild(layout, kMapButtonZ);
    if (engine::Timeline* timeline = engine::LayoutLoader::loadTimeline(kMapFile)) {
        layout->runAction(timeline);
        timeline->gotoFrameAndPlay(0, kMapLastFrame, true);
    }
    auto* button = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(layout, "cardmap_open"));
    // The layout stays on the table, but mapButton_ is not set and no touch reaches the map.
    if (!button) return missingOnce("cardmap_open");
    mapButton_ = button;
    button->setTouchEnabled(true);
    button->addTouchEventListener([this](engine::Ref* s, engine::Widget::TouchEventType t) { MapTouchEvent(s, t); });
}

void Slot::MapTouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type) {
    auto* button = dynamic_cast<engine::Widget*>(sender);
    if (!button) return;
    switch (type) {
    case engine::Widget::TouchEventType::Began:
        ZQSound::getInstance()->playrEffic(effic_Button);
        pressScale(button, 0.93f, 0.1f);
        return;
    case engine::Widget::TouchEventType::Cancelled: pressScale(button, 1, 0.1f); return;
    case engine::Widget::TouchEventType::Moved: return;
    case engine::Widget::TouchEventType::Ended: break;
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 at = SlotFunction::convertWorldByPoint(button, {0.5f, 0.5f});
    // The 0 marks a map opened by hand. The button's centre is passed as a share of the window:
    // (960, 270) in 1280 by 720 gives (0.75, 0.375).
    showMap(0, {at.x / win.width, at.y / win.height});
    pressScale(button, 1, 0.1f);
}

// `opened` is 1 for a won piece, which is a step of the queue, and 0 for a tap, which is not; that
// is why only 1 continues the queue when no map can be made.
void Slot::showMap(int opened, const engine::Vec2& anchor) {
    // One map at a time: a new one replaces the one open.
    while (engine::Node* old = getChildByTag(kMapTag)) removeChild(old);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    SlotScreens::Args args;
    const SpinState& s = spin_;
    // The order is fixed: level, pieces held, opened, whether the map is full, money. With a
    // maximum of 9, 9 pieces give a full flag of 1 and 8 give 0.
    args.numbers = {s.puzzleLevel, s.puzzleSum, opened, s.puzzleSum >= s.puzzleSumMax ? 1 : 0, s.puzzleMoney};
    args.width = win.width;
    args.height = win.height;
    engine::Node* map = SlotScreens::create(SlotScreens::Screen::cardMap, args);
    if (!map) {
        // A won piece's map would have ended the step when it closed.
        if (opened == 1) continueQueue();
        return;
    }
    map->setContentSize(win);
    // Anchor and position use the same shares, so the map covers the window whatever the anchor,
    // while any scaling grows from that point. With (0.75, 0.375) in 1280 by 720 it sits at (960,
    // 270), and its lower left corner at (0, 0).
    map->setAnchorPoint(anchor);
    map->setPosition(win.width * anchor.x, win.height * anchor.y);
    addChild(map, kMapZ, kMapTag);
}

// The won position is taken and reset to -1 at once, so the same piece is not shown twice. Both
// ways through end by opening the map.
void Slot::showPuzzle() {
    const int p = spin_.puzzlePoint;
    spin_.puzzlePoint = -1;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto open = engine::Call::create([this] { showMap(1, {0.5f, 0.5f}); });
    Card* card = machine_ && p >= 0 ? machine_->getCardByPos(p) : nullptr;
    char name[32];
    // Without a card the name is built from 0 but goes unused, since the lookup below tests the
    // card first.
    std::snprintf(name, sizeof name, "card_%d.png", card ? machine_->getCodeByindex(p) : 0);
    engine::Sprite* picture =
        card && engine::SpriteFrameCache::instance().getSpriteFrameByName(name)
            ? engine::Sprite::createWithSpriteFrameName(name)
            : nullptr;
    constexpr float kGrow = 0.8f;
    if (!picture) {
        missingOnce(card ? name : "the map piece's symbol");
        // Waits as long as the picture would have grown, so the map opens at the same moment with
        // or without it.
        runAction(engine::Sequence::create({engine::Delay::create(kGrow), open}));
        return;
    }
    picture->setPosition(convertToNodeSpace(card->convertToWorldSpaceAR({0, 0})));
    addChild(picture, kPuzzleFlightZ);
    // The parallel part lasts as long as its longest action, 0.8 seconds: the picture has reached
    // the centre and faded out by 0.5, then the map opens and the picture is removed.
    picture->runAction(engine::Sequence::create(
        {engine::Parallel::create({engine::Move::to(0.5f, convertToNodeSpace({win.width / 2, win.height / 2})),
                                   engine::Fade::to(0.5f, 0), engine::Scale::to(kGrow, 3.0f)}),
         open, engine::Detach::create()}));
}
