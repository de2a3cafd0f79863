/*
 * Shows a treasure map with its owned pieces, flies a new piece into place, wipes in the finished
 * picture and then closes by itself. init() gathers what the plan needs, lets it decide, and sets
 * up the pieces; landed() takes over after the flight and either starts the wipe or goes straight
 * on. Both lead to runcloase(), which lets a touch close the map and starts the closing timer,
 * with the coin banner first when the plan asks for one. The state shared at file level follows
 * the map initialised last. The destructor sends the notifications still owed, so an early close
 * does not lose them.
 */
#include "game/slot/cardMap.h"

#include <cstdio>
#include <string>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Sprite.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Timeline.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/social/SocialNodes.h"

namespace {
cardMap* gCurrent = nullptr;
bool gAlive = false;

constexpr float kLightTurn = 720.0f;  // degrees per second
constexpr int kBannerZ = 1;
constexpr int kBannerEndFrame = 60;

// Pieces are numbered from 1; a missing parent gives null just like a missing piece, which also
// ends the counting loop in init().
engine::Node* piece(engine::Node* zero, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "map_%d", i);
    return zero ? zero->getChildByName(name) : nullptr;
}
} // namespace

cardMap* cardMap::create(int mapNumber, int pieces, bool newPiece, bool complete, int coins) {
    return engine::createAutoreleased<cardMap>(mapNumber, pieces, newPiece, complete, coins);
}

cardMap* cardMap::getCurrent() { return gCurrent; }
bool cardMap::isLife() { return gAlive; }

cardMap::~cardMap() {
    // A newer map may have taken the class state; it keeps it.
    if (gCurrent == this) {
        gCurrent = nullptr;
        gAlive = false;
    }
    // A close during the banner's first delay ends the sequence before its call, so the money
    // notification is sent here; moneyPosted_ keeps it from going out twice.
    if (bannerShown_ && !moneyPosted_) ZQNotification::post("N_SETMONEY");
    if (newPiece_) ZQNotification::post("N_SLOTFINISHCALLBACK");
}

bool cardMap::init(int mapNumber, int pieces, bool newPiece, bool complete, int coins) {
    if (!ZQShowLayer::initWithColor({0, 0, 0, 128})) return false;
    gCurrent = this;
    gAlive = true;
    setIntoActionByType(ActionScaleIn);
    setOutActionByType(ActionScaleOut);
    newPiece_ = newPiece;
    // Layout files count from 0 and maps from 1: map 1 loads cardMap_0.csb, while map 0 gives -1
    // and loads nothing.
    mapIndex_ = mapNumber - 1;
    pieces_ = pieces;
    coins_ = coins;

    plan_.newPiece = newPiece;
    plan_.complete = complete;
    plan_.coins = coins;
    plan_.pieces = pieces;
    const std::string file = "LevelEgypt/cardMap_" + std::to_string(mapIndex_) + ".csb";
    engine::Node* layout = mapIndex_ >= 0 ? engine::LayoutLoader::loadNode(file) : nullptr;
    plan_.layoutExists = layout != nullptr;
    // Without a layout the map still succeeds and closes itself, so the destructor runs and a
    // queue waiting for the new piece is released.
    if (!layout) {
        plan_.plan();
        runcloase(1);
        return true;
    }
    addChild(layout);
    // The pieces are counted up to the first missing number: with map_1, map_2 and map_4 the count
    // is 2.
    engine::Node* zero = SlotFunction::seekNodeByName(layout, "map_zero");
    while (piece(zero, plan_.layoutPieces + 1)) ++plan_.layoutPieces;
    complete_ = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(layout, "map_complete"));
    if (complete_) {
        revealWidth_ = complete_->getContentSize().width;
        // In new-piece mode the full picture stays hidden even for a complete map, because
        // landed() reveals it after the flight.
        complete_->setVisible(complete && !newPiece);
    }
    // The plan must have the piece count and picture width before plan() runs, since the code
    // below reads only its results.
    plan_.revealWidth = revealWidth_;
    plan_.plan();

    for (int i = 1; i <= plan_.piecesShown; ++i) {
        engine::Node* p = piece(zero, i);
        p->setVisible(true);
        auto* sprite = dynamic_cast<engine::Sprite*>(p);
        if (sprite && sprite->getSpriteFrame()) {
            // The shadow is a black copy drawn behind its piece, 2 right and 3 below the centre:
            // in a 100 by 80 piece it sits at (52, 37).
            engine::Sprite* shadow = engine::Sprite::createWithSpriteFrame(sprite->getSpriteFrame());
            shadow->setAnchorPoint({0.5f, 0.5f});
            const engine::Size s = p->getContentSize();
            shadow->setPosition({s.width / 2 + 2, s.height / 2 - 3});
            shadow->setColor({0, 0, 0});
            p->addChild(shadow, -1);
        }
    }
    if (newPiece_) {
        if (plan_.landing) {
            engine::Node* last = piece(zero, plan_.piecesShown);
            // The final place must be read before the piece is raised, as the flight needs it as
            // its target.
            const engine::Vec2 place = last->getPosition();
            last->setPosition({place.x, place.y + kLandRise});
            last->setScale(kLandScale);
            last->runAction(engine::Sequence::create(
                {engine::Parallel::create({engine::Scale::to(CardMapPlan::kLandSeconds, 1.0f),
                                           engine::Move::to(CardMapPlan::kLandSeconds, place)}),
                 engine::Call::create([this] { landed(); })}));
        } else {
            landed();  // no last piece to fly: as if it had landed
        }
    } else {
        // A map opened just to look at can be closed at once by touch, and starts its 5 second
        // timer now.
        runcloase(5);
    }
    _LoadScene();
    return true;
}

void cardMap::landed() {
    // With no wipe to play the map goes on to closing: 3 seconds normally, or 6 when a reveal was
    // due but the layout has no picture for it.
    if (!plan_.reveal || !complete_) return runcloase(plan_.reveal ? 6 : 3);
    complete_->setVisible(true);
    const engine::Size full = complete_->getContentSize();
    // The full size is saved before the picture is cut to zero width, since the later steps need
    // the original width and height.
    complete_->setTextureRect({0, 0, 0, full.height});
    revealWidth_ = 0;
    const float fullWidth = full.width;
    schedule(
        [this, fullWidth, full](float dt) {
            bool done = false;
            revealWidth_ = CardMapPlan::revealStep(revealWidth_, dt, fullWidth, done);
            complete_->setTextureRect({0, 0, revealWidth_, full.height});
            if (done) {
                unschedule(kRevealKey);
                runcloase(6);
            }
        },
        0, kRevealKey);
}

// The delay counts from the money notification when there is a banner, so runcloase(6) then closes
// kBannerToMoney + 6 seconds from now; without a banner it closes after 6.
void cardMap::runcloase(float delay) {
    closable_ = true;
    if (plan_.banner) {
        if (engine::Node* banner = engine::LayoutLoader::loadNode(kWinLayout)) {
            SocialNodes::setText(banner, "txt_coins", std::to_string(coins_));
            if (engine::Node* light = SlotFunction::seekNodeByName(banner, "cardMap_light"))
                light->runAction(engine::Loop::create(engine::Rotate::by(1.0f, kLightTurn)));
            if (engine::Timeline* t = engine::LayoutLoader::loadTimeline(kWinLayout)) {
                t->gotoFrameAndPlay(0, kBannerEndFrame, false);
                banner->runAction(t);
            }
            addChild(banner, kBannerZ);
        }
        // Set even if the banner's layout failed to load, because the sound, the money
        // notification and the close still follow.
        bannerShown_ = true;
        ZQSound::getInstance()->playrEffic(effic_TreasureClose);
        runAction(engine::Sequence::create({engine::Delay::create(CardMapPlan::kBannerToMoney), engine::Call::create([this] {
                                                moneyPosted_ = true;
                                                ZQNotification::post("N_SETMONEY");
                                            }),
                                            engine::Delay::create(delay),
                                            engine::Call::create([this] { onClose(nullptr); })}));
        return;
    }
    runAction(engine::Sequence::create({engine::Delay::create(delay), engine::Call::create([this] { onClose(nullptr); })}));
}

void cardMap::onShowTouchEnd(engine::Touch*) {
    // Touches do nothing until runcloase() has run, so the flight and the wipe cannot be cut short
    // by a tap.
    if (closable_) onClose(nullptr);
}
