#pragma once
#include <string>

#include <rapidjson/document.h>

#include "engine/core/Ref.h"
#include "game/framework/net/wsDelegate.h"
#include "game/social/LikeCooldown.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
class RadialProgress;
class Widget;
} // namespace engine
class Customs_Wall;
class HeadFrame;
class NetSprite;

// A one-page player popup: the shown player's record and the actions on that
// player. In the lobby everything is HTTP. In a level the record, the friend
// request and the like go over the room socket under names the table's wall
// owns, so the popup hears their answers as the wall's listener while it is on
// the stage, never by taking the names; a room answer that does not come
// within SocialRequests::kAnswerWait gives up with the connection-lost dialog.
class UserDetail : public ZQShowLayer, public AlertDelegate, public wsDelegate {
public:
    static constexpr const char* kLayout = "quorvel/UserDetail.ExportJson";
    static constexpr const char* kSheet = "quorvel/UserDetail0.plist";
    static constexpr const char* kLikeFrame = "detail_btn_likes.png";
    static constexpr const char* kLikeKey = "updatelike";
    static constexpr const char* kCheckMessage = "CheckUserInfo";
    static constexpr const char* kAddMessage = "SendAddFriend";
    static constexpr const char* kLikeMessage = "SendClickLike";
    static constexpr int kBusyTag = 2;
    static constexpr int kBusyZ = 5;
    static constexpr int kDialogZ = 6;
    static constexpr int kChipsMode = 7, kLikesMode = 5;

    // `refreshParent`: the parent is the friends screen, whose strip a successful add rebuilds.
    static UserDetail* create(const std::string& userCode, bool refreshParent = false);
    bool init(const std::string& userCode, bool refreshParent);

    void setRoomCode(const std::string& code) { roomCode_ = code; }
    void setParentType(int type) { parentType_ = type; }
    // Asks for the record of `userCode`; the popup does so when it first enters the stage.
    void link(const std::string& userCode);

    void ChangeBtnType(const std::string& state);
    void addFriend(engine::Ref* sender);
    void removeFriend(engine::Ref* sender);
    void likemenuCallback(engine::Ref* sender);
    void givemenuCallback(engine::Ref* sender);
    void onJoinCallback(engine::Ref* sender);
    void likeAni();
    void timeupdate(float dt);
    void setLikeTime(float remaining, float full);
    void setLikeNum();
    // A chips text (a BoxedString) for the chips label.
    void MSG_seeUserTotalMoney(engine::Ref* text);
    void onLoadByJsonData(const rapidjson::Value& record);

    void onWSMessage(const std::string& type, rapidjson::Document& document) override;
    void onHttpRequestCompleted(const std::string& tag, engine::HttpResponse* response);
    void onOK(engine::Ref* dialog) override;

    const std::string& getUserCode() const { return userCode_; }
    const std::string& getRoomCode() const { return roomCode_; }
    int getParentType() const { return parentType_; }
    const std::string& getLikeCount() const { return likeCount_; }
    const LikeCooldown& getCooldown() const { return cooldown_; }
    engine::Node* getLayout() const { return layout_; }
    engine::RadialProgress* getLikeOverlay() const { return likeOverlay_; }
    bool hasRecord() const { return hasRecord_; }

    UserDetail();

protected:
    ~UserDetail() override;
    void onEnter() override;
    void onExit() override;

private:
    using ZQShowLayer::init;
    using ZQShowLayer::initWithColor;
    void post(const std::string& page, const std::string& body, const std::string& tag);
    void sendRoom(const std::string& type);
    void showBusy(bool roomAnswer);
    void applyLike(const rapidjson::Value& answer);
    void showNumber(const char* label, const std::string& digits, int mode, bool comma);
    void leaveRegistries();

    std::string userCode_;
    std::string roomCode_;
    int parentType_ = 0;
    bool refreshParent_ = false;
    bool linked_ = false;
    bool hasRecord_ = false;
    std::string likeCount_;
    LikeCooldown cooldown_;
    engine::Node* layout_ = nullptr;
    HeadFrame* frame_ = nullptr;
    engine::Node* frameImage_ = nullptr;
    NetSprite* head_ = nullptr;
    engine::Widget* likes_ = nullptr;
    engine::RadialProgress* likeOverlay_ = nullptr;
    engine::RefPtr<Customs_Wall> wall_;  // whose listener this popup is, while on the stage
};
