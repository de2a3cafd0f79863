/*
 * Drives a wheel whose stops are named by server replies. The first entry on stage asks for the
 * sector list; a good reply is folded into state_ and applied, which can redraw sectors, set the
 * count, turn the wheel or end the game. After a turn, rollEnd asks for another spin while any are
 * left, and otherwise starts a timed ending that leads to gameover. Drawing and ending both read
 * state_, so a reply has to be folded before it is applied.
 */
#include "game/slot/bonus/Fruit.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Label.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/UILabelParent.h"
#include "engine/widgets/Widget.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/TextNumber.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/slot/bonus/Fruit_End.h"
#include "game/ui/csDialog.h"

using engine::Node;

namespace {
// A cast of null gives null, so a label that the layout lacks, or one of another type, is passed
// over.
void showText(Node* label, const std::string& text) {
    if (auto* l = dynamic_cast<engine::UILabelParent*>(label)) l->setUILabelString(text);
}
} // namespace

Fruit* Fruit::create(bool lobby, const std::string& bet, const std::string& lines, bool resultFlag) {
    auto* wheel = new Fruit();
    if (!wheel->init(lobby, bet, lines, resultFlag)) {
        wheel->release();
        return nullptr;
    }
    wheel->autorelease();
    return wheel;
}

// No layout is built here: until a good reply comes, the node pointers are null and sectors_ is 0.
// The lobby flag and the texts must be stored before onEnter, which makes the first request from
// them.
bool Fruit::init(bool lobby, const std::string& bet, const std::string& lines, bool resultFlag) {
    if (!ZQShowLayer::init()) return false;
    state_.lobby = lobby;
    bet_ = bet;
    lines_ = lines;
    resultFlag_ = resultFlag;
    return true;
}

Fruit::~Fruit() {
    leaveRegistries();
    // The slot wheel is a presentation step: whatever closed it, the table goes on.
    if (!state_.lobby) ZQNotification::post("N_SLOTFINISHCALLBACK");
    // The start-up ads wait for this; Fruit_End posts it when it took over.
    else if (resultFlag_ && !handedOver_) ZQNotification::post("N_SHOWAD");
}

// The reply callback made in send holds a bare this, so pending requests are dropped both on
// leaving the stage and on destruction.
void Fruit::leaveRegistries() { ZQNetWorking::removeNetresquest(this); }

void Fruit::onEnter() {
    ZQShowLayer::onEnter();
    // A node can enter the stage more than once, and the flag keeps the first request from going
    // out again.
    if (requested_) return;
    requested_ = true;
    send(WheelModel::firstBody(request()), true);
}

void Fruit::onExit() {
    leaveRegistries();
    ZQShowLayer::onExit();
}

WheelModel::Request Fruit::request() const { return WheelModel::forPlayer(state_.lobby, bet_, lines_); }

void Fruit::send(const std::string& body, bool list) {
    // The stage is fixed when the request is sent and travels in the callback, so a reply is read
    // as what was asked for even if the layout has been built since.
    const WheelModel::Stage stage = list ? WheelModel::Stage::List : WheelModel::Stage::Spin;
    ZQNetWorking::link_post(
        this, WheelModel::kPage, body, list ? WheelModel::kListTag : WheelModel::kSpinTag,
        [this, stage](engine::HttpClient*, engine::HttpResponse* response) { onReply(stage, response); },
        ZQNetWorking::kDefaultTimeout);
}

// Asks for the list until the layout is loaded and for a spin afterwards. So OK after a failed
// list repeats the list, while rollEnd gets the next spin from the same call.
void Fruit::link() { send(WheelModel::linkBody(request(), isLoaded()), !isLoaded()); }

void Fruit::onReply(WheelModel::Stage stage, engine::HttpResponse* response) {
    // A reply can end the game and close the layer further down, so the wheel is held until this
    // method is done.
    engine::RefPtr<Fruit> hold(this);
    if (getChildByTag(kBusyTag)) removeChildByTag(kBusyTag);
    rapidjson::Document reply;
    // A null response is passed on as a failed transport with an empty body.
    const WheelModel::Failure failure =
        WheelModel::classify(response && response->isSucceed(),
                             response ? response->getResponseData() : std::vector<char>(), reply);
    if (failure == WheelModel::Failure::Transport)
        ZQNetWorking::reportFailure(response, WheelModel::failureDetail(stage));
    // A failed reply leaves state_ as it was, so the player's OK can repeat the request from the
    // same point.
    if (failure != WheelModel::Failure::None) return showFailure(stage, failure, reply);
    // The list builds the layout, and so does a spin answered before it was built.
    _LoadScene();
    apply(WheelModel::fold(state_, stage, ReplyRead::httpParam(reply)));
}

// Sectors beyond those in the layout are ignored: 12 texts on a wheel of 10 fill only pel_0 to
// pel_9. An immediate end skips both the count and the turn.
void Fruit::apply(const WheelModel::Outcome& outcome) {
    for (size_t i = 0; i < outcome.sectors.size() && static_cast<int>(i) < sectors_; ++i)
        ChangeCard(static_cast<int>(i), 1, outcome.sectors[i]);
    if (outcome.endNow) return gameover();
    if (outcome.showCount) setCountDown(outcome.count);
    if (outcome.turn) rollToIndex(outcome.index);
}

void Fruit::showFailure(WheelModel::Stage stage, WheelModel::Failure failure, const rapidjson::Value& reply) {
    const WheelModel::Dialog d = WheelModel::failureDialog(stage, state_.lobby, failure, reply);
    csDialog* dialog = csDialog::create(static_cast<csDialogType>(d.type));
    if (!dialog) return;
    if (d.type == WheelModel::kDialogTips) dialog->setText(d.text);
    // The tag is how onOK later tells a dialog that closes the wheel from one that repeats the
    // request.
    dialog->setTag(d.tag);
    dialog->setOkCallBack([this](engine::Ref* sender) { onOK(sender); });
    addChild(dialog, kDialogZ);
}

// A sender that is not a node is treated like one with the close tag.
void Fruit::onOK(engine::Ref* sender) {
    engine::RefPtr<Fruit> hold(this);
    auto* dialog = dynamic_cast<Node*>(sender);
    const int tag = dialog ? dialog->getTag() : WheelModel::kCloseTag;
    // Repeating a list that the lobby never showed has nothing to show it on.
    if (tag == WheelModel::kCloseTag || (state_.lobby && !isLoaded())) return close();
    if (dialog) dialog->removeFromParent();
    link();
}

// Leaves without the steps of gameover: no balance is stored and no Fruit_End is opened. The
// destructor still posts the notice that is due.
void Fruit::close() {
    engine::RefPtr<Fruit> hold(this);
    removeFromParent();
}

void Fruit::_Load() {
    const std::string file = JsonData::getInstance()->getRollLayer();
    layout_ = file.empty() ? nullptr : engine::LayoutLoader::loadNode(file);
    if (!layout_) {
        engine::log("wheel layout missing: %s", file.c_str());
        return;
    }
    addChild(layout_);
    lights_ = SlotFunction::seekNodeByName(layout_, "Img_bg");
    if (lights_) {
        const auto lights = lights_->getChildren();
        for (size_t i = 0; i < lights.size(); ++i) {
            // The engine has no global z: the lights draw above their siblings instead.
            lights[i]->setLocalZOrder(2);
            Node* lamp = lights[i]->getChildByName("img_l");
            if (!lamp) continue;
            lamp->setLocalZOrder(2);
            // Even lamps start lit and odd ones dark, and each changes every 0.5 s, so neighbours
            // alternate with a full cycle of 1 s.
            const bool even = i % 2 == 0;
            lamp->setVisible(even);
            lamp->runAction(engine::Loop::create(engine::Sequence::create(
                {even ? engine::Visibility::show() : engine::Visibility::hide(), engine::Delay::create(kLightBlink),
                 even ? engine::Visibility::hide() : engine::Visibility::show(), engine::Delay::create(kLightBlink)})));
        }
    }
    wheel_ = SlotFunction::seekNodeByName(layout_, "Img_color");
    // Every child of Img_color counts as a sector, so an extra decoration placed there would
    // change the number the turn is worked out from.
    sectors_ = wheel_ ? static_cast<int>(wheel_->getChildrenCount()) : 0;
    startButton_ = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(layout_, "Btn_Bagen"));
    countLabel_ = SlotFunction::seekNodeByName(layout_, "lbl_count");
    rotary_ = SlotFunction::seekNodeByName(layout_, "ROTARY");
    // The nodes below belong to the slot wheel. In the lobby their pointers stay null, which
    // showText and endShow allow for.
    if (state_.lobby) return;
    rewardLabel_ = SlotFunction::seekNodeByName(layout_, "lbl_reward");
    betLabel_ = SlotFunction::seekNodeByName(layout_, "lbl_bet");
    sumLabel_ = SlotFunction::seekNodeByName(layout_, "lbl_sum");
    rewardCountLabel_ = SlotFunction::seekNodeByName(layout_, "lbl_Rewcount");
    finalPanel_ = SlotFunction::seekNodeByName(layout_, "pel_final");
    showText(betLabel_, bet_);
    if (Node* caption = SlotFunction::seekNodeByName(layout_, "Label_39")) {
        caption->setVisible(true);
        if (rewardCountLabel_) {
            rewardCountLabel_->setVisible(true);
            showText(rewardCountLabel_, "0");
        }
        // Read while the layout is being built, so setEndFly has to be called before the first
        // good reply for the texts to move.
        if (endFly_) {
            caption->setPositionY(caption->getPositionY() - kEndFlyDrop);
            if (rewardCountLabel_) rewardCountLabel_->setPositionY(rewardCountLabel_->getPositionY() - kEndFlyDrop);
        }
    }
}

// Writes a sector's text as one label per character. The labels share a tag and removal by tag
// takes one child at a time, hence the loop that clears the old ones. An empty text leaves the
// sector unchanged, and the second parameter is not used.
void Fruit::ChangeCard(int index, int, const std::string& money) {
    if (!wheel_ || money.empty()) return;
    Node* sector = wheel_->getChildByName("pel_" + std::to_string(index));
    if (!sector) return;
    while (sector->getChildByTag(kCharacterTag)) sector->removeChildByTag(kCharacterTag);
    const std::vector<std::string> characters = WheelModel::sectorCharacters(money);
    const float height = sector->getContentSize().height;
    // The characters run downwards, 40 units apart: in a sector 300 high, the tops of three lie at
    // 300, 260 and 220.
    for (size_t k = 0; k < characters.size(); ++k) {
        engine::Label* label = engine::Label::createWithTTF(characters[k], "fonts/arial.ttf", 50);
        if (!label) continue;
        label->enableOutline(engine::Color4B(0, 0, 0, 255), 3);
        label->setAnchorPoint({0.5f, 1.0f});
        label->setPosition(0, height - 40.0f * static_cast<float>(k));
        label->setTag(kCharacterTag);
        sector->addChild(label, 1);
    }
}

void Fruit::setCountDown(int n) {
    showText(countLabel_, WheelModel::countText(n));
    if (countLabel_) countLabel_->setVisible(true);
    if (rotary_) rotary_->setVisible(false);
}

// The turn is worked out from the present rotation, so a further spin starts where the last one
// stopped.
void Fruit::rollToIndex(int index) {
    const WheelModel::Turn turn = WheelModel::rollToIndex(sectors_, wheel_ ? wheel_->getRotation() : 0, index);
    // When there is nothing to turn, the round still has to go on to rollEnd. With no wheel
    // sectors_ is 0, and the model must then report no turn, since wheel_ is used untested below.
    if (!turn.turns) return rollEnd();
    engine::RefPtr<Fruit> hold(this);
    std::vector<engine::FiniteTimeAction*> during{engine::Rotate::by(WheelModel::kTurnSeconds, turn.delta)};
    // The test also guards the division. The ticks share the turn's time equally, 20 ticks each
    // taking a twentieth of it, and lie inside the same easing, so they slow down with the wheel.
    if (turn.ticks > 0)
        during.push_back(engine::Repeat::create(
            engine::Sequence::create({engine::Delay::create(WheelModel::kTurnSeconds / static_cast<float>(turn.ticks)),
                                      engine::Call::create([this] { tick(); })}),
            static_cast<unsigned>(turn.ticks)));
    engine::Action* run = engine::Sequence::create(
        {engine::Delay::create(WheelModel::kTurnPause), engine::Ease::sineInOut(engine::Parallel::create(during)),
         engine::Delay::create(WheelModel::kTurnPause), engine::Call::create([this] { rollEnd(); })});
    run->setTag(kTurnTag);
    wheel_->runAction(run);
}

// Plays on every second call: counts 0 and 2 sound, 1 and 3 are silent. The count runs on from one
// spin to the next.
void Fruit::tick() {
    if (ticks_++ % 2 == 0) ZQSound::getInstance()->playrEffic(effic_Wheel);
}

void Fruit::rollEnd() {
    ZQSound* sound = ZQSound::getInstance();
    sound->playrEffic(effic_Wheel);
    showText(rewardLabel_, state_.shownMultiplier);
    showText(rewardCountLabel_, state_.shownMultiplier);
    showText(sumLabel_, state_.winText);
    sound->stopEffic(effic_Wheel);
    // This closes the loop: the next reply comes back here by way of apply and rollToIndex until
    // no spins are left.
    if (state_.spinsLeft > 0) return link();
    endShow();
}

void Fruit::endShow() {
    setCountDown(-1);
    const bool won = state_.totalWin > 0;
    // The result stays up for 2 s after a win and 2.5 s without one in the lobby, and for 4 s and
    // 5 s in a level.
    const float wait = state_.lobby ? (won ? kLobbyEndWin : kLobbyEndNoWin) : (won ? kSlotEndWin : kSlotEndNoWin);
    if (!state_.lobby && finalPanel_) {
        // Inside another game the panel moves to the height of the lights and its siblings are
        // hidden, so it stands alone.
        if (endFly_) {
            if (lights_) finalPanel_->setPositionY(lights_->getPositionY());
            if (Node* parent = finalPanel_->getParent())
                for (Node* sibling : parent->getChildren())
                    if (sibling != finalPanel_) sibling->setVisible(false);
        }
        finalPanel_->setVisible(true);
        finalPanel_->runAction(
            engine::Sequence::create({engine::Scale::to(0.2f, 1.1f), engine::Scale::to(0.1f, 1.0f)}));
    }
    runAction(engine::Sequence::create({engine::Delay::create(wait), engine::Call::create([this] { gameover(); })}));
}

void Fruit::gameover() {
    // Both an immediate end and the timer from endShow lead here, and only the first call may pay
    // out and close.
    if (ended_) return;
    ended_ = true;
    engine::RefPtr<Fruit> hold(this);
    if (state_.lobby) {
        ZQNotification::post("N_SETTIME", engine::BoxedInt::create(state_.countdown));
        // The result layer is added to the wheel's parent, since a child of the wheel would go
        // away with it. That has to happen before onClose, while the parent is still known.
        Node* parent = getParent();
        if (parent) {
            if (Fruit_End* end = Fruit_End::create(state_.winText, state_.multiplierText, state_.friendsText,
                                                   state_.vipText, state_.productId, resultFlag_)) {
                parent->addChild(end, getLocalZOrder());
                // Set only once the result layer is on stage. Without a parent or a layer it stays
                // false, and the destructor posts N_SHOWAD itself.
                handedOver_ = true;
            }
        }
    }
    // Without a balance from the server the chips stay as they are.
    if (state_.balanceSent) ZQMData::getInstance()->money = parseIntClamped(state_.balanceText);
    // The balance is stored first, so whoever reads it on this notice finds the new value.
    ZQNotification::post("N_SETMONEY");
    onClose(this);
}
