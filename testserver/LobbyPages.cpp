/*
 * Answers the login page and the lobby poll, and lets tests shape both replies. A login finds or
 * makes the account for a device, applies the current overrides and writes the reply; a poll
 * checks the signature, takes the next queued shape and writes the matching objects. Accounts,
 * overrides and queued shapes sit in one State behind one mutex, while balances are kept by the
 * server. Both handlers copy what they need under the lock and build their JSON after releasing
 * it.
 */
#include "testserver/LobbyPages.h"

#include <map>
#include <mutex>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {

// The mutex guards the other fields. Login fills both maps together, so a user code found in
// byDevice has an entry in accounts.
struct LobbyPages::State {
    struct Account {
        std::string userCode;
        std::string userName = "player";
        std::string roomList;
    };
    mutable std::mutex mutex;
    std::map<std::string, std::string> byDevice;
    std::map<std::string, Account> accounts;
    // Used only while no account pages are shared; the first login then gets "100234" and the next
    // new device "100235".
    int nextUserCode = 100234;
    Overrides overrides;
    std::shared_ptr<AccountPages> shared;
    // Oldest first: polls are answered from the front and new shapes go to the back.
    std::vector<Poll> polls;
};

namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Both tables are indexed by level minus one and need 14 entries, the count that defaultRoomList
// loops over.
const long long kNeedMoney[] = {0,      5000,    20000,   50000,   100000,   200000,   300000,
                                500000, 800000,  1000000, 2000000, 5000000, 10000000, 20000000};
const int kMinBase[] = {100, 200, 500, 1000, 2000, 2500, 5000, 8000, 10000, 20000, 25000, 40000, 50000, 100000};

// Every key as text, or without "isVip", as a test asks.
std::string reshapeRooms(const std::string& list, bool asText, bool dropVip) {
    if (!asText && !dropVip) return list;
    rapidjson::Document doc;
    doc.Parse(list.data(), list.size());
    // An override may be text, an object or broken JSON on purpose, so whatever is not an array
    // goes out unchanged.
    if (doc.HasParseError() || !doc.IsArray()) return list;
    for (auto& room : doc.GetArray()) {
        if (!room.IsObject()) continue;
        // RemoveMember fills the gap with the last member, so the key order changes: in a default
        // room "lineNum" moves to second place. A room without the key is left as it is.
        if (dropVip) room.RemoveMember("isVip");
        if (!asText) continue;
        for (auto& m : room.GetObject()) {
            if (!m.value.IsNumber()) continue;
            // Whole numbers keep their plain form, such as "5000", while to_string gives other
            // numbers six decimals: 0.5 becomes "0.500000".
            std::string text = m.value.IsInt64() ? std::to_string(m.value.GetInt64()) : std::to_string(m.value.GetDouble());
            // The allocator makes the document copy the text, which is destroyed at the end of
            // this pass.
            m.value.SetString(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), doc.GetAllocator());
        }
    }
    rapidjson::StringBuffer buf;
    Writer w(buf);
    doc.Accept(w);
    return buf.GetString();
}
} // namespace

std::string LobbyPages::defaultRoomList() {
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartArray();
    for (int i = 0; i < 14; ++i) {
        const int level = i + 1;
        w.StartObject();
        w.Key("needMoney");
        w.Int64(kNeedMoney[i]);
        w.Key("isVip");
        w.Int(level >= 13 ? 1 : 0);
        w.Key("isLock");
        w.Int(level == 12 ? 1 : 0);
        w.Key("freeNum");
        w.Int(level == 1 ? 1 : 0);
        w.Key("minBase");
        w.Int(kMinBase[i]);
        w.Key("lineNum");
        w.Int(level == 3 ? 20 : level == 9 ? 30 : 25);
        w.EndObject();
    }
    w.EndArray();
    return buf.GetString();
}

LobbyPages::LobbyPages(Server& server) : server_(server), state_(std::make_shared<State>()) {}

std::shared_ptr<LobbyPages> LobbyPages::install(Server& server) {
    // The constructor is private, so make_shared could not call it. The handlers share ownership,
    // which lets a caller drop the returned pointer while the pages still answer.
    std::shared_ptr<LobbyPages> pages(new LobbyPages(server));
    server.setPageHandler("userender.asp", [pages](const Request& r) { return pages->login(r); });
    server.setPageHandler("scatterinfo.asp", [pages](const Request& r) { return pages->poll(r); });
    return pages;
}

int LobbyPages::offlineMoney() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->overrides.offlineMoney.value_or(0);
}

// Replaces the whole set instead of merging it, so a field left unset goes back to its default. A
// room list that a login has already stored on an account stays there.
void LobbyPages::set(const Overrides& overrides) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->overrides = overrides;
}

// Accounts made earlier keep their user codes; later logins from new devices get theirs from the
// shared pages.
void LobbyPages::shareAccounts(std::shared_ptr<AccountPages> accounts) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->shared = std::move(accounts);
}

std::string LobbyPages::roomListOf(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->accounts.find(userCode);
    return it == state_->accounts.end() ? "" : it->second.roomList;
}

std::string LobbyPages::userCodeFor(const std::string& mobileCode) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->byDevice.find(mobileCode);
    return it == state_->byDevice.end() ? "" : it->second;
}

Reply LobbyPages::login(const Request& r) {
    State::Account account;
    Overrides o;
    int vipLevel = 1;
    std::string head = "3";
    {
        // Held from the lookup to the copy, so two first logins from one device cannot make two
        // accounts. The mutex is not recursive: nothing called inside this block may come back to
        // a method here that locks it.
        std::lock_guard<std::mutex> lock(state_->mutex);
        o = state_->overrides;
        const std::string device = r.value("mobileCode");
        auto found = state_->byDevice.find(device);
        if (found == state_->byDevice.end()) {
            State::Account made;
            if (state_->shared) {
                made.userCode = state_->shared->openAccount(device);  // sets its starting balance
            } else {
                made.userCode = std::to_string(state_->nextUserCode++);
                server_.setBalance(made.userCode, kStartingChips);
            }
            made.roomList = defaultRoomList();
            state_->byDevice[device] = made.userCode;
            state_->accounts[made.userCode] = made;
            // The earlier search ended at end(), so the new entry has to be looked up before it is
            // used below.
            found = state_->byDevice.find(device);
        }
        State::Account& a = state_->accounts[found->second];
        // A missing or empty name keeps the one from an earlier login, or "player" on a new
        // account.
        if (r.has("userName") && !r.value("userName").empty()) a.userName = r.value("userName");
        // Stored on the account, so roomListOf and later logins still see it after the override
        // has been cleared.
        if (o.roomList) a.roomList = *o.roomList;
        account = a;
        vipLevel = state_->shared ? state_->shared->vipLevel(a.userCode) : 1;
        // What the player stored through the nickname and head-picture pages.
        if (state_->shared) {
            // Changes only the copy used for this reply; the account keeps the name from the login
            // request.
            if (std::string stored = state_->shared->storedName(a.userCode); !stored.empty())
                account.userName = stored;
            if (std::string code = state_->shared->headCode(a.userCode); !code.empty()) head = code;
        }
    }
    // Applied at every login while the override is set, and before the balance is read for
    // "totalMoney".
    if (o.balance) server_.setBalance(account.userCode, *o.balance);
    // Works on the copy, so the stored list keeps its numbers and its "isVip" keys.
    const std::string rooms = reshapeRooms(account.roomList, o.roomKeysAsText, o.dropIsVip);

    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartArray();
    w.StartObject();
    w.Key("userCode");
    w.String(account.userCode.c_str());
    w.Key("userName");
    w.String(account.userName.c_str());
    w.Key("touxingCode");
    w.String(head.c_str());
    w.Key("level");
    w.Int(5);
    w.Key("totalMoney");
    w.Int64(server_.balance(account.userCode));
    w.Key("telphoneSum");
    w.Int(12);
    w.Key("vipLevel");
    w.Int(vipLevel);
    w.Key("lastEmpiricValue");
    w.Int(340);
    w.Key("totalLevelValue");
    w.Int(1000);
    w.Key("invitationCode");
    w.String("K7Q2P9");
    w.Key("isFristFeedback");
    w.Int(o.feedbackGiven ? 0 : 1);
    // Closing the object here and opening another moves the keys that follow into a second element
    // of the same array.
    if (o.twoParamObjects) {
        w.EndObject();
        w.StartObject();
    }
    w.Key("isFirst");
    w.Int(o.firstLogin ? 1 : 0);
    w.Key("checkpoint");
    // The text goes in as it is, without a check, which lets a test send another JSON type or a
    // broken one. The array type given here is only for the writer's own bookkeeping.
    w.RawValue(rooms.c_str(), rooms.size(), rapidjson::kArrayType);
    w.Key("offlineMoney");
    w.Int(o.offlineMoney.value_or(0));
    w.Key("isShwoSign");
    w.Int(o.showSignIn ? 1 : 0);
    w.EndObject();
    w.EndArray();
    return Reply::envelope("0001", "", buf.GetString());
}

void LobbyPages::queuePoll(Poll shape) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->polls.push_back(shape);
}

namespace {
// Writes one complete object of the poll reply. The two-object shapes call it twice, with `second`
// set on the later call, so that the client can tell which object it read: "scratchJaskPot" is
// 1000000 in the first and 2000000 or absent in the second.
void pollObject(Writer& w, LobbyPages::Poll shape, bool second, long long balanceAfterTask) {
    using P = LobbyPages::Poll;
    auto text = [&w](const char* key, const char* value) {
        w.Key(key);
        w.String(value);
    };
    auto number = [&w](const char* key, long long value) {
        w.Key(key);
        w.Int64(value);
    };
    w.StartObject();
    text("HadRouletteTime", "0");
    if (!(shape == P::TwoParamObjects && second)) text("scratchJaskPot", second ? "2000000" : "1000000");
    text("noTreatmentFriendNum", shape == P::FriendRequest ? "1" : "0");
    text("UnreadNum", shape == P::UnreadRising ? "3" : "0");
    if (shape == P::Invitation || shape == P::TwoInvitations) {
        text("sendUserName", "Anna");
        text("sendUserCode", "100777");
        text("sendTouxiangCode", "5");
        text("sendCheckpointCode", "2");
        text("sendTablesize", "3");
    }
    w.Key("signedReward");
    w.StartArray();
    if (shape == P::SignedRewards) {
        w.StartObject();
        text("rewardType", "0");
        text("rewardNumber", "5000");
        text("rewardOther", "");
        w.EndObject();
        w.StartObject();
        text("rewardType", "2");
        text("rewardNumber", "3");
        w.EndObject();
    }
    auto reward = [&](const char* type, const char* number, const char* other) {
        w.StartObject();
        text("rewardType", type);
        text("rewardNumber", number);
        text("rewardOther", other);
        w.EndObject();
    };
    if (shape == P::EveryReward) {
        reward("0", "5000", "");
        reward("1", "3", "10");
        reward("2", "5", "");
        reward("3", "2", "");
        reward("4", "5", "");
    }
    if (shape == P::UnknownReward) reward("9", "1", "");
    w.EndArray();
    w.Key("checkpoint");
    w.StartArray();
    if (shape == P::Jackpots) {
        w.StartObject();
        text("checkpointCode", "3");
        text("jaskpot", "1250000");
        text("isOpen", "1");
        w.EndObject();
        w.StartObject();
        text("checkpointCode", "4");
        text("isOpen", "0");
        w.EndObject();
    }
    w.EndArray();
    w.Key("taskStr");
    w.StartArray();
    if (shape == P::TaskNews) {
        w.StartObject();
        number("backType", 1);
        number("type", 2);
        number("gearNum", 10);
        number("ask", 10);
        text("taskname", "Spin 10 times");
        number("gear", 1);
        number("number", 2);
        w.EndObject();
        w.StartObject();
        number("backType", 0);
        number("gear", 1);
        number("rewardChips", LobbyPages::kTaskRewardChips);
        number("rewardPropType", -1);
        // The caller has already credited the reward, so this is the stored balance: 125000 before
        // the poll shows as 130000.
        number("totalMoney", balanceAfterTask);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}
} // namespace

Reply LobbyPages::poll(const Request& r) {
    const std::string user = r.value("userCode");
    // Refused before the queue is touched, so a poll with a bad signature does not use up a shape
    // meant for the next good one.
    if (user.empty() || r.value("md5") != server_.signatureFor(user)) return Reply::envelope("0005", "signature refused");
    Poll shape = Poll::Default;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!state_->polls.empty()) {
            shape = state_->polls.front();
            state_->polls.erase(state_->polls.begin());
        }
    }
    // Leaves before the balance is read, since this reply carries no lobby data.
    if (shape == Poll::TakenOver) return Reply::envelope("0002", kTakenOverMsg);
    long long balance = server_.balance(user);
    if (shape == Poll::TaskNews) {
        // Credited once per queued TaskNews, before the body is written, so the reply and the
        // server agree.
        balance += kTaskRewardChips;
        server_.setBalance(user, balance);
    }
    rapidjson::StringBuffer buf;
    Writer w(buf);
    const bool two = shape == Poll::TwoParamObjects || shape == Poll::TwoInvitations;
    // Without the brackets the single object itself becomes "param".
    if (shape != Poll::ParamObject) w.StartArray();
    pollObject(w, shape, false, balance);
    if (two) pollObject(w, shape, true, balance);
    if (shape != Poll::ParamObject) w.EndArray();
    const std::string param = buf.GetString();
    // Put together by hand because the envelope helper takes a code, and this shape must have
    // none.
    if (shape == Poll::NoCode) return Reply::raw(200, "{\"msg\":\"\",\"param\":" + param + "}", "application/json");
    if (shape == Poll::ParamObject)
        return Reply::raw(200, "{\"code\":\"0001\",\"msg\":\"\",\"param\":" + param + "}", "application/json");
    return Reply::envelope("0001", "", param);
}

} // namespace testserver
