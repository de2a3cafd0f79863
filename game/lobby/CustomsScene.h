#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Geometry.h"
#include "engine/widgets/Widget.h"
#include "game/lobby/LobbyRules.h"
#include "game/lobby/LobbyScreens.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQLayer.h"

class Customs_level;
namespace engine {
class HttpClient;
class HttpResponse;
}

// The lobby: header with the player's balances, picture, level and VIP level,
// the bottom tabs that switch the content area (rooms, rankings, friends,
// shop), the popup queue, the once-a-second tick while the rooms tab shows,
// and the back key. Rebuilt from every login reply.
class CustomsScene : public ZQLayer, private AlertDelegate {
public:
    using JackpotTable = std::unordered_map<int, LobbyRules::Jackpot>;
    struct QueueEntry {
        std::string name;  // for logs and tests
        std::function<void()> run;
    };

    // Content-area tags of the tab panels; the daily tasks panel's tag.
    static constexpr int kTagRooms = 20, kTagLeaders = 21, kTagFriends = 22, kTagShop = 23;
    static constexpr int kTagDailyTask = 25, kTagBusy = 14;
    static constexpr const char* kTickKey = "updateS";

    // Null when the view cannot be built.
    static CustomsScene* create(const rapidjson::Value& reply);
    virtual bool init(const rapidjson::Value& reply);

    void toLayerByIndex(int index);
    void retrieveData(const rapidjson::Value& reply);
    void start_layer();
    void updateS(float dt);
    void addLayer(engine::Node* node);
    void ShowFL();
    void showGiftBag(engine::Ref* sender);
    void ShowSignInLayer();
    void ShowOffline();
    void showDailyTask();
    void mailremind(bool on);
    void Newfeiends(const std::string& count);
    void Layer_close(const std::string& tab);
    void Jump();
    void toShop(engine::Ref* sender);
    void toVipShop(engine::Ref* sender);
    void OnReturnCallback() override;

    // Popup queue: appends; runs the entry when asked and it is alone.
    void addCallbackList(QueueEntry entry, bool runIfIdle);
    // "N_LISTCALLBACK": the queue steps 0.1 s later (callbacklistNext).
    void MSG_CallbackList(engine::Ref* sender);
    // Drops the entry that has ended and runs the next one.
    void callbacklistNext(float dt);
    // The poll "scatterinfo.asp" and its reply (CustomsScenePoll.cpp).
    void sendPoll();
    void onReloadHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);

    void onEnterTransitionDidFinish() override;
    void onEnter() override;
    void onExit() override;

    // World position of the header's chip label, where reward coins fly.
    static engine::Vec2 Point_Money;

    // State, read by the room panel and by tests.
    const std::string& getCurrentTab() const { return currentTab_; }
    bool isVipPage() const { return vipPage_; }
    int getWheelCountdown() const { return wheelCountdown_; }
    int getOfflineChips() const { return offlineChips_; }
    bool getKeptMailRemind() const { return keptMail_; }
    // The room panel drops the kept mail badge when the mail list opens.
    void clearKeptMailRemind() { keptMail_ = false; }
    const JackpotTable& getJackpots() const { return jackpots_; }
    JackpotTable& jackpots() { return jackpots_; }
    std::vector<std::string> getQueueNames() const;
    int getPollRequests() const { return pollRequests_; }
    // Poll answers that arrived (any body), and polls that failed in transport.
    int getPollReplies() const { return pollReplies_; }
    int getPollFailures() const { return pollFailures_; }
    // A "0002" reply ended the polls for the rest of the lobby's life.
    bool arePollsStopped() const { return pollsStopped_; }
    int getPollCounter() const { return pollCounter_.value(); }
    bool isTicking() const;
    std::vector<SignInRewardRow>& signInRows() { return signInRows_; }
    void setWheelCountdown(int seconds) { wheelCountdown_ = seconds; }
    engine::Node* getRootLayout() const { return rootLayout_; }
    engine::Node* getContent() const { return content_; }
    Customs_level* getRoomPanel() const;

    CustomsScene() = default;

protected:
    ~CustomsScene() override;

private:
    bool buildView();
    void bindTab(const char* name);
    void onTabTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void switchTab(const std::string& tab);
    void jumpTo(engine::Ref* object);
    void showOwnPanel();
    void startBonusIcon();
    // "N_OpenBenefi": collects the offline chips as their dialog does, without it.
    void collectOfflineChips();
    void onOfflineChipsCollected(engine::HttpResponse* response);
    void showMoney();
    void observe();
    void unobserve();
    void addRoomPanel(int z);
    // Adds a screen that came back from its seam with the Part's placement.
    void addScreen(engine::Node* screen, int z, int tag = -1);
    // A queue entry's dialog (z-order `z`) whose leaving moves the queue on,
    // while the lobby lives; without a dialog the queue moves on at once.
    void addQueuedDialog(engine::Node* dialog, int z);
    void applyPoll(const LobbyRules::PollReply& reply);
    void queueInvitation(const LobbyRules::Invitation& invitation);
    void queueTaskBanner(const LobbyRules::TaskNews& task);
    void slideBanner(engine::Node* banner);
    void showTakenOver(const std::string& msg);
    void onOK(engine::Ref* sender) override;
    void onCancel(engine::Ref* sender) override;
    engine::Node* find(const std::string& name) const;

    bool vipPage_ = false;
    int wheelCountdown_ = -1;
    JackpotTable jackpots_;
    engine::Node* rootLayout_ = nullptr;  // a child
    engine::Node* content_ = nullptr;     // inside the layout
    std::string currentTab_;
    bool headerStarted_ = false;
    LobbyRules::PollCounter pollCounter_;
    int unreadMail_ = 0;
    engine::Node* effects_ = nullptr;   // a child when its class exists
    engine::Node* headPicture_ = nullptr;
    std::deque<QueueEntry> queue_;
    std::vector<SignInRewardRow> signInRows_;
    int offlineChips_ = 0;
    bool keptMail_ = false;
    int pollRequests_ = 0;
    bool pollsStopped_ = false;
    int pollReplies_ = 0, pollFailures_ = 0;
    bool observing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
