/*
 * Buys a scratch card, lets a finger rub its cover away and settles the chips shown in the header.
 * Building the card sends the purchase; the reply takes the price off the header, stores the
 * server's balance and hands the code's box to the grid. Touches run through guagua, and a
 * finished grid schedules ShowOver for the win or loss. paid_ and settled_ tell which amount the
 * header shows, so that leaving early can restore the balance. Dialog buttons end in onOK, which
 * picks the way out by tag.
 */
#include "game/slot/bonus/ScratchCard.h"

#include <algorithm>
#include <climits>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/LobbyScreens.h"
#include "game/slot/bonus/ScratchEffects.h"
#include "game/slot/bonus/ScratchLayer.h"
#include "game/ui/Loading.h"
#include "game/ui/csDialog.h"

const engine::Vec2 ScratchCard::kBackground(365.5f, 489.5f);
const engine::Vec2 ScratchCard::kCover(360, 500);
const engine::Vec2 ScratchCard::kCodeAt(357, 494);

namespace {
// Clamps instead of wrapping when a 64-bit amount becomes int chips: 3,000,000,000 turns into
// 2,147,483,647.
int chipsOf(long long value) { return int(std::clamp<long long>(value, INT_MIN, INT_MAX)); }
} // namespace

ScratchCard* ScratchCard::create() { return engine::createAutoreleased<ScratchCard>(); }

bool ScratchCard::init() {
    if (!Node::init()) return false;
    Wishing();
    auto& frames = engine::SpriteFrameCache::instance();
    if (!frames.getSpriteFrameByName("scratch_card.png")) frames.addSpriteFramesWithFile(kSheet);
    if (engine::Sprite* bg = engine::Sprite::createWithSpriteFrameName("scratch_bg.png")) {
        bg->setPosition(kBackground);
        addChild(bg);
    }
    engine::Sprite* cover = engine::Sprite::createWithSpriteFrameName("scratch_acraping.png");
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    stencil_ = engine::Node::create();
    stencil_->setContentSize(win);
    dots_ = engine::DrawNode::create();
    stencil_->addChild(dots_);
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil_);
    // Inverted, the clip draws the cover where the stencil is blank, so each dot opens a hole onto
    // the code, which sits at z 1 between the background and this clip.
    clip->setInverted(true);
    clip->setAlphaThreshold(1);
    // The clip stays at the card's origin so that the cover's box, the code's box and converted
    // touches share one coordinate space.
    clip->setPosition(0, 0);
    clip->setAnchorPoint({0, 0});
    if (cover) {
        cover->setPosition(kCover);
        clip->addChild(cover);
        grid_ = ScratchGrid::fromCover(cover->getBoundingBox());
    } else {
        // Without cover art all 861 grid points fall on kCover and the scratch area is 30 by 30. A
        // code box of 200 by 80 then gives a threshold of 3061, above 861, so the first accepted
        // touch finishes the card.
        grid_ = ScratchGrid::fromCover(engine::Rect(kCover.x, kCover.y, 0, 0));
    }
    addChild(clip, 2);
    code_ = engine::Label::createWithTTF("", "fonts/monbaiti.ttf", 80);
    code_->setAnchorPoint({0.5f, 0.5f});
    code_->setPosition(kCodeAt);
    code_->setTextColor(engine::Color4B(0, 0, 0, 255));
    addChild(code_, 1, kCodeTag);
    return true;
}

ScratchCard::~ScratchCard() { ZQNetWorking::removeNetresquest(this); }

ScratchLayer* ScratchCard::panel() const { return dynamic_cast<ScratchLayer*>(getParent()); }

// Slides in from one window width to the left, swings back to -30 and rests at 0. The height is
// read here, so the owner has to set it before adding the card.
void ScratchCard::onEnter() {
    Node::onEnter();
    if (ScratchLayer* p = panel()) p->setBtnBuyEnable(false);
    const float y = getPositionY();
    setPositionX(-engine::Director::getInstance()->getWinSize().width);
    runAction(engine::Sequence::create({engine::Delay::create(0.1f),
                                        engine::Ease::in(engine::Move::to(0.2f, {0, y}), 1),
                                        engine::Ease::in(engine::Move::to(0.2f, {-30, y}), 2),
                                        engine::Ease::in(engine::Move::to(0.1f, {0, y}), 2)}));
    auto* listener = engine::TouchListener::create();
    // Touches are passed on, so the panel's own listener can still recognise a tap that closes it.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* t) {
        guagua(convertToNodeSpace(t->getLocation()));
        return true;
    };
    listener->onTouchMoved = [this](engine::Touch* t) { guagua(convertToNodeSpace(t->getLocation())); };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener, this);
}

void ScratchCard::onExit() {
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    ZQNetWorking::removeNetresquest(this);
    // A paid card gone before its result: the header shows chips − price
    // while the balance holds the server's; show the balance.
    if (paid_ && !settled_) {
        settled_ = true;
        ZQMData::getInstance()->updateMoney(ZQMData::getInstance()->money);
    }
    if (ScratchLayer* p = panel()) p->setBtnBuyEnable(true);
    Node::onExit();
}

void ScratchCard::Wishing() {
    if (Loading* busy = Loading::create(false, 1.5f)) addChild(busy, kBusyZ, kBusyTag);
    ZQMData* data = ZQMData::getInstance();
    ZQNetWorking::link_post(
        this, ScratchModel::kPage, ScratchModel::body(data->userCode, data->md5key(), ScratchModel::kBuyCard),
        ScratchModel::kTag, [this](engine::HttpClient*, engine::HttpResponse* response) { onReply(response); },
        ZQNetWorking::kDefaultTimeout);
}

void ScratchCard::onReply(engine::HttpResponse* response) {
    // Keeps the card alive until the method returns: when no dialog can be made, showDialog
    // removes the card from its parent.
    engine::RefPtr<ScratchCard> hold(this);
    removeChildByTag(kBusyTag);
    rapidjson::Document reply;
    const ScratchModel::Failure failure = ScratchModel::classify(
        response && response->isSucceed(), response ? response->getResponseData() : std::vector<char>(), reply);
    if (failure == ScratchModel::Failure::Transport) ZQNetWorking::reportFailure(response, "ScratchCard");
    if (failure != ScratchModel::Failure::None) return showDialog(ScratchModel::cardDialog(failure, reply));
    ZQMData* data = ZQMData::getInstance();
    // The price comes off the money held before the reply's balance replaces it: 1000 chips at a
    // price of 100 show 900. In the other order the price would come off the server's new figure.
    data->updateMoney(chipsOf(data->money - ScratchModel::amountOf(data->scratchPrice)));
    paid_ = true;
    ScratchModel::foldCard(card_, reply);
    msg_ = card_.msg;
    if (!card_.code.empty()) setCardCode(card_.code);
    // The server's balance waits in the data; the header shows it at the result.
    if (card_.hasBalance) data->money = chipsOf(card_.balance);
    ScratchLayer* p = panel();
    if (card_.hasPrice && p) p->setRuchangMoney(std::to_string(card_.price));
    if (card_.hasJackpot) {
        data->scratchJackpot = std::to_string(card_.jackpot);
        if (p) p->updateEnterMoney();
    }
}

void ScratchCard::showDialog(const ScratchModel::Dialog& d) {
    if (!ScratchLayer::addDialog(this, d, [this](engine::Ref* s) { onOK(s); })) onTouchout(this);
}

// The text is set before the box is read, because the grid derives its threshold from the size of
// the new code.
void ScratchCard::setCardCode(const std::string& code) {
    code_->setString(code);
    grid_.setCodeArea(code_->getBoundingBox());
}

void ScratchCard::guagua(const engine::Vec2& point) {
    const ScratchGrid::Scratch result = grid_.scratch(point);
    if (result == ScratchGrid::Scratch::Ignored) return;
    dots_->drawDot(point, kDotRadius, engine::Color4F(1, 1, 1, 1));
    if (result == ScratchGrid::Scratch::Finished) scheduleOnce([this](float dt) { ShowOver(dt); }, kResultDelay, "ShowOver");
}

void ScratchCard::ShowOver(float) {
    // Either child means an outcome is already on screen, so a late timer must not settle the card
    // again.
    if (getChildByTag(ScratchModel::kFailedTag) || getChildByTag(kEffectsTag)) return;
    ZQMData* data = ZQMData::getInstance();
    settled_ = true;
    data->updateMoney(chipsOf(ScratchModel::resultChips(card_, data->money)));
    if (ScratchLayer* p = panel()) p->updateEnterMoney();
    if (card_.win) {
        if (ScratchEffects* effects = ScratchEffects::create(card_.code)) addChild(effects, kEffectsZ, kEffectsTag);
        return;
    }
    csDialog* dialog = csDialog::create(DialogScratchFinish);
    if (!dialog) return onTouchout(this);
    dialog->setTag(ScratchModel::kFailedTag);
    // Cancels the card's own offset: on a card at height 200 the dialog sits at -200, which is
    // height 0 in the panel.
    dialog->setPositionY(-getPositionY());
    dialog->setOkCallBack([this](engine::Ref* s) { onOK(s); });
    addChild(dialog, kDialogZ);
}

// The sender's tag decides what goes. A refusal removes the card and puts the Moneyless screen on
// the panel's parent, which is looked up while the card is still attached. The failed tag removes
// the card, or after a win the whole panel. Another tag removes just the dialog, and a sender that
// is no node changes nothing.
void ScratchCard::onOK(engine::Ref* sender) {
    engine::RefPtr<ScratchCard> hold(this);
    auto* node = dynamic_cast<engine::Node*>(sender);
    const int tag = node ? node->getTag() : 0;
    if (tag == ScratchModel::kRefusedTag) {
        ScratchLayer* p = panel();
        engine::Node* host = p ? p->getParent() : nullptr;
        LobbyScreens::Args args;
        args.number = 0;
        if (engine::Node* offer = LobbyScreens::create(LobbyScreens::Screen::Moneyless, args); offer && host)
            host->addChild(offer, kMoneylessZ);
        removeFromParentAndCleanup(true);
    } else if (tag == ScratchModel::kFailedTag) {
        if (card_.win) {
            ZQMData::getInstance()->updateMoney(ZQMData::getInstance()->money);
            if (ScratchLayer* p = panel()) return p->removeFromParentAndCleanup(true);
        }
        removeFromParentAndCleanup(true);
    } else if (node) {
        node->removeFromParent();
    }
}

void ScratchCard::onTouchout(engine::Ref*) { removeFromParentAndCleanup(true); }

// Called by ScratchEffects once its count is over. Setting settled_ first keeps onExit from
// refreshing the header a second time while the panel, or a card without one, is being removed.
void ScratchCard::removethis() {
    engine::RefPtr<ScratchCard> hold(this);
    settled_ = true;
    ZQMData::getInstance()->updateMoney(ZQMData::getInstance()->money);
    if (ScratchLayer* p = panel()) p->removeFromParentAndCleanup(true);
    else removeFromParentAndCleanup(true);
}
