/*
 * Sends the requests of a jug pick and plays their replies on the scene. Entering posts the list,
 * whose reply builds the row and fills the labels. A tap then runs from selectJug through link and
 * onReply to reveal, while the last one goes from selectJug straight to reveal. The model keeps
 * counts and prizes; this code keeps the tapped jug in picked_, so a reply that comes later still
 * knows what to break. A jug's node, home and reward scale share one index across three vectors.
 */
#include "game/slot/bonus/JugGame.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/UILabelParent.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/TextNumber.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/ui/csDialog.h"

using engine::Node;

namespace {
void showText(Node* label, const std::string& text) {
    if (auto* l = dynamic_cast<engine::UILabelParent*>(label)) l->setUILabelString(text);
}

engine::Widget* buttonOf(Node* jug) { return jug ? dynamic_cast<engine::Widget*>(jug->getChildByName("btn_get")) : nullptr; }

// The mark lives in the button's value slot: ShowBreakJug sets true, _Load and recoverJug set
// false, and a slot of another type counts as whole. The button must not be null.
bool broken(const engine::Widget* button) {
    const engine::Value& v = button->getValueSlot();
    return v.getType() == engine::Value::Type::Bool && v.asBool();
}
} // namespace

JugGame* JugGame::create(const std::string& bet, const std::string& lines) {
    auto* game = new JugGame();
    if (!game->init(bet, lines)) {
        game->release();
        return nullptr;
    }
    game->autorelease();
    return game;
}

bool JugGame::init(const std::string& bet, const std::string& lines) {
    if (!ZQShowLayer::initWithColor(engine::Color4B(0, 0, 0, 128))) return false;
    bet_ = bet;
    lines_ = lines;
    setIntoActionByType(ActionFadeIn);
    setOutActionByType(ActionFadeOut);
    return true;
}

JugGame::~JugGame() {
    // The reply callback holds a raw this, so the layer's requests are dropped before it goes.
    ZQNetWorking::removeNetresquest(this);
    // A presentation step of the table: however the game went, the table goes on.
    ZQNotification::post("N_SLOTFINISHCALLBACK");
}

void JugGame::onEnter() {
    ZQShowLayer::onEnter();
    if (requested_) return;
    requested_ = true;
    link(false);
}

void JugGame::onExit() {
    ZQNetWorking::removeNetresquest(this);
    ZQShowLayer::onExit();
}

void JugGame::link(bool spin) {
    if (Loading* busy = Loading::create(false, 1.5f)) {
        busy->setTag(kBusyTag);
        addChild(busy, kBusyZ);
    }
    // The wheel's page and keys; the list too ends with "isFrist".
    const WheelModel::Request r = WheelModel::forPlayer(false, bet_, lines_);
    const WheelModel::Stage stage = spin ? WheelModel::Stage::Spin : WheelModel::Stage::List;
    ZQNetWorking::link_post(
        this, WheelModel::kPage, WheelModel::linkBody(r, spin), spin ? WheelModel::kSpinTag : WheelModel::kListTag,
        [this, stage](engine::HttpClient*, engine::HttpResponse* response) { onReply(stage, response); },
        ZQNetWorking::kDefaultTimeout);
}

void JugGame::onReply(WheelModel::Stage stage, engine::HttpResponse* response) {
    // close() below may drop the last outside reference; this one keeps the members valid until
    // the function returns.
    engine::RefPtr<JugGame> hold(this);
    while (getChildByTag(kBusyTag)) removeChildByTag(kBusyTag);
    rapidjson::Document reply;
    const WheelModel::Failure failure =
        WheelModel::classify(response && response->isSucceed(),
                             response ? response->getResponseData() : std::vector<char>(), reply);
    if (failure == WheelModel::Failure::Transport)
        ZQNetWorking::reportFailure(response, stage == WheelModel::Stage::List ? "Fruit onEnter" : "JugGame onEnter");
    // Leaving before the model is touched keeps its prize index and picks as they were, so OK can
    // repeat the same request.
    if (failure != WheelModel::Failure::None) return showFailure(failure, reply);
    const rapidjson::Value& param = ReplyRead::httpParam(reply);
    if (stage == WheelModel::Stage::List) {
        _LoadScene();
        if (jugs_.empty()) {
            // Nothing to tap would keep the table waiting for ever.
            engine::log("JugGame: no jug holding btn_get in %s", kLayout);
            return close();
        }
        return showLabels(model_.onList(param));
    }
    JugModel::Labels labels;
    const JugModel::Reveal r = model_.onSpin(param, labels);
    reveal(r);
    showLabels(labels);
}

// Balance, win and remain change when sent; the multiplier is written on each call, so a reply
// without one blanks it.
void JugGame::showLabels(const JugModel::Labels& labels) {
    if (labels.balanceSent) {
        ZQMData::getInstance()->money = parseIntClamped(labels.balance);
        ZQNotification::post("N_SETMONEY");
    }
    if (labels.winSent) showText(winLabel_, labels.win);
    if (labels.remainSent) setRemain(labels.remain);
    showText(sumLabel_, labels.multiplier);
}

void JugGame::showFailure(WheelModel::Failure failure, const rapidjson::Value& reply) {
    const bool refusal = failure == WheelModel::Failure::Code;
    csDialog* dialog = csDialog::create(
        static_cast<csDialogType>(refusal ? WheelModel::kDialogTips : WheelModel::kDialogConnectionLost));
    // Without a dialog there is no OK to repeat the request, so the game ends instead of waiting.
    if (!dialog) return close();
    if (refusal) dialog->setText(ReplyRead::msg(reply));
    dialog->setOkCallBack([this](engine::Ref* sender) { onOK(sender); });
    addChild(dialog, kDialogZ);
}

// picked_ is kept through a failure, so a repeated spin breaks the jug first tapped.
void JugGame::onOK(engine::Ref* sender) {
    engine::RefPtr<JugGame> hold(this);
    if (auto* dialog = dynamic_cast<Node*>(sender)) dialog->removeFromParent();
    // Every OK asks again: the bonus is still the server's to pay.
    link(model_.retrySpin());
}

void JugGame::close() {
    engine::RefPtr<JugGame> hold(this);
    removeFromParent();
}

void JugGame::_Load() {
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) {
        engine::log("JugGame: layout missing: %s", kLayout);
        return;
    }
    addChild(layout_);
    detail_ = SlotFunction::seekNodeByName(layout_, "img_detail");
    remainLabel_ = SlotFunction::seekNodeByName(layout_, "txt_remain");
    sumLabel_ = SlotFunction::seekNodeByName(layout_, "font_sum");
    winLabel_ = SlotFunction::seekNodeByName(layout_, "font_end");
    betLabel_ = SlotFunction::seekNodeByName(layout_, "txt_bet");
    row_ = SlotFunction::seekNodeByName(layout_, "pel_jug");
    // A missing layout or row leaves jugs_ empty, which onReply answers by closing.
    if (!row_) return;
    // A jug without a button is left out of all three vectors, so an index found in jugs_ also
    // fits homes_ and rewardScales_.
    for (Node* jug : row_->getChildren()) {
        engine::Widget* button = buttonOf(jug);
        if (!button) continue;
        jugs_.push_back(jug);
        homes_.push_back(jug->getPosition());
        Node* reward = jug->getChildByName("font_reward");
        rewardScales_.push_back(reward ? reward->getScale() : 1.0f);
        jug->setVisible(false);
        button->setValueSlot(engine::Value(false));
        button->addClickEventListener([this](engine::Ref* sender) { selectJug(sender); });
    }
    model_.deal(static_cast<int>(jugs_.size()));
}

void JugGame::ActionCallBack() { Again(); }

void JugGame::Again() {
    model_.deal(static_cast<int>(jugs_.size()));
    for (Node* jug : jugs_) recoverJug(jug);
}

size_t JugGame::indexOf(const Node* jug) const {
    size_t i = 0;
    while (i < jugs_.size() && jugs_[i] != jug) ++i;
    return i;
}

void JugGame::recoverJug(Node* jug) {
    const size_t i = indexOf(jug);
    if (i == jugs_.size()) return;
    jug->stopAllActions();
    jug->setPosition(homes_[i].x, homes_[i].y + kDropHeight);
    jug->setVisible(true);
    jug->runAction(engine::Ease::in(engine::Move::to(kDrop, homes_[i]), 2));
    // Undoes what the break leaves on the button: hidden, faded out, scale 2, rotation 2 and
    // marked broken.
    if (engine::Widget* button = buttonOf(jug)) {
        button->stopAllActions();
        button->setVisible(true);
        button->setEnabled(true);
        button->setValueSlot(engine::Value(false));
        button->setOpacity(255);
        button->setScale(1);
        button->setRotation(0);
    }
    if (Node* reward = jug->getChildByName("font_reward")) {
        reward->stopAllActions();
        showText(reward, "0");
        reward->setVisible(false);
        reward->setScale(rewardScales_[i]);
    }
}

void JugGame::setAllBtnEnable(bool enable) {
    // Enabling passes over broken jugs, so they stay off until recoverJug clears the mark.
    for (Node* jug : jugs_)
        if (engine::Widget* button = buttonOf(jug)) button->setEnabled(enable && !broken(button));
}

// The number shown includes the last pick, which needs no spin: 2 picks left read "3", and 0 read
// "1" until the last tap writes "0".
void JugGame::setRemain(int n) { showText(remainLabel_, JugModel::remainText(n)); }

void JugGame::selectJug(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Widget*>(sender);
    if (!button || finished_ || broken(button)) return;
    picked_ = button->getParent();
    // All buttons go off until the reveal, so no second spin is sent while one is open.
    setAllBtnEnable(false);
    if (model_.needsSpin()) return link(true);
    finished_ = true;
    // picksLeft_ is 0 or less here, so lastPick has its last flag set and reveal ends the game
    // without enabling a button again.
    reveal(model_.lastPick());
    showText(betLabel_, bet_);
    showText(remainLabel_, "0");
}

void JugGame::reveal(const JugModel::Reveal& r) {
    if (r.last) finished_ = true;
    if (r.known && picked_) return ShowBreakJug(picked_, r.prize, r.last);
    // No prize to show: the pick still ends or goes on.
    if (!r.last) return setAllBtnEnable(true);
    // With no prize to wait for, the detail shows at once and the game closes 4 s later; after a
    // break the same two steps come at 0.9 s and 4.9 s.
    showDetail(0);
    runAction(engine::Sequence::create(
        {engine::Delay::create(kCloseAfterPrize), engine::Call::create([this] { onClose(this); })}));
}

void JugGame::showDetail(float delay) {
    if (!detail_) return;
    detail_->runAction(engine::Sequence::create({engine::Delay::create(delay), engine::Visibility::show(),
                                                 engine::Scale::to(0.2f, 1.1f), engine::Scale::to(0.1f, 1.0f)}));
}

void JugGame::burn(Node* jug) {
    engine::ParticleBatchNode* batch = engine::ParticleBatchNode::create(kFireTexture, 500);
    if (!batch) return;
    const engine::Size size = jug->getContentSize();
    batch->setContentSize(size);
    batch->setPosition(0, 0);
    // The batch starts at opacity 0 and fades in; the flames are its children and follow that fade
    // through cascading.
    batch->setCascadeOpacityEnabled(true);
    batch->setOpacity(0);
    const engine::Vec2 corners[] = {{15, 15}, {15, size.height - 15}, {size.width - 15, size.height - 15},
                                    {size.width - 15, 15}};
    for (const engine::Vec2& at : corners) {
        engine::ParticleSystem* fire = engine::ParticleSystem::create(kFire);
        if (!fire) continue;
        fire->setPosition(at);
        batch->addChild(fire, 0);
    }
    jug->addChild(batch);
    batch->runAction(engine::Sequence::create(
        {engine::Fade::in(1.0f), engine::Delay::create(1.0f), engine::Detach::create()}));
}

void JugGame::ShowBreakJug(Node* jug, const std::string& prize, bool last) {
    burn(jug);
    if (engine::Widget* button = buttonOf(jug)) {
        button->setEnabled(false);
        // Marked before setAllBtnEnable(true) below, which would otherwise switch this jug on
        // again.
        button->setValueSlot(engine::Value(true));
        // The shake takes 0.1 + 6 x 0.15 = 1.0 s, the shrink 0.1 s and the burst 0.2 s, so the
        // button is gone at 1.3 s. That has to stay below kRedeal, 1.5 s, when recoverJug may
        // bring it back.
        std::vector<engine::FiniteTimeAction*> shake{engine::Rotate::to(0.1f, 1)};
        for (int i = 0; i < 3; ++i) {
            shake.push_back(engine::Rotate::to(0.15f, -2));
            shake.push_back(engine::Rotate::to(0.15f, 2));
        }
        shake.push_back(engine::Scale::to(0.1f, 0.8f));
        shake.push_back(engine::Parallel::create({engine::Scale::to(0.2f, 2.0f), engine::Fade::out(0.2f)}));
        shake.push_back(engine::Visibility::hide());
        button->runAction(engine::Sequence::create(shake));
    }
    if (Node* reward = jug->getChildByName("font_reward")) {
        const size_t i = indexOf(jug);
        // The pop is relative to the layout's own scale: 0.5 grows to 0.6 and settles at 0.5. A
        // jug outside the row falls back to 1.
        const float own = i < rewardScales_.size() ? rewardScales_[i] : 1.0f;
        showText(reward, prize);
        reward->setScale(0.1f);
        reward->runAction(engine::Sequence::create({engine::Delay::create(kShake), engine::Visibility::show(),
                                                    engine::Scale::to(0.2f, 1.2f * own),
                                                    engine::Scale::to(0.1f, own)}));
    }
    if (last) {
        showDetail(kShake);
        runAction(engine::Sequence::create({engine::Delay::create(kShake + kCloseAfterPrize),
                                            engine::Call::create([this] { onClose(this); })}));
        return;
    }
    // Run on the layer, not the jug, so recoverJug's stopAllActions cannot cancel the count. With
    // three jugs the first two breaks count down to 2 and 1; the third reaches 0 and deals the row
    // again.
    runAction(engine::Sequence::create({engine::Delay::create(kRedeal), engine::Call::create([this] {
                                            if (model_.jugLeft()) Again();
                                        })}));
    // Other jugs can be tapped while this one still breaks, so several of these timers may run
    // together.
    setAllBtnEnable(true);
}
