#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "testserver/Server.h"

namespace testserver {

// The daily sign-in page "signed.asp" and the daily tasks page
// "getTaskList.asp". Both require the request signature. The sign-in keeps,
// per account, whether today's reward was taken and credits today's chips
// once; the calendar is a seven-day cycle, today day "2".
class RewardPages {
public:
    static constexpr long long kTodayChips = 5000;
    static constexpr int kTaskTime = 229;

    enum class Calendar {
        Normal,
        CannotReceive,    // "isCanReceive" "0"
        CodesOneToSeven,  // days "1" to "7", today "3"
        TodayFreeSpins,   // today chips and free spins in level 2
        PropPath,         // day "4"'s prop "rewardNumber" "../x"
        NoCode,           // an envelope without "code"
        ParamObject,      // "param" an object
    };
    enum class Tasks {
        Normal,
        Time230,     // "taskTime" 230
        EmptySilver, // "silverStr" []
    };

    static std::shared_ptr<RewardPages> install(Server& server);

    // The next `times` calendars (access type 0) take `shape`.
    void setCalendar(Calendar shape, int times = 1);
    // The shape every task list takes from now on, and which tiers' rewards are received.
    void setTasks(Tasks shape);
    void setReceived(bool bronze, bool silver, bool gold);
    bool taken(const std::string& userCode) const;

    // The default calendar's "signedReward_Array" as JSON (every value a text).
    static std::string calendarRewards(Calendar shape);

private:
    explicit RewardPages(Server& server) : server_(server) {}
    Reply signIn(const Request& r);
    Reply taskList(const Request& r);

    Server& server_;
    mutable std::mutex mutex_;
    std::map<std::string, bool> taken_;
    std::vector<std::pair<Calendar, int>> calendars_;
    Tasks tasks_ = Tasks::Normal;
    bool received_[3] = {true, false, false};
};

} // namespace testserver
