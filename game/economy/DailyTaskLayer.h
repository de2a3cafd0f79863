/*
 * Declares a ZQShowLayer panel that keeps the parsed reply, the tier on show and the countdown as
 * members, so that the button handler, the reply handler and the timer tick work on the same
 * state. Tasks and rewards are passed to its row builders as DailyTaskRules types, which need no
 * scene.
 */
#pragma once
#include <rapidjson/document.h>

#include "engine/core/Geometry.h"
#include "game/economy/DailyTaskRules.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpClient;
class HttpResponse;
class ListView;
class Text;
}

// The daily tasks panel: the three tiers (bronze, silver, gold) of
// "getTaskList.asp" with the player's progress, each tier's reward, and the
// countdown to the next refresh, after which it asks again.
class DailyTaskLayer : public ZQShowLayer {
public:
    static constexpr const char* kLayout = "DailyTask/DailyTaskLayer.csb";
    static constexpr const char* kSheet = "DailyTask/DailyTask.plist";
    static constexpr const char* kPage = "getTaskList.asp";
    static constexpr int kDialogZ = 3;
    static constexpr float kRowWidth = 630, kRowHeight = 96, kWrapWidth = 541;

    static DailyTaskLayer* create();
    bool init() override;

    void link();
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    void ChangeIndex(int tier);
    void BtnChangeIndex(engine::Ref* sender);
    void TimeUpadte(float dt);
    void updateTLabel();
    void reLoadSize();
    void onClose(engine::Ref* sender);

    int getShownTier() const { return shown_; }
    int getCountdown() const { return countdown_; }
    engine::ListView* getList() const { return list_; }

    DailyTaskLayer();

protected:
    // Protected, so outside code can neither delete a panel nor keep one on the stack.
    ~DailyTaskLayer() override;
    void _Load() override;
    void ActionCallBack() override;

private:
    void showFailure(bool connectionLost, const std::string& msg);
    void addTaskRow(int number, const DailyTaskRules::Task& task);
    void showReward(const DailyTaskRules::Tier& tier);

    engine::Node* root_ = nullptr;
    engine::Text* time_ = nullptr;
    engine::ListView* list_ = nullptr;
    // Owns the memory of the values in it, so a reference into it must not be kept across the next
    // parse.
    rapidjson::Document param_;
    // -1 is none of the tiers 0 to 2 that DailyTaskRules::tierKey knows, so it differs from
    // bronze.
    int shown_ = -1;
    int countdown_ = -1;
    engine::Size bgSize_, listSize_;
    engine::Node* top_ = nullptr;
    engine::Node* bg_ = nullptr;
};
