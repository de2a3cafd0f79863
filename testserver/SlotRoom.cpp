/*
 * Answers joins on the room socket and keeps the seating that ties players of one level together.
 * A join takes the next queued fault or, without one, the normal room state; a multi-seat join is
 * seated first, then answered, then announced to the others at the table. Later events, such as
 * spins, gifts or a socket's end, find their receivers through the same seats. One mutex guards
 * the state, and it is not recursive: sit() and tableOf() expect it held, while the other methods
 * take it themselves and release it before anything is sent or a callback runs.
 */
#include "testserver/SlotRoom.h"
#include "testserver/SpinHandlers.h"

#include <algorithm>
#include <functional>
#include <random>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {
namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

constexpr int kCells = 15;
// Each entry becomes an object in "betNum", such as {"Value":100}.
const int kBets[] = {100, 200, 500};

// Stands for every player's second balance in record() and enterFrame(). The join answer writes
// the same 12 as a literal, so the two have to change together.
constexpr long long kSecondBalance = 12;

// Both arguments are pasted in unescaped: type must be a plain name and param a complete JSON
// value. The code is fixed at "0001", so refusals can't be built with it.
std::string envelope(const char* type, const std::string& param) {
    return std::string(R"({"WebType":")") + type + R"(","code":"0001","msg":"","param":)" + param + "}";
}
} // namespace

// The caller owns the room. The server's handlers hold only weak pointers, so once the caller lets
// go, joins find no room and get no answer from here. The room keeps a plain reference to the
// server, which therefore has to outlive it.
std::shared_ptr<SlotRoom> SlotRoom::install(Server& server) {
    std::shared_ptr<SlotRoom> room(new SlotRoom(server));
    std::weak_ptr<SlotRoom> weak = room;
    server.setJoinHandler([weak](SocketPeer& peer) {
        if (auto r = weak.lock()) r->onJoin(peer);
    });
    server.setSocketEndHandler([weak](unsigned socket, const JoinInfo& join) {
        if (auto r = weak.lock()) r->onSocketEnd(socket, join);
    });
    return room;
}

void SlotRoom::push(Join join) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(std::move(join));
}

void SlotRoom::setGoldCards(std::vector<int> cards) {
    std::lock_guard<std::mutex> lock(mutex_);
    goldCards_ = std::move(cards);
}

void SlotRoom::setCardProgress(std::shared_ptr<CardProgress> progress) {
    std::lock_guard<std::mutex> g(mutex_);
    cards_ = std::move(progress);
}

// The function is copied out and called without the room's lock, so it may call the room's public
// methods.
void SlotRoom::setPropOn(std::function<bool(const std::string&)> on) {
    std::lock_guard<std::mutex> lock(mutex_);
    propOn_ = std::move(on);
}

void SlotRoom::setFbActivity(std::function<bool(const std::string&)> open) {
    std::lock_guard<std::mutex> lock(mutex_);
    fbActivity_ = std::move(open);
}

int SlotRoom::answered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answered_;
}

// Runs once per join. Seating, answer and announcement each take the lock for themselves, so no
// lock may span the whole method.
void SlotRoom::onJoin(SocketPeer& peer) {
    Join how;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With the queue empty, `how` keeps its default kind Open, the plain room state. Each
        // fault serves one join, in the order pushed.
        if (!faults_.empty()) {
            how = faults_.front();
            faults_.pop_front();
        }
        ++answered_;
    }
    switch (how.kind) {
    case Join::Kind::Silent: return;
    case Join::Kind::Close: peer.close(); return;
    case Join::Kind::NotJson: peer.send("room is open"); return;
    default: break;
    }
    const JoinInfo& join = peer.join();
    // Only kind "0" joins that get a room state take a seat. A join refused with Code or left
    // without a code must not show up at the table.
    const bool seated = join.kind == "0" && (how.kind == Join::Kind::Open || how.kind == Join::Kind::FreeSpins ||
                                             how.kind == Join::Kind::TwiceOpen || how.kind == Join::Kind::EmptyBets);
    bool already = false;
    Place place;
    if (seated) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Has to be asked before sit(), which seats the player and would make the answer true each
        // time. It keeps a rejoin from being announced to the table again.
        already = tableOf(join.userCode) != nullptr;
        // The seat is taken before the answer is built, because answerFor() looks the player up
        // for "seatsize", "tablesize" and "resultStr".
        place = sit(join.level, join.userCode, peer.id());
    }
    const std::string text = answerFor(join, how, server_.balance(join.userCode));
    peer.send(text);
    if (how.kind == Join::Kind::TwiceOpen) peer.send(text);
    if (!seated || already || place.table < 0) return;
    // Each mate gets a frame of its own, since "isFriend" depends on who reads it.
    for (const std::string& mate : tableMates(join.userCode))
        server_.sendToUser(mate, enterFrame(join.userCode, mate, place.position));
}

// Frees the seat and tells the rest of the table. The mates are collected here under the same
// lock, because tableMates() finds a table through the player's own seat, which is already empty
// by then.
void SlotRoom::onSocketEnd(unsigned socket, const JoinInfo& join) {
    int position = -1;
    std::vector<std::string> mates;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Table* t = tableOf(join.userCode, &position);
        // A rejoin's new socket keeps the seat when the old one ends.
        if (!t || t->seats[position].socket != socket) return;
        t->seats[position] = Seat{};
        for (const Seat& s : t->seats)
            if (!s.userCode.empty()) mates.push_back(s.userCode);
    }
    const std::string leave = envelope("effects_Leave", "{\"sendSeatSize\":" + std::to_string(position) + "}");
    for (const std::string& mate : mates) server_.sendToUser(mate, leave);
}

// Needs the lock held. Keeps the seat of a player already at this level and only swaps the socket;
// otherwise it takes the lowest free seat of the level's first table with room. With seats 0, 1
// and 3 taken, the newcomer gets 2; with all six taken, a new table opens and the newcomer gets 0.
SlotRoom::Place SlotRoom::sit(const std::string& level, const std::string& userCode, unsigned socket) {
    int position = -1;
    if (Table* t = tableOf(userCode, &position)) {
        if (t->level == level) {
            t->seats[position].socket = socket;
            return {level, t->code, position};
        }
        t->seats[position] = Seat{};  // another level: the old seat goes
    }
    Table* table = nullptr;
    for (Table& t : tables_) {
        if (t.level != level) continue;
        for (int p = 0; p < kSeats && !table; ++p)
            if (t.seats[p].userCode.empty()) table = &t;
        if (table) break;
    }
    if (!table) {
        tables_.push_back(Table{});
        table = &tables_.back();
        // The counter starts at 1 and is shared by all levels, so the first table is 101 and the
        // next 102, whatever their levels. An emptied table stays in the list with its number and
        // is filled again.
        table->code = 100 + nextTable_++;
        table->level = level;
    }
    for (int p = 0; p < kSeats; ++p) {
        if (!table->seats[p].userCode.empty()) continue;
        table->seats[p] = Seat{userCode, socket};
        return {level, table->code, p};
    }
    // Not reached in practice: the table chosen above has a free seat, or is new and empty.
    return {};
}

// Needs the lock held, also while the returned pointer is used. Writes `position` only on a hit.
// The check for an empty code matters because free seats store an empty code, so searching for ""
// would otherwise match the first free seat.
SlotRoom::Table* SlotRoom::tableOf(const std::string& userCode, int* position) {
    for (Table& t : tables_)
        for (int p = 0; p < kSeats; ++p)
            if (t.seats[p].userCode == userCode && !userCode.empty()) {
                if (position) *position = p;
                return &t;
            }
    return nullptr;
}

const SlotRoom::Table* SlotRoom::tableOf(const std::string& userCode, int* position) const {
    // The cast is sound because the other overload changes nothing; the result is const again on
    // the way out.
    return const_cast<SlotRoom*>(this)->tableOf(userCode, position);
}

int SlotRoom::seatAccount(const std::string& level, const std::string& userCode) {
    Place place;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        place = sit(level, userCode, 0);
    }
    // Each mate gets its own frame, as in onJoin, but here the announcement goes out on each call,
    // also for an account that was already seated.
    for (const std::string& mate : tableMates(userCode))
        server_.sendToUser(mate, enterFrame(userCode, mate, place.position));
    return place.position;
}

SlotRoom::Place SlotRoom::placeOf(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int position = -1;
    const Table* t = tableOf(userCode, &position);
    return t ? Place{t->level, t->code, position} : Place{};
}

// Returns codes by value and drops the lock, so callers can send to them freely. An unseated
// player has no mates, which turns the senders' loops into no-ops.
std::vector<std::string> SlotRoom::tableMates(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    if (const Table* t = tableOf(userCode))
        for (const Seat& s : t->seats)
            if (!s.userCode.empty() && s.userCode != userCode) out.push_back(s.userCode);
    return out;
}

// The position counts within the asking player's own table, from 0 to 5; anything outside, like an
// unseated player, gives "".
std::string SlotRoom::playerAt(const std::string& userCode, int position) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Table* t = tableOf(userCode);
    if (!t || position < 0 || position >= kSeats) return "";
    return t->seats[position].userCode;
}

bool SlotRoom::hasLiked(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Likes are stored with the table, so the answer is about the table the player sits at now; an
    // unseated player has none.
    const Table* t = tableOf(userCode);
    return t && std::find(t->liked.begin(), t->liked.end(), userCode) != t->liked.end();
}

void SlotRoom::markLiked(const std::string& userCode) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Table* t = tableOf(userCode)) t->liked.push_back(userCode);
}

void SlotRoom::setProfile(const std::string& userCode, Profile profile) {
    std::lock_guard<std::mutex> lock(mutex_);
    profiles_[userCode] = std::move(profile);
}

const SlotRoom::Profile SlotRoom::profileOf(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = profiles_.find(userCode);
    if (it != profiles_.end()) return it->second;
    Profile p;
    // Built on the fly and not stored: player 42 without a profile shows as "guest42" until
    // setProfile() is called.
    p.name = "guest" + userCode;
    return p;
}

void SlotRoom::setFriends(const std::string& a, const std::string& b) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Both directions are stored, so areFriends() needs one lookup and the order of its arguments
    // doesn't matter.
    friends_.insert({a, b});
    friends_.insert({b, a});
}

bool SlotRoom::areFriends(const std::string& a, const std::string& b) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return friends_.count({a, b}) > 0;
}

void SlotRoom::sendToTable(const std::string& userCode, const std::string& text) const {
    for (const std::string& mate : tableMates(userCode)) server_.sendToUser(mate, text);
}

// The caller hands in the balances after the spin; they are not read from the server here. A
// player without a seat has nobody to tell, so the call ends early.
void SlotRoom::spinDone(const std::string& userCode, long long balance, long long secondBalance, int texiaoType,
                        long long prize) {
    const Place place = placeOf(userCode);
    if (place.table < 0) return;
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    w.Key("texiaoType");
    w.Int(texiaoType);
    w.Key("sendSeatSize");
    w.Int(place.position);
    w.Key("sendUserCode");
    w.String(userCode.c_str());
    w.Key("prizeNumber");
    w.Int64(prize);
    w.Key("sendUserTotalMoney");
    w.Int64(balance);
    w.Key("sendUserTelphoneSum");
    w.Int64(secondBalance);
    w.EndObject();
    sendToTable(userCode, envelope("effects_return", buf.GetString()));
}

// One "resultStr" entry as `viewer` sees it; the viewer affects "isFriend" alone. Call it without
// the lock, since profileOf() and areFriends() each take it.
std::string SlotRoom::record(const std::string& userCode, const std::string& viewer, int position) const {
    const Profile p = profileOf(userCode);
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    w.Key("seatsize");
    w.Int(position);
    w.Key("userName");
    w.String(p.name.c_str());
    w.Key("telphoneSum");
    w.Int64(kSecondBalance);
    w.Key("touxiangCode");
    w.String(p.head.c_str());
    w.Key("totalmoney");
    w.Int64(server_.balance(userCode));
    w.Key("userCode");
    w.String(userCode.c_str());
    w.Key("totalLevelValue");
    w.Int(1000);
    w.Key("empiricValue");
    w.Int(340);
    w.Key("vipLevel");
    w.Int(p.vip);
    w.Key("isFriend");
    w.Int(areFriends(viewer, userCode) ? 1 : 0);
    w.EndObject();
    return buf.GetString();
}

// Carries much the same facts as record() but under the effect frames' own key names, so a new
// player field may need adding in both.
std::string SlotRoom::enterFrame(const std::string& userCode, const std::string& viewer, int position) const {
    const Profile p = profileOf(userCode);
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    w.Key("sendSeatSize");
    w.Int(position);
    w.Key("sendUserCode");
    w.String(userCode.c_str());
    w.Key("sendUserName");
    w.String(p.name.c_str());
    w.Key("vipLevel");
    w.Int(p.vip);
    w.Key("touxiangCode");
    w.String(p.head.c_str());
    w.Key("sendUserTotalMoney");
    w.Int64(server_.balance(userCode));
    w.Key("sendUserTelphoneSum");
    w.Int64(kSecondBalance);
    w.Key("isFriend");
    w.Int(areFriends(viewer, userCode) ? 1 : 0);
    w.EndObject();
    return envelope("effects_Enter", buf.GetString());
}

std::string SlotRoom::answerFor(const JoinInfo& join, const Join& how, long long balance) const {
    const bool single = join.kind == "1";
    std::vector<int> gold;
    std::function<bool(const std::string&)> propOn;
    std::function<bool(const std::string&)> fbActivity;
    std::shared_ptr<CardProgress> cards;
    {
        // Everything set from outside is copied in one go; the callbacks run further down without
        // the lock, and one answer uses one consistent set.
        std::lock_guard<std::mutex> lock(mutex_);
        gold = goldCards_;
        propOn = propOn_;
        fbActivity = fbActivity_;
        cards = cards_;
    }
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    w.Key("WebType");
    w.String(single ? "gameOpenSingle" : "gameOpen");
    if (how.kind != Join::Kind::NoCode) {
        w.Key("code");
        w.String(how.kind == Join::Kind::Code ? how.code.c_str() : "0001");
    }
    w.Key("msg");
    w.String(how.msg.c_str());
    w.Key("param");
    w.StartObject();
    // For Code and NoCode the object opened above stays empty, giving "param":{}.
    if (how.kind != Join::Kind::Code && how.kind != Join::Kind::NoCode) {
        int level = 0;
        // A level that isn't a number, or is too large for int, leaves 0 instead of failing the
        // join.
        try {
            level = std::stoi(join.level);
        } catch (...) {
        }
        // Seeding from the level gives the same symbols for each join of that level within one
        // run. std::hash promises nothing across library builds, so tests shouldn't hard-code
        // them.
        std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>{}(join.level)));
        std::uniform_int_distribution<int> symbol(1, 11);
        w.Key("totalMoney");
        w.Int64(balance);
        w.Key("lineNum");
        w.Int(kLines);
        w.Key("level");
        w.Int(5);
        w.Key("empiricValue");
        w.Int(340);
        w.Key("totalLevelValue");
        w.Int(1000);
        w.Key("telphoneSum");
        w.Int(12);
        w.Key("viewSet");
        w.StartArray();
        for (int i = 0; i < kCells; ++i) {
            w.StartObject();
            w.Key("cardId");
            w.Int(symbol(rng));
            w.EndObject();
        }
        w.EndArray();
        w.Key("betNum");
        w.StartArray();
        if (how.kind != Join::Kind::EmptyBets) {
            for (int bet : kBets) {
                w.StartObject();
                w.Key("Value");
                w.Int(bet);
                w.EndObject();
            }
        }
        w.EndArray();
        const Place place = single ? Place{} : placeOf(join.userCode);
        w.Key("seatsize");
        // Without a seat the answer falls back to seat 1 and a table made from the level: level 6
        // gives "tablesize" 106.
        w.Int(place.table < 0 ? 1 : place.position);
        w.Key("tablesize");
        w.Int(place.table < 0 ? 100 + level : place.table);
        if (!single) {
            w.Key("resultStr");
            w.StartArray();
            for (int p = 0; p < kSeats && place.table >= 0; ++p) {
                // Each lookup takes the lock anew, so a mate who leaves in between comes back as
                // "" and is skipped. The joining player is listed too, being seated already.
                const std::string code = playerAt(join.userCode, p);
                if (code.empty()) continue;
                const std::string r = record(code, join.userCode, p);
                w.RawValue(r.c_str(), r.size(), rapidjson::kObjectType);
            }
            w.EndArray();
        }
        w.Key("pujaskNum");
        w.Int(5000000 + level);
        w.Key("freeCount");
        w.Int(how.kind == Join::Kind::FreeSpins ? 3 : 0);
        w.Key("goldCards");
        w.StartArray();
        for (int card : gold) {
            w.StartObject();
            w.Key("cardId");
            w.Int(card);
            w.EndObject();
        }
        w.EndArray();
        w.Key("isHaveProp");
        w.Int(propOn && propOn(join.userCode) ? 1 : 0);
        // The key is left out altogether when the activity is closed, not sent as 0.
        if (fbActivity && fbActivity(join.level)) {
            w.Key("isOpenFbActivity");
            w.Int(1);
        }
        // The themes' own values: the "dragon" lantern meter (level 5), the "egypt" map (level 6).
        if (!single && level == 5) {
            w.Key("loongjackpotNum");
            w.Int(SpinHandlers::kLanternStart);
            w.Key("loongjackpotNumMax");
            w.Int(SpinHandlers::kLanternMax);
        }
        // With no progress object set, a default State stands for the starting values.
        const CardProgress::State state = cards ? cards->get(join.userCode, join.level) : CardProgress::State{};
        if (!single && level == 6) {
            // The first pair spells out its type so that the braced ones after it can take the
            // same.
            for (auto [key, value] : {std::pair<const char*, int>{"puzzleLevel", state.puzzleLevel},
                                      {"puzzleSum", state.puzzleSum}, {"puzzleSumMax", CardProgress::kMapPieces},
                                      {"puzzleMoney", CardProgress::kMapCoins}}) {
                w.Key(key);
                w.Int(value);
            }
        }
        if (single) {
            // The card collection: three stages, their maxima and card ids, the owned ones.
            w.Key("cardNum");
            w.Int(state.count);
            w.Key("cardLevel");
            w.Int(state.stage);
            w.Key("cardNumMax");
            w.StartArray();
            // Capped at 3, the stages the tables are read for here. With stagesSent 2 only two
            // maxima go out, while the card ids below still cover all three stages.
            for (int i = 0; i < std::min(state.stagesSent, 3); ++i) {
                w.StartObject();
                w.Key("NumMax");
                w.Int(CardProgress::kMaxima[i]);
                w.EndObject();
            }
            w.EndArray();
            w.Key("singleGoldCards");
            w.StartObject();
            for (int stage = 1; stage <= 3; ++stage) {
                // Stages count from 1 in the key and from 0 in the array: "card1" holds kCards[0].
                w.Key(("card" + std::to_string(stage)).c_str());
                w.Int(CardProgress::kCards[stage - 1]);
            }
            w.EndObject();
            w.Key("singleHaveGoldCards");
            w.StartArray();
            for (int card : state.owned) {
                w.StartObject();
                w.Key("cardId");
                w.Int(card);
                w.EndObject();
            }
            w.EndArray();
        }
    }
    w.EndObject();
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

} // namespace testserver
