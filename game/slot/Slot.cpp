/*
 * Runs the slot table's layer: it builds the layout and reels, fills them from the join answer,
 * wires the controls, and handles leaving the level and getting back in after a lost socket.
 * Control passes from init through onHttpRequestInitialize to LoadRes, which attaches the button
 * listeners, so a refused room stays without working controls. Later input arrives as touches,
 * socket messages and notifications that act on the same bet, line and spin state. A lost
 * connection ends in showLoginOut, whose dialog leads either to rejoin or to MSG_ToCustoms. The
 * flag leaving_ makes departure happen once, and alive_ cuts off callbacks that outlast the table.
 */
#include "game/slot/Slot.h"
#include "game/slot/SlotScreens.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/UILabelParent.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/framework/net/wsController.h"
#include "game/slot/CachedAnimation.h"
#include "game/slot/LevData.h"
#include "game/slot/RedMoon.h"
#include "game/slot/RoomPath.h"
#include "game/slot/SlotMachine.h"
#include "game/slot/SlotScene.h"
#include "game/slot/SlotUserPel.h"
#include "game/slot/ZQAnimation.h"
#include "game/slot/ZQLine.h"
#include "game/ui/Loading.h"
#include "game/ui/ZQLbl.h"
#include "game/slot/bonus/ZQGuess.h"
#include "game/ui/csDialog.h"

using engine::Widget;

namespace {
// Separate tags let the press scaling and the wobble run on betIcon_ at the same time: stopping
// one by its tag leaves the other going.
constexpr int kPressTag = 1;
constexpr int kWobbleTag = 3;
constexpr const char* kHoldKey = "AutomaticRoll";
constexpr const char* kFreestartKey = "Freestart";

// Gives null both when no node has that name and when the node found is not a Widget, so callers
// test the result before they attach a listener.
Widget* widgetIn(engine::Node* root, const char* name) {
    return dynamic_cast<Widget*>(SlotFunction::seekNodeByName(root, name));
}
} // namespace

Slot* Slot::create(int level, const rapidjson::Value& reply, ZQMData::LevelType type) {
    return engine::createAutoreleased<Slot>(level, reply, type);
}

Slot::~Slot() {
    *alive_ = false;
    // onExit does this too, but a table whose init failed has already registered its observers and
    // may never have entered the stage, so the destructor has to sign it off as well.
    leaveRegistries();
    releaseSeats();
    dropCardPanel();
    // Frees the card levels only if this table made the current store.
    LevData::Release(this);
}

// Takes this table out of the shared registries that hold its pointer: socket clients,
// notifications, HTTP requests and key listeners. Any registry that gains a registration of this
// table needs its counterpart here, or it would go on calling a destroyed object.
void Slot::leaveRegistries() {
    wsController::getInstance()->removeClient(this);
    ZQNotification::removeAll(this);
    ZQNetWorking::removeNetresquest(this);
    if (GameScene* root = GameScene::getInstance()) root->removeKeyListener(this);
}

// Returns false when the base layer fails, when the level has no layout or when the layout has no
// reel area. By the last two, observers and socket clients are already registered, and the
// destructor is what undoes that. An answer without a bound room is no failure: the table then
// exists with its layout and reels but without bets or listeners.
bool Slot::init(int level, const rapidjson::Value& reply, ZQMData::LevelType type) {
    if (!ZQLayer::init(LayerSlot)) return false;
    level_ = level;
    type_ = type;
    // Paired with LevData::Release(this) in the destructor; both pass this table, so that the
    // release can tell whose store it is.
    LevData::Init(this);
    ZQMData::getInstance()->setCurrentLevels(level, type);
    winCounter_ = new ZQAnimation();
    winCounter_->init();
    // Gives up the reference held from new; the addChild that follows takes its own, so the
    // counter then lives as long as the table's child list holds it.
    winCounter_->autorelease();
    addChild(winCounter_, kWinCounterZ);
    // The cast keeps the low 32 bits of the millisecond clock, which are the ones that differ from
    // one table to the next.
    engine::Random::seed(static_cast<uint32_t>(engine::Clock::nowMillis()));

    ZQNotification::add(this, &Slot::MSG_ToCustoms, "N_TOCUSTOMS");
    ZQNotification::add(this, &Slot::MSG_FreeRollEnable, "N_FREEROLLENABLE");
    ZQNotification::add(this, &Slot::MSG_ListCallback, "N_SLOTFINISHCALLBACK");
    ZQNotification::add(this, &Slot::MSG_ShowCardWin, "N_SHOWCARDWINARRAY");
    ZQNotification::add(this, &Slot::MSG_setJACKPOT, "N_JACKPOT");
    ZQNotification::add(this, &Slot::MSG_showJackpoteffect, "N_SLOTJACKPOTEFFECT");
    ZQNotification::add(this, &Slot::MSG_ShowblueFire, "N_SLOTPANELFIRE");
    ZQNotification::add(this, &Slot::MSG_SETFREE, "N_SETFREE");
    ZQNotification::add(this, &Slot::MSG_ShowUserEffect, "N_SLOTUSEREFFECT");
    addSeatObservers();
    addMenuObservers();
    ZQNotification::add(this, &Slot::MSG_ShowFruit, "N_TOFURIT");

    auto& frames = engine::SpriteFrameCache::instance();
    frames.addSpriteFramesWithFile("effect/cardeffect.plist");
    frames.addSpriteFramesWithFile("effect/card_Pop.plist");
    CachedAnimation{"effect/cardeffect.plist", "cardeffect", "lzhr_%d.png", 40, 0.03f}.build();
    CachedAnimation{"effect/card_Pop.plist", "card_Pop", "card_Pop_%d.png", 7, 0.07f}.build();
    CachedAnimation{"effect/up.plist", "user_up_light", "up_light_%d.png", 23, 0.1f}.addOnce();
    const std::string tag = JsonData::getInstance()->getTag(level, type);
    if (tag == JsonData::LevelType_romanholiday) {
        CachedAnimation{"effect/haloeffect.plist", "haloeffect", "haloeffect_%d.png", 18, 0.05f}.addOnce();
        CachedAnimation{"effect/ripple_effect.plist", "ripple_effect", "effect_ripple_%d.png", 20, 0.1f}.addOnce();
        CachedAnimation{"LevelRomanHoliday/roman_big_flower.plist", "roman_big_flower", "roman_bigwin_flower_%d.png", 29,
                 0.05f}.addOnce();
    }

    AppStatistics::send(type == ZQMData::Multi ? 23 : 22, std::to_string(level).c_str());

    wsController* ws = wsController::getInstance();
    // The room-open messages are not in this list; rejoin registers for those, since the first
    // join has already been answered by the time a table is built.
    for (const char* name : {wsController::ws_gameStart, wsController::ws_gameCalculation,
                             wsController::ws_gameCalculationSingle, wsController::ws_gameEnd,
                             wsController::ws_gameEndSingle, wsController::ws_Error, wsController::ws_Close})
        ws->setClient(name, this);

    JsonData* config = JsonData::getInstance();
    const std::string studio = config->getStudio();
    // A level without a layout name is treated like a layout that fails to load: root_ stays null
    // and init ends just below.
    root_ = studio.empty() ? nullptr : engine::LayoutLoader::loadNode(studio);
    if (!root_) {
        engine::log("Slot: no table layout for level %d", level);
        return false;
    }
    const std::string cardFile = config->getCardFile();
    if (!cardFile.empty()) frames.addSpriteFramesWithFile(cardFile);
    // A start point of -1 means that the level's layout has no animation to play. Otherwise the
    // timeline comes from the same file as the nodes, and if it cannot be loaded the layout just
    // stands still.
    if (config->getSceneAniBagenPoint() != -1) {
        engine::Timeline* timeline = engine::LayoutLoader::loadTimeline(studio);
        if (timeline) {
            timeline->gotoFrameAndPlay(config->getSceneAniBagenPoint(), config->getSceneAniEndPoint(),
                                       config->getSceneAniLoop());
            root_->runAction(timeline);
        }
    }
    addChild(root_);

    ZQNotification::post("N_SLOTUSEREFFECT", engine::BoxedInt::create(0));
    const std::string background = config->getBackgroundPath();
    if (!background.empty()) {
        if (engine::Sprite* bg = engine::Sprite::create(background)) {
            bg->setAnchorPoint({0, 0});
            bg->setPosition(0, 0);
            bg->setName("img_bg");
            // The z-order of -1 draws the picture behind the layout's own children at 0 and above;
            // a missing picture is skipped and does not fail the table.
            root_->addChild(bg, -1);
        }
    }

    slotBg_ = SlotFunction::seekNodeByName(root_, "Image_slot_bg");
    slotPanel_ = SlotFunction::seekNodeByName(slotBg_, "slot_panel");
    if (!slotPanel_) {
        engine::log("Slot: the table layout has no reel area");
        return false;
    }
    const float width = slotPanel_->getContentSize().width;
    // Centre of each of the five equal columns, cut to whole points. A panel 1000 wide gives 200
    // per column and the centres 100, 300, 500, 700 and 900.
    for (int c = 0; c < 5; ++c) columnCentres_[c] = static_cast<int>(width / 5 * (c + 0.5f));
    machine_ = SlotMachine::create(slotPanel_->getContentSize());
    machine_->setPosition(0, 0);
    // The reels hand over to the presentation here: when machine_ reports that it has finished,
    // ShowAnimat takes up the results.
    machine_->setFinishCallBack([this] { ShowAnimat(); });
    slotPanel_->addChild(machine_, 0);

    // Has to come last, because LoadRes looks up its nodes under root_ and shows the first symbols
    // on machine_.
    onHttpRequestInitialize(reply);
    return true;
}

// Copies the room's values into the table and into the shared player data. Fields of the player
// data guarded by a has() check keep their earlier value when the answer lacks them, instead of
// being overwritten by a default.
void Slot::onHttpRequestInitialize(const rapidjson::Value& reply) {
    room_ = RoomState::read(reply);
    if (!room_.bound) return;
    bound_ = true;
    rapidjson::Document fresh;  // a rejoin must not grow the last one's pool
    // A deep copy into the document's own allocator, so storedReply_ stays valid after the
    // caller's answer is gone. The swap then hands the former contents to the local document,
    // which frees them on return.
    fresh.CopyFrom(ReplyRead::socketParam(reply), fresh.GetAllocator());
    storedReply_.Swap(fresh);

    ZQMData* data = ZQMData::getInstance();
    const rapidjson::Value& p = storedReply_;
    if (ReplyRead::has(p, "totalMoney")) data->money = room_.totalMoney;
    maxLines_ = room_.lineNum;
    lines_ = room_.lineNum;
    highLevel_ = room_.isHighLevel;
    if (ReplyRead::has(p, "level")) data->level = room_.level;
    // Drops the fraction and gives plain digits: 1200.7 becomes "1200", where std::to_string on
    // the double would give "1200.700000".
    auto whole = [](double v) { return std::to_string(static_cast<long long>(v)); };
    if (ReplyRead::has(p, "empiricValue")) data->experience = whole(room_.empiricValue);
    if (ReplyRead::has(p, "totalLevelValue")) {
        data->experienceNeeded = whole(room_.totalLevelValue);
        // A player with the high-level mark is shown a full bar: with 1200 of 5000 points,
        // experience becomes "5000", the same as experienceNeeded. It must follow the assignment
        // of empiricValue above, which would otherwise replace it.
        if (highLevel_ != 0) data->experience = data->experienceNeeded;
    }
    if (ReplyRead::has(p, "telphoneSum")) data->chip = std::to_string(room_.telphoneSum);
    bets_ = room_.bets;
    seatCount_ = room_.seatsize;
    tableCode_ = room_.tablesize;
    seatData_ = room_.resultStr;
    jackpotPool_ = room_.pujaskNum;
    spin_.freeCount = room_.freeCount;
    propVisible_ = room_.isHaveProp == 1;
    if (room_.isOpenFbActivity == 1) {
        SlotScreens::Args panel;
        panel.host = this;
        if (engine::Node* vip = SlotScreens::create(SlotScreens::Screen::Level_vip_act, panel)) addChild(vip, kVipActZ);
    }

    // Tested before LoadRes, so for a refused room no button gets a listener and the dialog is the
    // way out.
    if (!room_.playable()) {
        refuseRoom();
        return;
    }
    LoadRes();
}

void Slot::refuseRoom() {
    // No bet or no line: nothing could be sent, so the room is not played.
    spin_.spinAllowed = false;
    spinButtonEnabled_ = false;
    csDialog* dialog = csDialog::create(DialogTips);
    dialog->setText(ZQMData::getInstance()->ReadXMl("joinerror"));
    dialog->setName(kRefuseName);
    dialog->setOkCallBack([this](engine::Ref* sender) { MSG_ToCustoms(sender); });
    addChild(dialog, kRefuseZ);
}

// Second half of the set-up, for a playable room. Parts of the layout are optional: a control that
// is not found leaves its pointer null, and the methods that use it later check for that.
void Slot::LoadRes() {
    betIcon_ = SlotFunction::seekNodeByName(root_, "img_Bet_icon");
    engine::Node* moonPanel = SlotFunction::seekNodeByName(root_, "pel_redmoon");
    if (RedMoon* moon = moonPanel ? RedMoon::create() : nullptr) moonPanel->addChild(moon);
    for (int card : room_.goldCards) LevData::setCardLevById(card, 1);
    const rapidjson::Value& view = ReplyRead::getArray(storedReply_, "viewSet");
    if (machine_ && !view.Empty()) machine_->FirstShow(view);
    userPanel_ = SlotFunction::seekNodeByName(root_, "Pel_user");
    loadCardPanel();
    selfPanel_ = SlotFunction::seekNodeByName(userPanel_, "pel_self");
    loadPropIcon();
    ZQNotification::post("N_SLOTJACKPOTEFFECT", engine::BoxedBool::create(false));

    betButton_ = widgetIn(root_, "btn_bet");
    lineButton_ = widgetIn(root_, "btn_line");
    betLabel_ = SlotFunction::seekNodeByName(betButton_, "lbl_nub");
    lineLabel_ = SlotFunction::seekNodeByName(lineButton_, "lbl_nub");
    totalLabel_ = SlotFunction::seekNodeByName(root_, "lbl_betNum");
    if (betButton_)
        betButton_->addTouchEventListener(
            [this](engine::Ref* s, Widget::TouchEventType t) { BetTouchEvent(s, t); });
    if (lineButton_)
        lineButton_->addTouchEventListener(
            [this](engine::Ref* s, Widget::TouchEventType t) { LineTouchEvent(s, t); });
    // Play opens with the first bet of the list and all lines, so the first tap on the line button
    // wraps round to 1.
    betIndex_ = 0;
    lines_ = maxLines_;
    updateBetLabels();

    loadMenu();
    loadJackpotLabel();
    startButton_ = widgetIn(root_, "btn_start");
    stopButton_ = widgetIn(root_, "btn_stop");
    guessButton_ = widgetIn(root_, "Btn_guess");
    if (startButton_)
        startButton_->addTouchEventListener(
            [this](engine::Ref* s, Widget::TouchEventType t) { startTouchEvent(s, t); });
    if (stopButton_)
        stopButton_->addTouchEventListener(
            [this](engine::Ref* s, Widget::TouchEventType t) { autoTouchEvent(s, t); });
    if (guessButton_) {
        guessButton_->addClickEventListener([this](engine::Ref* s) { ShowGuess(s); });
        // Stays hidden and disabled until ShowSguesee_Btn is asked to show it while guessAllowed_
        // is set.
        guessButton_->setVisible(false);
        guessButton_->setEnabled(false);
    }
    setupSeats();

    // These posts fill the seat and the jackpot label through the table's own observers, so they
    // come after setupSeats and loadJackpotLabel have made the things they write to.
    ZQNotification::post("N_SETMONEY");
    ZQNotification::post("N_SETNAME");
    ZQNotification::post("N_SETCHIP", engine::BoxedString::create(ZQMData::getInstance()->chip));
    ZQNotification::post("N_JACKPOT", engine::BoxedInt::create(jackpotPool_));
    ZQNotification::post("N_Experience");

    setStopBtnAuto(true);
    loadChat();
    if (ownSeat_ && ZQMData::getInstance()->vipLevel != "0") ownSeat_->showVIPeffect();

    if (spin_.freeCount > 0) {
        // A room joined in the middle of a free-spin run starts with this step in the queue, and
        // the notification reaches MSG_ListCallback to set the queue going without a spin before
        // it.
        queue_.push("TypeFinish");
        ZQNotification::post("N_SLOTFINISHCALLBACK");
    }
    loadLantern();
    loadMapButton();
}

// Lets the shared number formatting write to a label through two callbacks, one that sets the text
// and one that reports the label's size. A null node or one that is not a text label fails the
// cast and is left alone.
void Slot::setLabelNub(engine::Node* label, int value, int mode) {
    auto* text = dynamic_cast<engine::UILabelParent*>(label);
    if (!text) return;
    ZQLblCore::setStringNub(
        label, value, mode, [text](const std::string& s) { text->setUILabelString(s); },
        [label] { return label->getContentSize(); });
}

void Slot::updateBetLabels() {
    // An empty bet list counts as a bet of 0, which also keeps the index from being used on an
    // empty vector. With a bet of 100 on 9 lines, the labels receive 100, 9 and 900.
    const int bet = bets_.empty() ? 0 : bets_[static_cast<size_t>(betIndex_)];
    setLabelNub(betLabel_, bet, -3);
    setLabelNub(lineLabel_, lines_, -3);
    setLabelNub(totalLabel_, bet * lines_, 1);
}

void Slot::BetTouchEvent(engine::Ref*, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::Began) ZQSound::getInstance()->playrEffic(effic_Button);
    if (type != Widget::TouchEventType::Ended || bets_.empty()) return;
    // Steps through the list and starts over: with three bets the index goes 0, 1, 2, 0. The
    // empty-list check above also keeps this from dividing by zero.
    betIndex_ = (betIndex_ + 1) % static_cast<int>(bets_.size());
    updateBetLabels();
}

void Slot::LineTouchEvent(engine::Ref*, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::Began) ZQSound::getInstance()->playrEffic(effic_Button);
    if (type != Widget::TouchEventType::Ended || maxLines_ < 1) return;
    // Counts up and wraps from the maximum to 1, never to 0: with 9 lines at most, 8 leads to 9
    // and 9 leads to 1.
    lines_ = lines_ >= maxLines_ ? 1 : lines_ + 1;
    updateBetLabels();
    showLinePreview();
}

void Slot::showLinePreview() {
    // The old preview goes first, so that quick taps leave a single one on screen.
    removeChildByTag(kLinePreviewTag);
    if (ZQLine* preview = ZQLine::create(lines_, true)) addChild(preview, kLinePreviewZ, kLinePreviewTag);
}

// Reads the bet captured when the spin started, not the one selected now, so a later tap on the
// bet button does not change what this reports for the running spin.
std::string Slot::getCurrentBet() const { return std::to_string(spinBet_); }

std::string Slot::getCurrentLine() const { return std::to_string(spinLines_); }

// Swaps the start and stop buttons. Which of them is visible doubles as state, since isAutoBtn
// reads it, so hiding or showing stopButton_ elsewhere would change how spins continue. Going back
// to the start button also cancels a pending Freestart.
void Slot::setStopBtnAuto(bool showStart) {
    if (startButton_) {
        startButton_->setVisible(showStart);
        startButton_->setScale(1);
    }
    if (stopButton_) {
        stopButton_->setVisible(!showStart);
        stopButton_->setScale(1);
    }
    holdTime_ = 0;
    if (showStart) unschedule(kFreestartKey);
}

bool Slot::isAutoBtn() const { return stopButton_ && stopButton_->isVisible(); }

void Slot::pressScale(engine::Node* button, float scale, float seconds) {
    if (!button) return;
    // Ends a scaling that is still running, so a quick release does not have two actions pulling
    // the same node to different sizes.
    button->stopActionByTag(kPressTag);
    engine::Action* a = engine::Scale::to(seconds, scale);
    a->setTag(kPressTag);
    button->runAction(a);
}

void Slot::autoTouchEvent(engine::Ref* sender, Widget::TouchEventType type) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    switch (type) {
    case Widget::TouchEventType::Began:
        ZQSound::getInstance()->playrEffic(effic_Button);
        pressScale(button, 0.9f, 0.1f);
        pressScale(betIcon_, 0.9f, 0.1f);
        // In free mode the stop button cannot end the spins.
        if (stopButtonEnabled_) {
            // Acts when the finger goes down, not on release. Both calls are needed: the first
            // ends automatic spinning and its timer, the second brings the start button back and
            // drops a scheduled Freestart.
            StopAutoRoll();
            setStopBtnAuto(true);
        }
        break;
    case Widget::TouchEventType::Ended:
        pressScale(button, 1, 0.05f);
        pressScale(betIcon_, 1, 0.05f);
        break;
    case Widget::TouchEventType::Cancelled:
        pressScale(button, 1, 0.1f);
        pressScale(betIcon_, 1, 0.1f);
        break;
    case Widget::TouchEventType::Moved: break;
    }
}

void Slot::StopAutoRoll() {
    autoSpin_ = false;
    unschedule(kHoldKey);
}

void Slot::Freestart(float) {
    // The stop button may have been pressed since this was scheduled; the start button is then
    // showing again and no spin begins.
    if (!isAutoBtn()) return;
    Start(nullptr);
    setStopBtnAuto(false);
}

// Changes a flag and not the widget, so the button still receives touches; the handlers have to
// check the flag themselves. setFreeBtnEnable works the same way: a locked stop button still
// clicks and shrinks, but autoTouchEvent ends nothing.
void Slot::SetStartBtnEnable(bool on) { spinButtonEnabled_ = on; }

void Slot::setFreeBtnEnable(bool on) { stopButtonEnabled_ = on; }

void Slot::setBetNLineEnable(bool on) {
    if (betButton_) betButton_->setEnabled(on);
    if (lineButton_) lineButton_->setEnabled(on);
}

// Takes the count as text and compares it with "0", so any other text, even an empty one, switches
// to the free-spin face. Both buttons are updated because either may be the one shown next.
void Slot::setBtnFreeCount(std::string count) {
    freeCountShown_ = count;
    for (Widget* button : {startButton_, stopButton_}) {
        if (!button) continue;
        if (engine::Node* normal = SlotFunction::seekNodeByName(button, "img_normal")) normal->setVisible(count == "0");
        engine::Node* free = SlotFunction::seekNodeByName(button, "pel_free");
        if (!free) continue;
        free->setVisible(count != "0");
        if (auto* label = dynamic_cast<engine::UILabelParent*>(SlotFunction::seekNodeByName(free, "lbl_free_count")))
            label->setUILabelString(count);
    }
}

void Slot::ShowSguesee_Btn(bool show) {
    if (!guessButton_) return;
    // Asking for the button is not enough: the spin's result must also have allowed the double-up
    // through setGuessAllowed.
    const bool on = show && guessAllowed_;
    guessButton_->setEnabled(on);
    guessButton_->setVisible(on);
}

void Slot::ShowGuess(engine::Ref*) {
    StopAutoRoll();
    ZQSound::getInstance()->playrEffic(effic_Button);
    setStopBtnAuto(true);
    SetStartBtnEnable(true);
    if (guessButton_) {
        guessButton_->setVisible(false);
        guessButton_->setEnabled(false);
    }
    ZQGuess* game = ZQGuess::create(spin_.win);
    if (!game) return;
    // The game can outlast the table, so its callbacks hold a weak pointer and not ownership. They
    // test two things: that the flag still exists, which fails after destruction, and that it is
    // still true, which fails from onExit on.
    auto alive = std::weak_ptr<bool>(alive_);
    auto live = [alive] {
        auto a = alive.lock();
        return a && *a;
    };
    ZQGuess::Host host;
    host.setWin = [this, live](int win) {
        if (live()) setWin(win);
    };
    host.settle = [this, live](int win) {
        if (live()) Gold_Romve(win);
    };
    game->setHost(std::move(host));
    addChild(game, kGuessZ);
}

// Keeps the bet icon swaying. A new call stops the previous loop by its tag and builds a fresh one
// from the angle the icon has at that moment.
void Slot::imgBetRollAction(engine::Ref*) {
    if (!betIcon_) return;
    betIcon_->stopActionByTag(kWobbleTag);
    // Keeps the remainder of a full turn with its sign, so that the limits below compare a small
    // angle: 370 becomes 10, and -400 becomes -40.
    const float rotation = static_cast<float>(static_cast<int>(betIcon_->getRotation()) % 360);
    betIcon_->setRotation(rotation);
    auto wait = [] { return engine::Delay::create(5.0f + static_cast<float>(engine::Random::next() % 5)); };
    engine::Sequence* once = nullptr;
    // The sway does not add up to zero, so the icon drifts. Draws of 2, 8 and 4 turn it by +12,
    // -18 and +9, a net 3 degrees that each round of the loop repeats. A call that finds it more
    // than 50 degrees off turns it back upright instead.
    if (rotation > 50 || rotation < -50) {
        once = engine::Sequence::create({wait(), engine::Rotate::to(2.1f, 0)});
    } else {
        once = engine::Sequence::create(
            {wait(), engine::Rotate::by(1.4f, 10.0f + static_cast<float>(engine::Random::next() % 5)),
             engine::Rotate::by(2.1f, -(10.0f + static_cast<float>(engine::Random::next() % 15))),
             engine::Rotate::by(2.1f, 5.0f + static_cast<float>(engine::Random::next() % 10))});
    }
    engine::Action* loop = engine::Loop::create(once);
    loop->setTag(kWobbleTag);
    betIcon_->runAction(loop);
}

void Slot::onEnter() {
    auto* touches = engine::TouchListener::create();
    // The listener accepts touches and does nothing with them; without swallowing, they still go
    // on to whatever else listens. onExit removes it, and each entry makes a new one.
    touches->setSwallowTouches(false);
    touches->onTouchBegan = [](engine::Touch*) { return true; };
    touches->onTouchEnded = [](engine::Touch*) {};
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(touches, this);
    SlotFunction::setAllOpacityEnabled(root_, true);
    if (slotBg_) {
        slotBg_->setOpacity(50);
        // Start of the entry animation: faint and half a window too low, so y is -360 in a window
        // 720 high. onEnterTransitionDidFinish moves it to the origin and fades it in.
        slotBg_->setPosition(0, -engine::Director::getInstance()->getWinSize().height / 2);
    }
    ZQLayer::onEnter();
    ZQSound::getInstance()->playBackgroudMusic();
}

void Slot::onEnterTransitionDidFinish() {
    ZQLayer::onEnterTransitionDidFinish();
    ZQSound::getInstance()->playrEffic(effic_SlotEnter);
    if (slotBg_) {
        // The line layer takes the reel area's world corner, so it is made once the move has ended.
        slotBg_->runAction(engine::Sequence::create(
            {engine::Ease::in(engine::Parallel::create(
                                  {engine::Move::to(kEntryMove, {0, 0}), engine::Fade::to(kEntryMove, 255)}),
                              2.0f),
             engine::Call::create([this] { makeLineLayer(); })}));
    }
    if (auto* panel = dynamic_cast<engine::Layout*>(slotPanel_))
        panel->setClippingType(engine::Layout::ClippingType::Scissor);
    startLights();
}

void Slot::onExit() {
    // Off the stage for good: the callbacks its popups hold reach nothing now.
    *alive_ = false;
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    leaveRegistries();
    dropBreak();
    dropQueuePopups();
    ZQLayer::onExit();
}

void Slot::OnReturnCallback() { MSG_ToCustoms(nullptr); }

void Slot::onCancel(engine::Ref* sender) {
    if (auto* node = dynamic_cast<engine::Node*>(sender)) node->removeFromParent();
}

// Serves dialogs, the "N_TOCUSTOMS" notification and direct calls. The extra reference keeps the
// table alive to the end of the method, although removing the dialog or switching the scene may
// drop the others.
void Slot::MSG_ToCustoms(engine::Ref* sender) {
    engine::RefPtr<Slot> hold(this);
    if (leaving_) return;
    leaving_ = true;
    // Only a dialog is removed: the sender may also be null or a notification object.
    if (auto* dialog = dynamic_cast<csDialog*>(sender)) dialog->removeFromParent();
    SlotFunction::pauseAllChildAction(this);
    wsController* ws = wsController::getInstance();
    // Clients go before the socket is closed, so that the table's own exit is not reported to it
    // as a lost connection. Should showLoginOut still be called, leaving_ makes it return at once.
    ws->removeAllClient();
    ZQNotification::removeAll(this);
    ws->wsExit();
    if (GameScene* root = GameScene::getInstance()) root->switchToMain(0);
}

void Slot::MSG_FreeRollEnable(engine::Ref* object) {
    auto* on = dynamic_cast<engine::BoxedBool*>(object);
    if (on) setStopBtnAuto(!on->getValue());
}

void Slot::onWSError(const ErrorCode&, std::string) {
    AppStatistics::send(5, "onWSError");
    showLoginOut("");
}

void Slot::onWSClose() {
    AppStatistics::send(5, "onWSClose");
    showLoginOut("");
}

// Meeting point of every connection failure: socket error, socket close, a rejoin that cannot
// start and one that gets no answer. It freezes the table and takes it off the notifications for
// good, since a successful rejoin goes through SlotScene::loadSlotAgain and does not wake this
// table up.
void Slot::showLoginOut(std::string) {
    engine::RefPtr<Slot> hold(this);
    if (leaving_) return;
    SlotFunction::pauseAllChildAction(this);
    ZQNotification::removeAll(this);
    wsController* ws = wsController::getInstance();
    ws->wsExit();
    ws->removeAllClient();
    while (engine::Node* old = getChildByTag(kLeftTableTag)) removeChild(old);
    csDialog* dialog = csDialog::create(DialogLeftTable);
    dialog->setOkCallBack([this](engine::Ref* d) { rejoin(d); });
    dialog->setNoCallBack([this](engine::Ref* d) { MSG_ToCustoms(d); });
    addChild(dialog, kLeftTableZ, kLeftTableTag);
}

void Slot::rejoin(engine::Ref* sender) {
    engine::RefPtr<Slot> hold(this);
    wsController* ws = wsController::getInstance();
    ws->wsExit();
    ws->removeAllClient();
    auto* dialog = dynamic_cast<engine::Node*>(sender);
    // Without a usable sender, the dialog is found by its tag, so that the waiting overlay and its
    // timeout still have a parent.
    if (!dialog) dialog = getChildByTag(kLeftTableTag);
    if (dialog) {
        Loading* busy = Loading::create(false, 1.5f);
        // No answer in 15 s: the dialog again (this overlay goes with the old one).
        engine::Action* wait = engine::Sequence::create(
            {engine::Delay::create(kRejoinTimeout), engine::Call::create([this] { showLoginOut(""); })});
        wait->setTag(kRejoinTimeoutTag);
        busy->runAction(wait);
        dialog->addChild(busy);
    }
    ZQMData* data = ZQMData::getInstance();
    const std::string path = RoomPath::rejoin(data->userCode, level_, type_, data->md5key());
    // An empty path or a login that cannot start goes straight back to the dialog; replacing it
    // also removes the overlay and its timer.
    if (path.empty() || !ws->wsLogin(path, nullptr)) {
        showLoginOut("");
        return;
    }
    // Earlier clients were all cleared above, so spin messages no longer reach this table; only
    // the answer to the rejoin and a new failure do.
    for (const char* name : {wsController::ws_gameOpen, wsController::ws_gameOpenSingle, wsController::ws_Error,
                             wsController::ws_Close})
        ws->setClient(name, this);
}

void Slot::onWSMessage(const std::string& type, rapidjson::Document& document) {
    if (type == wsController::ws_gameOpen || type == wsController::ws_gameOpenSingle) {
        onRejoinAnswer(document);
        return;
    }
    // Every type other than the two room-open answers is taken as part of the spin protocol.
    onSpinAnswer(type, document);
}

// Removing the dialog first also ends the timeout running on its overlay, which would otherwise
// report a failure after the answer has come. On code "0001" the scene takes over with the new
// answer; any other code closes the socket and shows the server's message, and leaving is then the
// only choice.
void Slot::onRejoinAnswer(rapidjson::Document& document) {
    engine::RefPtr<Slot> hold(this);
    while (engine::Node* old = getChildByTag(kLeftTableTag)) removeChild(old);
    if (ReplyRead::code(document) == "0001") {
        if (auto* scene = dynamic_cast<SlotScene*>(getParent())) {
            scene->loadSlotAgain(document, this);
            return;
        }
        MSG_ToCustoms(nullptr);
        return;
    }
    wsController* ws = wsController::getInstance();
    ws->wsExit();
    ws->removeAllClient();
    csDialog* dialog = csDialog::create(DialogTips);
    dialog->setText(ReplyRead::msg(document));
    dialog->setName(kRejoinFailName);
    dialog->setOkCallBack([this](engine::Ref* d) { MSG_ToCustoms(d); });
    addChild(dialog, kLeftTableZ);
}

bool Slot::checkLevelData(std::string key) const {
    // storedReply_ is a null value until a bound room has been read, and the object test keeps the
    // key lookup away from it.
    return storedReply_.IsObject() && ReplyRead::has(storedReply_, key.c_str());
}
