/*
 * Answers the daily sign-in and task list pages with fixed rewards whose JSON shape a test can
 * change. Both pages first check the user code against its "md5" and refuse with "0005" on a
 * mismatch. Sign-in either shows the calendar or claims the day's chips, which marks the user in
 * taken_ and raises the balance kept by the server. The setters and the page handlers share their
 * state under mutex_, and the handlers copy what they need before building a reply.
 */
#include "testserver/RewardPages.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {

namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

struct Entry {
    const char* code;
    const char* type;
    const char* number;
    const char* other;  // null: no "rewardOther"
};

// Two layouts exist: one entry for each code "1" to "7", or codes "0" to "6" where "2" appears
// twice, giving that day two rewards. signIn has to name today's code in the same numbering.
std::vector<Entry> entries(RewardPages::Calendar shape) {
    using C = RewardPages::Calendar;
    if (shape == C::CodesOneToSeven)
        return {{"1", "0", "5000", nullptr}, {"2", "0", "8000", nullptr}, {"3", "0", "5000", nullptr},
                {"4", "3", "2", nullptr},    {"5", "0", "10000", nullptr}, {"6", "4", "5", "1"},
                {"7", "0", "50000", nullptr}};
    std::vector<Entry> e{{"0", "0", "5000", nullptr}, {"1", "0", "8000", nullptr}, {"2", "0", "5000", nullptr}};
    // Swaps just the second reward of code "2", the day signIn reports as today.
    if (shape == C::TodayFreeSpins) e.push_back({"2", "1", "2", "10"});
    else e.push_back({"2", "2", "3", nullptr});
    e.push_back({"3", "1", "2", "10"});
    e.push_back({"4", "4", shape == C::PropPath ? "../x" : "5", "1"});
    e.push_back({"5", "3", "2", nullptr});
    e.push_back({"6", "0", "50000", nullptr});
    return e;
}

void text(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

// An other of 0 means the "otherNum" key is left out.
void task(Writer& w, const char* name, int type, int ask, int reached, int other) {
    w.StartObject();
    text(w, "taskname", name);
    w.Key("type");
    w.Int(type);
    w.Key("ask");
    w.Int(ask);
    w.Key("gearNum");
    w.Int(reached);
    if (other) {
        w.Key("otherNum");
        w.Int(other);
    }
    w.EndObject();
}

void reward(Writer& w, const char* prop, const char* chips, bool received) {
    w.StartObject();
    text(w, "rewardPropType", prop);
    text(w, "rewardChips", chips);
    w.Key("isReceive");
    w.Int(received ? 1 : 0);
    w.EndObject();
}
} // namespace

// Each handler holds a shared pointer, so the pages outlive the caller's copy.
std::shared_ptr<RewardPages> RewardPages::install(Server& server) {
    std::shared_ptr<RewardPages> pages(new RewardPages(server));
    server.setPageHandler("signed.asp", [pages](const Request& r) { return pages->signIn(r); });
    server.setPageHandler("getTaskList.asp", [pages](const Request& r) { return pages->taskList(r); });
    return pages;
}

// Shapes queue up and are used in order, each for the given number of calendar views; after the
// last one views return to Normal. A count of 0 or less still serves one view.
void RewardPages::setCalendar(Calendar shape, int times) {
    std::lock_guard<std::mutex> lock(mutex_);
    calendars_.emplace_back(shape, times);
}

void RewardPages::setTasks(Tasks shape) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_ = shape;
}

// One set of flags for all users, unlike taken_, which is kept by user code.
void RewardPages::setReceived(bool bronze, bool silver, bool gold) {
    std::lock_guard<std::mutex> lock(mutex_);
    received_[0] = bronze;
    received_[1] = silver;
    received_[2] = gold;
}

bool RewardPages::taken(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = taken_.find(userCode);
    return it != taken_.end() && it->second;
}

// Gives the bare array as text, which signIn pastes into its object unescaped.
std::string RewardPages::calendarRewards(Calendar shape) {
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartArray();
    for (const Entry& e : entries(shape)) {
        w.StartObject();
        text(w, "rewardCode", e.code);
        text(w, "rewardType", e.type);
        text(w, "rewardNumber", e.number);
        if (e.other) text(w, "rewardOther", e.other);
        w.EndObject();
    }
    w.EndArray();
    return buf.GetString();
}

Reply RewardPages::signIn(const Request& r) {
    const std::string user = r.value("userCode");
    if (user.empty() || r.value("md5") != server_.signatureFor(user)) return Reply::envelope("0005", "signature refused");
    Calendar shape = Calendar::Normal;
    bool taken = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        taken = taken_[user];
        // Only a signed calendar view uses up a queued shape; claims and refused requests leave
        // the queue alone.
        if (r.value("accessType") == "0" && !calendars_.empty()) {
            shape = calendars_.front().first;
            if (--calendars_.front().second <= 0) calendars_.erase(calendars_.begin());
        }
    }
    if (r.value("accessType") == "1") {
        if (taken) return Reply::envelope("0005", "Already signed in today");
        {
            std::lock_guard<std::mutex> lock(mutex_);
            taken_[user] = true;
        }
        // The balance is read and written through the server with mutex_ released, and the new
        // total goes back as text.
        const long long balance = server_.balance(user) + kTodayChips;
        server_.setBalance(user, balance);
        return Reply::envelope("0001", "", "[{\"totalMoney\":\"" + std::to_string(balance) + "\"}]");
    }
    if (r.value("accessType") != "0") return Reply::envelope("0005", "unknown access type");
    const std::string today = shape == Calendar::CodesOneToSeven ? "3" : "2";
    // CannotReceive changes the flag shown here, while a claim goes by taken_ alone.
    const bool canTake = !taken && shape != Calendar::CannotReceive;
    const std::string object = "{\"signNum\":\"" + today + "\",\"isCanReceive\":\"" + (canTake ? "1" : "0") +
                               "\",\"signedReward_Array\":" + calendarRewards(shape) + "}";
    // The two odd shapes are written by hand: one lacks "code", the other gives "param" as a bare
    // object instead of an array of one.
    if (shape == Calendar::NoCode) return Reply::raw(200, "{\"msg\":\"\",\"param\":[" + object + "]}", "application/json");
    if (shape == Calendar::ParamObject)
        return Reply::raw(200, "{\"code\":\"0001\",\"msg\":\"\",\"param\":" + object + "}", "application/json");
    return Reply::envelope("0001", "", "[" + object + "]");
}

Reply RewardPages::taskList(const Request& r) {
    const std::string user = r.value("userCode");
    if (user.empty() || r.value("md5") != server_.signatureFor(user)) return Reply::envelope("0005", "signature refused");
    Tasks shape;
    bool received[3];
    {
        // Copying under the lock lets the JSON be built without holding it.
        std::lock_guard<std::mutex> lock(mutex_);
        shape = tasks_;
        for (int i = 0; i < 3; ++i) received[i] = received_[i];
    }
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    w.Key("taskTime");
    w.Int(shape == Tasks::Time230 ? 230 : kTaskTime);
    w.Key("bronzeStr");
    w.StartArray();
    // Each filled list holds its tasks first and its reward as the last element. This task is
    // complete at 10 of 10, the next stands at 2,500 of 10,000.
    task(w, "Spin 10 times", 1, 10, 10, 0);
    task(w, "Win 10,000 chips in this room", 4, 10000, 2500, 5);
    reward(w, "", "2000", received[0]);
    w.EndArray();
    w.Key("silverStr");
    w.StartArray();
    // EmptySilver drops the reward along with the task, leaving [].
    if (shape != Tasks::EmptySilver) {
        task(w, "Spin 50 times", 1, 50, 12, 0);
        reward(w, "0", "", received[1]);
    }
    w.EndArray();
    w.Key("goldStr");
    w.StartArray();
    task(w, "Play 30 spins in Egyptian Treasure", 2, 30, 3, 6);
    reward(w, "4", "50000", received[2]);
    w.EndArray();
    w.EndObject();
    Reply reply = Reply::envelope("0001", "", "[]");
    // Replaces the envelope's body because "param" is an object here; the "[]" passed above is
    // discarded and the reply's other fields are kept.
    reply.body = std::string("{\"code\":\"0001\",\"msg\":\"\",\"param\":") + buf.GetString() + "}";
    return reply;
}

} // namespace testserver
