/*
 * Builds a level tile from a layout and switches it between locked and open. setLevel() places the
 * picture and either lays a dark silhouette in the lock panel or fills the card slots from cards_.
 * unlock() starts timers and actions that run side by side: the chains are redrawn each frame by
 * backChains(), stopParticle() opens the tile for play partway through, and stopChains() ends the
 * timers once the panel is hidden. Layout nodes that can't be found are skipped.
 */
#include "game/lobby/singleItem.h"

#include <cstdio>
#include <string>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQSound.h"
#include "game/lobby/SingleMapRules.h"
#include "game/social/SocialNodes.h"

namespace {
constexpr uint8_t kSilhouetteOpacity = 191;
constexpr float kPanelWait = 0.93f;
constexpr float kPanelFade = 0.5f;

std::string numbered(const char* pattern, int n) {
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}
std::string chainKey(int i) { return numbered("single_lock_%d", i); }

engine::ParticleSystem* particle(engine::Node* panel, int i) {
    return panel ? dynamic_cast<engine::ParticleSystem*>(panel->getChildByName(numbered("Particle_%d", i))) : nullptr;
}

// The level picture, or null when the sheet has no frame for the level.
engine::Sprite* levelPicture(int index) {
    const std::string frame = numbered("single_level_%d.png", index);
    if (!engine::SpriteFrameCache::instance().getSpriteFrameByName(frame)) return nullptr;
    return engine::Sprite::createWithSpriteFrameName(frame);
}
} // namespace

singleItem* singleItem::create() { return engine::createAutoreleased<singleItem>(); }

bool singleItem::init() {
    if (!engine::Layout::init()) return false;
    // The sheet must be in the frame cache before setLevel() runs, since levelPicture() looks its
    // frames up there.
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kSheet);
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return false;
    // Above the picture, which setLevel() adds at the default order 0, so the button and the lock
    // cover it.
    addChild(layout_, 2);
    // The tile takes the layout's size; the picture's position and the bounding box other code
    // reads depend on it.
    setContentSize(layout_->getContentSize());
    play_ = SocialNodes::widget(layout_, "btn_play");
    lockPanel_ = SlotFunction::seekNodeByName(layout_, "lock_panel");
    for (int i = 0; i < kChains; ++i)
        if (engine::ParticleSystem* p = particle(lockPanel_, i)) {
            // Emitters stay silent until unlock() resets them. Grouped keeps live particles moving
            // along with the tile.
            p->stop();
            p->setPositionType(engine::ParticleSystem::PositionType::Grouped);
        }
    return true;
}

void singleItem::setLevel(int index, bool locked, const std::vector<int>& cards) {
    // Stored first, because the two-argument setLevel() may call unlockCollect(), which reads
    // cards_. Calling that overload directly keeps the cards set before.
    cards_ = cards;
    setLevel(index, locked);
}

void singleItem::setLevel(int index, bool locked, const rapidjson::Value& cards) {
    setLevel(index, locked, SingleMapRules::cardLevels(cards));
}

void singleItem::setLevel(int index, bool locked) {
    index_ = index;
    if (play_) play_->setEnabled(!locked);
    if (lockPanel_) lockPanel_->setVisible(locked);
    const engine::Size size = getContentSize();
    // A level past the shipped frames has no picture and no silhouette; the rest of the tile works.
    if (!picture_) {
        picture_ = levelPicture(index);
        if (picture_) {
            picture_->setAnchorPoint({0.5f, 0});
            picture_->setPosition(size.width / 2, 0);
            addChild(picture_);
        }
    }
    if (!locked) {
        unlockCollect();
        return;
    }
    // The silhouette lives in the lock panel, so without a panel there is none, and a repeated
    // locked call adds no second one.
    if (!lockPanel_ || silhouette_) return;
    silhouette_ = levelPicture(index);
    if (!silhouette_) return;
    silhouette_->setColor({0, 0, 0});
    silhouette_->setOpacity(kSilhouetteOpacity);
    silhouette_->setAnchorPoint({0.5f, 0});
    silhouette_->setPosition(lockPanel_->getContentSize().width / 2, 0);
    // The negative order draws it behind the panel's chains and padlock, and as a child it
    // disappears when the panel is hidden.
    lockPanel_->addChild(silhouette_, -1);
}

void singleItem::setPlayCallBack(std::function<void(engine::Ref*)> callback) {
    if (!play_) return;
    play_->setPressedActionEnabled(true);
    play_->setZoomScale(-0.1f);
    play_->addClickEventListener(std::move(callback));
}

// Card numbers start at 1 and node and file names at 0: on level index 3, card 2 uses the slot
// "single_collect_1" and the icon "MainSelect/collect_3_1.png". It can run again, as setLevel()
// and stopParticle() both call it.
void singleItem::unlockCollect() {
    if (!layout_) return;
    for (int card : cards_) {
        auto* slot = dynamic_cast<engine::Sprite*>(
            SlotFunction::seekNodeByName(layout_, numbered("single_collect_%d", card - 1)));
        if (!slot) continue;
        slot->setTexture(numbered("MainSelect/single_collect_bg_%d.png", card - 1));
        char icon[96];
        std::snprintf(icon, sizeof icon, "MainSelect/collect_%d_%d.png", index_, card - 1);
        // A slot filled earlier, or by a duplicate card number, gets its icon retextured instead
        // of a second one stacked on top.
        if (auto* shown = dynamic_cast<engine::Sprite*>(slot->getChildByTag(kCardTag))) {
            shown->setTexture(std::string(icon));
            continue;
        }
        engine::Sprite* sprite = engine::Sprite::create(icon);
        if (!sprite) continue;
        const engine::Size slotSize = slot->getContentSize();
        sprite->setPosition(slotSize.width / 2, slotSize.height / 2);
        // Fits the icon to the slot's width: 120 wide in a slot of 60 gives a scale of 0.5. The
        // check avoids a division by zero.
        if (sprite->getContentSize().width > 0) sprite->setScale(slotSize.width / sprite->getContentSize().width);
        slot->addChild(sprite, 0, kCardTag);
    }
}

void singleItem::unlock() {
    if (!lockPanel_) return;
    ZQSound::getInstance()->playrEffic(effic_LevelUnlock);
    for (int i = 0; i < kChains; ++i) {
        if (auto* chain = dynamic_cast<engine::Sprite*>(lockPanel_->getChildByName(chainKey(i)))) {
            const engine::Size size = chain->getContentSize();
            // Taken once from the chain's full size. backChains() reads the size anew each frame
            // while it changes, so a speed derived there would drift.
            const engine::Vec2 speed(size.width, size.height);
            const bool far = i < 2;
            // The timer's closure holds a reference, so the chain outlives every tick until
            // stopChains() drops the timer.
            engine::RefPtr<engine::Sprite> held(chain);
            schedule([this, held, speed, far](float dt) { backChains(dt, held.get(), speed, far); }, 0, chainKey(i));
        }
        if (engine::ParticleSystem* p = particle(lockPanel_, i)) p->reset();
    }
    if (engine::Node* padlock = lockPanel_->getChildByName("single_lock_icon")) {
        const engine::Vec2 at = padlock->getPosition();
        // Three moves of one second each: down to 0, up to 0.45 of the starting height, then to
        // 0.1 while fading. From y 200 that is 0, 90 and 20.
        padlock->runAction(engine::Sequence::create(
            {engine::Parallel::create({engine::Ease::in(engine::Move::to(1.0f, {at.x, 0}), 2), engine::Rotate::by(1.0f, 92)}),
             engine::Parallel::create(
                 {engine::Ease::out(engine::Move::to(1.0f, {at.x, 0.45f * at.y}), 2), engine::Rotate::by(1.0f, 160)}),
             engine::Parallel::create({engine::Ease::out(engine::Move::to(1.0f, {at.x, 0.1f * at.y}), 2),
                                       engine::Rotate::by(1.0f, 40), engine::Fade::out(1.0f)})}));
    }
    // The panel waits 0.93 s, fades for 0.5 s and is hidden at 1.43 s. The chain timers stop only
    // after that, so the retraction never freezes in view.
    lockPanel_->runAction(engine::Sequence::create({engine::Delay::create(kPanelWait),
                                                    engine::Call::create([this] { stopParticle(); }),
                                                    engine::Fade::out(kPanelFade), engine::Visibility::hide(),
                                                    engine::Call::create([this] { stopChains(); })}));
}

void singleItem::stopParticle() {
    for (int i = 0; i < kChains; ++i)
        if (engine::ParticleSystem* p = particle(lockPanel_, i)) p->stop();
    // The button works from 0.93 s on, while the panel is still fading.
    if (play_) play_->setEnabled(true);
    unlockCollect();
}

void singleItem::stopChains() {
    for (int i = 0; i < kChains; ++i) unschedule(chainKey(i));
}

void singleItem::backChains(float dt, engine::Sprite* chain, const engine::Vec2& speed, bool farCorner) {
    if (!chain || !chain->getTexture()) return;
    // Each frame starts from the rectangle the last one left, so the retraction builds up tick by
    // tick.
    chain->setTextureRect(
        SingleMapRules::chainRect(chain->getContentSize(), chain->getTexture()->getContentSize(), speed, dt, farCorner));
}
