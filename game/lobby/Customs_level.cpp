/*
 * Runs the lobby's room grid: it fills the tiles from the stored room list, shows locks, VIP marks
 * and jackpots, and lets the player enter a room or swap the grid for the single-player map or the
 * mail screen. Loading comes first, then button binding, tile filling and sorting; jackpots arrive
 * through setActData, which sorts again. A tile's index is its place in the room list, and its
 * level is that index plus one. Swaps fade through one overlay, with fading_ and swapShown_
 * keeping a second swap out until the way back through SubToTotal has been taken.
 */
#include "game/lobby/Customs_level.h"

#include <cstdio>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/LobbyScreens.h"
#include "game/ui/JackpotLbl.h"
#include "game/ui/ZQLbl.h"
#include "game/ui/csDialog.h"
#include "game/ui/suspMenu.h"

using engine::Node;
using engine::Widget;
using Screen = LobbyScreens::Screen;

bool Customs_level::isInsingle = false;

namespace {
constexpr const char* kFrames = "MainSelect/lobby_frames.plist";
constexpr const char* kMenuName = "settingMenu";
// Light is multiplied by what lies beneath and added to it, so the picture gets brighter and black
// stays black. Light of 0.5 over a picture value of 0.4 gives 0.5 * 0.4 + 0.4 = 0.6.
const engine::BlendFunc kAddLight{engine::BlendFactor::DstColor, engine::BlendFactor::One};
// Added to a tile's position when a press begins and taken off again when it ends or is cancelled,
// so both sides must use the same value.
const engine::Vec2 kPressOffset{6, -6};

void clickSound() { ZQSound::getInstance()->playrEffic(effic_Button); }

std::string tileName(int index) { return "btn_level" + std::to_string(index); }


} // namespace

namespace {
int lastEntered = 0;
Customs_level::RoomDecision decision;
// These values live outside any Customs_level object and so survive its destruction; the hook puts
// them back to their starting state on an engine reset.
engine::ResetHook resetHook(110, [](const engine::EnginePaths&) {
    Customs_level::isInsingle = false;
    lastEntered = 0;
    decision = {};
});

// The serial goes up by one with each decision, so a reader can tell two equal results in a row
// apart, such as two taps on the same locked room.
void decide(Customs_level::RoomDecision::Kind kind, int level, int need = 0, int had = 0) {
    decision = {kind, level, need, had, decision.serial + 1};
}
} // namespace

int Customs_level::lastEnteredLevel() { return lastEntered; }
const Customs_level::RoomDecision& Customs_level::lastRoomDecision() { return decision; }

Customs_level* Customs_level::create(CustomsScene* lobby) { return engine::createAutoreleased<Customs_level>(lobby); }

// Observers and pending requests refer to this object, so both are dropped before it goes; a late
// notification or reply would otherwise reach a destroyed layer.
Customs_level::~Customs_level() {
    ZQNotification::removeAll(this);
    ZQNetWorking::removeNetresquest(this);
}

// Takes a zero-based index: level 1 is btn_level0. The result is null when the scroll view or the
// tile is absent, so callers test it.
Node* Customs_level::tile(int index) const {
    return scroll_ ? scroll_->getChildByName(tileName(index)) : nullptr;
}

Node* Customs_level::getMenu() const { return getChildByName(kMenuName); }

// Fails when the base layer or the room layout cannot be set up. The other parts are optional: a
// missing node or picture just leaves its effect out.
bool Customs_level::init(CustomsScene* lobby) {
    if (!ZQShowLayer::init()) return false;
    setIntoActionByType(ActionFadeIn);
    setOutActionByType(ActionFadeOut);
    lobby_ = lobby;
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kFrames);
    roomLayout_ = engine::LayoutLoader::loadNode("MainSelect/Customs_level.csb");
    if (!roomLayout_) return false;
    addChild(roomLayout_);
    scroll_ = dynamic_cast<engine::ScrollView*>(SlotFunction::seekNodeByName(roomLayout_, "ScrollView_level"));
    if (scroll_) {
        scroll_->setClippingEnabled(true);
        scroll_->setClippingType(engine::Layout::ClippingType::Scissor);
    }
    bindButtons();
    buildAdventureSweep();
    if (Node* adventure = scroll_ ? scroll_->getChildByName("btn_adventure") : nullptr) {
        if (auto* light = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(adventure, "btn_slotsingle_light"))) {
            light->setBlendFunc(kAddLight);
            light->runAction(engine::Loop::create(engine::Rotate::by(4.0f, 360)));
        }
        if (Node* clip = SlotFunction::seekNodeByName(adventure, "pel_clip")) {
            if (Node* reels = LobbyScreens::create(Screen::smallSlot)) {
                reels->setContentSize(clip->getContentSize());
                clip->addChild(reels);
            }
        }
    }
    // This picture is the curtain that fadeTo and SubToTotal find by its tag. It waits fully
    // transparent at z 3, above the map at z 0 and the mail at z 2. If it cannot be loaded, swaps
    // happen at once without a fade.
    if (engine::Sprite* fade = engine::Sprite::create("level_bg.jpg")) {
        fade->setTag(kTagFade);
        fade->setAnchorPoint({0, 0});
        fade->setOpacity(0);
        addChild(fade, 3);
    }
    LobbyScreens::Args faces;
    faces.number = 1;
    if (Node* strip = LobbyScreens::create(Screen::level_faces, faces)) roomLayout_->addChild(strip, 2);

    ZQMData* data = ZQMData::getInstance();
    // A player who was last in single-player goes straight to the map with no fade. The grid is
    // still filled below while hidden, ready for SubToTotal to show it.
    if (data->getLastLevelsType() == ZQMData::Single) toSingle();
    data->setCurrentLevelsType(ZQMData::Main);

    setlevelExplain();
    _LoadScene();
    observe();
    startHopLoop();
    return true;
}

// Connects the layout's buttons to their handlers. The helper returns null for a name that is
// absent or is not a widget, which is why each result is tested before use.
void Customs_level::bindButtons() {
    auto button = [this](const char* name) {
        auto* w = dynamic_cast<Widget*>(SlotFunction::seekNodeByName(roomLayout_, name));
        if (w) {
            w->setTouchEnabled(true);
            w->setPressedActionEnabled(true);
            w->setZoomScale(-0.1f);
        }
        return w;
    };
    settingButton_ = button("btn_Setting");
    if (settingButton_)
        settingButton_->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onSettingTouch(s, t); });
    if (Widget* offline = button("btn_UnChips")) {
        offlineBadge_ = addBadge(offline);
        offlineBadge_->setVisible(false);
        offline->addClickEventListener([this](engine::Ref*) {
            OfflineRemind(false);
            clickSound();
            if (lobby_) lobby_->ShowOffline();
        });
    }
    signInButton_ = button("btn_SignIn");
    if (signInButton_)
        signInButton_->addClickEventListener([this](engine::Ref*) {
            clickSound();
            if (lobby_) lobby_->ShowSignInLayer();
        });
    mailButton_ = button("btn_Mail");
    if (mailButton_) {
        mailBadge_ = addBadge(mailButton_);
        mailBadge_->setTag(kTagMailBadge);
        // Picks up a reminder that mailRemind stored in mailFlag_ while there was no badge to show
        // it on.
        mailBadge_->setVisible(mailFlag_);
        mailButton_->addClickEventListener([this](engine::Ref*) {
            clickSound();
            toMail();
        });
    }
    if (!scroll_) return;
    // The three feature tiles share one handler, which tells them apart by node name. The same
    // names are looked up again when SeqLevel sorts the tiles, so a rename has to reach all of
    // these places.
    for (const char* name : {"btn_slottournaments", "btn_scratch", "btn_adventure"}) {
        if (auto* w = dynamic_cast<Widget*>(scroll_->getChildByName(name))) {
            w->setTouchEnabled(true);
            w->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onFeatureTouch(s, t); });
        }
    }
}

// Falls back to an empty sprite when the picture is missing, because the callers use the result
// without a null test. The badge sits at three quarters of the button's width and height: on a 100
// by 80 button, at (75, 60).
engine::Sprite* Customs_level::addBadge(Widget* button) {
    engine::Sprite* badge = engine::Sprite::create("remind.png");
    if (!badge) badge = engine::Sprite::create();
    badge->setScale(0.7f);
    const engine::Size s = button->getContentSize();
    badge->setPosition(s.width * 0.75f, s.height * 0.75f);
    button->addChild(badge, 2);
    return badge;
}

// Shows or hides a badge together with its jump loop, which repeats every 1.9 s: 1.5 s of rest and
// a 0.4 s jump.
void Customs_level::hop(engine::Sprite* badge, bool on) {
    if (!badge) return;
    badge->setVisible(on);
    if (!on) {
        badge->stopActionByTag(kBadgeHop);
        return;
    }
    // Reminders can be raised repeatedly. The tag shows that the loop already runs, so a second
    // one is not stacked on top of it.
    if (badge->getActionByTag(kBadgeHop)) return;
    engine::Action* jump = engine::Loop::create(
        engine::Sequence::create({engine::Delay::create(1.5f), engine::Jump::by(0.4f, {0, 0}, 15, 2)}));
    jump->setTag(kBadgeHop);
    badge->runAction(jump);
}

// The flag is stored even when there is no badge yet; bindButtons reads it when it makes one.
void Customs_level::mailRemind(bool on) {
    mailFlag_ = on;
    hop(mailBadge_, on);
}

void Customs_level::OfflineRemind(bool on) { hop(offlineBadge_, on); }

// Lets a strip of light fall across the adventure title. A second sprite with the title's own
// frame serves as the stencil, so the light shows on the lettering and not on the empty area
// around it.
void Customs_level::buildAdventureSweep() {
    Node* adventure = scroll_ ? scroll_->getChildByName("btn_adventure") : nullptr;
    auto* title = adventure ? dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(adventure, "adventure_title"))
                            : nullptr;
    if (!title || !title->getSpriteFrame()) return;
    engine::Sprite* stencil = engine::Sprite::createWithSpriteFrame(title->getSpriteFrame());
    if (!stencil) return;
    stencil->setAnchorPoint({0, 0});
    stencil->setPosition(0, 0);
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    const engine::Size size = title->getContentSize();
    clip->setContentSize(size);
    clip->setAnchorPoint({0, 0});
    clip->setPosition(0, 0);
    // Stencil pixels at or below half opacity mask the light out; without a threshold the
    // transparent part of the frame would let it through as well.
    clip->setAlphaThreshold(0.5f);
    clip->setInverted(false);
    title->addChild(clip);
    engine::Sprite* light = engine::Sprite::create("drop_light.png");
    // The width is a divisor in the scale below, so a picture of zero width must stop here.
    if (!light || light->getContentSize().width <= 0) return;
    light->setBlendFunc(kAddLight);
    light->setAnchorPoint({0, 0});
    light->setScale(size.width / light->getContentSize().width);
    const float scaledHeight = light->getContentSize().height * light->getScaleY();
    clip->addChild(light);
    // The light starts just above the title and ends fully below it, so the jump back to the start
    // is not seen. With a title 60 high and a light scaled to 80, y runs from 60 to -80 in 2 s.
    light->runAction(engine::Loop::create(engine::Sequence::create(
        {engine::Place::at({0, size.height}), engine::Move::to(2.0f, {0, -scaledHeight})})));
}

void Customs_level::buildVipSweep(Node* vip) {
    Node* parent = vip->getParent();
    // setlevelExplain may run more than once for the same tile. The clip's name marks a tile that
    // already has its sweep, so a second one is not added.
    if (!parent || parent->getChildByName("cliplight")) return;
    engine::Sprite* stencil = engine::Sprite::createWithSpriteFrameName("VIP_bg.png");
    if (!stencil) return;
    const engine::Size size = vip->getContentSize();
    stencil->setAnchorPoint({0.5f, 0.5f});
    stencil->setPosition(size.width / 2, size.height / 2);
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    // The clip is a sibling of the VIP picture, not its child, so it copies that picture's anchor,
    // size and position to cover it exactly, one z step above.
    clip->setAnchorPoint(vip->getAnchorPoint());
    clip->setContentSize(size);
    clip->setPosition(vip->getPosition());
    clip->setAlphaThreshold(0.5f);
    clip->setName("cliplight");
    parent->addChild(clip, vip->getLocalZOrder() + 1);
    engine::Sprite* light = engine::Sprite::create("effect/effect_Addlight.png");
    if (!light) return;
    const engine::Size ls = light->getContentSize();
    // Stretches the light to the size of the picture, which is why one picture height below is far
    // enough to leave it: for a height of 50, y runs from 50 to -50. A picture with an empty side
    // keeps its own scale rather than dividing by zero.
    if (ls.width > 0 && ls.height > 0) light->setScale(size.width / ls.width, size.height / ls.height);
    light->setAnchorPoint({0, 0});
    light->setBlendFunc(kAddLight);
    clip->addChild(light);
    light->runAction(engine::Loop::create(engine::Sequence::create(
        {engine::Place::at({0, size.height}), engine::Move::to(1.2f, {0, -size.height}),
         engine::Place::at({0, size.height})})));
}

// Matches entry i of the stored room list with tile i and sets up its lock, price and labels. An
// unreadable list leaves the tiles as they are. Most fields are optional, and an absent one leaves
// its part of the tile untouched. It can run again on tiles that are already set up.
void Customs_level::setlevelExplain() {
    auto rooms = LobbyRules::readRoomList(ZQMData::getInstance()->roomList);
    if (!rooms || !scroll_) return;
    for (size_t i = 0; i < rooms->size(); ++i) {
        const LobbyRules::RoomEntry& room = (*rooms)[i];
        engine::ValueMap values;
        // The price travels on the tile itself: click_Toslot reads this key back on a tap and
        // takes a missing one as zero.
        if (room.hasNeedMoney) values["needMoney"] = room.needMoney;
        if (!room.bound) continue;
        auto* t = dynamic_cast<Widget*>(tile(static_cast<int>(i)));
        if (!t) continue;
        // There are three cases: 1 adds a lock unless one is there, another value removes it, and
        // an absent field leaves the lock as it is.
        if (room.isLock && *room.isLock == 1) {
            if (!t->getChildByName("LevelLock")) {
                if (Node* lock = engine::LayoutLoader::loadNode("MainSelect/Level/Level_lock.csb")) {
                    lock->setName("LevelLock");
                    t->addChild(lock, 1);
                    if (auto* button = dynamic_cast<Widget*>(SlotFunction::seekNodeByName(lock, "lock_btn"))) {
                        button->setTouchEnabled(true);
                        // The touch is not swallowed, so the tile under the lock can receive it
                        // too; onRoomTouch then records the Locked decision while onLockTap shows
                        // the tip.
                        button->setSwallowTouches(false);
                        button->addClickEventListener([this](engine::Ref* s) { onLockTap(s); });
                    }
                }
            }
        } else if (room.isLock) {
            // A lock from an earlier list goes when this one opens the room.
            t->removeChildByName("LevelLock");
        }
        t->setValueSlot(engine::Value(values));
        // The tag is the zero-based index. Touch handlers add one to get the level, and SeqLevel
        // hands the tag to the sorting rules.
        t->setTag(static_cast<int>(i));
        bindRoom(t);
        if (Node* vip = t->getChildByName("img_vip")) {
            vip->setVisible(room.vip);
            if (room.vip) buildVipSweep(vip);
        }
        if (room.freeNum)
            if (Node* free = t->getChildByName("img_free")) free->setVisible(*room.freeNum != 0);
        if (room.minBase)
            if (auto* label = dynamic_cast<engine::Text*>(t->getChildByName("lbl_maxBase")))
                ZQLbl<engine::Text>(label).setStringNub(*room.minBase, -3);
        if (room.lineNum)
            if (auto* label = dynamic_cast<engine::Text*>(t->getChildByName("lbl_lineNum")))
                label->setString(std::to_string(*room.lineNum));
    }
    // Sorting comes after the loop because it reads which VIP pictures are visible, and the loop
    // may have changed that.
    SeqLevel();
}

void Customs_level::bindRoom(Widget* t) {
    t->setTouchEnabled(true);
    t->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType type) { onRoomTouch(s, type); });
}

// A press shifts the tile and its end shifts it back: (200, 300) becomes (206, 294) and then
// returns. A locked tile does not move or click; the end of the touch just records a Locked
// decision.
void Customs_level::onRoomTouch(engine::Ref* sender, Widget::TouchEventType type) {
    auto* t = dynamic_cast<Node*>(sender);
    if (!t) return;
    if (t->getChildByName("LevelLock")) {
        if (type == Widget::TouchEventType::Ended) decide(RoomDecision::Kind::Locked, t->getTag() + 1);
        return;
    }
    switch (type) {
    case Widget::TouchEventType::Began:
        clickSound();
        t->setPosition(t->getPosition() + kPressOffset);
        break;
    case Widget::TouchEventType::Cancelled:
        t->setPosition(t->getPosition() - kPressOffset);
        break;
    case Widget::TouchEventType::Ended:
        // The tile is put back before the room is entered, because entering may lead away from the
        // lobby.
        t->setPosition(t->getPosition() - kPressOffset);
        click_Toslot(t);
        break;
    case Widget::TouchEventType::Moved:
        break;
    }
}

// Checks the price stored on the tile and either explains the shortfall or enters the room. Having
// exactly the price is enough: with a need of 500, 500 chips get in and 499 bring up the dialog.
void Customs_level::click_Toslot(engine::Ref* sender) {
    auto* t = dynamic_cast<Node*>(sender);
    if (!t) return;
    int need = 0;  // a bound tile without "needMoney" needs nothing
    const engine::Value& slot = t->getValueSlot();
    if (slot.getType() == engine::Value::Type::Map) {
        auto it = slot.asValueMap().find("needMoney");
        if (it != slot.asValueMap().end()) need = it->second.asInt();
    }
    if (ZQMData::getInstance()->money < need) {
        // Recorded before the dialog is made, so the reason for the refusal is kept even when no
        // dialog can be shown.
        decide(RoomDecision::Kind::TooFewChips, t->getTag() + 1, need, ZQMData::getInstance()->money);
        csDialog* dialog = csDialog::create(DialogTips);
        if (!dialog) return;
        // The fixed words take 44 characters and a 32-bit number at most 11, so the text fits with
        // room to spare; snprintf limits the length in any case.
        char text[96];
        std::snprintf(text, sizeof text, "Must have %d chips in order to enter this room", need);
        dialog->setText(text);
        dialog->setOkCallBack([this](engine::Ref* d) { onOK(d); });
        addChild(dialog, 10);
        return;
    }
    const int level = t->getTag() + 1;
    AppStatistics::send(stts_main_customs, std::to_string(level).c_str());
    // The level and the decision are stored before the switch, so they are already set when
    // loading of the game begins.
    lastEntered = level;
    decide(RoomDecision::Kind::Entered, level);
    if (GameScene* root = GameScene::getInstance()) root->swithToGameLoad(level, "-1", ZQMData::Multi);
}

// The sender is the dialog itself. Closing it also removes a child tagged kTagBusy if there is
// one.
void Customs_level::onOK(engine::Ref* sender) {
    if (auto* dialog = dynamic_cast<Node*>(sender)) dialog->removeFromParent();
    removeChildByTag(kTagBusy);
}

// Shows the tip that belongs to the tapped lock, found through the button's parent because each
// locked tile has a tip with the same name.
void Customs_level::onLockTap(engine::Ref* sender) {
    clickSound();
    auto* button = dynamic_cast<Node*>(sender);
    Node* lock = button ? button->getParent() : nullptr;
    Node* tip = lock ? SlotFunction::seekNodeByName(lock, "min_tip") : nullptr;
    if (!tip) return;
    // A new tap starts the tip from the beginning. Without this stop, the older sequence would go
    // on and hide the tip in the middle of the new one. A full run lasts 4 s: 0.5 in, 3 on show,
    // 0.5 out.
    tip->stopActionByTag(kTipAction);
    tip->setOpacity(0);
    engine::Action* show = engine::Sequence::create({engine::Visibility::show(), engine::Fade::in(0.5f),
                                                     engine::Delay::create(3.0f), engine::Fade::out(0.5f),
                                                     engine::Visibility::hide()});
    show->setTag(kTipAction);
    tip->runAction(show);
}

// Gives the feature tiles the same press movement as the rooms. Every phase but Ended returns
// inside the switch, so the code after it runs once for a completed tap.
void Customs_level::onFeatureTouch(engine::Ref* sender, Widget::TouchEventType type) {
    auto* t = dynamic_cast<Node*>(sender);
    if (!t) return;
    switch (type) {
    case Widget::TouchEventType::Began:
        clickSound();
        t->setPosition(t->getPosition() + kPressOffset);
        return;
    case Widget::TouchEventType::Cancelled:
        t->setPosition(t->getPosition() - kPressOffset);
        return;
    case Widget::TouchEventType::Moved:
        return;
    case Widget::TouchEventType::Ended:
        t->setPosition(t->getPosition() - kPressOffset);
        break;
    }
    const std::string& name = t->getName();
    if (name == "btn_slottournaments") {
        AppStatistics::send(stts_main_activity, "");
        if (Node* ranking = LobbyScreens::create(Screen::activityRank); ranking && lobby_) lobby_->addLayer(ranking);
    } else if (name == "btn_scratch") {
        AppStatistics::send(stts_main_scratch, "");
        if (Node* scratch = LobbyScreens::create(Screen::ScratchLayer); scratch && lobby_) lobby_->addLayer(scratch);
    } else if (name == "btn_adventure") {
        fadeTo(&Customs_level::toSingle);
    }
}

// Runs a change of screen behind the curtain. It returns false and does nothing while another fade
// runs or a swapped-in screen is up, so a double tap cannot swap twice. The change runs at 0.5 s,
// when the curtain is opaque, and fading_ is cleared at 1 s.
bool Customs_level::fadeTo(void (Customs_level::*change)()) {
    if (fading_ || swapShown_) return false;
    Node* overlay = getChildByTag(kTagFade);
    // With no curtain to hide behind, the change happens at once and fading_ stays false, since no
    // action would clear it later.
    if (!overlay) {
        (this->*change)();
        return true;
    }
    fading_ = true;
    overlay->stopAllActions();
    overlay->runAction(engine::Sequence::create({engine::Fade::in(0.5f), engine::Call::create([this, change] {
                                                     (this->*change)();
                                                 }),
                                                 engine::Fade::out(0.5f),
                                                 engine::Call::create([this] { fading_ = false; })}));
    return true;
}

// Puts the single-player map in place of the grid. The previous swap screen is removed by tag
// first, so there is at most one. The grid is hidden rather than destroyed, and backToGrid can
// show it again as it was.
void Customs_level::toSingle() {
    if (roomLayout_) roomLayout_->setVisible(false);
    removeChildByTag(kTagSwap);
    if (Node* map = LobbyScreens::create(Screen::singleLevel)) addChild(map, 0, kTagSwap);
    isInsingle = true;
    swapShown_ = true;
}

void Customs_level::toMail() { fadeTo(&Customs_level::showMail); }

// Works like toSingle, but with the mail screen. Opening the mail also settles the reminder: the
// badge goes off here, and the lobby is asked to clear the one it keeps.
void Customs_level::showMail() {
    if (roomLayout_) roomLayout_->setVisible(false);
    removeChildByTag(kTagSwap);
    if (Node* mail = LobbyScreens::create(Screen::Mailinfo)) {
        SlotFunction::setAllOpacityEnabled(mail, true);
        mail->setCascadeOpacityEnabled(true);
        addChild(mail, 2, kTagSwap);
    }
    swapShown_ = true;
    mailRemind(false);
    if (lobby_) lobby_->clearKeptMailRemind();
}

// Goes back to the grid and, unlike fadeTo, does not wait for a running fade.
void Customs_level::SubToTotal() {
    Node* overlay = getChildByTag(kTagFade);
    if (!overlay) {
        backToGrid();
        return;
    }
    // Takes over a running fade: the grid is what shows at its end.
    fading_ = true;
    // Stopping the old fade is right at either half of it. Stopped at 0.3 s, its swap has not
    // happened and now will not; stopped at 0.7 s, the swap is done and backToGrid undoes it.
    overlay->stopAllActions();
    overlay->runAction(engine::Sequence::create({engine::Fade::in(0.5f),
                                                 engine::Call::create([this] { backToGrid(); }),
                                                 engine::Fade::out(0.5f),
                                                 engine::Call::create([this] { fading_ = false; })}));
}

// Clearing swapShown_ is what lets fadeTo accept the next swap.
void Customs_level::backToGrid() {
    removeChildByTag(kTagSwap);
    if (roomLayout_) roomLayout_->setVisible(true);
    swapShown_ = false;
}

// The map is keyed by level, so level 3 belongs to tile 2. Levels without a tile and locked tiles
// are passed over.
void Customs_level::setActData(const std::unordered_map<int, LobbyRules::Jackpot>& jackpots) {
    for (const auto& [level, jackpot] : jackpots) {
        Node* t = tile(level - 1);
        if (!t || t->getChildByName("LevelLock")) continue;
        addJackpot(t, jackpot.open, jackpot.amount);
    }
    // An added or removed jackpot panel is one of the facts the order depends on, so the tiles are
    // sorted again.
    SeqLevel();
}

// Brings a tile's jackpot panel in line with the data: a closed jackpot removes it, an open one
// creates it if needed and then sets the amount.
void Customs_level::addJackpot(Node* t, bool open, int amount) {
    if (!t) return;
    if (!open) {
        t->removeChildByName("jackpotRoll");
        return;
    }
    Node* panel = t->getChildByName("jackpotRoll");
    if (!panel) {
        panel = engine::LayoutLoader::loadNode("MainSelect/jackpotPanel.csb");
        if (!panel) return;
        panel->setAnchorPoint({0.5f, 1.0f});
        const engine::Size s = t->getContentSize();
        // The panel hangs from its top centre, slightly below the tile's upper edge: on a tile of
        // 200 by 300, at (100, 288).
        panel->setPosition(s.width * 0.5f, s.height * 0.96f);
        panel->setName("jackpotRoll");
        t->addChild(panel, 2);
    }
    // A panel that already has its rolling label gets a new target amount. On a new panel the
    // label is built around the layout's text and named, so the next update finds it here.
    if (auto* roll = dynamic_cast<JackpotLbl*>(panel->getChildByName("jackpotLbl"))) {
        roll->setTargetMoney(static_cast<float>(amount));
    } else if (auto* label = dynamic_cast<engine::UILabelParent*>(SlotFunction::seekNodeByName(panel, "txt_actjpt"))) {
        if (JackpotLbl* created = JackpotLbl::create(label, static_cast<float>(amount), 0.9f, 60)) {
            created->setName("jackpotLbl");
            panel->addChild(created);
        }
    }
}

// Collects name, tag, jackpot and VIP state of the room tiles, lets the rules order them together
// with the feature tiles, and lays them out again if the order has changed.
void Customs_level::SeqLevel() {
    if (!scroll_) return;
    std::vector<LobbyRules::TileFacts> rooms;
    for (int i = 0; i < kRoomTiles; ++i) {
        Node* t = tile(i);
        if (!t) continue;
        Node* vip = t->getChildByName("img_vip");
        rooms.push_back({t->getName(), t->getTag(), t->getChildByName("jackpotRoll") != nullptr,
                         vip && vip->isVisible()});
    }
    const bool adventure = scroll_->getChildByName("btn_adventure") != nullptr;
    std::vector<std::string> names =
        LobbyRules::orderTiles(std::move(rooms), adventure, scroll_->getChildByName("btn_slottournaments") != nullptr,
                               scroll_->getChildByName("btn_scratch") != nullptr);
    std::string order;
    for (const auto& n : names) order += n;
    // The joined names serve as a key for the current order. Updates that leave the order alone
    // stop here; otherwise each one would hide the tiles and fade them in anew.
    if (order == tileOrder_) return;
    tileOrder_ = order;
    tileNames_ = names;
    ++layoutRuns_;
    for (size_t j = 0; j < names.size(); ++j) {
        Node* t = scroll_->getChildByName(names[j]);
        if (!t) continue;
        // Ends a fade-in that is still running from an earlier layout, so two sequences do not set
        // opacity and visibility at the same time.
        t->stopAllActions();
        t->setOpacity(0);
        t->runAction(engine::Sequence::create({engine::Visibility::hide(), engine::Delay::create(0.1f),
                                               engine::Visibility::show(),
                                               engine::Ease::in(engine::Fade::in(0.5f), 2)}));
        // The place follows from the position in the sorted list and from whether the adventure
        // tile exists.
        LobbyRules::TilePlace place = LobbyRules::placeTile(static_cast<int>(j), adventure);
        t->setPosition(place.position);
        if (Node* parent = t->getParent()) parent->reorderChild(t, place.z);
    }
}

// Gives the centre of the settings button in world coordinates, so the caller can use it whatever
// the button's parent. Without a button the result is the zero point.
engine::Vec2 Customs_level::GetFeedBackP() const {
    if (!settingButton_) return {};
    const engine::Size s = settingButton_->getContentSize();
    return settingButton_->convertToWorldSpace({s.width / 2, s.height / 2});
}

void Customs_level::onSettingTouch(engine::Ref* sender, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::Began) clickSound();
    if (type != Widget::TouchEventType::Ended) return;
    auto* button = dynamic_cast<Node*>(sender);
    if (!button) return;
    AppStatistics::send(stts_main_setting, "");
    // An open menu is replaced by a new one, so there is at most one, and its entries match the
    // current login.
    removeChildByName(kMenuName);
    suspMenu* menu = suspMenu::create(0);
    if (!menu) return;
    menu->setName(kMenuName);
    const engine::Size bs = button->getContentSize();
    // Places the menu a little left of and below the button's position. For an 80 by 80 button at
    // (600, 1200) that is x = 600 - (40 - 35) = 595 and y = 1200 - (80 - 40) = 1160.
    menu->setPosition(button->getPositionX() - (bs.width * 0.5f - 35), button->getPositionY() - (bs.height - 40));
    struct Item {
        const char* picture;
        const char* name;
    };
    const Item items[] = {{"exit_sign.png", "exit"},
                          {"game_FB_OUT.png", "exitSign"},
                          {"game_feedback.png", "feedback"},
                          {"GameMenu/Menu_Setting.png", "setting"},
                          {"game_rateus.png", "rateus"}};
    for (const Item& item : items) {
        // The sign-out entry is left out unless loginKind is 1.
        if (std::string(item.name) == "exitSign" && ZQMData::getInstance()->loginKind != 1) continue;
        engine::Button* entry = engine::Button::create(item.picture);
        // This name is what onMenuItem uses to choose the action, so the two lists of names have
        // to agree.
        entry->setName(item.name);
        entry->setZoomScale(-0.1f);
        entry->setPressedActionEnabled(true);
        entry->setTouchEnabled(true);
        entry->addClickEventListener([this](engine::Ref* s) { onMenuItem(s); });
        menu->addBtnChild(entry);
    }
    addChild(menu, 8);
}

void Customs_level::onMenuItem(engine::Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (!item) return;
    // A copy and not a reference: the item is a child of the menu, and removing the menu below may
    // destroy it before the name is compared.
    const std::string name = item->getName();
    clickSound();
    if (Node* menu = item->getParent()) menu->removeFromParent();
    if (name == "exit") {
        if (lobby_) lobby_->OnReturnCallback();
    } else if (name == "exitSign") {
        ZQPlatform::sdkSignOut();
        if (GameScene* root = GameScene::getInstance()) root->switchToLogo();
    } else if (name == "feedback") {
        AppStatistics::send(32, "");
        feedbackChoice();
    } else if (name == "setting") {
        LobbyScreens::Args args;
        args.flag = true;
        // The settings screen is added beside this layer, not inside it, so it needs a parent to
        // go to.
        if (Node* settings = LobbyScreens::create(Screen::ZQSetting, args); settings && getParent())
            getParent()->addChild(settings, 3);
    } else if (name == "rateus") {
        ZQPlatform::rateus();
    } else if (name == "mail") {
        toMail();
    }
}

void Customs_level::feedbackChoice() {
    ZQMData* data = ZQMData::getInstance();
    if (data->firstFeedback) {
        // Cleared before the post, so a handler that asks for feedback again already takes the
        // second path.
        data->firstFeedback = false;
        ZQNotification::post("N_SHOWFEEDINDEX");
    } else {
        ZQNotification::post("N_SHOWFEEDBACKLAYER");
    }
}

// Handles N_UNLOCKLEVEL, which carries the level as a boxed number; another kind of object, or
// none, is ignored. Level 3 opens btn_level2.
void Customs_level::unlockLevel(engine::Ref* object) {
    auto* number = dynamic_cast<engine::BoxedInt*>(object);
    if (!number) return;
    const int level = number->getValue();
    if (auto* t = dynamic_cast<Widget*>(tile(level - 1))) {
        t->setEnabled(true);
        t->removeChildByName("LevelLock");
    }
    ZQMData* data = ZQMData::getInstance();
    // The stored list is changed along with the tile. Otherwise the next setlevelExplain would
    // read the old entry and put the lock back. No result from the rules leaves the list as it is.
    if (auto text = LobbyRules::unlockRoom(data->roomList, level)) data->roomList = *text;
}

// Lets the slot pictures hop one after another, 0.1 s apart, and starts over when the last one
// lands. With five pictures the last begins at 1.4 s and lands at 1.75 s, the fourth at 1.65 s, so
// the restart does not cut off a hop. Up 20 and down 20 cancel out, and the pictures do not drift.
void Customs_level::startHopLoop() {
    std::vector<Node*> images;
    for (int i = 0; i < 5; ++i)
        if (Node* image = SlotFunction::seekNodeByName(roomLayout_, "imgslot_" + std::to_string(i)))
            images.push_back(image);
    for (size_t i = 0; i < images.size(); ++i) {
        Node* image = images[i];
        image->stopAllActions();
        std::vector<engine::FiniteTimeAction*> steps = {engine::Delay::create(1.0f + 0.1f * static_cast<float>(i)),
                                                        engine::Move::by(0.15f, {0, 20}),
                                                        engine::Move::by(0.2f, {0, -20})};
        if (i + 1 == images.size()) steps.push_back(engine::Call::create([this] { startHopLoop(); }));
        image->runAction(engine::Sequence::create(steps));
    }
}

// Both init and onEnter call this. The flag keeps the handler from being registered twice, which
// could run unlockLevel twice for one notification.
void Customs_level::observe() {
    if (observing_) return;
    observing_ = true;
    ZQNotification::add(this, &Customs_level::unlockLevel, "N_UNLOCKLEVEL");
}

void Customs_level::onEnter() {
    ZQShowLayer::onEnter();
    observe();
}

// Clearing the flag together with the registration lets the next onEnter observe again; with the
// flag left set, a layer that returns would miss later unlocks.
void Customs_level::onExit() {
    ZQShowLayer::onExit();
    observing_ = false;
    ZQNotification::removeAll(this);
}
