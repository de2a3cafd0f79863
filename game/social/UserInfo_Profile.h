#pragma once
#include <string>

#include <rapidjson/document.h>

#include "game/framework/net/wsDelegate.h"
#include "game/social/LikeCooldown.h"
#include "game/social/UserInfo_Child.h"

namespace engine {
class HttpClient;
class HttpResponse;
class RadialProgress;
class Widget;
} // namespace engine
class HeadFrame;
class NetSprite;
class UserInfo_Main;

// The panel's first page: the shown player's record and the actions on that
// player. In the lobby every action is HTTP; in a level the friend request and
// the like go over the room socket, and a room answer that does not come
// within SocialRequests::kAnswerWait gives up with the connection-lost dialog.
class UserInfo_Profile : public UserInfo_Child, public wsDelegate {
public:
    static constexpr const char* kLayout = "csUserInfo/csUserInfo_Profile.csb";
    static constexpr const char* kLikeSheet = "csUserInfo/csUserInfo_frames.plist";
    static constexpr const char* kLikeFrame = "csUserInfo/info_btn_likes.png";
    static constexpr const char* kLikeKey = "updatelike";
    static constexpr const char* kAnswerKey = "answerwait";

    static UserInfo_Profile* create(UserInfo_Main* main);
    virtual bool init(UserInfo_Main* main);

    void addFriend(engine::Ref* sender);
    void removeFriend(engine::Ref* sender);
    void likemenuCallback(engine::Ref* sender);
    void givemenuCallback(engine::Ref* sender);
    void onJoinCallback(engine::Ref* sender);
    void onNameWrite(engine::Ref* sender);
    void onHeadTouch();
    void ChangeMood();

    void onLoadHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    void onHttpRequestCompleted(const std::string& tag, engine::HttpResponse* response);
    void onWSMessage(const std::string& type, rapidjson::Document& document) override;
    void JsonDate(const rapidjson::Value& record);

    void changeSeeMoney(const std::string& text);
    void ChangeBtnType(const std::string& state);
    void timeupdate(float dt);
    void setLikeTime(float remaining, float full);
    void setLikeNum();
    void likeAni();

    engine::Node* getLayout() const { return layout_; }
    engine::RadialProgress* getLikeOverlay() const { return likeOverlay_; }
    const LikeCooldown& getCooldown() const { return cooldown_; }
    const std::string& getLikeCount() const { return likeCount_; }
    // A player record has been shown.
    bool hasRecord() const { return hasRecord_; }

    UserInfo_Profile() = default;

protected:
    ~UserInfo_Profile() override;
    void onExit() override;

private:
    using engine::Node::init;
    void post(const std::string& page, const std::string& body, const std::string& tag, bool overlay);
    void sendRoom(const std::string& type);
    void answerArrived();
    void leaveRegistries();
    // A like answer with both "timeLimit" and "surplusTime": the cool-down, the count and the animation.
    void applyLike(const rapidjson::Value& answer);

    engine::Node* layout_ = nullptr;
    HeadFrame* frame_ = nullptr;
    engine::Node* frameImage_ = nullptr;
    NetSprite* head_ = nullptr;
    engine::Widget* likes_ = nullptr;
    engine::RadialProgress* likeOverlay_ = nullptr;
    std::string likeCount_;
    LikeCooldown cooldown_;
    bool waitingRoom_ = false;
    bool hasRecord_ = false;
};
