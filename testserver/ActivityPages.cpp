/*
 * Answers tournament queries over a signed page and a room message, and keeps count of follow
 * prompts. A page request runs through shaped to rank; a "TTReward" message runs through result to
 * shapedResult, so the chosen wrong shape is applied last in both. Tournaments, seeded players,
 * prompts and the shape share one non-recursive mutex, so a method that locks must not be called
 * while it is held.
 */
#include "testserver/ActivityPages.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "testserver/PanelPages.h"

namespace testserver {
namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void str(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

// The page's pairs in order, "md5" last and matching the player's signature.
bool signedLast(const Server& server, const Request& r) {
    // The empty test must come first, because back() on an empty form is undefined.
    return !r.form.empty() && r.form.back().key == "md5" && PanelPages::signedBy(server, r);
}

// A room's reward table with its places, as both the sidebar and the room's
// ranking read it: the player's own place and six places, all strings.
void roomRanking(Writer& w) {
    w.StartObject();
    str(w, "myRankCode", "7");
    str(w, "myScore", "42000");
    str(w, "myReward", "20000");
    w.Key("limitRank");
    w.StartArray();
    const char* names[] = {"Bob", "Ann", "Cid", "Dee", "Eve", "Fay"};
    const long long rewards[] = {1000000, 500000, 250000, 100000, 50000, 20000};
    for (int i = 0; i < 6; ++i) {
        w.StartObject();
        str(w, "rankCode", std::to_string(i + 1));
        str(w, "userName", names[i]);
        str(w, "score", std::to_string(98000 - 9000 * i));
        str(w, "Reward", std::to_string(rewards[i]));
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

// Reads plain digits only; an empty text, a sign or any other character gives -1. Nine digits
// reach at most 999999999, which fits an int, so std::stoi cannot throw.
int number(const std::string& text) {
    if (text.empty() || text.size() > 9) return -1;
    for (char c : text)
        if (c < '0' || c > '9') return -1;
    return std::stoi(text);
}
} // namespace

std::shared_ptr<ActivityPages> ActivityPages::install(Server& server) {
    // The handlers share ownership, so the object lasts as long as the server keeps them.
    std::shared_ptr<ActivityPages> self(new ActivityPages(server));
    server.setPageHandler("getLimitActRank.asp", [self](const Request& r) { return self->shaped(r); });
    server.setMessageHandler("TTReward", [self](SocketPeer& p, const rapidjson::Document&) { self->result(p); });
    server.setMessageHandler("effects_FBfollow",
                             [self](SocketPeer& p, const rapidjson::Document& f) { self->followAnswer(p, f); });
    return self;
}

void ActivityPages::setMail(std::shared_ptr<MailPages> mail) {
    std::lock_guard<std::mutex> lock(mutex_);
    mail_ = std::move(mail);
}

void ActivityPages::setRunning(int level, int length, int left) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces whatever the room had, so a finished tournament starts running again.
    tournaments_[level] = Tournament{length, left, false, true};
}

void ActivityPages::setOver(int level, bool won) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Keeps the length of a tournament already set; a room without one gets a new entry with the
    // default 3600 seconds.
    Tournament& t = tournaments_[level];
    t.over = true;
    t.left = 0;
    t.won = won;
}

void ActivityPages::removeTournament(int level) {
    std::lock_guard<std::mutex> lock(mutex_);
    tournaments_.erase(level);
}

bool ActivityPages::hasTournament(int level) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tournaments_.count(level) > 0;
}

bool ActivityPages::isOpen(const std::string& level) const {
    const int n = number(level);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tournaments_.find(n);
    // A finished tournament counts as closed although it stays in the map.
    return it != tournaments_.end() && !it->second.over;
}

std::shared_ptr<MailPages> ActivityPages::seedPrizes(const std::string& user) {
    std::shared_ptr<MailPages> mail;
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        mail = mail_;
        // Without mail pages the player is not marked as seeded, so the records are still added
        // once the pages are set. The insert succeeds only the first time, which keeps the records
        // from being added twice.
        first = mail && seeded_.insert(user).second;
    }
    // The mail pages are called after the lock is released.
    if (first) {
        mail->addPrize(user, "881", kPrize, false);
        mail->addPrize(user, "880", 20000, true);
    }
    return mail;
}

Reply ActivityPages::rank(const Request& r) {
    if (!signedLast(server_, r)) return Reply::envelope("0005", "signature refused");
    const std::string user = r.value("userCode");
    const int kind = number(r.value("bigType"));
    const int level = number(r.value("checkpoint"));
    // Kinds 0 and 2 ignore the room, so only 1 and 3 need a readable one.
    if ((kind == 1 || kind == 3) && level < 0) return Reply::envelope("0002", "no room");
    rapidjson::StringBuffer buf;
    Writer w(buf);
    // Handled before the lock below is taken, because seedPrizes takes the same mutex.
    if (kind == 2) {
        const std::shared_ptr<MailPages> mail = seedPrizes(user);
        w.StartObject();
        w.Key("winList");
        w.StartArray();
        for (const auto& prize : mail ? mail->prizesOf(user) : std::vector<MailPages::Prize>{}) {
            w.StartObject();
            str(w, "selfid", prize.selfid);
            str(w, "checkpoint", std::to_string(kDefaultLevel));
            str(w, "checkpointName", "Lucky Seven");
            // The open prize shows place 2, the same place a winning "TTReward" result reports.
            str(w, "score", prize.dealt ? "5" : "2");
            str(w, "winMoney", std::to_string(prize.chips));
            str(w, "isDeal", prize.dealt ? "1" : "0");
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        return Reply::envelope("0001", "", buf.GetString());
    }
    // Held until the answer is built, since the loops and iterators below read the live map.
    std::lock_guard<std::mutex> lock(mutex_);
    w.StartArray();
    if (kind == 0) {
        for (const auto& [n, t] : tournaments_) {
            w.StartObject();
            str(w, "checkpoint", std::to_string(n));
            str(w, "checkpointName", n == kDefaultLevel ? "Lucky Seven" : "Room " + std::to_string(n));
            str(w, "jaskpot", std::to_string(kJackpot));
            str(w, "minBaseNum", "100");
            str(w, "lineNum", "25");
            str(w, "continueTime", std::to_string(t.length));
            // Finished tournaments stay in the list with no time left.
            str(w, "residualTime", std::to_string(t.over ? 0 : t.left));
            w.EndObject();
        }
    } else if (kind == 1) {
        auto it = tournaments_.find(level);
        // A room without a tournament is no error: the array stays empty and the code is still
        // "0001".
        if (it != tournaments_.end()) {
            const Tournament& t = it->second;
            w.StartObject();
            if (t.over) {
                str(w, "timeDifference", "0");
            } else {
                str(w, "continueTime", std::to_string(t.length));
                // Time already run, not time left: 3600 seconds with 600 left gives "3000".
                str(w, "MLeaveTime", std::to_string(t.length - t.left));
            }
            str(w, "jaskMoney", std::to_string(kJackpot));
            str(w, "myRankCode", "7");
            w.Key("limitRank");
            w.StartArray();
            const char* names[] = {"Bob", "Ann", "Cid"};
            for (int i = 0; i < 3; ++i) {
                w.StartObject();
                str(w, "rankCode", std::to_string(i + 1));
                str(w, "userName", names[i]);
                str(w, "score", std::to_string(98000 - 1000 * i));
                w.EndObject();
            }
            w.EndArray();
            w.EndObject();
        }
    } else if (kind == 3) {
        roomRanking(w);
    } else {
        // A missing or unreadable kind reads as -1 and ends here; the half-written array is simply
        // discarded.
        return Reply::envelope("0002", "unknown kind");
    }
    w.EndArray();
    return Reply::envelope("0001", "", buf.GetString());
}

// The room comes from the player's join data, not from the message. The tournament is copied under
// the lock, so a test may change or remove it while the frame is built.
void ActivityPages::result(SocketPeer& peer) {
    const JoinInfo& join = peer.join();
    Tournament t;
    bool over = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = tournaments_.find(number(join.level));
        if (it != tournaments_.end()) {
            t = it->second;
            over = t.over;
        }
    }
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    str(w, "WebType", "TTReward");
    // A running tournament and no tournament at all both answer "0003" with an empty "param".
    str(w, "code", over ? "0001" : "0003");
    str(w, "msg", over ? "" : "No result");
    w.Key("param");
    w.StartObject();
    if (over && t.won) {
        w.Key("score");
        w.Int(2);
        w.Key("isGetDrawn");
        w.Int(1);
        w.Key("myRewardMoney");
        w.Int64(kPrize);
        w.Key("selfid");
        // The same record seedPrizes adds as "881", here written as a number.
        w.Int(881);
        w.Key("propNewNum");
        w.Int(180000);
    } else if (over) {
        w.Key("score");
        w.Int(15);
        w.Key("isGetDrawn");
        w.Int(0);
        w.Key("TotalRewardMoney");
        w.Int64(kJackpot);
    }
    w.EndObject();
    w.EndObject();
    // Seeded before the frame goes out, so a client that reacts at once finds the prize in its
    // list.
    if (over && t.won) seedPrizes(join.userCode);
    peer.send(shapedResult(buf.GetString()));
}

void ActivityPages::setShape(Shape shape) {
    std::lock_guard<std::mutex> lock(mutex_);
    shape_ = shape;
}

// Copies the shape and releases the lock first, because rank locks for itself.
Reply ActivityPages::shaped(const Request& r) {
    Shape shape;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shape = shape_;
    }
    Reply reply = rank(r);
    // NoScore concerns only the room message, so the page stays unchanged.
    if (shape == Shape::Normal || shape == Shape::NoScore) return reply;
    if (shape == Shape::Array) {
        // Wraps the text without parsing it, so refusals are wrapped as well.
        reply.body = "[" + reply.body + "]";
        return reply;
    }
    rapidjson::Document doc;
    if (doc.Parse(reply.body.c_str(), reply.body.size()).HasParseError() || !doc.IsObject() || !doc.HasMember("param"))
        return reply;
    rapidjson::Value& param = doc["param"];
    if (shape == Shape::ZeroLength && param.IsArray()) {
        // Affects the live list and a running room's poll, the two answers that carry
        // "continueTime".
        for (auto& row : param.GetArray())
            if (row.IsObject() && row.HasMember("continueTime")) row["continueTime"].SetString("0");
    } else if (shape == Shape::NoPrizes && param.IsObject() && param.HasMember("winList")) {
        // Empties the array but keeps the "winList" key.
        param["winList"].Clear();
    }
    rapidjson::StringBuffer buf;
    Writer w(buf);
    doc.Accept(w);
    reply.body = buf.GetString();
    return reply;
}

std::string ActivityPages::shapedResult(const std::string& frame) const {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shape_ != Shape::NoScore) return frame;
    }
    rapidjson::Document doc;
    if (doc.Parse(frame.c_str(), frame.size()).HasParseError() || !doc.IsObject() || !doc.HasMember("param") ||
        !doc["param"].IsObject())
        return frame;
    // A result without "score", such as one for a running tournament, passes through with nothing
    // removed.
    doc["param"].RemoveMember("score");
    rapidjson::StringBuffer buf;
    Writer w(buf);
    doc.Accept(w);
    return buf.GetString();
}

void ActivityPages::offerFollow(const std::string& userCode) {
    // Counted before the push, so an immediate answer already finds its prompt open.
    followOffered(userCode);
    server_.sendToUser(userCode, R"({"WebType":"effects_FBfollow","code":"0001","msg":"","param":{}})");
}

void ActivityPages::followOffered(const std::string& userCode) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++prompts_[userCode];
}

void ActivityPages::followAnswer(SocketPeer& peer, const rapidjson::Document& frame) {
    FollowAnswer a;
    a.userCode = peer.join().userCode;
    // GetInt asserts on other types, so the type is tested first; a string "6" leaves -1.
    if (frame.IsObject() && frame.HasMember("prizeNumber") && frame["prizeNumber"].IsInt())
        a.prizeNumber = frame["prizeNumber"].GetInt();
    std::lock_guard<std::mutex> lock(mutex_);
    // A player who was never offered a prompt starts at 0, so the answer is recorded but not
    // accepted.
    int& open = prompts_[a.userCode];
    // After one offer, a 6 followed by a 7 gives one accepted and one unaccepted answer. Any other
    // number leaves the prompt open.
    if ((a.prizeNumber == 6 || a.prizeNumber == 7) && open > 0) {
        --open;
        a.accepted = true;
    }
    followAnswers_.push_back(a);
}

std::vector<ActivityPages::FollowAnswer> ActivityPages::followAnswers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return followAnswers_;
}

} // namespace testserver
