// The table's spin and its presentation queue: the spin button, the request,
// the answers, the reels' landing and the steps that show the result.
//
// Built here: "TypeFinish", "TypeCardFree", "TypeCardBonus", "win", "fruit"
// (SlotBonus.cpp), "TypeGetCardLevTip", "TypePropsJackpot", the sticky wilds
// ("TypeWildsetNO", "TypeWildsetOFF"), "TypeDragonJackpot", and the win
// counter's count-ups "TypeGoldShow" (with the chip pile and the win-line
// display), "TypePropsChips", "TypeMultipleOld" and "TypeGetCardLevRew", which
// end by the counter's step end; the effect steps "TypeBigWin", "TypeFiveLine",
// "Jackpotwin", "TypeFreeShow", "TypeFreeMul", "TypeFreeMulBack",
// "TypePropsChipsEffect", "TypeMultipleEffect" and "break" keep their
// bookkeeping here and end by their effect (SlotEffects.cpp). The cascades'
// animations are SlotTheme.cpp's.
// "Laiseewin" adds the red-envelope offer (LaiseeSend), whose destructor ends
// the step; "feedback" the rate-us dialog (feedbackIndex, tag 135), likewise.
// "PromptedToChange" asks in a dialog; its OK opens the own panel
// ("N_SLOTSHOWSELFDETAIL" with true, SlotSeats.cpp), whose close ends the step.
// "TypeAttention" shows the follow prompt (act_Attention, z 7, tag 135).
// The offers: "TypePropsBuyTip" (Act_Props_Buy, tag 135) and "specaloffers"
// (the limited package, Moneyless kind 1, tag 178) end by their popup's close.
// "TypePuzzle" flies the won map piece and opens the map (SlotProps.cpp).
// The free-spin total ("TypefreeSpinGetMoney") and the share offer at
// "TypeFinish" end their steps when they close. "levelup", the card-panel
// steps and "TypeSingleCardAllGet" (singleUnLock) are in SlotCards.cpp.
// "TypeCardLevRew" is in SlotSeats.cpp, "fruit" in SlotBonus.cpp.
#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/LayoutLoader.h"
#include "game/economy/Act_Props_Buy.h"
#include "game/economy/Moneyless.h"
#include "game/economy/feedback.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/framework/net/wsController.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/lobby/act_Attention.h"
#include "game/slot/LevData.h"
#include "game/slot/PropIcon.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScreens.h"
#include "game/slot/SlotMachine.h"
#include "game/slot/ThemeRules.h"
#include "game/slot/SlotUserPel.h"
#include "game/slot/ZQAnimation.h"
#include "game/slot/freeSpinGetMoney.h"
#include "game/slot/sharefreespin.h"
#include "game/ui/csDialog.h"

using engine::Widget;

namespace {
constexpr int kPressTag = 1;
constexpr int kIconSpinTag = 2;
constexpr int kWobbleTag = 3;
constexpr int kQueueTag = 1351;
constexpr int kOutOfChipsTag = 177;
constexpr int kLimitedPackageTag = 178;
constexpr int kOfferZ = 8;
constexpr const char* kHoldKey = "AutomaticRoll";  // the same keys as the controls use
constexpr const char* kFreestartKey = "Freestart";
constexpr const char* kSendKey = "NetWorking";
constexpr const char* kWatchdogKey = "NetBackReturn";
constexpr const char* kCardLevTip = "csDialog/csDialog_female.csb";
constexpr float kTipSeconds = 5.0f;

// Stops a press action still running before starting the new one, so a quick press and release do
// not pull the scale two ways. A null node is allowed, which the touch handler relies on when the
// sender is no widget.
void scaleTo(engine::Node* node, float scale, float seconds) {
    if (!node) return;
    node->stopActionByTag(kPressTag);
    engine::Action* a = engine::Scale::to(seconds, scale);
    a->setTag(kPressTag);
    node->runAction(a);
}
} // namespace

std::string Slot::theme() const { return JsonData::getInstance()->getTag(level_, type_); }

// --- the spin button ---

void Slot::startTouchEvent(engine::Ref* sender, Widget::TouchEventType type) {
    auto* button = dynamic_cast<Widget*>(sender);
    switch (type) {
    case Widget::TouchEventType::Began:
        ZQSound::getInstance()->playrEffic(effic_Button);
        scaleTo(button, 0.93f, 0.1f);
        scaleTo(betIcon_, 0.93f, 0.1f);
        // A press during automatic play ends that play and returns before the hold timer is armed,
        // so holding on does not switch it back on.
        if (isAutoBtn()) {
            StopAutoRoll();
            setStopBtnAuto(true);
            return;
        }
        // Time from an earlier press must not count towards this hold; AutomaticRoll adds up the
        // time passed to it from here.
        holdTime_ = 0;
        schedule([this](float dt) { AutomaticRoll(dt); }, 0, kHoldKey);
        break;
    case Widget::TouchEventType::Ended: {
        scaleTo(button, 1, 0.05f);
        scaleTo(betIcon_, 1, 0.05f);
        // The release is first offered to the running step, where it may hurry the chip count or
        // bring on the cascade's end. Whether it also starts a spin is decided separately below.
        switch (spin_.onRelease(queue_.current())) {
        case SpinState::Release::QuickChip:
            if (winCounter_) winCounter_->quickChip();
            break;
        case SpinState::Release::CascadeNow: showEndAni(); break;
        case SpinState::Release::None: break;
        }
        // If the hold has already turned automatic play on, the release must not start a second
        // spin. Otherwise the finger has to lift inside the button, on a part its parents do not
        // clip.
        if (spinButtonEnabled_ && !autoSpin_) {
            unschedule(kHoldKey);
            const engine::Vec2 at = button ? button->getTouchEndPosition() : engine::Vec2();
            if (button && button->hitTest(at) && button->isClippingParentContainsPoint(at)) Start(nullptr);
        }
        if (!autoSpin_) unschedule(kHoldKey);
        break;
    }
    case Widget::TouchEventType::Cancelled:
        scaleTo(button, 1, 0.1f);
        scaleTo(betIcon_, 1, 0.1f);
        if (!autoSpin_) unschedule(kHoldKey);
        break;
    case Widget::TouchEventType::Moved: break;
    }
}

// Runs repeatedly while the button is held. Once the total exceeds kHoldForAuto, automatic play
// goes on even if the button is disabled, but a spin starts here only when it is enabled. The
// timer then removes itself.
void Slot::AutomaticRoll(float dt) {
    holdTime_ += dt;
    if (holdTime_ <= kHoldForAuto || autoSpin_) return;
    holdTime_ = 0;
    autoSpin_ = true;
    setStopBtnAuto(false);
    if (spinButtonEnabled_) Start(nullptr);
    unschedule(kHoldKey);
}

// --- starting and sending ---

void Slot::Start(engine::Ref*) {
    // Takes the controls' values into the spin state, asks begin whether a spin may go, then turns
    // the reels while the request waits kRequestDelay. The values are copied before begin is
    // called; when it refuses, no money is taken and nothing is sent.
    if (machine_) machine_->hideBigCard();
    spin_.bets = bets_;
    spin_.betIndex = betIndex_;
    spin_.lineCount = lines_;
    spin_.maxLines = maxLines_;
    ZQMData* data = ZQMData::getInstance();
    int deduction = 0;
    if (!spin_.begin(data->money, deduction)) return;
    spinBet_ = spin_.bet;
    spinLines_ = spin_.lines;
    effectsRun_.clear();
    if (betIcon_) {
        betIcon_->stopActionByTag(kIconSpinTag);
        betIcon_->stopActionByTag(kWobbleTag);
        // Turns the icon by 650 degrees plus a remainder below 100, easing out over 1.2 seconds,
        // then hands over to imgBetRollAction. The two older motions are stopped first so that
        // they do not fight over the rotation.
        engine::Action* turn = engine::Sequence::create(
            {engine::Ease::out(engine::Rotate::by(1.2f, 650.0f + static_cast<float>(engine::Random::next() % 100)), 5),
             engine::Call::create([this] { imgBetRollAction(nullptr); })});
        turn->setTag(kIconSpinTag);
        betIcon_->runAction(turn);
    }
    removeChildByTag(kLinePreviewTag);
    // The stake leaves the stored balance before the server has answered: 1000 chips and a
    // deduction of 50 leave 950. When an answer calls for a refund, applyEffects adds it back
    // through giveBack.
    if (deduction > 0) data->updateMoney(data->money - deduction);
    if (spin_.lineDisplay) ForeachCardWin(false);
    ZQSound::getInstance()->playrEffic(effic_SpinStart);
    // Turned on again by typeFinish, or by the failure branch of ShowAnimat when there is no
    // result to present.
    SetStartBtnEnable(false);
    if (guessButton_) {
        guessButton_->setVisible(false);
        guessButton_->setEnabled(false);
    }
    if (machine_) machine_->start();
    scheduleOnce([this](float dt) { NetWorking(dt); }, kRequestDelay, kSendKey);
}

// Sends the request: after kRequestDelay for a new spin, at once when called through actionFinish.
// endMoney first settles what the last round left on show. The watchdog is armed before the
// message goes, and onSpinAnswer cancels it by its key.
void Slot::NetWorking(float) {
    endMoney();
    spin_.prepareRequest();
    scheduleOnce([this](float dt) { NetBackReturn(dt); }, kWatchdog, kWatchdogKey);
    rapidjson::Document frame = spin_.request();
    wsController::getInstance()->sendMsg(spin_.messageType, frame);
}

void Slot::actionFinish() { NetWorking(0); }

// Clears the shown win and moves its chips towards the balance. Only a kStart request resets
// winSum; the others keep it, so the wins of one round can add up.
void Slot::endMoney() {
    const engine::Vec2 target = balancePoint();
    if (spin_.messageType == SpinState::kStart) {
        spin_.winSum = 0;
        if (winCounter_) {
            winCounter_->ChipsEndMove(kChipFlyDelay, target, kChipFlyTime, 0, spin_.totalBet);
            winCounter_->RemoveChipdown(target);
        }
    } else {
        if (winCounter_) winCounter_->RemoveChipdown(target);
        ZQNotification::post("N_SETMONEY");
    }
    if (spin_.lineDisplay) ForeachCardWin(false);
    else ZQNotification::post("N_SETMONEY");
    spin_.lineDisplay = false;
}

void Slot::NetBackReturn(float) {
    engine::log("Slot: no spin answer in %.0f s", kWatchdog);
    showLoginOut("");
}

// With reels, asks them to stop; without them there is no landing to wait for, so the result is
// presented at once.
void Slot::FrashAttribute() {
    if (machine_) machine_->stop();
    else ShowAnimat();
}

bool Slot::finishRollOrShow(int flag, bool on) { return spin_.finishRollOrShow(flag, on); }

// With no win the counter runs back down: a winSum of 300 passes -300 and an end value of 0, and
// endMoney follows as its callback.
void Slot::Gold_Romve(int win) {
    if (!winCounter_) return;
    // Opened outside the queue: the count's end must not post a step end, so
    // the won branch passes a callback that does nothing.
    if (win != 0) winCounter_->ShowGetChips(spin_.totalBet, spin_.winSum, win, [] {});
    else winCounter_->ShowGetChips(spin_.totalBet, -spin_.winSum, 0, [this] { endMoney(); });
}

// --- answers ---

void Slot::onSpinAnswer(const std::string& type, rapidjson::Document& document) {
    // A handler called below may remove the table from its parent; this reference keeps it alive
    // until the method returns.
    engine::RefPtr<Slot> hold(this);
    ZQMData* data = ZQMData::getInstance();
    SpinState::Effects fx;
    // The spin state reads the answer and lists in fx what the table has to do. A dropped answer
    // returns before the watchdog is cancelled, so the wait goes on.
    const SpinState::Answer kind = spin_.onAnswer(type, document, data->money, theme(), fx);
    if (kind == SpinState::Answer::Dropped) return;
    unschedule(kWatchdogKey);
    if (fx.playResultSound) {
        ZQSound::getInstance()->stopEffic(effic_SpinStart);
        ZQSound::getInstance()->playrEffic(effic_SpinResult);
    }
    // Comes before the switch so that the stored balance is current when the cases below post
    // "N_SETMONEY", whose handler reads it.
    applyEffects(fx);
    if (kind == SpinState::Answer::Result || kind == SpinState::Answer::Cascade) feedCardPanel();
    // The landing symbols must reach the reels before FrashAttribute stops them.
    if (fx.hasViewSet && machine_) machine_->setStopData(ReplyRead::getArray(spin_.storedReply, "viewSet"));
    if (fx.jackpotPool) ZQNotification::post("N_JACKPOT", engine::BoxedInt::create(*fx.jackpotPool));
    switch (kind) {
    case SpinState::Answer::Result:
        setGuessAllowed(spin_.guess == 1);
        FrashAttribute();
        break;
    case SpinState::Answer::TooFewChips:
        FrashAttribute();
        if (Moneyless* offer = Moneyless::create(0)) {
            offer->setType(true);
            addChild(offer, kOfferZ, kOutOfChipsTag);
        }
        ZQNotification::post("N_SETMONEY");
        if (fx.runEndMoney) endMoney();
        break;
    // A step report does not end the wait: it is passed on to the service, whose reply is ignored,
    // and the watchdog cancelled above is armed afresh for the next answer.
    case SpinState::Answer::StepReport: {
        FormBody body;
        body.add("userCode", data->userCode).add("md5", data->md5key());
        ZQNetWorking::link_post(this, "serviceStep.asp", body.str(), "serviceStep",
                                [](engine::HttpClient*, engine::HttpResponse*) {}, 4);
        ZQNotification::post("N_SETMONEY");
        scheduleOnce([this](float dt) { NetBackReturn(dt); }, kWatchdog, kWatchdogKey);
        break;
    }
    case SpinState::Answer::Failed: FrashAttribute(); break;
    case SpinState::Answer::Cascade:
        // The experience prop's gain in a cascade answer flies even without a new experience pair.
        if (!fx.experienceFull && spin_.propResults.count(1) && propIcon_ && propIcon_->getCurrentPropType() == 1)
            ShowPropExp();
        if (fx.runEndMoney) endMoney();
        // One or the other, never both: FrashAttribute itself calls ShowAnimat when there are no
        // reels, so doing both could fill the queue twice.
        if (fx.stopReels) FrashAttribute();
        else if (fx.startQueue) ShowAnimat();
        break;
    case SpinState::Answer::Dropped: break;
    }
}

// Carries out what the answer asked for; an unset optional leaves its value alone. Data is written
// before the matching notification is posted, since handlers read it back from ZQMData.
void Slot::applyEffects(const SpinState::Effects& fx) {
    ZQMData* data = ZQMData::getInstance();
    // The list replaces the stored cards instead of adding to them, and each listed code is set to
    // 1.
    if (fx.goldCards) {
        LevData::clearCardVec();
        for (int code : *fx.goldCards) LevData::setCardLevById(code, 1);
    }
    if (fx.balance) data->money = *fx.balance;
    if (fx.level) data->level = *fx.level;
    // The cast drops any fraction: 1250.9 is stored as "1250".
    if (fx.experience) data->experience = std::to_string(static_cast<long long>(*fx.experience));
    if (fx.experienceFull) {
        data->experienceNeeded = std::to_string(static_cast<long long>(*fx.experienceFull));
        ZQNotification::post("N_Experience");
    }
    if (fx.secondBalance) data->chip = *fx.secondBalance;
    if (fx.postChip) ZQNotification::post("N_SETCHIP", engine::BoxedString::create(data->chip));
    if (fx.huaFei != 0 && ownSeat_) ownSeat_->getReward(std::to_string(fx.huaFei), 1);
    // Comes after fx.balance has been stored, so the refund is added to the new balance and not
    // overwritten by it.
    if (fx.giveBack > 0) {
        engine::log("Slot: spin failed, %d chips given back", fx.giveBack);
        data->updateMoney(data->money + fx.giveBack);
    }
    if (fx.activityIntegra) ZQNotification::post("N_FBACCOINS", engine::BoxedInt::create(*fx.activityIntegra));
    if (fx.activityEndTime) ZQNotification::post("N_FBACTTIME", engine::BoxedInt::create(*fx.activityEndTime));
}

// --- the queue ---

void Slot::SetExperience() {
    ZQMData* data = ZQMData::getInstance();
    data->updatelevel(data->level);
    if (data->level > 2) ZQPlatform::TapjoyAction();
    ZQPlatform::setTDLevel(data->level);
    ZQNotification::post("N_JACKPOT", engine::BoxedInt::create(spin_.jackpotPool));
}

void Slot::showFailureDialog() {
    // Nothing is stacked on an earlier failure dialog or on the out-of-chips offer.
    if (getChildByTag(kFailureTag) || getChildByTag(kOutOfChipsTag)) return;
    csDialog* dialog = csDialog::create(DialogConnectionLost);
    if (!dialog) return;
    dialog->setOkCallBack([](engine::Ref* d) {
        if (auto* node = dynamic_cast<engine::Node*>(d)) node->removeFromParent();
    });
    addChild(dialog, kFailureZ, kFailureTag);
}

// Takes a finished spin to the presentation queue. A failed one fills no queue, so typeFinish will
// not run for it; this branch therefore ends automatic play and unlocks the controls itself.
void Slot::ShowAnimat() {
    engine::RefPtr<Slot> hold(this);
    for (int p : spin_.bigCards)
        if (machine_) machine_->showBigCard(p, machine_->getCodeByindex(p));
    // Emptied so that the next call does not show the same big cards again.
    spin_.bigCards.clear();
    spin_.spinAllowed = true;
    if (!spin_.resultOk) {
        if (spin_.showFailure) showFailureDialog();
        SetStartBtnEnable(true);
        StopAutoRoll();
        setStopBtnAuto(true);
        setBetNLineEnable(true);
        return;
    }
    SetExperience();
    PresentationQueue::Context context;
    context.theme = theme();
    context.levelType = type_;
    context.firstCardLevTip = ZQMData::getInstance()->getFirstCardLevTip();
    context.currentPropType = propIcon_ ? propIcon_->getCurrentPropType() : -1;
    cardPanelContext(context);
    queue_.fill(spin_, context);
    setStopBtnAuto(!isAutoBtn());
    SetStartBtnEnable(false);
    // The notification that ends a step also gets the first one going.
    ZQNotification::post("N_SLOTFINISHCALLBACK");
}

void Slot::MSG_ListCallback(engine::Ref*) { MSG_ListCallbackdelay(PresentationQueue::kPause); }

// Ends the running step and plans the next one after the delay. When stepEnded refuses, nothing is
// planned, so a surplus end does not push the queue forward.
void Slot::MSG_ListCallbackdelay(float delay) {
    if (!queue_.stepEnded()) return;
    engine::Action* next = engine::Sequence::create(
        {engine::Delay::create(delay), engine::Call::create([this] { ActionlistCallback(0); })});
    next->setTag(kQueueTag);
    runAction(next);
}

// Takes the next step off the queue and runs it; an empty name means there is nothing to run. The
// reference is held because a step may remove the table.
void Slot::ActionlistCallback(float) {
    engine::RefPtr<Slot> hold(this);
    const std::string step = queue_.advance();
    if (!step.empty()) runStep(step);
}

void Slot::ActionlistCallbackTwo(float dt) { ActionlistCallback(dt); }

// The way out for a step that cannot show anything. It takes the same check and pause as a normal
// end instead of advancing directly, so steps do not run nested inside one another.
void Slot::continueQueue() { MSG_ListCallback(nullptr); }

// Runs one step by name. Each path must lead to a step end, or the queue stops: a branch that
// returns leaves that to the method, popup or counter it called, while one that falls out of the
// chain tries runEffect, and the queue continues at once when that returns false.
void Slot::runStep(const std::string& step) {
    SpinState& s = spin_;
    auto countUp = [] { ZQNotification::post("N_SLOTJACKPOTEFFECT", engine::BoxedBool::create(true)); };
    if (step == "TypeFinish") return typeFinish();
    if (step == "TypeCardFree") return showOtherCardWin(1);
    if (step == "TypeCardBonus") return showOtherCardWin(0);
    if (step == "TypeGetCardLevTip") return showCardLevTip();
    if (step == "TypePropsJackpot") return showPropsJackpot();
    if (step == "TypeWildsetNO") return wildsOn();
    if (step == "TypeWildsetOFF") return wildsOff();
    if (step == "TypeDragonJackpot") return lanternFly();
    if (step == "TypeCardLevRew") return showCardLevRew();
    if (step == "PromptedToChange") return showPromptToChange();
    if (step == "TypePropsBuyTip") return showPropOffer();
    if (step == "TypeAttention") return showAttention();
    if (step == "specaloffers") return showLimitedPackage();
    if (step == "feedback") return showFeedback();
    if (runCardStep(step)) return;
    if (step == "Laiseewin") {
        SlotScreens::Args args;
        args.texts = {std::to_string(level_), getCurrentBet(), getCurrentLine()};
        engine::Node* offer = SlotScreens::create(SlotScreens::Screen::LaiseeSend, args);
        if (!offer) return continueQueue();
        addChild(offer, kLaiseeSendZ);
        return;
    }
    if (step == "win") {
        ShowSguesee_Btn(true);
    } else if (step == "TypeFreeMul") {
        // Looked up with find, so a missing prop 5 leaves currentFree as it was and adds no entry.
        auto it = s.propResults.find(5);
        if (it != s.propResults.end()) s.currentFree = it->second;
    } else if (step == "TypePuzzle") {
        return showPuzzle();
    } else if (step == "TypefreeSpinGetMoney") {
        return showFreeSpinTotal();
    } else if (step == "fruit") {
        return showBonusGame();
    } else if (step == "TypeBigWin") {
        s.bigWin = false;
    } else if (step == "TypePropsChips") {
        countUp();
        // The prop's amount replaces this spin's win inside winSum: with winSum 500, win 200 and
        // prop 350 the sum becomes 650, and the counter is passed a change of 150. A missing prop
        // 0 reads as 0.
        const int prop = s.propResults[0];
        s.winSum = s.winSum - s.win + prop;
        // With a null callback the counter's end also ends the step; Gold_Romve passes an empty
        // function to prevent exactly that.
        if (winCounter_) return winCounter_->ShowGetChips(s.totalBet, prop - s.win, s.winSum, nullptr);
    } else if (step == "TypeMultipleOld") {
        // The same exchange with newWin: winSum 500, win 100 and newWin 300 make 700, and the
        // counter gets the difference, 200.
        s.winSum += s.newWin - s.win;
        countUp();
        if (winCounter_) return winCounter_->ShowGetChips(s.totalBet, s.newWin - s.win, s.winSum, nullptr);
    } else if (step == "TypeGetCardLevRew") {
        const int gold = ReplyRead::getInt(s.storedReply, "goldcardMoney");
        s.winSum += gold;
        countUp();
        if (winCounter_) return winCounter_->ShowGetChips(s.totalBet, gold, s.winSum, nullptr);
    } else if (step == "TypeGoldShow" || step == "TypeMultiple") {
        countUp();
        s.multiplier = 0;
        if (winCounter_) {
            winCounter_->ShowGetChips(s.totalBet, s.win, s.winSum, nullptr);
            if (step == "TypeGoldShow") winCounter_->ShowChipdown(chipPilePoint());
        }
        // The lines are shown with or without a counter. With one, its end finishes the step;
        // without one, control goes on to runEffect so that the queue is not left waiting.
        ForeachCardWin(true);
        if (winCounter_) return;
    }
    if (!runEffect(step)) continueQueue();
}

// The offers end their step by their "N_SLOTFINISHCALLBACK"; one that cannot
// be built must not leave the queue waiting.
void Slot::showPropOffer() {
    if (getChildByTag(Act_Props_Buy::kTag)) return continueQueue();
    Act_Props_Buy* offer = Act_Props_Buy::create(ReplyRead::getObject(spin_.storedReply, "AdPropList"));
    if (!offer) {
        engine::log("Slot: no prop offer for this spin; the queue goes on");
        return continueQueue();
    }
    addChild(offer, Act_Props_Buy::kZ, Act_Props_Buy::kTag);
}

// The follow prompt's going ends the step.
void Slot::showAttention() {
    if (getChildByTag(kQueuePopupTag)) return continueQueue();
    addChild(act_Attention::create(), kActivityZ, kQueuePopupTag);
}

void Slot::showFeedback() {
    if (getChildByTag(feedbackIndex::kSlotTag)) return continueQueue();
    feedbackIndex* dialog = feedbackIndex::create();
    if (!dialog) return continueQueue();
    addChild(dialog, feedbackIndex::kSlotZ, feedbackIndex::kSlotTag);
}

void Slot::showLimitedPackage() {
    Moneyless* offer = Moneyless::create(1);
    if (!offer) {
        engine::log("Slot: no limited package layout; the queue goes on");
        return continueQueue();
    }
    offer->setType(true);
    addChild(offer, kOfferZ, kLimitedPackageTag);
}

void Slot::typeFinish() {
    // In a cascade, finishRollOrShow decides whether the end animation may start now, and the two
    // flags are cleared only then. Otherwise the round is over: the free-spin display is brought
    // up to date, the controls are set for the new mode, and automatic play plans the next spin.
    SpinState& s = spin_;
    if (s.isCascade()) {
        if (s.finishRollOrShow(0, true)) {
            s.queueAtEnd = s.linesShown = false;
            showEndAni();
        }
    } else {
        if (s.freeCount > 0) {
            if (s.currentFree > 0) awardFreeSpins();
            ShowFreeEffect(true);
            freeMode_ = true;
            setStopBtnAuto(false);
            setBtnFreeCount(std::to_string(s.freeCount));
            showFreeLabels(true);
        } else {
            ShowFreeEffect(false);
            // freeMode_ still holds the previous round's state, so it is tested before being
            // cleared: the stop button changes here only on leaving free spins.
            if (freeMode_) setStopBtnAuto(!autoSpin_);
            freeMode_ = false;
            setBtnFreeCount("0");
            showFreeLabels(false);
            // While the share offer is open the method stops here, before the controls are
            // unlocked; the "TypeFinish" that offerShare pushed does the rest.
            if (s.shareFreeSpin && offerShare()) return;
        }
        s.firstCascadeSeen = false;
        setBetNLineEnable(!freeMode_);
        setFreeBtnEnable(!freeMode_);
        SetStartBtnEnable(true);
        if (isAutoBtn()) scheduleOnce([this](float dt) { Freestart(dt); }, PresentationQueue::kNextSpin, kFreestartKey);
    }
    // The value goes back to 0 before the upload, so the next finish does not report the same full
    // lantern again.
    if (ThemeRules::lanternFull(s.lanternValue, s.lanternMax)) {
        s.lanternValue = 0;
        UploadDragonJackpot();
    }
}

void Slot::showFreeSpinTotal() {
    // The amount is copied before the field is cleared; the other order would show 0.
    const std::string amount = std::to_string(spin_.freeSpinGetMoney);
    spin_.freeSpinGetMoney = 0;
    setBtnFreeCount("0");
    freeSpinGetMoney* popup = freeSpinGetMoney::create(amount);
    if (!popup) return continueQueue();
    popup->setCloseCallback([this, alive = std::weak_ptr<bool>(alive_)](engine::Ref*) {
        if (auto a = alive.lock(); a && *a) continueQueue();
    });
    addChild(popup, kFreeSpinPopupZ);
}

bool Slot::offerShare() {
    // Cleared before the offer is built, so the repeated "TypeFinish" does not offer again. When
    // nothing can be built, false lets typeFinish carry on at once.
    spin_.shareFreeSpin = false;
    sharefreespin* offer = sharefreespin::create();
    if (!offer) return false;
    // The offer's going ends this step; "TypeFinish" then runs again, without the flag.
    queue_.push("TypeFinish");
    offer->setPosition(0, 0);
    addChild(offer, kFreeSpinPopupZ);
    return true;
}

// Kind 1 plays the scatter lines, any other kind the bonus lines, with all their cells gathered
// into one list and shown together. lines is a reference, so clearing it empties the spin state's
// own list and the same cells are not played twice.
void Slot::showOtherCardWin(int kind) {
    std::vector<TextLine>& lines = kind == 1 ? spin_.scatterLines : spin_.bonusLines;
    std::vector<int> cells;
    for (const auto& line : lines) {
        std::vector<int> p = SpinState::positionsOf(line);
        cells.insert(cells.end(), p.begin(), p.end());
    }
    lines.clear();
    if (!machine_) return continueQueue();
    machine_->showCardEffect(cells, [] { ZQNotification::post("N_SLOTFINISHCALLBACK"); }, false);
}

void Slot::showPromptToChange() {
    csDialog* dialog = csDialog::create(DialogToPopular);
    if (!dialog) return continueQueue();
    dialog->setText(ZQMData::getInstance()->ReadXMl("PromptedToChange"));
    // OK hands the step to the own panel, which ends it when it closes.
    dialog->setOkCallBack([](engine::Ref* d) {
        if (auto* shown = dynamic_cast<engine::Node*>(d)) shown->removeFromParent();
        ZQNotification::post("N_SLOTSHOWSELFDETAIL", engine::BoxedBool::create(true));
    });
    // No and close share this handler, which ends the step at once, so the queue goes on whichever
    // way the dialog is left.
    auto decline = [](engine::Ref* d) {
        if (auto* shown = dynamic_cast<engine::Node*>(d)) shown->removeFromParent();
        ZQNotification::post("N_SLOTFINISHCALLBACK");
    };
    dialog->setNoCallBack(decline);
    dialog->setCloseCallBack(decline);
    addChild(dialog, kPromptZ);
}

void Slot::showCardLevTip() {
    engine::Node* tip = engine::LayoutLoader::loadNode(kCardLevTip);
    if (!tip) return continueQueue();
    // Recorded only after the layout has loaded, so a failed load does not count as shown.
    // ShowAnimat passes the stored value to the queue the next time it is filled.
    ZQMData::getInstance()->setFirstCardLevTip(1);
    addChild(tip, 2);
    // Without "Panel_1" there is nothing to tap, and the timer alone ends the tip after
    // kTipSeconds.
    if (auto* panel = dynamic_cast<Widget*>(SlotFunction::seekNodeByName(tip, "Panel_1"))) {
        panel->setTouchEnabled(true);
        // The panel lives inside the tip, so the tip is alive whenever it is tapped.
        panel->addClickEventListener([tip](engine::Ref*) {
            tip->removeFromParent();
            ZQNotification::post("N_SLOTFINISHCALLBACK");
        });
    }
    // The timer runs on the tip, so a tap that removes it also cancels it.
    tip->runAction(engine::Sequence::create({engine::Delay::create(kTipSeconds), engine::Call::create([this, tip] {
                                                 tip->removeFromParent();
                                                 continueQueue();
                                             })}));
}
