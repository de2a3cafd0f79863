#pragma once
#include <array>
#include <utility>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/scene/Node.h"
#include "game/framework/net/wsDelegate.h"
#include "game/slot/BannerQueue.h"
#include "game/slot/RequestQueue.h"
#include "game/slot/SeatMap.h"
#include "game/slot/WallPushes.h"

namespace engine {
class HttpClient;
class HttpResponse;
} // namespace engine
class Slot;
class SlotUserPel;

// The table's view of the other players and of the room's pushes: the six
// positions of a multi-seat table, the 60 s "Refresh" poll, the menu on a
// seated player, the table animations (likes, gifts, chips taken), and the
// request popups and banners that pushes feed. One per level; seats and the
// poll only in multi-seat levels.
class Customs_Wall : public engine::Node, public wsDelegate {
public:
    using txEffectMsg = RequestQueue::Request;
    static constexpr float kPollSeconds = 60.0f;
    static constexpr float kDailyChipsSeconds = 12.0f;
    static constexpr float kBannerSlide = 1.0f;
    static constexpr float kBannerStay = 7.0f;
    static constexpr float kAbsorbSeconds = 1.8f;
    static constexpr int kMenuTag = 7;
    static constexpr int kLikesZ = 5;
    static constexpr const char* kPollKey = "link";
    static constexpr const char* kRequestKey = "MSG_RequstSend";

    static Customs_Wall* create(Slot* slot);
    bool init(Slot* slot);

    void setRoomCode(const std::string& code) { roomCode_ = code; }
    void setCheckpoint(const std::string& level) { checkpoint_ = level; }
    void reloadUser(const std::vector<SlotUserPel*>& others, SlotUserPel* own, const std::string& ownPosition);
    void setUserData(const std::string& json);
    void setUserData(const rapidjson::Value& records);

    SlotUserPel* findUserbySeatsize(int position, bool includeFree) const;
    SlotUserPel* findUserbyUserCode(const std::string& code) const;
    int getUserCount() const;
    // The position of a seat in the list; -1 when it holds none.
    int positionOf(const SlotUserPel* seat) const;

    void showAbsorbUserEffect(int total, engine::Vec2 target);
    void showAbsorbUserEffect(int position, int amount);
    void showlikesAni(SlotUserPel* from, SlotUserPel* to);
    void ShowGiveGift(SlotUserPel* from, SlotUserPel* to, const std::string& giftCode, const std::string& prize,
                      const std::string& money);

    void onWSMessage(const std::string& type, rapidjson::Document& document) override;
    // One listener hears "CheckUserInfo", "SendAddFriend" and "SendClickLike"
    // after the wall: a popup asking about a player without taking the wall's
    // names. Not retained; the listener clears it before it goes.
    void setPlayerListener(wsDelegate* listener) { playerListener_ = listener; }
    wsDelegate* getPlayerListener() const { return playerListener_; }
    static bool isPlayerMessage(const std::string& type);

    void MSG_UserClick(engine::Ref* seat);
    void MSG_GiveGift(engine::Ref* text);
    void MSG_RequstSend(engine::Ref* object);
    void menuCallback(engine::Ref* button);
    void onMenuHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    void link(float elapsed);
    void MsgProcess();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // State, for the table and tests.
    int getJackpotNumber() const { return jackpot_; }
    bool areLikesAllowed() const { return likes_; }
    int getOwnPosition() const { return ownPosition_; }
    const std::string& getRoomCode() const { return roomCode_; }
    const std::string& getCheckpoint() const { return checkpoint_; }
    const RequestQueue& getRequests() const { return requests_; }
    const BannerQueue& getBanners() const { return banners_; }
    const std::array<engine::RefPtr<SlotUserPel>, SeatMap::kPositions>& getSeats() const { return seats_; }
    // Likes played at this table so far, and the positions of the last one.
    int getLikesPlayed() const { return likesPlayed_; }
    const std::pair<int, int>& getLastLike() const { return lastLike_; }
    // The banner node on show, if any.
    engine::Node* getBannerNode() const { return bannerNode_; }

protected:
    ~Customs_Wall() override;

private:
    void leaveRegistries();
    WallPushes::Model model() const;
    void apply(const WallPushes::Action& action);
    void enter(const WallPushes::Action& action);
    void showBanner();
    // Opens the popup of a request; false when none opened.
    bool openRequest(const txEffectMsg& request);
    void drainRequests();
    engine::Vec2 centreOf(SlotUserPel* seat) const;

    int jackpot_ = 0;
    std::string roomCode_;
    int ownPosition_ = -1;
    std::string checkpoint_;
    std::array<engine::RefPtr<SlotUserPel>, SeatMap::kPositions> seats_;
    RequestQueue requests_;
    bool likes_ = false;
    Slot* slot_ = nullptr;  // the owner; not retained
    BannerQueue banners_;
    engine::Node* bannerNode_ = nullptr;
    bool multi_ = false;
    bool polled_ = false;
    int likesPlayed_ = 0;
    std::pair<int, int> lastLike_{-1, -1};
    wsDelegate* playerListener_ = nullptr;
};
