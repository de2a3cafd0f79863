/*
 * Shows a player's place and amount in one of two layers: a win, with a rolling prize to collect,
 * or a loss, with fixed numbers. The win runs as a chain of timed actions, from onEnter through
 * startRoll and, with a bonus, showBonus and bonusRoll to enableOk, and only then can the button
 * be pressed. A press goes to collect, which posts the claim; onClaim reads the reply, passes the
 * new balance to ZQMData and closes the layer, or shows a dialog. Named nodes missing from the
 * layout are skipped, so the chain still reaches its end.
 */
#include "game/lobby/Act_Winner.h"

#include <cstdio>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/AnimateFrames.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/Widget.h"
#include "game/economy/ZQProps.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/ui/Loading.h"
#include "game/ui/ZQLbl.h"
#include "game/ui/csDialog.h"

namespace {
constexpr int kCountStep = 6;
constexpr int kCountMode = -1;
constexpr float kIconSide = 120.0f;
constexpr float kIconPulse = 1.2f;
constexpr float kLabelPulse = 1.3f;
constexpr float kFlightFrame = 0.1f;
constexpr float kFlightSeconds = 1.8f;
constexpr float kFlightGlyphHeight = 117.0f;
constexpr int kPropType = 3;

void click() {
    ZQSound::getInstance()->stopEffic(effic_Button);
    ZQSound::getInstance()->playrEffic(effic_Button);
}

void after(engine::Node* node, float seconds, std::function<void()> then) {
    node->runAction(engine::Sequence::create({engine::Delay::create(seconds), engine::Call::create(std::move(then))}));
}

std::string decimal(int v) { return std::to_string(v); }
} // namespace

Act_Winner* Act_Winner::create(int place, int prize, int bonusPrize, int selfid) {
    return engine::createAutoreleased<Act_Winner>(place, prize, bonusPrize, selfid);
}

Act_Winner::~Act_Winner() { ZQNetWorking::removeNetresquest(this); }

bool Act_Winner::init(int place, int prize, int bonusPrize, int selfid) {
    if (!Layer::init()) return false;
    place_ = place;
    prize_ = prize;
    bonusPrize_ = bonusPrize;
    selfid_ = selfid;
    ZQSound::getInstance()->playrEffic(effic_ActivityWin);
    root_ = engine::LayoutLoader::loadNode(kLayout);
    if (!root_) return false;
    addChild(root_);
    if (engine::Timeline* t = engine::LayoutLoader::loadTimeline(kLayout)) {
        timeline_ = t;
        root_->runAction(t);
    }
    // Null when the node is missing or is no Text. The later static_casts of value_ rely on this
    // check.
    value_ = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(root_, "txt_value"));
    ok_ = SocialNodes::widget(root_, "btn_ok");
    if (ok_) {
        ok_->setTouchEnabled(true);
        ok_->addTouchEventListener([this](engine::Ref*, engine::Widget::TouchEventType type) {
            using T = engine::Widget::TouchEventType;
            // The press takes 0.1 off the scale, and release or cancel adds it back: 1.0, 0.9,
            // 1.0.
            if (type == T::Began) ok_->setScale(ok_->getScale() - 0.1f);
            if (type == T::Cancelled) ok_->setScale(ok_->getScale() + 0.1f);
            if (type != T::Ended) return;
            ok_->setScale(ok_->getScale() + 0.1f);
            click();
            collect();
        });
        // Stays off until enableOk, so the claim can't be sent while the numbers still roll.
        ok_->setEnabled(false);
    }
    // Place and its picture, centred together in the text's parent.
    engine::Node* ranking = SlotFunction::seekNodeByName(root_, "txt_ranking");
    // The text must be set before its width is read below.
    SocialNodes::setText(root_, "txt_ranking", decimal(place));
    engine::Node* picture = SlotFunction::seekNodeByName(root_, "img_ranking");
    if (ranking && ranking->getParent()) {
        const float parentWidth = ranking->getParent()->getContentSize().width;
        const float textWidth = ranking->getContentSize().width;
        const float pictureWidth = picture ? picture->getContentSize().width : 0.0f;
        // With a parent 600 wide, a text of 40 and a picture of 60, x is 250: the text runs from
        // 250 to 290, and the picture, anchored at its right edge, ends at 350, which leaves 250
        // on both sides.
        const float x = (parentWidth - textWidth - pictureWidth) / 2;
        ranking->setAnchorPoint({0, 0.5f});
        ranking->setPositionX(x);
        if (picture) {
            picture->setAnchorPoint({1, 0.5f});
            picture->setPositionX(x + textWidth + pictureWidth);
        }
    }
    return true;
}

void Act_Winner::onEnter() {
    Layer::onEnter();
    float start = 0;
    if (timeline_) {
        timeline_->gotoFrameAndPlay(0, false);
        start = ActWinnerSchedule::rollStart(timeline_->getDuration(), timeline_->getFrameInterval());
    }
    after(this, start, [this] { startRoll(); });
}

// The claim callback holds a bare this, so the request is cancelled when the layer leaves the
// scene, before it may be freed. The reply to a claim still on its way is then dropped.
void Act_Winner::onExit() {
    ZQNetWorking::removeNetresquest(this);
    Layer::onExit();
}

// The waits start together with the roll and don't depend on the label, so the button is enabled
// even when value_ is null.
void Act_Winner::startRoll() {
    if (value_) ZQLbl<engine::Text>(static_cast<engine::Text*>(value_)).setStringRunNub(0, prize_, true, kCountStep, kCountMode, ActWinnerSchedule::kRoll);
    if (!hasBonus()) {
        after(this, 2 * ActWinnerSchedule::kRoll, [this] { enableOk(); });
        return;
    }
    after(this, ActWinnerSchedule::kRoll + ActWinnerSchedule::kBonusWait, [this] { showBonus(); });
}

// Swaps the chips picture for a prop icon, pulses it once, starts the bonus roll and pulses it
// again while the number rolls.
void Act_Winner::showBonus() {
    engine::Node* chips = SlotFunction::seekNodeByName(root_, "ZQChips");
    // Without a chips node or a prop layout there is nothing to swap; the roll still runs.
    engine::Node* icon = chips && chips->getParent() ? ZQProps::create(static_cast<PropType>(kPropType)) : nullptr;
    if (!icon) {
        bonusRoll();
        return;
    }
    // Parent, order and position are taken from chips before it is removed, since removal may free
    // it.
    engine::Node* parent = chips->getParent();
    const int z = value_ ? value_->getLocalZOrder() : chips->getLocalZOrder();
    // bonusRoll finds the icon again by this name.
    icon->setName("ZQProps");
    icon->setAnchorPoint({0.5f, 0.5f});
    icon->setPosition(chips->getPosition());
    const engine::Size size = icon->getContentSize();
    // Each axis is scaled by itself to 120: a 60 by 80 icon gets 2.0 and 1.5, so its proportions
    // change. An empty size is left alone, as it would divide by zero.
    if (size.width > 0 && size.height > 0) icon->setScale(kIconSide / size.width, kIconSide / size.height);
    parent->addChild(icon, z);
    chips->removeFromParent();
    if (value_) value_->setLocalZOrder(z + 1);
    const float sx = icon->getScaleX(), sy = icon->getScaleY();
    auto pulse = [sx, sy](std::vector<engine::FiniteTimeAction*>& steps) {
        steps.push_back(engine::Scale::to(ActWinnerSchedule::kIconUp, sx * kIconPulse, sy * kIconPulse));
        steps.push_back(engine::Scale::to(ActWinnerSchedule::kIconDown, sx, sy));
    };
    std::vector<engine::FiniteTimeAction*> steps;
    pulse(steps);
    steps.push_back(engine::Call::create([this] { bonusRoll(); }));
    pulse(steps);
    icon->runAction(engine::Sequence::create(steps));
}

void Act_Winner::bonusRoll() {
    if (value_)
        ZQLbl<engine::Text>(static_cast<engine::Text*>(value_))
            .setStringRunNub(prize_, bonusPrize_, true, kCountStep, kCountMode, ActWinnerSchedule::kBonusRoll);
    engine::Node* icon = SlotFunction::seekNodeByName(root_, "ZQProps");
    if (icon && value_ && value_->getParent()) {
        // The icon is between its two pulses here, so its scale is the one showBonus gave it: 60
        // wide at 2.0 is 120, and it moves 60 to the left.
        icon->runAction(engine::Move::by(ActWinnerSchedule::kBonusRoll,
                                         {-icon->getContentSize().width * icon->getScaleX() / 2, 0}));
        std::vector<engine::SpriteFrame*> frames;
        char name[32];
        for (int i = 0; i < kFlightFrames; ++i) {
            // Frames that are not in the cache are skipped, and without a single frame there is no
            // flight.
            std::snprintf(name, sizeof name, kFlight, i);
            if (engine::SpriteFrame* f = engine::SpriteFrameCache::instance().getSpriteFrameByName(name))
                frames.push_back(f);
        }
        if (!frames.empty()) {
            engine::Sprite* flight = engine::Sprite::createWithSpriteFrame(frames[0]);
            const engine::Size labelSize = value_->getContentSize();
            flight->setAnchorPoint({0.45f, 0.543f});
            // Fits the effect to the label's drawn height: a label 78 high at scale 1.5 gives 117,
            // and so a scale of 1.
            flight->setScaleY(labelSize.height * value_->getScaleY() / kFlightGlyphHeight);
            // Both ends go through world space, so the label's anchor and scale count. The sprite
            // flies from the label's left edge to 40 units past its right edge, at half height.
            const engine::Vec2 from = value_->getParent()->convertToNodeSpace(value_->convertToWorldSpace({0, labelSize.height / 2}));
            const engine::Vec2 to =
                value_->getParent()->convertToNodeSpace(value_->convertToWorldSpace({labelSize.width, labelSize.height / 2}));
            flight->setPosition(from);
            value_->getParent()->addChild(flight, value_->getLocalZOrder() + 1);
            // The frame loop has no end of its own; the move beside it takes 1.8 seconds and ends
            // with Detach.
            flight->runAction(engine::Loop::create(engine::AnimateFrames::create(engine::Animation::create(frames, kFlightFrame))));
            flight->runAction(engine::Sequence::create(
                {engine::Move::to(kFlightSeconds, to + engine::Vec2(40, 0)), engine::Detach::create()}));
        }
    }
    std::vector<engine::FiniteTimeAction*> steps{
        engine::Delay::create(ActWinnerSchedule::kBonusRoll), engine::Scale::to(ActWinnerSchedule::kPulseUp, kLabelPulse),
        engine::Delay::create(ActWinnerSchedule::kPulseHold), engine::Scale::to(ActWinnerSchedule::kPulseDown, 1.0f),
        engine::Call::create([this] { enableOk(); })};
    // Without a label the layer runs the same steps, because the last one enables the button.
    if (value_) value_->runAction(engine::Sequence::create(steps));
    else runAction(engine::Sequence::create(steps));
}

void Act_Winner::enableOk() {
    if (ok_) ok_->setEnabled(true);
}

void Act_Winner::collect() {
    click();
    removeChildByTag(kLoadingTag);
    if (Loading* overlay = Loading::create(false, 1.5f)) addChild(overlay, kLoadingZ, kLoadingTag);
    ZQNetWorking::link_post(this, SocialRequests::kMailOperate, SocialRequests::mailOperate(decimal(selfid_)), "getgold",
                            [this](engine::HttpClient*, engine::HttpResponse* r) { onClaim(r); }, kClaimTimeout);
}

// The overlay goes first, whatever the outcome. A failed or unreadable reply keeps the layer, a
// refusal shows the server's text and closes the layer along with the dialog, and a success closes
// it at once.
void Act_Winner::onClaim(engine::HttpResponse* response) {
    engine::RefPtr<Act_Winner> hold(this);
    removeChildByTag(kLoadingTag);
    rapidjson::Document doc;
    const SocialNodes::ReplyState state = SocialNodes::read(response, doc);
    if (state == SocialNodes::ReplyState::TransportFailed || state == SocialNodes::ReplyState::Unparsable ||
        state == SocialNodes::ReplyState::NoEnvelope) {
        if (state == SocialNodes::ReplyState::TransportFailed) {
            engine::log("response failed");
            AppStatistics::send(stts_netwarning, "Act_Winner");
        } else {
            engine::log("HasParseError");
        }
        // The collect button stays for another try; OK removes only this dialog.
        if (csDialog* dialog = csDialog::create(DialogConnectionLost)) {
            auto dismiss = [](engine::Ref* d) {
                if (auto* node = dynamic_cast<engine::Node*>(d)) node->removeFromParent();
            };
            dialog->setOkCallBack(dismiss);
            dialog->setCloseCallBack(dismiss);
            addChild(dialog, kDialogZ);
        }
        return;
    }
    if (!ReplyRead::isSuccess(doc)) {
        if (csDialog* dialog = csDialog::create(DialogTips)) {
            dialog->setText(ReplyRead::msg(doc));
            auto close = [this](engine::Ref*) {
                click();
                closeSelf();
            };
            dialog->setOkCallBack(close);
            dialog->setCloseCallBack(close);
            addChild(dialog, kDialogZ);
        }
        return;
    }
    // An element without totalMoney is skipped, so a missing field can't set the balance to the
    // default 0; several are applied in order. A param that is no array reads as empty.
    for (const auto& item : ReplyRead::httpParam(doc).GetArray())
        if (item.IsObject() && ReplyRead::has(item, "totalMoney"))
            ZQMData::getInstance()->updateMoney(ReplyRead::getInt(item, "totalMoney"));
    closeSelf();
}

void Act_Winner::closeSelf() {
    // Removal may drop the last reference to the layer, so hold keeps it alive until the function
    // returns.
    engine::RefPtr<Act_Winner> hold(this);
    ZQNetWorking::removeNetresquest(this);
    removeFromParent();
}

Act_Winner_Lose* Act_Winner_Lose::create(int place, int amount) {
    return engine::createAutoreleased<Act_Winner_Lose>(place, amount);
}

bool Act_Winner_Lose::init(int place, int amount) {
    if (!Layer::init()) return false;
    engine::Node* root = engine::LayoutLoader::loadNode(kLayout);
    if (!root) return false;
    root->setPosition(0, 0);
    addChild(root);
    if (engine::Timeline* t = engine::LayoutLoader::loadTimeline(kLayout)) {
        root->runAction(t);
        t->gotoFrameAndPlay(0, false);
    }
    SocialNodes::setText(root, "txt_last", SlotFunction::convertEnNub(amount));
    SocialNodes::setText(root, "txt_ranking", decimal(place));
    engine::Node* ranking = SlotFunction::seekNodeByName(root, "txt_ranking");
    // The picture starts where the text ends, counted from the text's position: at x 200, with
    // width 40 and scale 1.5, it goes to 260.
    if (engine::Node* picture = SlotFunction::seekNodeByName(root, "img_ranking"); picture && ranking) {
        picture->setAnchorPoint({0, 0.5f});
        picture->setVisible(true);
        picture->setPosition(ranking->getPosition() +
                             engine::Vec2(ranking->getContentSize().width * ranking->getScaleX(), 0));
    }
    if (engine::Widget* close = SocialNodes::pressable(root, "btn_close"))
        close->addClickEventListener([this](engine::Ref*) {
            click();
            // Removing the layer also lets go of the button whose listener is running, so the
            // layer is held until the listener returns.
            engine::RefPtr<Act_Winner_Lose> hold(this);
            removeFromParent();
        });
    if (engine::Widget* ok = SocialNodes::pressable(root, "btn_ok"))
        ok->addClickEventListener([](engine::Ref*) {
            click();
            if (GameScene* scene = GameScene::getInstance()) scene->switchToMain(kShopTab);
        });
    return true;
}
