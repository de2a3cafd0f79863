/*
 * Shows one player's profile and carries out the actions on it: befriend, remove, like, give, join
 * and, on the own panel, changing name, head and mood. init wires the layout and asks for the
 * record, which JsonDate spreads over the widgets. Later actions go by HTTP through post, or for
 * add and like inside a level by web socket through sendRoom, and their answers update the same
 * widgets. The page registers itself for requests, notifications and socket messages, and must
 * leave all three before it goes away.
 */
#include "game/social/UserInfo_Profile.h"

#include "engine/net/HttpResponse.h"
#include "engine/scene/RadialProgress.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/TextField.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/framework/net/wsController.h"
#include "game/social/PlayerRecord.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/social/SocialScreens.h"
#include "game/social/UserInfo_Main.h"
#include "game/ui/HeadFrame.h"
#include "game/ui/NetSprite.h"
#include "game/ui/ShaderEffect.h"
#include "game/ui/ZQUIButton.h"

using engine::Widget;

namespace {
constexpr const char* kSelf = "UserInfo_Profile";
const engine::Color4B kGreyText{150, 150, 150, 255};
const engine::Color4B kWhiteText{255, 255, 255, 255};
// Decides the route of an action: a current level other than 0 sends add and like by socket, and
// makes the join button do nothing.
bool inLevel() { return ZQMData::getInstance()->getCurrentLevels() != 0; }
} // namespace

UserInfo_Profile* UserInfo_Profile::create(UserInfo_Main* main) {
    return engine::createAutoreleased<UserInfo_Profile>(main);
}

UserInfo_Profile::~UserInfo_Profile() { leaveRegistries(); }

// The registries call back into this object through plain pointers, so this runs on exit and again
// in the destructor, which also covers a page that never entered the scene.
void UserInfo_Profile::leaveRegistries() {
    ZQNetWorking::removeNetresquest(this);
    ZQNotification::removeAll(this);
    wsController::getInstance()->removeClient(this);
}

void UserInfo_Profile::onExit() {
    leaveRegistries();
    UserInfo_Child::onExit();
}

bool UserInfo_Profile::init(UserInfo_Main* main) {
    layout_ = loadPage(main, kLayout);
    // Leaving here comes before any registration or request, so a page without its layout has
    // nothing pending.
    if (!layout_) return false;
    const bool own = main_->isOwn();

    frameImage_ = SlotFunction::seekNodeByName(layout_, "img_head_frame");
    if (frameImage_) {
        frame_ = HeadFrame::create();
        if (frame_) {
            // Adapting to the image's own size must be off first, or the size set on the next line
            // would not hold.
            frame_->ignoreContentAdaptWithSize(false);
            frame_->setContentSize(frameImage_->getContentSize());
            frame_->setPosition(SlotFunction::getContentPoint(frameImage_, {0.5f, 0.5f}));
            frameImage_->addChild(frame_);
        }
        if (auto* image = dynamic_cast<Widget*>(frameImage_)) {
            image->setTouchEnabled(true);
            // Only the own head opens the head picker; on another player's panel the image takes
            // touches but has no listener.
            if (own)
                image->addTouchEventListener([this](engine::Ref*, Widget::TouchEventType type) {
                    if (type == Widget::TouchEventType::Ended) onHeadTouch();
                });
        }
    }
    if (auto* mood = dynamic_cast<engine::TextField*>(SlotFunction::seekNodeByName(layout_, "textField_Mood"))) {
        mood->setEnabled(own);
        mood->setTouchEnabled(own);
        if (own) {
            mood->setTextColor(kGreyText);
            // The text is white while being edited and grey at rest. Ending the edit sends the
            // mood, whether or not the text has changed.
            mood->addEventListener([this, mood](engine::Ref*, engine::TextField::EventType type) {
                if (type == engine::TextField::EventType::AttachWithIME) mood->setTextColor(kWhiteText);
                else if (type == engine::TextField::EventType::DetachWithIME) {
                    mood->setTextColor(kGreyText);
                    ChangeMood();
                }
            });
        }
    }
    if (engine::Node* icon = SlotFunction::seekNodeByName(layout_, "sp_head_icon")) icon->setVisible(own);
    if (Widget* name = SocialNodes::pressable(layout_, "btn_changeName")) {
        name->setVisible(own);
        name->addClickEventListener([this](engine::Ref* s) { onNameWrite(s); });
    }
    // Pairs each button name with its member function, so that one loop can set up the five
    // buttons. They are hidden on the own panel, and a name the layout lacks is skipped.
    struct Action {
        const char* name;
        void (UserInfo_Profile::*handler)(engine::Ref*);
    };
    const Action actions[] = {{"btn_add", &UserInfo_Profile::addFriend},
                              {"btn_remove", &UserInfo_Profile::removeFriend},
                              {"btn_join", &UserInfo_Profile::onJoinCallback},
                              {"btn_gift", &UserInfo_Profile::givemenuCallback},
                              {"btn_likes", &UserInfo_Profile::likemenuCallback}};
    for (const Action& a : actions) {
        auto* button = dynamic_cast<engine::Button*>(SlotFunction::seekNodeByName(layout_, a.name));
        if (!button) continue;
        button->setVisible(!own);
        button->setTouchEnabled(true);
        ZQUIButton(button).ChangeImgToEffect(ImgPressed, ShaderBloom);
        // The like button gets no grey disabled look here; its waiting state is drawn by the
        // cooldown overlay made below.
        if (a.handler != &UserInfo_Profile::likemenuCallback) ZQUIButton(button).ChangeImgToEffect(ImgDisabled, ShaderGrey);
        auto handler = a.handler;
        button->addClickEventListener([this, handler](engine::Ref* s) { (this->*handler)(s); });
    }
    likes_ = SocialNodes::widget(layout_, "btn_likes");
    if (likes_) {
        // The sheet is loaded before the overlay is built, because the overlay names one of its
        // frames.
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kLikeSheet);
        likeOverlay_ = SocialNodes::cooldownOverlay(likes_, kLikeFrame);
    }
    // On the own panel, head and name can change while the page is open, so two notifications
    // refresh them from ZQMData. head_ stays null until a record with a head has arrived, hence
    // the check.
    if (own) {
        ZQNotification::add(
            this,
            [this](engine::Ref*) {
                if (head_) head_->LoadWithNet(ZQMData::getInstance()->headCode, true, NetSprite::Head);
            },
            "NSETHEAD");
        ZQNotification::add(
            this, [this](engine::Ref*) { SocialNodes::setText(layout_, "txt_name", ZQMData::getInstance()->userName); },
            "N_SETNAME");
    }
    // Answers to these two message types come back to onWSMessage, so the page must be registered
    // before sendRoom is used.
    wsController* ws = wsController::getInstance();
    ws->setClient(SocialRequests::kAddFriendMessage, this);
    ws->setClient(SocialRequests::kLikeMessage, this);

    main_->ShowLoading(true);
    ZQNetWorking::link_post(this, SocialRequests::kInformation,
                            SocialRequests::information(0, main_->getSeeUserCode()), "init",
                            [this](engine::HttpClient* c, engine::HttpResponse* r) { onLoadHttpRequestCompleted(c, r); });
    return true;
}

// The tag is copied into the callback and tells onHttpRequestCompleted which action was answered.
// Pass overlay as false only for "mood": the handler hides the overlay for every other tag.
void UserInfo_Profile::post(const std::string& page, const std::string& body, const std::string& tag, bool overlay) {
    if (overlay) main_->ShowLoading(true);
    ZQNetWorking::link_post(this, page, body, tag,
                            [this, tag](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(tag, r); });
}

// Sends an action through the level's socket and starts a timer for the answer. Either the answer
// or the timer ends the wait: answerArrived clears the flag and the timer, while a timer that
// fires with the flag still set hides the overlay and shows the connection-lost dialog.
void UserInfo_Profile::sendRoom(const std::string& type) {
    main_->ShowLoading(true);
    waitingRoom_ = true;
    wsController::getInstance()->sendMsg(type, SocialRequests::roomMessage(type, main_->getSeeUserCode()));
    // A lost answer must not leave the panel behind the overlay.
    scheduleOnce(
        [this](float) {
            if (!waitingRoom_) return;
            waitingRoom_ = false;
            main_->ShowLoading(false);
            main_->showConnectionLost();
        },
        SocialRequests::kAnswerWait, kAnswerKey);
}

void UserInfo_Profile::answerArrived() {
    waitingRoom_ = false;
    unschedule(kAnswerKey);
    main_->ShowLoading(false);
}

void UserInfo_Profile::addFriend(engine::Ref*) {
    if (inLevel()) sendRoom(SocialRequests::kAddFriendMessage);
    else post(SocialRequests::kInformation, SocialRequests::information(1, main_->getSeeUserCode()), "addfriend", true);
}

// Unlike adding, removal goes by HTTP inside a level too; there is no socket message for it here.
void UserInfo_Profile::removeFriend(engine::Ref*) {
    post(SocialRequests::kInformation, SocialRequests::information(3, main_->getSeeUserCode()), "remove", true);
}

void UserInfo_Profile::likemenuCallback(engine::Ref*) {
    if (inLevel()) sendRoom(SocialRequests::kLikeMessage);
    else
        post(SocialRequests::kInteractive, SocialRequests::like(main_->getSeeUserCode(), main_->getRoomCode()), "like",
             true);
}

void UserInfo_Profile::givemenuCallback(engine::Ref*) {
    post(SocialRequests::kInteractive, SocialRequests::give(main_->getSeeUserCode()), "give", true);
}

void UserInfo_Profile::onJoinCallback(engine::Ref*) {
    if (inLevel()) return;
    post(SocialRequests::kInformation, SocialRequests::information(4, main_->getSeeUserCode()), "join", true);
}

void UserInfo_Profile::onNameWrite(engine::Ref*) {
    SocialScreens::Args args;
    args.flag = true;
    main_->addDialogAndVisit(SocialScreens::create(SocialScreens::Screen::PetName, args));
}

void UserInfo_Profile::onHeadTouch() {
    main_->addDialogAndVisit(SocialScreens::create(SocialScreens::Screen::SelectHead));
}

// Sent without the overlay, so the player can go on using the panel while the mood is saved.
void UserInfo_Profile::ChangeMood() {
    auto* mood = dynamic_cast<engine::TextField*>(SlotFunction::seekNodeByName(layout_, "textField_Mood"));
    if (!mood) return;
    post(SocialRequests::kBaseInfo, SocialRequests::mood(main_->getSeeUserCode(), mood->getString()), "mood", false);
}

// The first load has its own handler because its reply holds records to display, not the result of
// an action. Each record in the array is applied in turn.
void UserInfo_Profile::onLoadHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    main_->ShowLoading(false);
    rapidjson::Document doc;
    if (!readReply(response, doc, kSelf)) return;
    for (const auto& record : ReplyRead::httpParam(doc).GetArray()) JsonDate(record);
}

void UserInfo_Profile::onHttpRequestCompleted(const std::string& tag, engine::HttpResponse* response) {
    // Notifications and panel calls below may lead to the page being dropped; this reference keeps
    // the object alive until the handler returns.
    engine::RefPtr<UserInfo_Profile> hold(this);
    if (tag != "mood") main_->ShowLoading(false);
    rapidjson::Document doc;
    if (!readReply(response, doc, kSelf)) return;
    // The server's text is shown for success and refusal alike, so this comes before the success
    // check, which would open a dialog instead.
    if (tag == "mood") {
        ZQPlatform::ShowMsg(ReplyRead::msg(doc));
        return;
    }
    if (!ReplyRead::isSuccess(doc)) {
        main_->showMessage(ReplyRead::msg(doc));
        return;
    }
    const rapidjson::Value& param = ReplyRead::httpParam(doc);
    if (tag == "addfriend" || tag == "remove") {
        // The buttons follow the action at once, without loading the record again: state "2" after
        // adding, "0" after removing.
        ChangeBtnType(tag == "addfriend" ? "2" : "0");
        // A former friend's friends are no longer shown.
        if (tag == "remove") main_->setFriend(false);
        for (const auto& element : param.GetArray())
            if (const rapidjson::Value* friends = ReplyRead::find(element, "myFriend"))
                ZQNotification::post("N_FRIENDREFRESH", engine::BoxedString::create(SocialNodes::toJson(*friends)));
        ZQPlatform::ShowMsg(ReplyRead::msg(doc));
    } else if (tag == "like") {
        for (const auto& element : param.GetArray()) applyLike(element);
    } else if (tag == "give") {
        SocialNodes::openGiftShop(param, main_->getSeeUserCode(), main_->getRoomCode(),
                                  [self = engine::RefPtr<UserInfo_Profile>(this)](const std::string& chips) {
                                      self->changeSeeMoney(chips);
                                  });
    } else if (tag == "join") {
        SocialNodes::joinFirst(param);
    }
}

void UserInfo_Profile::onWSMessage(const std::string& type, rapidjson::Document& document) {
    engine::RefPtr<UserInfo_Profile> hold(this);
    // Runs before any check, so a malformed or refused answer also stops the timer and uncovers
    // the panel. An answer without "code" is then ignored without a message.
    answerArrived();
    if (!document.IsObject() || !ReplyRead::has(document, "code")) return;
    if (!ReplyRead::isSuccess(document)) {
        main_->showMessage(ReplyRead::msg(document));
        return;
    }
    if (type == SocialRequests::kAddFriendMessage) {
        // The button changes on any successful answer, but the message is shown only when "param"
        // is an array.
        ChangeBtnType("2");
        const rapidjson::Value* param = ReplyRead::find(document, "param");
        if (param && param->IsArray()) ZQPlatform::ShowMsg(ReplyRead::msg(document));
    } else if (type == SocialRequests::kLikeMessage) {
        applyLike(ReplyRead::socketParam(document));
    }
}

// Starts the cooldown and the like animation from one answer, by HTTP or socket. Here "timeLimit"
// is the time remaining and "surplusTime" the full length: with 30 and 60, setLikeTime gets 30 of
// 60 seconds. If either is absent, the count and the animation are skipped as well.
void UserInfo_Profile::applyLike(const rapidjson::Value& answer) {
    const rapidjson::Value* full = ReplyRead::find(answer, "surplusTime");
    const rapidjson::Value* limit = ReplyRead::find(answer, "timeLimit");
    if (!full || !limit) return;
    setLikeTime(PlayerRecord::asSeconds(limit), PlayerRecord::asSeconds(full));
    likeCount_ = ReplyRead::getText(answer, "nowlikeNum");
    likeAni();
}

// Copies a record to the widgets field by field. Most fields carry a presence flag, so a record
// that lacks one leaves what the widget already shows.
void UserInfo_Profile::JsonDate(const rapidjson::Value& o) {
    const PlayerRecord r = PlayerRecord::read(o);
    hasRecord_ = true;
    if (r.hasExperience) {
        SocialNodes::setText(layout_, "txt_experience_lbl", r.experienceText);
        if (auto* bar = dynamic_cast<engine::LoadingBar*>(SlotFunction::seekNodeByName(layout_, "LoadingBar_experience")))
            bar->setPercent(r.experiencePercent);
    }
    if (r.hasVip)
        if (auto* bar = dynamic_cast<engine::LoadingBar*>(SlotFunction::seekNodeByName(layout_, "LoadingBar_vip")))
            bar->setPercent(r.vipPercent);
    if (r.hasLevel) SocialNodes::setText(layout_, "txt_level", r.level);
    if (r.hasVipLevel) {
        if (frame_) frame_->ChangeHeadFrame(r.vipLevel, 0);
        SocialNodes::setText(layout_, "txt_vip_level", r.vipLevel);
    }
    if (r.hasChips) SocialNodes::setText(layout_, "txt_chips", r.chips);
    if (r.hasSecond) SocialNodes::setText(layout_, "txt_icons", r.secondBalance);
    if (r.hasName) SocialNodes::setText(layout_, "txt_name", r.name);
    // The head in use is passed in and the result kept, because the "NSETHEAD" listener reloads
    // whatever head_ points to.
    if (r.hasHead && frameImage_) head_ = SocialNodes::framedHead(frameImage_, r.headCode, head_);
    // One does not befriend oneself: the own panel keeps its friend buttons hidden.
    if (r.hasFriendState && !main_->isOwn()) ChangeBtnType(r.friendState);
    if (r.hasLikes) {
        likeCount_ = r.likes;
        SocialNodes::setText(layout_, "txt_likes", r.likes);
    }
    // No presence flag guards this one, so each record sets the join button. Enabling governs
    // touches and brightness the look, so both are set.
    if (Widget* join = SocialNodes::widget(layout_, "btn_join")) {
        join->setEnabled(r.joinable);
        join->setBright(r.joinable);
    }
    if (r.hasOnline) SocialNodes::setText(layout_, "lbl_online_type", ZQMData::getInstance()->ReadXMl(r.onlineKey));
    // Same order as in applyLike: timeLimit is the remaining time, surplusTime the full one.
    if (r.hasCooldown) setLikeTime(r.timeLimit, r.surplusTime);
    if (r.hasMood)
        if (auto* mood = dynamic_cast<engine::TextField*>(SlotFunction::seekNodeByName(layout_, "textField_Mood")))
            mood->setString(r.mood);
    // The slot figures are not shown on this page; the panel keeps them along with the friend
    // flag.
    main_->setSlotData(r.isFriend, r.totalSpins, r.spinsWon, r.totalWinnings, r.biggestWin);
}

void UserInfo_Profile::changeSeeMoney(const std::string& text) { SocialNodes::setText(layout_, "txt_chips", text); }

void UserInfo_Profile::ChangeBtnType(const std::string& state) {
    SocialNodes::friendButtons(SocialNodes::widget(layout_, "btn_add"), SocialNodes::widget(layout_, "btn_remove"),
                               state);
}

// Nothing is drawn or scheduled when the cooldown does not start. Otherwise the call with 0 draws
// the overlay at once, as the first scheduled tick comes a second later.
void UserInfo_Profile::setLikeTime(float remaining, float full) {
    if (!cooldown_.start(remaining, full)) return;
    timeupdate(0);
    schedule([this](float dt) { timeupdate(dt); }, 1.0f, kLikeKey);
}

// Drawing follows the tick and comes before the stop, so the last tick still shows the finished
// state before the timer ends itself.
void UserInfo_Profile::timeupdate(float dt) {
    const bool running = cooldown_.tick(dt);
    SocialNodes::showCooldown(cooldown_, likeOverlay_, likes_);
    if (!running) unschedule(kLikeKey);
}

void UserInfo_Profile::setLikeNum() { SocialNodes::setText(layout_, "txt_likes", likeCount_); }

// The new count is written when the flight calls back, not when the answer arrives. setLikeNum
// reads likeCount_ at that moment, so applyLike must store the count before calling this.
void UserInfo_Profile::likeAni() {
    SocialNodes::likeFlight(likes_, SlotFunction::seekNodeByName(layout_, "info_like_icon"), [this] { setLikeNum(); });
}
