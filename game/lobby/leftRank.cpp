/*
 * Runs the sidebar of a room's tournament: countdown, jackpot, top three, the player's place and a
 * reward panel that slides out. LeftRankMachine holds the rules and the numbers, while this code
 * feeds it seconds, frames, poll replies and socket answers and carries out what it returns. Polls
 * travel over HTTP and end in onPoll; the final result is asked for and answered over the web
 * socket and ends in onWSMessage. Visibility changes pass through MSG_SETVISIT, and opening or
 * closing through leftPanelVisiti, which also takes the reward panel down.
 */
#include "game/lobby/leftRank.h"

#include <algorithm>

#include <rapidjson/document.h>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Sprite.h"
#include "engine/services/BoxedBool.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/Widget.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/framework/net/wsController.h"
#include "game/lobby/ActivityRules.h"
#include "game/slot/Slot.h"
#include "game/social/SocialNodes.h"

using SocialNodes::ReplyState;

namespace {

constexpr const char* kTag = "customsRank";
constexpr int kTimeout = 8;

void clickSound() {
    ZQSound::getInstance()->stopEffic(effic_Button);
    ZQSound::getInstance()->playrEffic(effic_Button);
}

void toast() { ZQPlatform::ShowMsg(ZQMData::getInstance()->ReadXMl("loseNetWork")); }

// The owner is the key under which removeNetresquest later cancels the request, so a handler that
// captures the owner must be posted with that same object.
void post(engine::Ref* owner, ActivityRules::RankKind kind, std::function<void(engine::HttpResponse*)> handler) {
    ZQNetWorking::link_post(
        owner, ActivityRules::kPage, ActivityRules::rankBody(kind, ZQMData::getInstance()->getCurrentLevels()), kTag,
        [handler](engine::HttpClient*, engine::HttpResponse* r) { handler(r); }, kTimeout);
}

// A list reply's envelope; false (after the toast) when it is not a "0001" one.
// `refusalToast`: whether another code shows the toast too.
bool readEnvelope(engine::HttpResponse* r, rapidjson::Document& doc, const char* screen, bool refusalToast) {
    const ReplyState state = SocialNodes::read(r, doc);
    // A dead connection is counted under the screen's name but shows no toast, so repeated polling
    // does not keep interrupting the player.
    if (state == ReplyState::TransportFailed) {
        AppStatistics::send(stts_netwarning, screen);
        return false;
    }
    if (state != ReplyState::Ok) {
        toast();
        return false;
    }
    if (!ReplyRead::isSuccess(doc)) {
        if (refusalToast) toast();
        return false;
    }
    return true;
}

} // namespace

// ---- Act_Left_Panel ----

Act_Left_Panel* Act_Left_Panel::create() { return engine::createAutoreleased<Act_Left_Panel>(); }

// The reply handler captures this, so the request must not outlive the panel.
Act_Left_Panel::~Act_Left_Panel() { ZQNetWorking::removeNetresquest(this); }

void Act_Left_Panel::onExit() {
    ZQNetWorking::removeNetresquest(this);
    engine::Layer::onExit();
}

bool Act_Left_Panel::init() {
    if (!engine::Layer::init()) return false;
    root_ = engine::LayoutLoader::loadNode(kLayout);
    if (!root_) return false;
    addChild(root_);
    link();
    return true;
}

void Act_Left_Panel::link() {
    post(this, ActivityRules::RewardTable, [this](engine::HttpResponse* r) { onReply(r); });
}

void Act_Left_Panel::onReply(engine::HttpResponse* response) {
    rapidjson::Document doc;
    // Another code is ignored quietly here, while the sidebar's own poll toasts it.
    if (!readEnvelope(response, doc, "Act_Left_Panel", false)) return;
    for (const auto& e : ReplyRead::httpParam(doc).GetArray()) {
        const rapidjson::Value& places = ReplyRead::getArray(e, "limitRank");
        for (int i = 0; i < 6; ++i) {
            const std::string n = std::to_string(i);
            engine::Node* icon = SlotFunction::seekNodeByName(root_, "chips_icon_" + n);
            engine::Node* text = SlotFunction::seekNodeByName(root_, "txt_score_" + n);
            // The layout has six slots, and those beyond the reply are hidden: with four places,
            // slots 4 and 5 disappear. A place that is not an object hides its slot too.
            const bool present = i < static_cast<int>(places.Size()) && places[i].IsObject();
            if (icon) icon->setVisible(present);
            if (text) text->setVisible(present);
            if (!present || !text) continue;
            // The text is set before it is measured, because the icon's place depends on its
            // width.
            SocialNodes::setText(root_, "txt_score_" + n,
                                 SlotFunction::convertEnNub(ReplyRead::getText(places[i], "Reward")));
            if (!icon) continue;
            const engine::Size ts = text->getContentSize();
            const engine::Vec2 a = text->getAnchorPoint();
            const engine::Vec2 leftMiddle{text->getPositionX() - a.x * ts.width * text->getScaleX(),
                                          text->getPositionY() + (0.5f - a.y) * ts.height * text->getScaleY()};
            // Half the icon's width puts a centre-anchored icon flush with the text: with the
            // text's left edge at 100 and an icon 40 wide, its x is 80.
            icon->setPosition(leftMiddle.x - icon->getContentSize().width * icon->getScaleX() / 2, leftMiddle.y);
        }
    }
}

// ---- leftRank ----

leftRank* leftRank::create(Slot* slot) { return engine::createAutoreleased<leftRank>(slot); }

// Does nothing when onExit has already left the registries; it matters for a sidebar that was
// created but never entered a scene.
leftRank::~leftRank() { leaveRegistries(); }

bool leftRank::init(Slot* slot) {
    if (!engine::Node::init()) return false;
    slot_ = slot;
    root_ = engine::LayoutLoader::loadNode(kLayout);
    if (!root_) {
        engine::log("leftRank: no layout %s", kLayout);
        return false;
    }
    addChild(root_);
    timeline_ = engine::LayoutLoader::loadTimeline(kLayout);
    if (timeline_) {
        root_->runAction(timeline_.get());
        // Frames 0 to 30 are the loop of the closed sidebar, matching open_ at its start.
        timeline_->gotoFrameAndPlay(0, 30, true);
    }
    arrow_ = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(root_, "LeftAct_dir"));
    // A flipped arrow means the reward panel is closed; showdetail reads this state back to decide
    // which way to toggle.
    if (arrow_) arrow_->setFlippedX(true);
    openButton_ = SocialNodes::widget(root_, "btn_tri");
    if (openButton_) {
        openButton_->setTouchEnabled(true);
        openButton_->addClickEventListener([this](engine::Ref* s) { openAndexit(s); });
    }
    if (engine::Widget* list = SocialNodes::widget(root_, "btn_list")) {
        list->setTouchEnabled(true);
        list->addClickEventListener([this](engine::Ref* s) { showdetail(s); });
    }
    // Stays hidden until a poll reply or a notification turns it visible.
    setVisible(false);
    joinRegistries();
    link();
    schedule([this](float dt) { timeUpdate(dt); }, 1.0f, "timeUpdate");
    // An interval of 0 runs on each frame, which the rolling jackpot number needs; the countdown
    // above needs only one step a second.
    schedule([this](float dt) { runlabel(dt); }, 0, "runlabel");
    return true;
}

// Called from both init and onEnter. The flag prevents a double registration on the first entry
// and lets a sidebar that left the scene register again when it returns.
void leftRank::joinRegistries() {
    if (registered_) return;
    registered_ = true;
    ZQNotification::add(this, &leftRank::MSG_SETVISIT, "N_LeftRankVisit");
    ZQNotification::add(this, &leftRank::MSG_SHOW, "N_LeftRankShow");
    ZQNotification::add(this, &leftRank::MSG_ONBACK, "N_ONBACK");
    wsController::getInstance()->setClient(kResult, this);
}

// The registries call back into this object, so it has to be out of all of them before it is
// destroyed. Pending requests go too, as their handlers capture this.
void leftRank::leaveRegistries() {
    if (!registered_) return;
    registered_ = false;
    ZQNotification::removeAll(this);
    ZQNetWorking::removeNetresquest(this);
    wsController::getInstance()->removeClient(this);
}

void leftRank::onEnter() {
    engine::Node::onEnter();
    joinRegistries();
    auto* touches = engine::TouchListener::create();
    touches->setSwallowTouches(true);
    // The return value decides whether the touch is swallowed here or travels on to the slot
    // machine below.
    touches->onTouchBegan = [this](engine::Touch* t) { return onTouchBagen(t); };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(touches, this);
}

void leftRank::onExit() {
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    leaveRegistries();
    engine::Node::onExit();
}

void leftRank::link() {
    // The machine may refuse a poll; then the open panel is not refreshed either.
    if (!machine_.askPoll()) return;
    post(this, ActivityRules::SidebarPoll, [this](engine::HttpResponse* r) { onPoll(r); });
    if (panel_) panel_->link();
}

void leftRank::timeUpdate(float) {
    const LeftRankMachine::Second s = machine_.tick(isVisible());
    // tick has already decided that a poll is due, so it is posted directly instead of asking
    // askPoll again through link.
    if (s.poll) post(this, ActivityRules::SidebarPoll, [this](engine::HttpResponse* r) { onPoll(r); });
    if (s.poll && panel_) panel_->link();
    SocialNodes::setText(root_, "txt_time", s.clock);
    // Hiding through the message handler cannot start a poll, since that happens only on turning
    // visible.
    if (s.hide) MSG_SETVISIT(engine::BoxedBool::create(false));
    if (auto* bar = dynamic_cast<engine::LoadingBar*>(SlotFunction::seekNodeByName(root_, "LeftAct_rate")))
        bar->setPercent(s.percent);
}

void leftRank::runlabel(float dt) {
    const unsigned before = machine_.jackpotShown();
    const bool due = machine_.frame(dt);
    // The text is rewritten only when the shown number changed, not on each frame.
    if (machine_.jackpotShown() != before)
        SocialNodes::setText(root_, "txt_jackpot", std::to_string(machine_.jackpotShown()));
    if (due) askResult();
}

void leftRank::askResult() {
    rapidjson::Document frame(rapidjson::kObjectType);
    // StringRef keeps a pointer without copying, which suits a constant like kResult. The answer
    // returns under the same name, the one registered with setClient.
    frame.AddMember("WebType", rapidjson::StringRef(kResult), frame.GetAllocator());
    wsController::getInstance()->sendMsg(kResult, frame);
}

void leftRank::onPoll(engine::HttpResponse* response) {
    // Changing visibility and posting can reach other code, so the sidebar is kept alive until the
    // loop ends.
    engine::RefPtr<leftRank> hold(this);
    rapidjson::Document doc;
    if (!readEnvelope(response, doc, "leftRank", true)) return;
    for (const auto& e : ReplyRead::httpParam(doc).GetArray()) {
        const LeftRankMachine::PollRow row = LeftRankMachine::PollRow::read(e);
        ZQMData* data = ZQMData::getInstance();
        // Runs before showRow, which compares the top entries with the machine's rank code.
        const LeftRankMachine::Applied applied = machine_.apply(row, data->getActivityWinShow());
        if (applied.setWinShow) data->setActivityWinShow(true);
        // If this turns a hidden sidebar visible it calls link, so one reply may lead to a further
        // poll when the machine allows it.
        MSG_SETVISIT(engine::BoxedBool::create(applied.visible));
        showRow(row);
    }
}

// A reply without a rank or without a top list leaves the corresponding texts as they were, rather
// than clearing them.
void leftRank::showRow(const LeftRankMachine::PollRow& row) {
    if (row.hasRank) setMyRank(row.myRankCode);
    if (!row.hasTop) return;
    for (int i = 0; i < 3; ++i) {
        engine::Node* line = SlotFunction::seekNodeByName(root_, "LeftAct_u_" + std::to_string(i));
        if (!line) continue;
        engine::Node* select = SlotFunction::seekNodeByName(line, "LeftAct_Select");
        // Lines without an entry are blanked, so nothing remains from a longer earlier list: with
        // two entries, the third line is emptied.
        if (i >= static_cast<int>(row.top.size())) {
            if (select) select->setVisible(false);
            for (const char* name : {"txt_u_rank", "txt_u_name", "txt_u_score"}) SocialNodes::setText(line, name, "");
            continue;
        }
        const LeftRankMachine::TopEntry& t = row.top[i];
        // The player's line is found by comparing rank codes as text. It is highlighted, and its
        // score is also copied to the player's own score field.
        const bool mine = t.rankCode == machine_.myRankCode();
        SocialNodes::setText(line, "txt_u_rank", "NO." + t.rankCode);
        if (select) select->setVisible(mine);
        SocialNodes::setText(line, "txt_u_name", t.userName);
        SocialNodes::setText(line, "txt_u_score", t.score);
        if (mine) SocialNodes::setText(root_, "txt_score", SlotFunction::convertEnNub(t.score));
    }
}

// Centres the rank text and its picture as one group. With a parent 200 wide, text 60 and picture
// 40, the group is 100 and starts at 50: the text covers 50 to 110 and the picture 110 to 150. The
// new text is set first because its width enters the sum.
void leftRank::setMyRank(const std::string& rank) {
    engine::Node* text = SlotFunction::seekNodeByName(root_, "txt_ranking");
    engine::Node* picture = SlotFunction::seekNodeByName(root_, "img_ranking");
    if (!text) return;
    SocialNodes::setText(root_, "txt_ranking", rank);
    text->setVisible(true);
    engine::Node* parent = text->getParent();
    const float textWidth = text->getContentSize().width * text->getScaleX();
    const float pictureWidth = picture ? picture->getContentSize().width * picture->getScaleX() : 0;
    const float group = textWidth + pictureWidth;
    const float left = parent ? (parent->getContentSize().width - group) / 2 : 0;
    const float y = parent ? parent->getContentSize().height / 2 : text->getPositionY();
    text->setAnchorPoint({0, 0.5f});
    text->setPosition(left, y);
    if (picture) {
        picture->setVisible(true);
        // Anchored at its right edge, so placing it at the group's end makes its left edge meet
        // the text.
        picture->setAnchorPoint({1, 0.5f});
        picture->setPosition(left + group, y);
    }
}

void leftRank::MSG_SETVISIT(engine::Ref* object) {
    auto* on = dynamic_cast<engine::BoxedBool*>(object);
    if (!on) return;
    // Read before setVisible, or the change from hidden to visible could not be seen.
    const bool wasHidden = !isVisible();
    setVisible(on->getValue());
    // Only turning a hidden sidebar visible polls, so a slow server is not polled back to back.
    if (on->getValue() && wasHidden) link();
}

void leftRank::MSG_SHOW(engine::Ref*) {
    if (shownOnce_) return;
    shownOnce_ = true;
    // Opens once in the sidebar's lifetime and closes itself 5 seconds after the opening slide. If
    // it is already open, the call has no effect.
    leftPanelVisiti(true, 5);
}

void leftRank::MSG_ONBACK(engine::Ref* object) {
    auto* back = dynamic_cast<engine::BoxedBool*>(object);
    if (!back) return;
    if (!back->getValue()) {
        ZQPlatform::HideActTimeNotification();
        return;
    }
    // Without time left there is nothing to announce. Otherwise the notification gets the
    // remainder: a total of 600 with 450 elapsed gives 150.
    if (machine_.total() <= machine_.elapsed()) return;
    rapidjson::Value rank(machine_.myRankCode().c_str(), static_cast<rapidjson::SizeType>(machine_.myRankCode().size()));
    ZQPlatform::ShowActTimeNotification(machine_.total() - machine_.elapsed(), ReplyRead::asInt(&rank),
                                        static_cast<int>(std::min<unsigned>(machine_.jackpotTarget(), 0x7fffffff)));
}

// Plays the slide once, then switches to the loop of the new state; a delay above 0 reverses the
// move afterwards. Asking for the current state returns at once, which leaves any pending timed
// reversal running.
void leftRank::leftPanelVisiti(bool open, float delay) {
    if (open == open_) return;
    open_ = open;
    // The reward panel hangs on the open sidebar, so closing takes it away first.
    // panelVisit(false) does not call back here, so the two cannot loop.
    if (!open) panelVisit(false);
    if (timeline_) {
        // Opening plays frames 35 to 85 and later loops 100 to 130; closing plays 135 to 185 and
        // returns to the loop from 0 to 30.
        if (open) timeline_->gotoFrameAndPlay(35, 85, false);
        else timeline_->gotoFrameAndPlay(135, 185, false);
    }
    // Cancels the steps of the previous move. Otherwise a tap 2 seconds into a 5 second showing
    // would close the sidebar while the old timer still waited to act on it.
    stopActionByTag(kSlideTag);
    std::vector<engine::FiniteTimeAction*> steps{
        engine::Delay::create(kSlideFrames * engine::Timeline::kFrameInterval), engine::Call::create([this, open] {
            if (!timeline_) return;
            if (open) timeline_->gotoFrameAndPlay(100, 130, true);
            else timeline_->gotoFrameAndPlay(0, 30, true);
        })};
    if (delay > 0) {
        steps.push_back(engine::Delay::create(delay));
        // The reversal passes a delay of 0, so it happens once and does not swing back again.
        steps.push_back(engine::Call::create([this, open] { leftPanelVisiti(!open, 0); }));
    }
    engine::Action* slide = engine::Sequence::create(steps);
    slide->setTag(kSlideTag);
    runAction(slide);
}

void leftRank::openAndexit(engine::Ref*) {
    clickSound();
    // A delay of 0 means a sidebar opened by hand stays open until something closes it.
    leftPanelVisiti(!open_, 0);
}

void leftRank::showdetail(engine::Ref*) {
    clickSound();
    panelVisit(arrow_ && arrow_->isFlippedX());
}

// Opening also opens the sidebar and then adds at most one panel; closing restores the arrow and
// button and slides the panel out.
void leftRank::panelVisit(bool open) {
    if (open) {
        leftPanelVisiti(true, 0);
        if (panel_) return;
        Act_Left_Panel* panel = Act_Left_Panel::create();
        if (!panel) return;
        if (arrow_) arrow_->setFlippedX(false);
        // Hidden while the panel is out, so the sidebar cannot be toggled by its button underneath
        // it.
        if (openButton_) openButton_->setVisible(false);
        panel->setPosition(kPanelAway, 0);
        addChild(panel, kPanelZ);
        panel->runAction(engine::Move::to(kPanelSlide, {0, 0}));
        panel_ = panel;
        return;
    }
    if (!panel_) return;
    if (arrow_) arrow_->setFlippedX(true);
    if (openButton_) openButton_->setVisible(true);
    Act_Left_Panel* going = panel_;
    // Cleared before the slide ends, so touches and polls already treat the panel as closed and a
    // new one can be created meanwhile.
    panel_ = nullptr;
    // Stops an unfinished slide in, which would otherwise pull against the slide out. Detach then
    // removes the node at the end.
    going->stopAllActions();
    going->runAction(engine::Sequence::create({engine::Move::to(kPanelSlide, {kPanelAway, 0}), engine::Detach::create()}));
}

bool leftRank::touchArea(const engine::Vec2& world) const {
    engine::Node* detail = SlotFunction::seekNodeByName(root_, "LeftAct_detail_bg");
    if (!detail || !detail->getParent()) return false;
    engine::Rect box = detail->getBoundingBox();
    // The bounding box is in the parent's space while touches arrive in world space, so its origin
    // is converted.
    box.origin = detail->getParent()->convertToWorldSpace(box.origin);
    if (engine::Node* foot = SlotFunction::seekNodeByName(root_, "img_bg_9")) {
        const float extra = foot->getContentSize().height * foot->getScaleY();
        // Stretches the box downwards over the foot picture and keeps its top: y 100 and height
        // 300 with a foot of 40 become y 60 and height 340, still ending at 400.
        box.origin.y -= extra;
        box.size.height += extra;
    }
    return box.containsPoint(world);
}

bool leftRank::onTouchBagen(engine::Touch* touch) {
    if (!touch || !isVisible()) return false;
    const engine::Vec2 at = touch->getLocation();
    // Remembered before panelVisit(false) clears panel_, so that the decision to take the touch
    // rests on the state when the finger came down.
    const bool panelOpen = panel_ != nullptr;
    if (LeftRankTouch::closesPanel(panelOpen, at.x)) panelVisit(false);
    return LeftRankTouch::takes(true, touchArea(at), panelOpen, at.x);
}

void leftRank::onWSMessage(const std::string& type, rapidjson::Document& document) {
    if (type != kResult) return;
    // The slot's result display and the notification run other code, so the sidebar is kept alive
    // until they return.
    engine::RefPtr<leftRank> hold(this);
    ZQMData* data = ZQMData::getInstance();
    const auto answer = LeftRankMachine::Answer::read(ReplyRead::socketParam(document));
    // The machine judges the answer against the stored win flag, and the steps below only carry
    // out its verdict. A result that is neither Win nor Lose shows nothing on the slot, and
    // neither does a sidebar created without one.
    const LeftRankMachine::Outcome out = machine_.answer(answer, data->getActivityWinShow());
    if (out.clearWinShow) data->setActivityWinShow(false);
    if (slot_ && out.result == LeftRankMachine::Result::Win)
        slot_->ShowActivityWin(answer.score, answer.prize, answer.bonus, answer.selfid);
    else if (slot_ && out.result == LeftRankMachine::Result::Lose)
        slot_->ShowActivityLose(answer.score, answer.total);
    if (out.showPropIcon) ZQNotification::post("N_SETPROPICONVISIT", engine::BoxedBool::create(true));
}
