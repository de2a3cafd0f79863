/*
 * Drives one seat widget between vacant and taken and plays short effects over it. init looks up
 * the named nodes once and keeps raw pointers, initUser adds the head picture, ring, VIP frame and
 * touch listener, and clear then gives the vacant look. userInto opens the seat for a player;
 * setHeadFrame and setDailyChips have to follow it, as it resets both. occupied_ gates rewards and
 * gifts, while userCode_ decides what a touch reports and whether the seat is the player's own.
 * Effects run as actions on nodes of the seat or the effect layer, which time their own end.
 */
#include "game/slot/SlotUserPel.h"

#include <algorithm>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/UILabelParent.h"
#include "engine/widgets/Widget.h"
#include "game/economy/ZQProps.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/ui/HeadFrame.h"
#include "game/ui/NetSprite.h"
#include "game/ui/NodeRow.h"
#include "game/ui/uiLblRunTo.h"

using engine::Vec2;

namespace {
constexpr const char* kRing = "headframe/vip_frame_R_0.png";
constexpr const char* kEgyptStencil = "Slot_user_egypt_stencil.png";
constexpr const char* kTodayRow = "TodayChips";

// Read afresh at each call, so clear, userInto and ShowCannon follow a change of level; the clip
// or ring picked in initUser is not redone.
std::string theme() {
    ZQMData* d = ZQMData::getInstance();
    return JsonData::getInstance()->getTag(d->getCurrentLevels(), d->getCurrentLevelsType());
}

// Accepts null because init leaves a pointer null when the layout has no node of that name.
void show(engine::Node* n, bool on) {
    if (n) n->setVisible(on);
}

// Removes the node after `seconds`; the action goes with the node.
void removeAfter(engine::Node* node, float seconds) {
    node->runAction(engine::Sequence::create({engine::Delay::create(seconds), engine::Detach::create()}));
}

// getReward calls this for the player's own seat: at once in the background, otherwise when the
// flying amount has landed.
void postBalances() {
    ZQNotification::post("N_SETCHIP");
    ZQNotification::post("N_SETMONEY");
}
} // namespace

// The colour has to exist before init, since initUser tints the ring with it.
SlotUserPel::SlotUserPel() { pickColour(); }

// Returns 0 when the file has no timeline; playOverHead uses the result as the layout's lifetime,
// so such a layout goes almost at once.
float SlotUserPel::playTimelineOnce(engine::Node* node, const std::string& file) {
    engine::Timeline* t = engine::LayoutLoader::loadTimeline(file);
    if (!t) return 0;
    node->runAction(t);
    // False turns looping off, which makes the returned duration the real end of the animation.
    t->gotoFrameAndPlay(0, false);
    return t->getDurationInSeconds();
}

// Defined here because releasing the rollers needs the complete uiLblRunTo type, which the header
// only forward-declares.
SlotUserPel::~SlotUserPel() = default;

SlotUserPel* SlotUserPel::create(engine::Widget* seat, engine::Node* effectLayer) {
    return engine::createAutoreleased<SlotUserPel>(static_cast<engine::Node*>(seat), effectLayer);
}

// The remainder keeps a channel within 0 to 255: a random 300 becomes 44.
void SlotUserPel::pickColour() {
    auto channel = [] { return static_cast<uint8_t>(engine::Random::next() % 256); };
    colour_ = engine::Color3B(channel(), channel(), channel());
}

// Fails only when the seat is null or not a widget; absent child nodes are tolerated. The lookups
// come first because initUser needs headArea_, and clear comes last because it resets the picture
// and frame that initUser makes.
bool SlotUserPel::init(engine::Node* seat, engine::Node* effectLayer) {
    seat_ = dynamic_cast<engine::Widget*>(seat);
    if (!seat_) return false;
    effectLayer_ = effectLayer;
    auto find = [this](const char* name) { return SlotFunction::seekNodeByName(seat_, name); };
    money_ = find("lbl_user_money");
    second_ = find("lbl_user_ship");
    moneyIcon_ = find("Img_Money_icon");
    secondIcon_ = find("Img_ship_icon");
    wait_ = find("img_wait");
    name_ = find("lbl_user_name");
    experienceBg_ = find("img_experience_bg");
    // A node of another type ends up null like a missing one, and setExperience then does nothing.
    experience_ = dynamic_cast<engine::LoadingBar*>(find("ProgressBar_experience"));
    headArea_ = find("img_head_frame");
    infoBg_ = find("img_User_info_bg");
    // Kept for showDailyChips, which places the name and the chips row in this parent's
    // coordinates.
    nameHolder_ = name_ ? name_->getParent() : nullptr;
    initUser();
    clear();
    return true;
}

// Meant to run once, from init: a second run would add another head picture and VIP frame,
// although the touch listener would be replaced.
void SlotUserPel::initUser() {
    hasHeadArea_ = headArea_ != nullptr;
    const std::string tag = theme();
    if (headArea_) {
        headArea_->setVisible(false);
        const engine::Size area = headArea_->getContentSize();
        head_ = NetSprite::create();
        head_->setAnchorPoint({0, 0});
        head_->setPosition(0, 0);
        head_->setContentSize(area);
        // Order -1 puts the picture beneath the head area's other children, such as a VIP frame
        // added at the default order.
        headArea_->addChild(head_, -1);
        if (tag == JsonData::LevelType_egypt) {
            // The egypt theme clips the picture with a stencil and gets no ring, so ring_ stays
            // null there and userInto checks for it.
            head_->setClipImg(kEgyptStencil, 1);
        } else if (engine::Sprite* probe = engine::Sprite::create(kRing)) {
            const float w = probe->getContentSize().width;
            // Crops the ring image to the head area's proportions. With an image 100 wide and an
            // area of 80 x 60 the crop is 100 x 75; a zero area width falls back to a square and
            // avoids the division.
            const float h = area.width > 0 ? w * area.height / area.width : w;
            ring_ = engine::Sprite::create(kRing, engine::Rect(0, 0, w, h));
            if (ring_) {
                SlotFunction::ScaleBySize(ring_, area);
                ring_->setAnchorPoint({0, 0});
                ring_->setColor(colour_);
                head_->addChild(ring_);
            }
        }
    }
    vipFrame_ = HeadFrame::create();
    // A pel_vip node in the layout takes precedence as the frame's place; without it the frame is
    // centred on the head area.
    if (engine::Node* pelVip = SlotFunction::seekNodeByName(seat_, "pel_vip")) {
        pelVip->setVisible(true);
        vipFrame_->setAnchorPoint({0.5f, 0});
        vipFrame_->setPosition(SlotFunction::getContentPoint(pelVip, vipFrame_->getAnchorPoint()));
        pelVip->addChild(vipFrame_, 1);
    } else if (headArea_) {
        vipFrame_->setContentSize(headArea_->getContentSize());
        vipFrame_->setAnchorPoint({0.5f, 0.5f});
        vipFrame_->setPosition(SlotFunction::getContentPoint(headArea_, {0.5f, 0.5f}));
        headArea_->addChild(vipFrame_);
    } else {
        // Without a parent nothing retains the new frame, so the pointer is dropped and
        // setHeadFrame skips it.
        vipFrame_ = nullptr;
    }
    ShowCannon(0);

    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // Clears listeners already on the widget, so binding a second seat object to it does not
    // report one touch twice. Listeners that other code put on this same node go as well.
    dispatcher->removeListenersForNode(seat_);
    auto* listener = engine::TouchListener::create();
    // Touches still reach whatever lies beneath the seat.
    listener->setSwallowTouches(false);
    engine::RefPtr<SlotUserPel> self(this);
    // The listener lives with the widget; it keeps the seat it reports.
    listener->onTouchBegan = [self](engine::Touch* touch) {
        // Read at touch time because setTarget can change it; with a null target the touch is not
        // claimed.
        engine::Widget* w = self->seat_;
        if (!w) return false;
        const Vec2 origin = w->convertToWorldSpace({0, 0});
        const engine::Size size = w->getContentSize();
        return engine::Rect(origin.x, origin.y, size.width, size.height).containsPoint(touch->getLocation());
    };
    // The release point is not tested, so a touch that began inside counts wherever it ends. A set
    // callback replaces both notices; otherwise a seat with a user code reports a user click and
    // one without a code asks to invite.
    listener->onTouchEnded = [self](engine::Touch*) {
        if (self->click_) {
            // The copy stays alive even if the callback replaces click_ through setClickCallBack
            // while it is running.
            ClickCallback callback = self->click_;
            callback(self.get());
        } else if (!self->userCode_.empty()) {
            ZQNotification::post("N_USERCLICK", self.get());
        } else {
            ZQNotification::post("N_INVITEFRIENDS", self.get());
        }
    };
    dispatcher->addListenerWithSceneGraphPriority(listener, seat_);
}

// The null checks in these getters cover a target cleared by setTarget; they then give null or
// zero values.
engine::Node* SlotUserPel::getParent() const { return seat_ ? seat_->getParent() : nullptr; }

// Searches the current target again, whereas headArea_ remains the node found at init even after
// setTarget.
engine::Node* SlotUserPel::getHeadframe() const { return SlotFunction::seekNodeByName(seat_, "img_head_frame"); }

Vec2 SlotUserPel::getPosition() const { return seat_ ? seat_->getPosition() : Vec2(); }

Vec2 SlotUserPel::getAnchorPoint() const { return seat_ ? seat_->getAnchorPoint() : Vec2(); }

engine::Size SlotUserPel::getContentSize() const { return seat_ ? seat_->getContentSize() : engine::Size(); }

Vec2 SlotUserPel::getCentreInWorld() const { return SlotFunction::convertWorldByPoint(seat_, {0.5f, 0.5f}); }

// The empty test keeps a vacant seat from passing as the player's own while the player's code is
// empty too.
bool SlotUserPel::isOwn() const {
    return !userCode_.empty() && userCode_ == ZQMData::getInstance()->userCode;
}

// The first amount creates a roller that counts up from 0 and runs on the label; later amounts
// redirect that same roller, which the caller's field retains. A label that is missing or of
// another type leaves the roller null.
void SlotUserPel::roll(engine::RefPtr<uiLblRunTo>& roller, engine::Node* label, int amount, int speed, int limit) {
    auto* text = dynamic_cast<engine::UILabelParent*>(label);
    if (!text) return;
    if (!roller) {
        // create takes limit before speed, the reverse of setLblBySpeed below.
        roller.reset(uiLblRunTo::create(0, amount, uiLblRunTo::LenComma, limit, speed));
        text->runAction(roller.get());
        return;
    }
    // The kept roller is tied to the label again before it gets its new target, in case its action
    // no longer runs there.
    roller->ensureRunningOn(text);
    roller->setLblBySpeed(amount, speed, limit);
}

// Gives the end value, not the number on screen: halfway through a roll from 100 to 500 it returns
// 500. It is 0 while no roller exists.
int SlotUserPel::getMoney() const {
    return moneyRoller_ ? static_cast<int>(moneyRoller_->getTargetValue()) : 0;
}

void SlotUserPel::setMoney(int amount, int speed, int limit) { roll(moneyRoller_, money_, amount, speed, limit); }

void SlotUserPel::setSum(int amount, int speed, int limit) { roll(secondRoller_, second_, amount, speed, limit); }

// nickname_ keeps the name as given, even when empty, and only the label gets the substitute text.
// showDailyChips relies on this to write the name again.
void SlotUserPel::setNickName(const std::string& name) {
    nickname_ = name;
    if (auto* label = dynamic_cast<engine::UILabelParent*>(name_))
        label->setUILabelString(name.empty() ? ZQMData::getInstance()->ReadXMl("nullname") : name);
}

// Maps progress onto the 86 points between 8 and 94: a total of 200 with a current of 50 gives
// 0.25 * 86 + 8 = 29.5.
float SlotUserPel::experiencePercent(float total, float current) {
    // The negated test also catches a NaN total, along with zero and negative ones, before the
    // division.
    if (!(total > 0)) return 0;
    // A current past the total (or below 0) stays on the bar's track.
    return std::clamp(current / total * 86.0f + kExperienceFrom, kExperienceFrom, kExperienceTo);
}

void SlotUserPel::setExperience(float total, float current) {
    if (experience_) experience_->setPercent(experiencePercent(total, current));
}

void SlotUserPel::setHeadCode(std::string code) {
    // clear passes an empty code on purpose to swap the last player's picture for picture "1".
    if (code.empty()) code = "1";
    if (head_) head_->LoadWithNet(code, true, NetSprite::Head);
}

void SlotUserPel::setHeadFrame(const std::string& vipLevel) {
    if (vipFrame_) vipFrame_->ChangeHeadFrame(vipLevel, 2);
}

// Returns the seat to its vacant look: balances roll to 0, the name label carries the invite text,
// and the wait image replaces balances, experience and head. Emptying userCode_ also turns a touch
// into an invitation and makes isOwn false. The click callback and nickname_ are left as they are.
void SlotUserPel::clear() {
    occupied_ = false;
    setMoney(0, 4, 4);
    setSum(0, 4, 4);
    if (auto* label = dynamic_cast<engine::UILabelParent*>(name_))
        label->setUILabelString(ZQMData::getInstance()->ReadXMl("Invite"));
    if (experience_) experience_->setPercent(0);
    setHeadCode("");
    userCode_.clear();
    setHeadFrame("0");
    dailyChips_ = 0;
    for (engine::Node* n : {moneyIcon_, money_, secondIcon_, second_, experienceBg_, headArea_}) show(n, false);
    for (engine::Node* n : {name_, infoBg_, wait_}) show(n, true);
    friend_ = false;
    if (theme() == JsonData::LevelType_egypt && seat_) {
        // Cascading passes the dimming on to the child nodes; 178 of 255 is about 70 percent.
        // userInto restores 255.
        seat_->setCascadeOpacityEnabled(true);
        seat_->setOpacity(178);
    }
    // Works although occupied_ is already false, because setGift handles null before that test.
    // Without it the last player's gift would stay on for the next one.
    setGift(nullptr);
    ShowCannon(0);
}

// Shows the player's nodes but fills in nothing: code, name, balances and picture come from the
// setters. From here on getReward and setGift accept this seat.
void SlotUserPel::userInto() {
    for (engine::Node* n : {moneyIcon_, money_, secondIcon_, second_, name_, experienceBg_, infoBg_, headArea_})
        show(n, true);
    show(wait_, false);
    dailyChips_ = 0;
    setHeadFrame("0");
    if (theme() == JsonData::LevelType_egypt && seat_) seat_->setOpacity(255);
    // Picks a new colour for the arriving player; the ring takes it now, and showVIPeffect later
    // gives the same colour to its particles.
    pickColour();
    if (ring_) ring_->setColor(colour_);
    occupied_ = true;
}

// --- effects over the head ---

engine::Node* SlotUserPel::playOverHead(const char* file, bool skipInBackground) {
    // The player's own seat gets none of these effects. Callers have to accept null, which also
    // stands for a missing head area or layout, or a skip in the background.
    if (isOwn() || !seat_ || !headArea_) return nullptr;
    if (skipInBackground && ZQMData::getInstance()->isOnback()) return nullptr;
    engine::Node* layout = engine::LayoutLoader::loadNode(file);
    if (!layout) return nullptr;
    const engine::Size area = headArea_->getContentSize();
    const Vec2 top = seat_->convertToNodeSpace(SlotFunction::convertWorldByPoint(headArea_, {0.5f, 1}));
    layout->setAnchorPoint({0.5f, 0.5f});
    // Centres the layout on a square as wide as the head area and flush with its top: for an area
    // of 80 x 120 whose top is at y 200, the centre lands at y 160.
    layout->setPosition(top - Vec2(0, area.width / 2));
    seat_->addChild(layout, 1);
    // The layout is already in the scene when its timeline starts, and its length sets when the
    // node goes. The returned pointer is not retained, so use it at once and do not store it.
    removeAfter(layout, playTimelineOnce(layout, file));
    return layout;
}

// Plays even in the background, unlike the other head effects. If the holder or the prop icon is
// missing, the bare effect still runs.
void SlotUserPel::showPropEffect(int propType) {
    engine::Node* effect = playOverHead("effect/UPropEf.csb", false);
    engine::Node* holder = effect ? SlotFunction::seekNodeByName(effect, "iconPel") : nullptr;
    engine::Node* icon = holder ? ZQProps::create(propType) : nullptr;
    if (!icon) return;
    icon->setAnchorPoint({0.5f, 0.5f});
    // The icon may fill 60 percent of the effect: 200 x 100 gives 120 x 60.
    const engine::Size fit(effect->getContentSize().width * 0.6f, effect->getContentSize().height * 0.6f);
    SlotFunction::ScaleBySizeHold(icon, fit);
    holder->addChild(icon);
}

void SlotUserPel::showLevelUpEffect() { playOverHead("effect/ULevUpEf.csb", true); }

void SlotUserPel::showBonusEffect() {
    // Called separately from playOverHead, so the cannons also fire at the player's own seat,
    // where the head effect is skipped.
    ShowCannon(2);
    playOverHead("effect/UBonusEf.csb", true);
}

void SlotUserPel::showFreeEffect() {
    ShowCannon(1);
    playOverHead("effect/UFreeEf.csb", true);
}

void SlotUserPel::showBigWinEffect() {
    ShowCannon(3);
    engine::Node* effect = playOverHead("WINEFFECT/BIGEFFECT.csb", true);
    // Makes the effect 1.3 times as wide as the head area: a head of 80 and an effect of 400 give
    // scale 0.26, hence 104. The width test prevents a division by zero.
    if (effect && headArea_ && effect->getContentSize().width > 0)
        effect->setScale(headArea_->getContentSize().width / effect->getContentSize().width * 1.3f);
}

void SlotUserPel::showGetjackpot(const std::string&, engine::Node*) { playOverHead("effect/UJackPotEf.csb", true); }

// --- Pirates cannons ---

void SlotUserPel::fireCannons(engine::Node* panel, const std::string& file, bool reset) {
    // A reset is silent and parks the cannons at frame 0; otherwise the sound plays once for the
    // whole volley and the timelines run from frame 0 to 40.
    if (!reset) ZQSound::getInstance()->playrEffic(effic_Cannon);
    engine::Node* holder = SlotFunction::seekNodeByName(panel, "Panel_cannon");
    for (int i = 0; i < 4; ++i) {
        engine::Node* cannon = SlotFunction::seekNodeByName(holder, "Cannon_" + std::to_string(i));
        if (!cannon) continue;
        // Drops the cannon's last timeline, which may come from the file of another kind, before a
        // new one is attached.
        cannon->stopAllActions();
        engine::Timeline* t = engine::LayoutLoader::loadTimeline(file);
        if (!t) continue;
        t->setTag(1);
        cannon->runAction(t);
        if (reset) t->gotoFrameAndPause(0);
        else t->gotoFrameAndPlay(0, 40, false);
    }
}

// Does something only in the Pirates theme. Kind 0 cancels a run and hides the panel; 2 and 3
// select their own animation files and other kinds share the third. A run lasts 4 seconds: 0.5 of
// lead-in, three volleys one second apart and 0.5 to close.
void SlotUserPel::ShowCannon(int kind) {
    if (!seat_ || theme() != JsonData::LevelType_Pirates) return;
    engine::Node* panel = SlotFunction::seekNodeByName(seat_, "Panel_cannon_panel");
    if (!panel) return;
    // The seat's timeline is attached once and found again by its tag, so repeated calls do not
    // stack copies.
    auto* seatTimeline = dynamic_cast<engine::Timeline*>(seat_->getActionByTag(kCannonTag));
    if (!seatTimeline) {
        seatTimeline = engine::LayoutLoader::loadTimeline("LevelPirates/PiratesUser.csb");
        if (seatTimeline) {
            seatTimeline->setTag(kCannonTag);
            seat_->runAction(seatTimeline);
        }
    }
    const std::string file = kind == 2   ? "LevelPirates/Connon_ani_B.csb"
                             : kind == 3 ? "LevelPirates/Connon_ani_P.csb"
                                         : "LevelPirates/Connon_ani_O.csb";
    // Has to come before the kind 0 branch: a reset must also cancel volleys still waiting in an
    // earlier run.
    panel->stopActionByTag(1);
    if (kind == 0) {
        if (seatTimeline) seatTimeline->gotoFrameAndPause(0);
        panel->setVisible(false);
        fireCannons(panel, file, true);
        return;
    }
    // Opens with frames 0 to 20; the call after the last volley plays 20 to 40 to close.
    if (seatTimeline) seatTimeline->gotoFrameAndPlay(0, 20, false);
    // Everything below runs on the panel, a node of the seat widget: it goes with it.
    engine::Node* p = panel;
    std::vector<engine::FiniteTimeAction*> steps{engine::Visibility::show(), engine::Delay::create(0.5f)};
    for (int i = 0; i < 3; ++i) {
        // The file name is captured by value because the volleys fire after this method has
        // returned.
        steps.push_back(engine::Call::create([p, file] { fireCannons(p, file, false); }));
        steps.push_back(engine::Delay::create(1.0f));
    }
    engine::Widget* seat = seat_;
    steps.push_back(engine::Call::create([seat] {
        if (auto* t = dynamic_cast<engine::Timeline*>(seat->getActionByTag(kCannonTag))) t->gotoFrameAndPlay(20, 40, 20, false);
    }));
    steps.push_back(engine::Delay::create(0.5f));
    steps.push_back(engine::Visibility::hide());
    engine::Action* run = engine::Sequence::create(steps);
    // The stop near the top finds this run by tag 1.
    run->setTag(1);
    panel->runAction(run);
}

// --- the VIP arrival ---

void SlotUserPel::showVIPeffect() {
    // Sends a car to the head area and bursts particles there. Nothing happens, not even the
    // sound, if the picture is absent or fails to load.
    if (ZQMData::getInstance()->isOnback() || !seat_ || !effectLayer_ || !headArea_) return;
    const Vec2 centre = SlotFunction::convertWorldByPoint(headArea_, {0.5f, 0.5f});
    const std::string picture = JsonData::getInstance()->getCar();
    engine::Sprite* car = picture.empty() ? nullptr : engine::Sprite::create(picture);
    if (!car) return;
    car->setScale(0.3f);
    ZQSound::getInstance()->playrEffic(effic_VipSeat);
    // Seats left of x 360 get a car from the right, the others a mirrored one from the left. With
    // a target of (100, 300) on the left side it starts at (820, 715).
    const bool left = seat_->getPosition().x < 360;
    car->setFlippedX(!left);
    const Vec2 to = effectLayer_->convertToNodeSpace(centre);
    car->setPosition(to + Vec2(left ? 720.0f : -720.0f, 415.0f));
    effectLayer_->addChild(car, seat_->getLocalZOrder() + 1);
    // The landing callback runs 1.3 seconds later and uses this retained parent and plain copies,
    // so it does not depend on the seat object still existing.
    engine::RefPtr<engine::Node> holder(hasHeadArea_ ? headArea_->getParent() : nullptr);
    const engine::Size area = headArea_->getContentSize();
    const Vec2 areaPoint = headArea_->getPosition();
    const Vec2 areaAnchor = headArea_->getAnchorPoint();
    const engine::Color3B colour = colour_;
    auto arrive = [holder, area, areaPoint, areaAnchor, colour] {
        if (!holder || area.height <= 0) return;
        // Horizontally the middle of the head area; vertically halfway between its centre and the
        // centre of the square at its top. For 80 x 120 these lie at 60 and 80, so the burst is at
        // 70; in a square area it is the plain centre.
        const Vec2 at = areaPoint + Vec2((0.5f - areaAnchor.x) * area.width,
                                         ((3 * area.height - area.width) / (4 * area.height) - areaAnchor.y) *
                                             area.height);
        int z = 2;
        for (const char* file : {"effect/particle_into.plist", "effect/particle_into_start.plist"}) {
            if (engine::ParticleSystem* p = engine::ParticleSystem::create(file)) {
                p->setPosition(at);
                p->setColor(colour);
                holder->addChild(p, z);
                removeAfter(p, 3.0f);
            }
            // Lowered even when a file fails to load, so the second effect keeps order 1.
            --z;
        }
    };
    // Flight and growth take one second together, then a 0.3 second pause, the particles, and the
    // car's removal.
    car->runAction(engine::Sequence::create(
        {engine::Parallel::create({engine::Move::to(1.0f, to), engine::Scale::to(1.0f, 0.7f)}),
         engine::Delay::create(0.3f), engine::Call::create(arrive), engine::Detach::create()}));
}

// --- the daily-chips flip ---

void SlotUserPel::showDailyChips(bool showIt) {
    // Each call for another player's seat first undoes a running flip and puts the name back at
    // rest, so calling with false is the way to cancel. A new flip starts only if there are chips
    // to show.
    if (isOwn() || !name_ || !nameHolder_) return;
    const engine::Size holder = nameHolder_->getContentSize();
    name_->stopActionByTag(kFlipTag);
    // A flip stopped halfway may have left the name folded to height 0.
    name_->setScale(1);
    // The text is restored before the height is measured below.
    setNickName(nickname_);
    // Anchoring at the top makes the name fold towards its upper edge. The position still centres
    // it: in a holder 40 high a name of 20 has its top at 30 and spans 10 to 30.
    name_->setAnchorPoint({0.5f, 1});
    const Vec2 rest(holder.width / 2, holder.height / 2 + name_->getContentSize().height / 2);
    name_->setPosition(rest);
    auto* row = dynamic_cast<NodeRow*>(nameHolder_->getChildByName(kTodayRow));
    if (row) {
        row->stopActionByTag(kFlipTag);
        row->setVisible(false);
    }
    if (!showIt || dailyChips_ == 0) return;
    // Built once and then found by name; between flips it stays hidden in the holder.
    if (!row) {
        auto* label = dynamic_cast<engine::Text*>(name_);
        const std::string font = label ? label->getFontName() : "";
        const float size = label ? label->getFontSize() : 20;
        row = NodeRow::create();
        row->setName(kTodayRow);
        engine::Text* amount = engine::Text::create("", font, size);
        amount->setColor(engine::Color3B::white());
        engine::Text* today = engine::Text::create("TODAY", font, size);
        today->setColor(engine::Color3B(0, 255, 0));
        // The amount must be pushed first, because its text is later updated through child index
        // 0.
        row->PushChild(amount);
        row->PushChild(today);
        nameHolder_->addChild(row);
    }
    row->setVisible(true);
    row->setAnchorPoint({0.5f, 0});
    const Vec2 rowRest(holder.width / 2, 0);
    row->setPosition(rowRest);
    if (auto* amount = dynamic_cast<engine::UILabelParent*>(row->getChildByIndex(0)))
        amount->setUILabelString(SlotFunction::convertStrShot(dailyChips_, true));
    // The new text can change the row's size, so it is laid out again before its height is read.
    row->refresh();
    const float rowHeight = row->getContentSize().height;
    const Vec2 shown(holder.width / 2, holder.height / 2 - rowHeight / 2);
    // Moves at one row height per half second: a row of 20 in a holder of 40 rises 10 and takes
    // 0.25 seconds. A row without height uses 0.5 and avoids the division.
    const float t = rowHeight > 0 ? SlotFunction::lengthByP2P(rowRest, shown) / rowHeight * 0.5f : 0.5f;
    engine::Action* rowRun = engine::Sequence::create(
        {engine::Scale::to(0.5f, 1, 1), engine::Move::to(t, shown), engine::Delay::create(4.0f),
         engine::Move::to(t, rowRest), engine::Scale::to(0.5f, 1, 0)});
    rowRun->setTag(kFlipTag);
    row->runAction(rowRun);
    // Mirrors the row's sequence in reverse order of steps. Both last 5 seconds plus twice t, so
    // change the timings together or name and chips will drift apart.
    engine::Action* nameRun = engine::Sequence::create(
        {engine::Move::to(t, {holder.width / 2, holder.height}), engine::Scale::to(0.5f, 1, 0),
         engine::Delay::create(4.0f), engine::Scale::to(0.5f, 1, 1), engine::Move::to(t, rest)});
    nameRun->setTag(kFlipTag);
    name_->runAction(nameRun);
}

// --- rewards over a balance ---

void SlotUserPel::getReward(const std::string& amount, int kind) {
    // In the background no flight is shown, but the player's own balances are still announced. In
    // the foreground a vacant seat gets nothing.
    const bool own = isOwn();
    if (ZQMData::getInstance()->isOnback()) {
        if (own) postBalances();
        return;
    }
    if (!occupied_ || !effectLayer_ || !seat_) return;
    // Kind 1 rises from the second balance and kind 0 from the money; another kind has no label
    // and ends here.
    engine::Node* label = kind == 1 ? second_ : kind == 0 ? money_ : nullptr;
    engine::Node* icon = kind == 1 ? secondIcon_ : moneyIcon_;
    if (!label) return;
    engine::Sprite* picture = engine::Sprite::create(kind == 1 ? "Slot_chip.png" : "Slot_money.png");
    // A plain text label lends the flying amount its size and colour; with another label type the
    // size is 20.
    auto* text = dynamic_cast<engine::Text*>(label);
    engine::Text* value =
        engine::Text::create(amount, "fonts/arial.ttf", text ? text->getFontSize() : 20);
    if (text) value->setTextColor(text->getTextColor());
    NodeRow* row = NodeRow::create();
    if (picture) {
        // Matches the flying picture to the scale of the icon beside the balance. If the picture
        // failed to load, the row carries just the amount.
        if (icon) picture->setScale(icon->getScaleX(), icon->getScaleY());
        row->PushChild(picture);
    }
    row->PushChild(value);
    row->setAnchorPoint({0.5f, 0.5f});
    row->setPosition(effectLayer_->convertToNodeSpace(SlotFunction::convertWorldByPoint(label, {0.5f, 0.5f})));
    effectLayer_->addChild(row, seat_->getLocalZOrder() + 1);
    // Only values in the callback: the seat may be gone when it lands.
    row->runAction(engine::Sequence::create(
        {engine::Parallel::create({engine::Ease::in(engine::Scale::to(0.7f, 1.7f), 3), engine::Move::by(0.7f, {0, 70})}),
         engine::Parallel::create({engine::Ease::in(engine::Scale::to(0.5f, 1), 3), engine::Move::by(0.5f, {0, -70})}),
         engine::Visibility::hide(), engine::Call::create([own] {
             // Posted 1.2 seconds after the start, after 0.7 rising and 0.5 falling, and only for
             // the player's own seat as it was when the reward began.
             if (own) postBalances();
         }),
         engine::Detach::create()}));
}

// --- gifts ---

void SlotUserPel::setGift(engine::Node* gift) {
    if (!seat_) return;
    if (!gift) {
        // Cleared: the gift and its timer go.
        seat_->unschedule(kGiftKey);
        if (gift_) gift_->removeFromParent();
        gift_.reset();
        return;
    }
    // A vacant seat ignores the new gift; clearing above is allowed at any time.
    if (!occupied_) return;
    if (gift_) gift_->removeFromParent();
    gift_.reset();
    engine::Node* holder = SlotFunction::seekNodeByName(seat_, "pel_gift");
    if (!holder) return;
    // The scale follows the holder's width: a holder 89 wide gives 0.5.
    gift->setScale(holder->getContentSize().width / 178.0f);
    // A gift that reports a size hangs from the holder's top centre; one without a size sits at
    // the holder's origin.
    if (gift->getContentSize().width > 0 || gift->getContentSize().height > 0) {
        gift->setAnchorPoint({0.5f, 1});
        gift->setPosition(SlotFunction::getContentPoint(holder, {0.5f, 1}));
    } else {
        gift->setPosition(0, 0);
    }
    holder->addChild(gift);
    gift_.reset(gift);
    // Retains the seat object until the timer fires or is unscheduled, so the callback may use its
    // fields. Unscheduling first gives a new gift its full 180 seconds.
    engine::RefPtr<SlotUserPel> self(this);
    // One shot, replaced by the next gift and cancelled by clear.
    seat_->unschedule(kGiftKey);
    seat_->scheduleOnce(
        [self](float) {
            if (self->gift_) self->gift_->removeFromParent();
            self->gift_.reset();
        },
        kGiftSeconds, kGiftKey);
}
