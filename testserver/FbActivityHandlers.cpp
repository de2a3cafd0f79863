/*
 * Answers the room message about the points activity and keeps a point total per player. Asking
 * for the answer only reads that total; cascadeKeys is what raises it. The mutex is not recursive,
 * so a method that locks it must not be called while it is held. The registered handler holds a
 * shared pointer, so the object lives at least as long as the server keeps that handler.
 */
#include "testserver/FbActivityHandlers.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {
namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The two text fields go out as JSON strings, the three integers as JSON numbers.
struct RewardRow {
    int vipType, number, requirement;
    const char* name;
    const char* amazon;
};
// The starting row, a VIP chips row and a normal row with a $25 card.
constexpr RewardRow kRows[] = {{1, 0, 0, "0", "0"}, {1, 1, 500, "50000", "0"}, {0, 1, 800, "20000", "25"}};
} // namespace

std::shared_ptr<FbActivityHandlers> FbActivityHandlers::install(Server& server) {
    std::shared_ptr<FbActivityHandlers> self(new FbActivityHandlers());
    server.setMessageHandler("CheckFbActivity", [self](SocketPeer& p, const rapidjson::Document&) {
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            // Counted before the answer is sent, so whoever has received the answer finds it
            // counted. The block releases the lock first, because answerFor takes it again.
            ++self->answered_;
        }
        p.send(self->answerFor(p.join().userCode));
    });
    return self;
}

// Replaces the whole set instead of adding to it. Points already earned stay, and an empty set
// closes the activity at every level.
void FbActivityHandlers::setLevels(std::set<std::string> levels) {
    std::lock_guard<std::mutex> lock(mutex_);
    levels_ = std::move(levels);
}

bool FbActivityHandlers::isOpen(const std::string& level) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return levels_.count(level) > 0;
}

void FbActivityHandlers::setSecondsLeft(int seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    secondsLeft_ = seconds;
}

void FbActivityHandlers::setCode(std::string code) {
    std::lock_guard<std::mutex> lock(mutex_);
    code_ = code.empty() ? "0001" : std::move(code);
}

int FbActivityHandlers::points(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = points_.find(userCode);
    // A player without a cascade so far reads as 1200 and is not stored by the lookup.
    return it == points_.end() ? kStartPoints : it->second;
}

int FbActivityHandlers::answered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answered_;
}

std::vector<std::pair<std::string, long long>> FbActivityHandlers::cascadeKeys(const std::string& userCode,
                                                                                const std::string& level) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A level outside the set earns no points and adds no keys.
    if (!levels_.count(level)) return {};
    // emplace stores the start value only for a new player, so the first cascade answer carries
    // 1200 + 20 = 1220 and the second 1240.
    auto it = points_.emplace(userCode, kStartPoints).first;
    it->second += kPointsPerStep;
    return {{"activityIntegra", it->second}, {"activityEndTime", secondsLeft_}};
}

std::string FbActivityHandlers::answerFor(const std::string& userCode) const {
    // Read before the lock below is taken, because points locks the same mutex.
    const int mine = points(userCode);
    std::string code;
    int left = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        code = code_;
        left = secondsLeft_;
    }
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    w.Key("WebType");
    w.String("CheckFbActivity");
    w.Key("code");
    w.String(code.c_str());
    w.Key("msg");
    w.String("");
    w.Key("param");
    w.StartObject();
    if (code == "0001") {
        w.Key("activityIntegra");
        w.Int(mine);
        w.Key("activityEndTime");
        w.Int(left);
        w.Key("isOpenOrdinary");
        w.Int(1);
        w.Key("fbstr");
        w.StartArray();
        for (const RewardRow& r : kRows) {
            w.StartObject();
            w.Key("VipType");
            w.Int(r.vipType);
            w.Key("number");
            w.Int(r.number);
            w.Key("Requirement");
            w.Int(r.requirement);
            w.Key("RewardName");
            w.String(r.name);
            w.Key("RewardAmazon");
            w.String(r.amazon);
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
    w.EndObject();
    return buf.GetString();
}

} // namespace testserver
