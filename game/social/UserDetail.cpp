/*
 * Shows one player's panel and runs its friend, like, gift and join actions. Queries go over HTTP
 * in the lobby, while in a level the record, add and like requests go through the room connection.
 * Either way showBusy() covers the panel until onHttpRequestCompleted() or onWSMessage() takes the
 * overlay off and routes the answer by its tag or type. Records end in onLoadByJsonData(), likes
 * in applyLike(). The panel registers with the network, the notifications and the table's wall,
 * and leaveRegistries() undoes all three.
 */
#include "game/social/UserDetail.h"

#include <cstdio>

#include "engine/net/HttpResponse.h"
#include "engine/scene/RadialProgress.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Text.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/framework/net/wsController.h"
#include "game/slot/Customs_Wall.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScene.h"
#include "game/social/FriendsLayer.h"
#include "game/social/PlayerRecord.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/ui/HeadFrame.h"
#include "game/ui/NetSprite.h"
#include "game/ui/ShaderEffect.h"
#include "game/ui/ZQLbl.h"
#include "game/ui/ZQUIButton.h"
#include "game/ui/csDialog.h"

using engine::Widget;

namespace {
constexpr const char* kSelf = "UserDetail";
// Chooses the route of a request: level 0 means HTTP, any other level means the room connection.
bool inLevel() { return ZQMData::getInstance()->getCurrentLevels() != 0; }

// The wall of the table on the screen, if any.
Customs_Wall* runningWall() {
    GameScene* root = GameScene::getInstance();
    // Each step can end in null: no root, a screen that is not a slot scene, a scene without a
    // slot. The caller then simply has no wall to listen on.
    auto* scene = root ? dynamic_cast<SlotScene*>(root->getCurrentScreen()) : nullptr;
    Slot* slot = scene ? scene->getSlot() : nullptr;
    return slot ? slot->getWall() : nullptr;
}

// "a/b": integers in a level, where the record carries numbers; the texts as sent in the lobby.
std::string experienceText(const rapidjson::Value& part, const rapidjson::Value& whole, bool numbers) {
    // Two 64-bit numbers need at most 41 characters with the slash, so they fit; longer texts are
    // cut at 63 characters by snprintf.
    char text[64];
    if (numbers)
        std::snprintf(text, sizeof text, "%lld/%lld", ReplyRead::asInt64(&part), ReplyRead::asInt64(&whole));
    else
        std::snprintf(text, sizeof text, "%s/%s", ReplyRead::asText(&part).c_str(), ReplyRead::asText(&whole).c_str());
    return text;
}
} // namespace

UserDetail::UserDetail() {
    setIntoActionByType(ActionMoveInLeft);
    setOutActionByType(ActionMoveOutRight);
}

UserDetail* UserDetail::create(const std::string& userCode, bool refreshParent) {
    return engine::createAutoreleased<UserDetail>(userCode, refreshParent);
}

UserDetail::~UserDetail() { leaveRegistries(); }

// Called from both onExit() and the destructor, so it has to be harmless the second time.
void UserDetail::leaveRegistries() {
    ZQNetWorking::removeNetresquest(this);
    ZQNotification::removeAll(this);
    // Clears the listener only while it is still this panel; another one may have registered
    // since, and it must keep its messages.
    if (wall_ && wall_->getPlayerListener() == this) wall_->setPlayerListener(nullptr);
    wall_.reset();
}

void UserDetail::onEnter() {
    ZQShowLayer::onEnter();
    if (inLevel()) {
        // The listener is set before link() below, because in a level the record comes back as a
        // room message and not as an HTTP reply.
        wall_ = runningWall();
        if (wall_) wall_->setPlayerListener(this);
    }
    // Skips the query when one was already started, either by an earlier entry or by a caller that
    // used link() directly.
    if (!linked_) link(userCode_);
}

void UserDetail::onExit() {
    leaveRegistries();
    ZQShowLayer::onExit();
}

bool UserDetail::init(const std::string& userCode, bool refreshParent) {
    if (!ZQShowLayer::init()) return false;
    userCode_ = userCode;
    refreshParent_ = refreshParent;
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return false;
    addChild(layout_);
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kSheet);
    SocialNodes::frameBackground(SlotFunction::seekNodeByName(layout_, "pel_bg"));

    frameImage_ = SlotFunction::seekNodeByName(layout_, "img_head_frame");
    // The picture frame is built only when the layout has a place for it, so frame_ may stay null
    // and is tested before later use.
    if (frameImage_ && (frame_ = HeadFrame::create())) {
        // Switches off sizing by the picture's own dimensions; otherwise the size set on the next
        // line would not hold.
        frame_->ignoreContentAdaptWithSize(false);
        frame_->setContentSize(frameImage_->getContentSize());
        frame_->setPosition(SlotFunction::getContentPoint(frameImage_, {0.5f, 0.5f}));
        frameImage_->addChild(frame_);
    }
    if (Widget* close = SocialNodes::pressable(layout_, "btn_close"))
        close->addClickEventListener([this](engine::Ref* s) { onClose(s); });
    struct Action {
        const char* name;
        void (UserDetail::*handler)(engine::Ref*);
    };
    const Action actions[] = {{"btn_addfriend", &UserDetail::addFriend},
                              {"btn_remove", &UserDetail::removeFriend},
                              {"btn_join", &UserDetail::onJoinCallback},
                              {"btn_give", &UserDetail::givemenuCallback},
                              {"btn_like", &UserDetail::likemenuCallback}};
    for (const Action& a : actions) {
        auto* button = dynamic_cast<engine::Button*>(SlotFunction::seekNodeByName(layout_, a.name));
        // A layout without one of these buttons still works; the missing one is skipped.
        if (!button) continue;
        button->setTouchEnabled(true);
        ZQUIButton(button).ChangeImgToEffect(ImgPressed, ShaderBloom);
        // The like button gets no grey disabled look, as its waiting time is shown by the cooldown
        // overlay made below.
        if (a.handler != &UserDetail::likemenuCallback) ZQUIButton(button).ChangeImgToEffect(ImgDisabled, ShaderGrey);
        // Copied to a local and captured by value, because the `actions` table is gone once init()
        // returns.
        auto handler = a.handler;
        button->addClickEventListener([this, handler](engine::Ref* s) { (this->*handler)(s); });
    }
    likes_ = SocialNodes::widget(layout_, "btn_like");
    likeOverlay_ = SocialNodes::cooldownOverlay(likes_, kLikeFrame);
    _LoadScene();
    return true;
}

// linked_ is set before anything is sent, so a later onEnter() does not ask again. The new code is
// stored first as well, since sendRoom() reads it from userCode_.
void UserDetail::link(const std::string& userCode) {
    linked_ = true;
    userCode_ = userCode;
    if (inLevel()) sendRoom(kCheckMessage);
    else post(SocialRequests::kInformation, SocialRequests::information(0, userCode_), "detail");
}

void UserDetail::showBusy(bool roomAnswer) {
    // Removes an overlay left from an earlier request, so that at most one with this tag exists
    // and a single removal in the answer handlers is enough.
    removeChildByTag(kBusyTag);
    // A room answer may never come: the overlay gives up then.
    SocialNodes::busy(this, kBusyZ, kBusyTag, "", roomAnswer ? SocialRequests::kAnswerWait : 0, [this] {
        SocialNodes::dialog(this, DialogConnectionLost, "", kDialogZ, [this](engine::Ref* d) { onOK(d); });
    });
}

void UserDetail::post(const std::string& page, const std::string& body, const std::string& tag) {
    showBusy(false);
    // The tag is captured by value because the reply arrives after this call has returned; it
    // tells the handler which request is being answered.
    ZQNetWorking::link_post(this, page, body, tag,
                            [this, tag](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(tag, r); });
}

void UserDetail::sendRoom(const std::string& type) {
    // The overlay goes up before the message is sent, so an answer always finds it there to
    // remove.
    showBusy(true);
    wsController::getInstance()->sendMsg(type, SocialRequests::roomMessage(type, userCode_));
}

void UserDetail::addFriend(engine::Ref*) {
    if (inLevel()) sendRoom(kAddMessage);
    else post(SocialRequests::kInformation, SocialRequests::information(1, userCode_), "addfriend");
}

// Uses HTTP in a level too, as does givemenuCallback(); only the record, add and like requests
// have a room message.
void UserDetail::removeFriend(engine::Ref*) {
    post(SocialRequests::kInformation, SocialRequests::information(3, userCode_), "remove");
}

void UserDetail::likemenuCallback(engine::Ref*) {
    if (inLevel()) sendRoom(kLikeMessage);
    else post(SocialRequests::kInteractive, SocialRequests::like(userCode_, roomCode_), "like");
}

void UserDetail::givemenuCallback(engine::Ref*) {
    post(SocialRequests::kInteractive, SocialRequests::give(userCode_), "give");
}

void UserDetail::onJoinCallback(engine::Ref*) {
    // Joining does nothing while the player is already in a level.
    if (inLevel()) return;
    post(SocialRequests::kInformation, SocialRequests::information(4, userCode_), "join");
}

void UserDetail::onHttpRequestCompleted(const std::string& tag, engine::HttpResponse* response) {
    // Joining or refreshing the friends screen may remove this panel, and the reference keeps its
    // members valid until the handler ends.
    engine::RefPtr<UserDetail> hold(this);
    removeChildByTag(kBusyTag);
    rapidjson::Document doc;
    if (!SocialNodes::readAnswer(this, response, doc, kSelf, kDialogZ, [this](engine::Ref* d) { onOK(d); })) return;
    const rapidjson::Value& param = ReplyRead::httpParam(doc);
    // Handled ahead of the isSuccess() test, so records are applied without it and a reply with an
    // empty array changes nothing.
    if (tag == "detail") {
        for (const auto& record : param.GetArray()) onLoadByJsonData(record);
        return;
    }
    if (!ReplyRead::isSuccess(doc)) {
        SocialNodes::dialog(this, DialogTips, ReplyRead::msg(doc), kDialogZ, [this](engine::Ref* d) { onOK(d); });
        return;
    }
    if (tag == "addfriend" || tag == "remove") {
        // The button state follows at once from the request that succeeded, "2" after adding and
        // "0" after removing, without asking for the record again.
        ChangeBtnType(tag == "addfriend" ? "2" : "0");
        // Non-null only when the creator asked for a parent refresh, the request was an add, and
        // the parent really is the friends screen. In every other case the new list is posted as a
        // notification.
        auto* friends = refreshParent_ && tag == "addfriend" ? dynamic_cast<FriendsLayer*>(getParent()) : nullptr;
        for (const auto& element : param.GetArray()) {
            const rapidjson::Value* list = ReplyRead::find(element, "myFriend");
            if (!list) continue;
            // The friends screen below is rebuilt directly; any other one hears it.
            if (friends) friends->FriendrefreshView(*list);
            else ZQNotification::post("N_FRIENDREFRESH", engine::BoxedString::create(SocialNodes::toJson(*list)));
        }
        ZQPlatform::ShowMsg(ReplyRead::msg(doc));
    } else if (tag == "like") {
        for (const auto& element : param.GetArray()) applyLike(element);
    } else if (tag == "give") {
        // The callback owns a reference to the panel, so the shop can report new chips even after
        // the panel has left the stage.
        SocialNodes::openGiftShop(param, userCode_, roomCode_,
                                  [self = engine::RefPtr<UserDetail>(this)](const std::string& chips) {
                                      self->showNumber("lbl_money", chips, kChipsMode, true);
                                  });
    } else if (tag == "join") {
        SocialNodes::joinFirst(param);
    }
}

void UserDetail::onWSMessage(const std::string& type, rapidjson::Document& document) {
    engine::RefPtr<UserDetail> hold(this);
    removeChildByTag(kBusyTag);
    // The overlay is already gone at this point; a message that is no object or has no "code" is
    // then ignored without a dialog.
    if (!document.IsObject() || !ReplyRead::has(document, "code")) return;
    if (!ReplyRead::isSuccess(document)) {
        SocialNodes::dialog(this, DialogTips, ReplyRead::msg(document), kDialogZ, [this](engine::Ref* d) { onOK(d); });
        return;
    }
    if (type == kCheckMessage) {
        const rapidjson::Value* param = ReplyRead::find(document, "param");
        // The record may come as a single object or as an array of them, and both forms end in the
        // same loader.
        if (param && param->IsObject()) onLoadByJsonData(*param);
        else if (param && param->IsArray())
            for (const auto& record : param->GetArray()) onLoadByJsonData(record);
    } else if (type == kAddMessage) {
        ChangeBtnType("2");
        const rapidjson::Value* param = ReplyRead::find(document, "param");
        // The button changes on every successful add, but the message is shown only when "param"
        // is an array.
        if (param && param->IsArray()) ZQPlatform::ShowMsg(ReplyRead::msg(document));
    } else if (type == kLikeMessage) {
        applyLike(ReplyRead::socketParam(document));
    }
}

void UserDetail::onOK(engine::Ref* dialog) {
    // Removes only the dialog. The panel stays open after a refusal or a lost connection, so the
    // player can try again or close it.
    if (auto* node = dynamic_cast<engine::Node*>(dialog)) node->removeFromParent();
}

void UserDetail::applyLike(const rapidjson::Value& answer) {
    const rapidjson::Value* full = ReplyRead::find(answer, "surplusTime");
    const rapidjson::Value* limit = ReplyRead::find(answer, "timeLimit");
    // Both times are required: with either one missing the new count is not taken over and no
    // animation runs.
    if (!full || !limit) return;
    // Mind the names: "timeLimit" is used as the time still to wait and "surplusTime" as the full
    // span. With 30 and 60 the cooldown starts with 30 of 60 seconds left.
    setLikeTime(PlayerRecord::asSeconds(limit), PlayerRecord::asSeconds(full));
    // Stored before likeAni(), whose callback prints likeCount_.
    likeCount_ = ReplyRead::getText(answer, "nowlikeNum");
    likeAni();
}

void UserDetail::showNumber(const char* label, const std::string& digits, int mode, bool comma) {
    engine::Node* node = SlotFunction::seekNodeByName(layout_, label);
    // Only a bitmap label gets the `mode` and `comma` formatting; any other label shows the digits
    // exactly as given.
    if (auto* bitmap = dynamic_cast<engine::BitmapText*>(node))
        ZQLbl<engine::BitmapText>(bitmap).setStringNub(digits, mode, comma);
    else
        SocialNodes::setText(layout_, label, digits);
}

// Applies a record field by field. Each has... flag guards its own widgets, so a partial record
// leaves the rest of the panel as it was. The join button is the exception: it is set from
// `joinable` on every call.
void UserDetail::onLoadByJsonData(const rapidjson::Value& o) {
    const PlayerRecord r = PlayerRecord::read(o);
    hasRecord_ = true;
    if (r.hasExperience) {
        // Both lookups are dereferenced unchecked, so hasExperience must be true only when
        // "empiricValue" and "totalEmpiricValue" are both present.
        SocialNodes::setText(layout_, "lbl_curlevelvalue",
                             experienceText(*ReplyRead::find(o, "empiricValue"),
                                            *ReplyRead::find(o, "totalEmpiricValue"), inLevel()));
        if (auto* bar = dynamic_cast<engine::LoadingBar*>(SlotFunction::seekNodeByName(layout_, "Progress_level")))
            bar->setPercent(r.experiencePercent);
    }
    if (r.hasVip)
        if (auto* bar = dynamic_cast<engine::LoadingBar*>(SlotFunction::seekNodeByName(layout_, "Progress_vip")))
            bar->setPercent(r.vipPercent);
    if (r.hasLevel) SocialNodes::setText(layout_, "lbl_curlevel", r.level);
    if (r.hasVipLevel) {
        if (frame_) frame_->ChangeHeadFrame(r.vipLevel, 0);
        SocialNodes::setText(layout_, "lbl_vip_level", r.vipLevel);
    }
    if (r.hasChips) showNumber("lbl_money", r.chips, kChipsMode, true);
    if (r.hasSecond) showNumber("lbl_ship", r.secondBalance, kChipsMode, true);
    if (r.hasName) SocialNodes::setText(layout_, "lbl_name", r.name);
    // The previous head is handed in and replaced by the returned one, so head_ follows the
    // picture now in the frame.
    if (r.hasHead && frameImage_) head_ = SocialNodes::framedHead(frameImage_, r.headCode, head_);
    if (r.hasFriendState) ChangeBtnType(r.friendState);
    if (r.hasLikes) {
        likeCount_ = r.likes;
        setLikeNum();
    }
    if (Widget* join = SocialNodes::widget(layout_, "btn_join")) {
        // Enabled and bright change together, so a button that cannot be pressed also looks that
        // way.
        join->setEnabled(r.joinable);
        join->setBright(r.joinable);
    }
    // onlineKey is a key into the text table and not the words to show, hence the lookup.
    if (r.hasOnline) SocialNodes::setText(layout_, "lbl_online_type", ZQMData::getInstance()->ReadXMl(r.onlineKey));
    if (r.hasCooldown) setLikeTime(r.timeLimit, r.surplusTime);
}

void UserDetail::MSG_seeUserTotalMoney(engine::Ref* text) {
    // An argument that is not a BoxedString, null included, leaves the shown amount unchanged.
    if (auto* s = dynamic_cast<engine::BoxedString*>(text)) showNumber("lbl_money", s->getValue(), kChipsMode, true);
}

void UserDetail::ChangeBtnType(const std::string& state) {
    SocialNodes::friendButtons(SocialNodes::widget(layout_, "btn_addfriend"), SocialNodes::widget(layout_, "btn_remove"),
                               state);
}

void UserDetail::setLikeTime(float remaining, float full) {
    // When start() refuses the times, nothing is drawn or scheduled and the like button is left
    // alone.
    if (!cooldown_.start(remaining, full)) return;
    // Draws the starting state right away; the scheduled call would show it only a second later.
    timeupdate(0);
    schedule([this](float dt) { timeupdate(dt); }, 1.0f, kLikeKey);
}

void UserDetail::timeupdate(float dt) {
    const bool running = cooldown_.tick(dt);
    // Drawn before the stop test, so the final tick also updates the overlay and the button to
    // their finished state.
    SocialNodes::showCooldown(cooldown_, likeOverlay_, likes_);
    if (!running) unschedule(kLikeKey);
}

void UserDetail::setLikeNum() { showNumber("lbl_likeNum", likeCount_, kLikesMode, false); }

void UserDetail::likeAni() {
    // The number changes in the callback and not here, so the label keeps the old count until
    // likeFlight() calls back.
    SocialNodes::likeFlight(likes_, SlotFunction::seekNodeByName(layout_, "img_like_icon"), [this] { setLikeNum(); });
}
