#pragma once
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/economy/SignInRules.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpClient;
class HttpResponse;
class ListView;
class Timeline;
class Widget;
}

// The daily sign-in calendar: one card per day of the cycle with its rewards,
// the days already taken marked, and today's rewards taken once through
// "signed.asp". Taking lifts today's card and plays its rewards back one by
// one (chips count up and fly, a level unlocks, free spins lead into their
// level). Leaving the stage posts "N_LISTCALLBACK" for the lobby's queue.
class SignIn : public ZQShowLayer {
public:
    static constexpr const char* kLayout = "SignIn/SignIn.csb";
    static constexpr const char* kSheet = "SignIn/Sign.plist";
    static constexpr const char* kSheetPicture = "SignIn/Sign.png";
    // The level pictures, shared with other lobby popups and kept for the run.
    static constexpr const char* kLevelSheet = "MainSelect/level_pictures.plist";
    static constexpr const char* kPage = "signed.asp";
    static constexpr int kBusyTag = 101, kDialogZ = 3;

    static SignIn* create();
    bool init() override;

    void link();
    void GetReward(engine::Ref* sender);
    void htppRequestCallBack(engine::HttpClient* client, engine::HttpResponse* response);
    void onHtppRequestCallBack(engine::HttpClient* client, engine::HttpResponse* response);
    void showDayItemTip(engine::Ref* sender, int day);
    void MoveToIndex(int index);
    void showGet();
    void EndByList();
    void showFree();
    void unLock();
    void showProp(const std::string& propType);
    void RefreshMoney(engine::Ref* sender);
    void jumpTo();
    static std::string getLevelPath(int level);
    void onOK(engine::Ref* dialog);

    bool isTaken() const { return taken_; }
    int getTodayIndex() const { return todayIndex_; }
    int getFreeLevel() const { return freeLevel_; }
    engine::Node* getLiftedCard() const { return lifted_.get(); }
    engine::ListView* getList() const { return list_; }
    const std::vector<SignInRules::Day>& getDays() const { return days_; }
    static SignInRules::Names names();

    SignIn();

protected:
    ~SignIn() override;
    void _Load() override;
    void onExit() override;

private:
    void showFailure(bool connectionLost, const std::string& msg, bool closeOnOk);
    void buildRow(size_t index, const SignInRules::Day& day, bool today, bool taken);
    void putRewardRows(engine::Node* card, const SignInRules::Day& day);
    void putCardPicture(engine::Node* card, const SignInRules::Day& day);
    void allowTake(bool allow);
    engine::Node* todayCard() const;
    void after(float seconds, std::function<void()> fn);

    engine::Widget* take_ = nullptr;   // "Sign_btn"
    engine::Widget* close_ = nullptr;  // "Sign_btn_close"
    engine::ListView* list_ = nullptr;
    int todayIndex_ = -1;
    bool taken_ = true;  // nothing can be taken before a calendar allows it
    engine::RefPtr<engine::Timeline> todayTimeline_;
    engine::RefPtr<engine::Node> lifted_;
    int freeLevel_ = -1;
    std::string totalMoney_;
    std::vector<SignInRules::Day> days_;
    std::vector<SignInRules::Reward> playback_;
};
