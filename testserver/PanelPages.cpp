/*
 * Serves the social panels (player records, friends, requests, likes, moods, names and head
 * pictures) over HTTP pages and over three socket message types. Both ways work on one State, so a
 * like or request made on one is seen by the other. A fixed set of seeded players fills the lists;
 * any other user is given a friend and a waiting request when first touched. Balances live in the
 * server, and changed names and pictures go to the account pages if there are any. State's own
 * methods take no lock, so their callers must hold its mutex.
 */
#include "testserver/PanelPages.h"

#include <map>
#include <mutex>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {
namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// A fixed player. An empty table means the player sits nowhere, and an empty invitation means the
// player cannot be found by code.
struct Seed {
    std::string code, name, head, invitation, vipLevel = "1", level = "3";
    long long chips = 50000;
    bool online = true;
    std::string tableLevel, table;  // where the player sits, if anywhere
};

std::vector<Seed> seeds() {
    auto make = [](std::string code, std::string name, std::string head, std::string invitation,
                   std::string vip, std::string level, long long chips) {
        Seed s;
        s.code = std::move(code);
        s.name = std::move(name);
        s.head = std::move(head);
        s.invitation = std::move(invitation);
        s.vipLevel = std::move(vip);
        s.level = std::move(level);
        s.chips = chips;
        return s;
    };
    std::vector<Seed> out;
    out.push_back(make(PanelPages::kAlice, "Alice", "abc", "Q3ALC5", "2", "12", 150000));
    // Bob is the one seed with a table, so he is the one a friend can join.
    Seed bob = make(PanelPages::kBob, "Bob", "5", "B0BB05", "1", "8", 90000);
    bob.tableLevel = "1";
    bob.table = "3";
    out.push_back(bob);
    Seed dave = make(PanelPages::kDave, "Dave", "4", "D4VE77", "0", "2", 20000);
    // Being offline keeps Dave out of the online list, though his request still reaches new users.
    dave.online = false;
    out.push_back(dave);
    // Eleven players, enough with Alice and Bob to run past one page of twelve. The first gets
    // head 100240 % 12 + 1 = 5 and is the only one of them with an invitation code.
    for (int c = 100240; c <= 100250; ++c)
        out.push_back(make(std::to_string(c), "Player " + std::to_string(c), std::to_string(c % 12 + 1),
                           c == 100240 ? "P8KX41" : "", "0", "1", 10000));
    return out;
}

void str(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

Reply refused() { return Reply::envelope("0005", "signature refused"); }

// A page number of a form value, or -1.
int number(const std::string& text) {
    // Six digits at most keep stoi() within an int, so it cannot throw. "007" gives 7, while "-1",
    // "1a" and an empty value give -1.
    if (text.empty() || text.size() > 6) return -1;
    for (char c : text)
        if (c < '0' || c > '9') return -1;
    return std::stoi(text);
}
} // namespace

// The mutex is not recursive: code that holds it must use the methods here and not the PanelPages
// methods of the same name, which lock it again.
struct PanelPages::State {
    mutable std::mutex mutex;
    // Not changed after construction, so the pointers that seed() returns stay valid as long as
    // the state does.
    std::vector<Seed> seeds = testserver::seeds();
    std::map<std::string, std::set<std::string>> friends;  // by user; seeded on first use
    std::set<std::pair<std::string, std::string>> requests;  // (from, to)
    std::set<std::string> seededUsers;
    // Pairs are added and not taken out, so a user can like a given player once in the life of
    // this state.
    std::set<std::pair<std::string, std::string>> liked;     // (user, seen)
    std::map<std::string, int> likes;
    std::map<std::string, std::string> moods;

    // Returns null for any code outside the seeds, which is the normal case for a test's own user.
    // Callers supply defaults then.
    const Seed* seed(const std::string& code) const {
        for (const Seed& s : seeds)
            if (s.code == code) return &s;
        return nullptr;
    }
    // A player's first request gives Bob as friend and Dave's request.
    void touch(const std::string& user) {
        // The insert comes last so that an empty code or a seeded player is not recorded. For a
        // known user it reports false, so a friend who was removed does not come back.
        if (user.empty() || seed(user) || !seededUsers.insert(user).second) return;
        friends[user].insert(kBob);
        friends[kBob].insert(user);
        requests.insert({kDave, user});
    }
    bool isFriend(const std::string& a, const std::string& b) const {
        // find() is used because operator[] would add an empty entry and is not allowed in a const
        // method.
        auto it = friends.find(a);
        return it != friends.end() && it->second.count(b) > 0;
    }
    // Friendship is stored in both directions, and unfriend() removes both. Code that writes one
    // side alone would make two players' lists disagree.
    void befriend(const std::string& a, const std::string& b) {
        friends[a].insert(b);
        friends[b].insert(a);
    }
    void unfriend(const std::string& a, const std::string& b) {
        friends[a].erase(b);
        friends[b].erase(a);
    }
    std::string nameOf(const std::string& code) const {
        const Seed* s = seed(code);
        // Users outside the seeds share one name, and likewise one head and one VIP level below.
        return s ? s->name : "player";
    }
    std::string headOf(const std::string& code) const {
        const Seed* s = seed(code);
        return s ? s->head : "3";
    }
    std::string vipOf(const std::string& code) const {
        const Seed* s = seed(code);
        return s ? s->vipLevel : "1";
    }
    // [{"userName","touxiangCode","userCode","vipLevel"}...] of the user's friends.
    void writeFriends(Writer& w, const std::string& user) const {
        w.StartArray();
        auto it = friends.find(user);
        if (it != friends.end())
            for (const std::string& f : it->second) {
                w.StartObject();
                str(w, "userName", nameOf(f));
                str(w, "touxiangCode", headOf(f));
                str(w, "userCode", f);
                str(w, "vipLevel", vipOf(f));
                w.EndObject();
            }
        w.EndArray();
    }
};

// Needs a user code, an "md5" field and a match with the server's signature for that same code.
// The mail and ranking pages use this check too.
bool PanelPages::signedBy(const Server& server, const Request& r) {
    const std::string user = r.value("userCode");
    return !user.empty() && r.has("md5") && r.value("md5") == server.signatureFor(user);
}

PanelPages::PanelPages(Server& server, std::shared_ptr<AccountPages> accounts)
    : server_(server), accounts_(std::move(accounts)), state_(std::make_shared<State>()) {}

std::shared_ptr<PanelPages> PanelPages::install(Server& server, std::shared_ptr<AccountPages> accounts) {
    std::shared_ptr<PanelPages> self(new PanelPages(server, std::move(accounts)));
    // The seeds' chips are only starting values. Records and lists read the balance from the
    // server afterwards, so later changes show.
    for (const Seed& s : self->state_->seeds) server.setBalance(s.code, s.chips);
    server.addPicture("abc");  // Alice's head is a downloaded picture
    // Must run before this page's own handler is set below. Read afterwards, it would return that
    // handler, and interactive() would forward to itself without end. Pages that answer the other
    // request kinds therefore have to be installed earlier.
    self->otherInteractive_ = server.pageHandler("friendInteractive.asp");
    server.setPageHandler("friendInformation.asp", [self](const Request& r) { return self->information(r); });
    server.setPageHandler("friendInteractive.asp", [self](const Request& r) { return self->interactive(r); });
    server.setPageHandler("checkFriendsList.asp", [self](const Request& r) { return self->friendsList(r); });
    server.setPageHandler("chectGiftList.asp", [self](const Request& r) { return self->giftList(r); });
    server.setPageHandler("goldCardList.asp", [self](const Request& r) { return self->cardList(r); });
    server.setPageHandler("onlinePeople.asp", [self](const Request& r) { return self->online(r); });
    server.setPageHandler("userbaseinfo.asp", [self](const Request& r) { return self->baseInfo(r); });
    // The three types share one handler, which tells them apart by the frame's "WebType".
    for (const char* type : {"SendUserAddFriend", "SendUserClickLike", "CheckUserInfo"})
        server.setMessageHandler(type, [self](SocketPeer& p, const rapidjson::Document& f) { self->onMessage(p, f); });
    return self;
}

std::string PanelPages::mood(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->moods.find(userCode);
    return it == state_->moods.end() ? "" : it->second;
}

std::vector<std::string> PanelPages::friendsOf(const std::string& userCode) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Touching first means that asking for a new user's friends already finds Bob.
    state_->touch(userCode);
    auto it = state_->friends.find(userCode);
    if (it == state_->friends.end()) return {};
    return {it->second.begin(), it->second.end()};
}

bool PanelPages::answerRequest(const std::string& from, const std::string& to, bool accept) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->touch(to);
    // The pair is (sender, receiver), and erase() returns how many were removed, so an unknown or
    // already answered request gives false.
    if (!state_->requests.erase({from, to})) return false;
    if (accept) state_->befriend(from, to);
    return true;
}

std::string PanelPages::nameOf(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->nameOf(userCode);
}

std::string PanelPages::headOf(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->headOf(userCode);
}

bool PanelPages::isFriend(const std::string& userCode, const std::string& other) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Does not touch the user, so a new user is not yet Bob's friend here until some other call
    // has seeded them. requestPending() works the same way for Dave's request.
    return state_->isFriend(userCode, other);
}

bool PanelPages::requestPending(const std::string& from, const std::string& to) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->requests.count({from, to}) > 0;
}

void PanelPages::writeRecord(Writer& w, const std::string& user, const std::string& see, bool numbers) const {
    // The caller must hold the mutex. The writer has to be at a place where a value may follow,
    // because this adds one complete array: the HTTP page passes an empty buffer, the socket
    // handler has just written the "param" key.
    const State& s = *state_;
    // Numeric fields go as JSON numbers on the room socket, as decimal text over HTTP.
    auto num = [&](const char* key, long long value) {
        if (numbers) {
            w.Key(key);
            w.Int64(value);
        } else {
            str(w, key, std::to_string(value));
        }
    };
    // stoll() throws on text that is not a number, so the level and VIP level of every seed must
    // be digits.
    auto number = [](const std::string& text) { return std::stoll(text); };
    const Seed* seed = s.seed(see);
    const bool at = seed && !seed->table.empty();
    // From the asking user's side: 1 for a friend, 2 for a request the user has sent, 0 otherwise.
    // A request coming the other way does not show, and friendship wins over a request.
    const int state = s.isFriend(user, see) ? 1 : s.requests.count({user, see}) ? 2 : 0;
    auto liked = s.likes.find(see);
    // Alice starts from 7 likes and everyone else from 3, so two likes make 9 for Alice. The like
    // replies in interactive() and onMessage() repeat these bases and must stay equal to them.
    const int likes = (see == kAlice ? 7 : 3) + (liked == s.likes.end() ? 0 : liked->second);
    w.StartArray();
    w.StartObject();
    str(w, "userCode", see);
    str(w, "userName", s.nameOf(see));
    str(w, "touxiangCode", s.headOf(see));
    num("level", number(seed ? seed->level : "5"));
    num("vipLevel", number(s.vipOf(see)));
    num("totalmoney", server_.balance(see));
    num("telphoneNum", 12);
    num("empiricValue", 340);
    num("totalEmpiricValue", 1000);
    num("VIPExperience", 20);
    num("totalVIPExperience", 80);
    // A user's own record has its own value, 3, whatever the friend state is.
    num("ifFriend", see == user ? 3 : state);
    num("likeNum", likes);
    // Joining needs both a seeded table and friendship, the same test that request type "4" makes
    // below.
    num("isJoin", at && s.isFriend(user, see) ? 1 : 0);
    // A code outside the seeds counts as online.
    num("isOnling", !seed || seed->online ? 1 : 0);
    num("timeLimit", 0);
    num("surplusTime", 60);
    auto mood = s.moods.find(see);
    str(w, "concise", mood == s.moods.end() ? "" : mood->second);
    num("slotCount", 240);
    num("winningNum", 96);
    num("historyTotalMoney", 1200000);
    num("historyMaxMoney", 300000);
    w.EndObject();
    w.EndArray();
}

Reply PanelPages::information(const Request& r) {
    if (!signedBy(server_, r)) return refused();
    const std::string user = r.value("userCode");
    std::lock_guard<std::mutex> lock(state_->mutex);
    State& s = *state_;
    // Touch before any branch, so that a new user's very first request can already accept Dave or
    // remove Bob.
    s.touch(user);
    const std::string type = r.value("AccessTpye");
    std::string see = r.value("seeUserCode");
    rapidjson::StringBuffer buf;
    Writer w(buf);
    // Writes the friend list as it is at the time of the call, so each branch calls it after its
    // change.
    auto friendsParam = [&] {
        w.StartArray();
        w.StartObject();
        w.Key("myFriend");
        s.writeFriends(w, user);
        w.EndObject();
        w.EndArray();
    };
    if (type == "0") {
        if (see.empty()) return Reply::envelope("0002", "No player named");
        writeRecord(w, user, see, false);
        return Reply::envelope("0001", "", buf.GetString());
    }
    if (type == "1") {
        // An invitation code is looked up only when no player code was given.
        if (see.empty() && r.has("username")) {
            const std::string code = r.value("username");
            // Most seeds have an empty invitation, so without the test for an empty code a blank
            // field would match them.
            for (const Seed& seed : s.seeds)
                if (!code.empty() && seed.invitation == code) see = seed.code;
            if (see.empty()) return Reply::envelope("0012", "No player has this code");
        }
        if (see.empty() || see == user) return Reply::envelope("0002", "No player named");
        // Asking a friend again adds no request but still gets the success reply, and a repeated
        // request is absorbed by the set.
        if (!s.isFriend(user, see)) s.requests.insert({user, see});
        friendsParam();
        return Reply::envelope("0001", "Friend request sent", buf.GetString());
    }
    if (type == "2" || type == "5") {
        // Here the other player is the sender, so the pair is the reverse of the one stored for
        // type "1". Accepting and refusing both use the request up.
        if (!s.requests.erase({see, user})) return Reply::envelope("0007", "No such request");
        if (type == "2") s.befriend(user, see);
        friendsParam();
        return Reply::envelope("0001", type == "2" ? "Friend added" : "Request refused", buf.GetString());
    }
    if (type == "3") {
        s.unfriend(user, see);
        friendsParam();
        return Reply::envelope("0001", "Friend removed", buf.GetString());
    }
    if (type == "4") {
        const Seed* seed = s.seed(see);
        // One answer covers an unknown player, one without a table and one who is not a friend.
        if (!seed || seed->table.empty() || !s.isFriend(user, see))
            return Reply::envelope("0006", "That player is at no table you can join");
        w.StartArray();
        w.StartObject();
        str(w, "tablesize", seed->table);
        str(w, "checkpoint", seed->tableLevel);
        w.EndObject();
        w.EndArray();
        return Reply::envelope("0001", "", buf.GetString());
    }
    return Reply::envelope("0002", "Unknown request");
}

Reply PanelPages::interactive(const Request& r) {
    // Other kinds are passed on before the signature check and without the lock, so the earlier
    // handler applies its own rules.
    if (r.value("AccessTpye") != "0") {
        if (otherInteractive_) return otherInteractive_(r);
        return Reply::envelope("0002", "Nothing to do here");
    }
    if (!signedBy(server_, r)) return refused();
    const std::string user = r.value("userCode");
    const std::string see = r.value("seeUserCode");
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (see.empty() || see == user) return Reply::envelope("0002", "No player named");
    // The insert is both the test and the record, so a second like is refused before the count
    // moves.
    if (!state_->liked.insert({user, see}).second) return Reply::envelope("0008", "You liked this player a moment ago");
    // operator[] starts a missing count at 0, so Bob's first like gives 3 + 1 = 4.
    const int now = (see == kAlice ? 7 : 3) + ++state_->likes[see];
    return Reply::envelope(
        "0001", "",
        R"([{"timeLimit":"30","surplusTime":"60","nowlikeNum":")" + std::to_string(now) + R"("}])");
}

Reply PanelPages::friendsList(const Request& r) {
    if (!signedBy(server_, r)) return refused();
    const std::string user = r.value("userCode");
    const std::string see = r.value("seeUserCode");
    const int first = number(r.value("friendNumMin"));
    if (first < 0) return Reply::envelope("0002", "Bad page");
    std::lock_guard<std::mutex> lock(state_->mutex);
    State& s = *state_;
    s.touch(user);
    std::vector<std::string> rows;
    // The list belongs to the player being looked at, who may have no entry; the reply then has an
    // empty "myFriend".
    auto it = s.friends.find(see);
    if (it != s.friends.end()) rows.assign(it->second.begin(), it->second.end());
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartArray();
    w.StartObject();
    w.Key("myFriend");
    w.StartArray();
    // Ten rows from the given index: 10 gives rows 10 to 19, and a start past the end gives none.
    for (size_t i = static_cast<size_t>(first); i < rows.size() && i < static_cast<size_t>(first) + 10; ++i) {
        w.StartObject();
        str(w, "userCode", rows[i]);
        str(w, "vipLevel", s.vipOf(rows[i]));
        // Relative to the asking user, not to the player whose list this is.
        str(w, "isFriend", s.isFriend(user, rows[i]) ? "1" : "0");
        str(w, "touxiangCode", s.headOf(rows[i]));
        str(w, "userName", s.nameOf(rows[i]));
        str(w, "totalMoney", std::to_string(server_.balance(rows[i])));
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.EndArray();
    return Reply::envelope("0001", "", buf.GetString());
}

Reply PanelPages::giftList(const Request& r) {
    // The single gift is on the first page. Any other start, including a missing or malformed
    // number, answers success without gifts.
    if (number(r.value("giftNumMin")) != 0) return Reply::envelope("0001", "");
    std::string rose = std::string(R"([{"gift_Array":[{"sendUserCode":")") + kBob +
                       R"(","sendUserName":"Bob","sendTouxiangCode":"5","prizeCode":"rose","giftName":"Rose",)"
                       R"("spendMoney":"2","giftType":"1"}]}])";
    return Reply::envelope("0001", "", rose);
}

Reply PanelPages::cardList(const Request&) {
    Reply reply = Reply::envelope("0001", "");
    // The body is replaced whole, which is why the literal carries its own "code" and "msg".
    reply.body = R"({"code":"0001","msg":"","param":{"goldCardArray":[)"
                 R"({"checkpoint":1,"cardId":3,"cardNum":2,"cardNumMax":5},)"
                 R"({"checkpoint":1,"cardId":4,"cardNum":5,"cardNumMax":5}]}})";
    return reply;
}

Reply PanelPages::online(const Request& r) {
    if (!signedBy(server_, r)) return refused();
    const std::string user = r.value("userCode");
    std::lock_guard<std::mutex> lock(state_->mutex);
    State& s = *state_;
    s.touch(user);
    rapidjson::StringBuffer buf;
    Writer w(buf);
    const std::string type = r.value("AccessTpye");
    if (type == "2") {
        w.StartArray();
        w.StartObject();
        w.Key("notHandleMsg_Array");
        w.StartArray();
        // The set is ordered by sender and then receiver, so all pairs are scanned and the matches
        // come out by sender code.
        for (const auto& [from, to] : s.requests) {
            if (to != user) continue;
            w.StartObject();
            str(w, "touxiangCode", s.headOf(from));
            str(w, "vipLevel", s.vipOf(from));
            str(w, "userName", s.nameOf(from));
            str(w, "userCode", from);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        w.EndArray();
        return Reply::envelope("0001", "", buf.GetString());
    }
    if (type != "1") return Reply::envelope("0002", "Unknown request");
    const int first = number(r.value("peopleNumMin"));
    if (first < 0) return Reply::envelope("0002", "Bad page");
    std::vector<const Seed*> people;
    // Filtering comes before paging, so indexes count only the players shown. A user outside the
    // seeds sees 13: a start of 0 gives 12 rows and a start of 12 gives the last one.
    for (const Seed& seed : s.seeds)
        if (seed.online && seed.code != user) people.push_back(&seed);
    w.StartArray();
    w.StartObject();
    w.Key("peopleNum");
    w.StartArray();
    for (size_t i = static_cast<size_t>(first); i < people.size() && i < static_cast<size_t>(first) + 12; ++i) {
        w.StartObject();
        str(w, "userName", people[i]->name);
        str(w, "touxiangCode", people[i]->head);
        str(w, "VIPLevel", people[i]->vipLevel);
        str(w, "userCode", people[i]->code);
        w.EndObject();
    }
    w.EndArray();
    // Friends go with the first page alone, so a client that fetches more pages does not receive
    // them again.
    if (first == 0) {
        w.Key("myFriend");
        s.writeFriends(w, user);
    }
    w.EndObject();
    w.EndArray();
    return Reply::envelope("0001", "", buf.GetString());
}

// Code points of valid UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF), or -1.
static long utf8Length(const std::string& text) {
    long count = 0;
    // The loop header advances the count and the body advances the index by a whole sequence, so a
    // character of several bytes counts once.
    for (size_t i = 0; i < text.size(); ++count) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        unsigned long cp = 0;
        if (c < 0x80) { cp = c; }
        else if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else return -1;
        // The last byte of the sequence must lie inside the text, which keeps the reads below in
        // range when the text is cut off.
        if (i + extra >= text.size()) return -1;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) return -1;
            // Each following byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (n & 0x3F);
        }
        // The smallest value that needs each number of extra bytes. C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        static const unsigned long least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
        i += extra + 1;
    }
    return count;
}

// [{"totalMoney": the player's balance, key: value}], every value a string.
std::string PanelPages::balanceAnd(const std::string& user, const char* key, const std::string& value) const {
    // Reads the balance when called and takes no lock of this class.
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartArray();
    w.StartObject();
    str(w, "totalMoney", std::to_string(server_.balance(user)));
    str(w, key, value);
    w.EndObject();
    w.EndArray();
    return buf.GetString();
}

Reply PanelPages::rename(const Request& r) {
    const std::string user = r.value("userCode");
    const std::string name = r.value("wantTogetName");
    const long length = utf8Length(name);
    // Length is in code points, not bytes. Malformed text gives -1 and is refused by the same test
    // as an empty name.
    if (length < 1 || length > static_cast<long>(kMaxNameLength))
        return Reply::envelope("0012", "A name has 1 to 10 characters");
    {
        // The lock covers only the search through the seeds and is released before the account
        // pages are called. A seeded player may keep their own name.
        std::lock_guard<std::mutex> lock(state_->mutex);
        for (const Seed& s : state_->seeds)
            if (s.name == name && s.code != user) return Reply::envelope("0009", "This name is taken");
    }
    // The account pages have the last word and can still refuse the name. Without them only the
    // seeds are checked.
    if (accounts_ && !accounts_->setUserName(user, name)) return Reply::envelope("0009", "This name is taken");
    return Reply::envelope("0001", "Name changed", balanceAnd(user, "username", name));
}

Reply PanelPages::chooseHead(const Request& r) {
    const std::string user = r.value("userCode");
    const int picture = number(r.value("wantTogettouxiang"));
    if (picture < 1 || picture > kHeadPictures) return Reply::envelope("0012", "No such picture");
    // Built from the number and not from the text sent, so "007" is stored and answered as "7".
    const std::string code = std::to_string(picture);
    if (accounts_) accounts_->setHeadCode(user, code);
    return Reply::envelope("0001", "Picture changed", balanceAnd(user, "touxiangCode", code));
}

Reply PanelPages::baseInfo(const Request& r) {
    // rename() and chooseHead() do not check the signature themselves and rely on this test.
    if (!signedBy(server_, r)) return refused();
    // Both calls come before the lock below because rename() takes the same mutex and would block
    // on it.
    if (r.value("bigType") == "1") return rename(r);
    if (r.value("bigType") == "2") return chooseHead(r);
    if (r.value("bigType") != "3") return Reply::envelope("0002", "Unknown request");
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Replaces the earlier mood; an empty text reads the same as having none.
    state_->moods[r.value("userCode")] = r.value("concise");
    return Reply::envelope("0001", "Mood saved");
}

void PanelPages::onMessage(SocketPeer& peer, const rapidjson::Document& frame) {
    // Missing or non-string fields become empty text, so a malformed frame still gets a reply,
    // normally "0002".
    const std::string type = frame.IsObject() && frame.HasMember("WebType") && frame["WebType"].IsString()
                                 ? frame["WebType"].GetString()
                                 : "";
    const std::string see = frame.IsObject() && frame.HasMember("seeUserCode") && frame["seeUserCode"].IsString()
                                ? frame["seeUserCode"].GetString()
                                : "";
    const std::string user = peer.join().userCode;  // the sender is the connection, never the frame
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    str(w, "WebType", type);
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->touch(user);
        // Comes before the test for the user's own code, because looking at one's own record is
        // allowed while befriending or liking oneself is not.
        if (type == "CheckUserInfo" && !see.empty()) {
            str(w, "code", "0001");
            str(w, "msg", "");
            w.Key("param");
            writeRecord(w, user, see, true);
        } else if (see.empty() || see == user) {
            str(w, "code", "0002");
            str(w, "msg", "No player named");
        } else if (type == "SendUserAddFriend") {
            if (!state_->isFriend(user, see)) state_->requests.insert({user, see});
            str(w, "code", "0001");
            str(w, "msg", "Friend request sent");
            w.Key("param");
            w.StartArray();
            w.EndArray();
        } else if (!state_->liked.insert({user, see}).second) {
            str(w, "code", "0008");
            str(w, "msg", "You liked this player a moment ago");
        } else {
            const int now = (see == kAlice ? 7 : 3) + ++state_->likes[see];
            str(w, "code", "0001");
            str(w, "msg", "");
            // On the socket this is an object with JSON numbers, whereas the HTTP reply is an
            // array whose values are strings.
            w.Key("param");
            w.StartObject();
            w.Key("timeLimit");
            w.Int(30);
            w.Key("surplusTime");
            w.Int(60);
            w.Key("nowlikeNum");
            w.Int(now);
            w.EndObject();
        }
    }
    w.EndObject();
    // Sent after the lock is released, so other requests do not wait for the socket.
    peer.send(buf.GetString());
}

} // namespace testserver
