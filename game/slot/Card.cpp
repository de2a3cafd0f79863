/*
 * Keeps one symbol node in step with a code and a stack index, and plays win and pop animations on
 * it. Replace_card() has CardMain build the node, while the win calls are passed on to that node.
 * A pop shrinks and hides the symbol without removing it, so ShowPopAniAndShow() can bring the
 * same node back. Overlays are tracked in their own list and leave with each Replace_card().
 */
#include "game/slot/Card.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimateFrames.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/CardMain.h"
#include "game/slot/CardParent.h"
#include "game/slot/LevData.h"

Card* Card::create() {
    auto* card = new Card();
    if (card->init()) {
        card->autorelease();
        return card;
    }
    delete card;
    return nullptr;
}

bool Card::init() {
    if (!engine::Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void Card::Replace_card(int code, int stackIndex) {
    // Runs before the early return, so overlays go even when the same symbol stays.
    removeOther();
    if (code == code_ && stackIndex == stackIndex_) return;
    code_ = code;
    stackIndex_ = stackIndex;
    if (symbol_) {
        symbol_->removeFromParent();
        symbol_ = nullptr;
    }
    if (code < 0) return;  // an empty cell
    ZQMData* data = ZQMData::getInstance();
    CardParent* symbol = CardMain::createCardByCode(data->getCurrentLevels(), code, stackIndex,
                                                    LevData::findCardLevById(code), data->getCurrentLevelsType());
    if (!symbol) return;
    symbol->setAnchorPoint({0.5f, 0.5f});
    symbol->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(symbol, 0);
    symbol_ = symbol;
}

void Card::HideCard() {
    if (symbol_) symbol_->setVisible(false);
    // The hidden node stays a child; Replace_card() removes it once a different code or index
    // arrives.
    code_ = -1;
    stackIndex_ = -1;
}

float Card::ShowWin() { return symbol_ ? symbol_->bagenAni() : 0.0f; }

void Card::ShowWin(const std::function<void()>& done) {
    if (symbol_) symbol_->bagenAni(done);
}

void Card::StopShowWin() {
    if (symbol_) symbol_->endAni();
    pop_ = false;
}

float Card::ShowPopAniAndHide(const std::function<void(engine::Ref*)>& done) {
    // Resets the symbol first, so a pop that is still running cannot mix with the new one.
    ShowPopAniAndShow();
    const engine::Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    engine::Animation* burst = engine::AnimationCache::instance().getAnimation("card_Pop");
    const float length = burst ? burst->getDuration() : 0.0f;
    engine::Sprite* sprite = nullptr;
    if (engine::SpriteFrameCache::instance().getSpriteFrameByName("card_Pop_0.png"))
        sprite = engine::Sprite::createWithSpriteFrameName("card_Pop_0.png");
    std::vector<engine::FiniteTimeAction*> steps;
    if (sprite && burst) steps.push_back(engine::AnimateFrames::create(burst));
    else steps.push_back(engine::Delay::create(length));
    if (done) {
        // The closure holds a reference to the sprite, and `done` runs before the detach step, so
        // it receives a sprite that is still in the cell.
        engine::RefPtr<engine::Sprite> keep(sprite);
        steps.push_back(engine::Call::create([done, keep] { done(keep.get()); }));
    }
    if (sprite) {
        steps.push_back(engine::Detach::create());
        sprite->setPosition(centre);
        addChild(sprite, -1);
        sprite->runAction(engine::Sequence::create(steps));
    } else {
        // Without the burst picture the cell itself waits out the same length, so `done` still
        // comes on time.
        runAction(engine::Sequence::create(steps));
    }
    if (symbol_) {
        // For a 0.6 s burst the symbol waits 0.3 s, shrinks to 0.1 in 0.3 s and hides. Its scale
        // then returns to 1 unseen, ready for the next show.
        engine::Action* shrink = engine::Sequence::create(
            {engine::Delay::create(length / 2), engine::Scale::to(length / 2, 0.1f), engine::Visibility::hide(),
             engine::Scale::to(0, 1.0f)});
        shrink->setTag(kPopActionTag);
        symbol_->runAction(shrink);
    }
    pop_ = true;
    return length;
}

void Card::ShowPopAniAndShow() {
    if (symbol_) {
        // Stopping by tag ends only the pop's shrink and leaves the symbol's other actions
        // running.
        symbol_->stopActionByTag(kPopActionTag);
        symbol_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        symbol_->setScale(1.0f, 1.0f);
        symbol_->setRotation(0);
        symbol_->setVisible(true);
    }
    pop_ = false;
}

void Card::AddOther(engine::Node* node) {
    if (!node) return;
    addChild(node);
    overlays_.push_back(node);
}

void Card::removeOther() {
    // The swap empties the member list before nodes are removed, and the local references keep
    // them alive meanwhile. Nodes that have already left their parent are just released.
    std::vector<engine::RefPtr<engine::Node>> overlays;
    overlays.swap(overlays_);
    for (auto& n : overlays)
        if (n->getParent()) n->removeFromParent();
}

void Card::ShowLastWin() { ZQNotification::post("N_SHOWCARDWINARRAY"); }
