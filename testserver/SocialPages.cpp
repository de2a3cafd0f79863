/*
 * Serves the social side of the game: gifts, friends, invitations, chat and red envelopes. Gifts
 * come in both over a page and over the socket, and both ways end in the same give(), which checks
 * the request and moves the balances. The other requests are socket messages that onMessage tells
 * apart by their WebType. Chips live in the server, the second balance in the account pages or a
 * local map, and friends, spin extras and seats in the objects that own them. The mutex here
 * covers this object's own maps, flag and counter.
 */
#include "testserver/SocialPages.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "testserver/PanelPages.h"
#include "testserver/SlotRoom.h"
#include "testserver/SpinHandlers.h"

namespace testserver {
namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The fields are text because they are sent as text. give() parses price and money with
// std::stoll, so both must be decimal numbers or it throws.
struct Gift {
    const char* type;
    const char* code;
    const char* name;
    const char* money;      // given to the receiver (chips gifts)
    const char* moneyType;  // the price is taken from: "0" chips, "1" the second balance
    const char* price;
};
const Gift kGifts[] = {
    {"0", "chips10k", "10K chips", "10000", "0", "10000"},
    {"1", "rose", "Rose", "0", "1", "5"},
    {"1", "ghost", "Ghost", "0", "1", "3"},  // no icon layout ships
};

// Points into the static table, so the result stays valid for good; null means an unknown code.
const Gift* giftOf(const std::string& code) {
    for (const Gift& g : kGifts)
        if (code == g.code) return &g;
    return nullptr;
}

void str(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

// Accepts a number as well as a string, so a user code sent as 42 or "42" reads the same. A
// missing key, another type or a frame that isn't an object gives "".
std::string text(const rapidjson::Document& f, const char* key) {
    if (!f.IsObject()) return "";
    auto it = f.FindMember(key);
    if (it == f.MemberEnd()) return "";
    if (it->value.IsString()) return it->value.GetString();
    if (it->value.IsInt64()) return std::to_string(it->value.GetInt64());
    return "";
}

// Stricter than text(): "3" in quotes is refused. `out` is written only on success, so callers
// keep their initial value otherwise.
bool integer(const rapidjson::Document& f, const char* key, long long& out) {
    if (!f.IsObject()) return false;
    auto it = f.FindMember(key);
    if (it == f.MemberEnd() || !it->value.IsInt64()) return false;
    out = it->value.GetInt64();
    return true;
}

// {"WebType":type,"code":code,"msg":msg} with `param` (raw JSON) when not empty.
std::string answer(const std::string& type, const std::string& code, const std::string& msg,
                   const std::string& param = "", const std::string& extra = "") {
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    str(w, "WebType", type);
    str(w, "code", code);
    str(w, "msg", msg);
    w.EndObject();
    std::string out = b.GetString();
    // The closing brace comes off so that raw JSON can follow, and goes back on at the end.
    // `extra` therefore has to start with a comma, as in ,"BackType":1.
    out.pop_back();
    if (!param.empty()) out += R"(,"param":)" + param;
    out += extra + "}";
    return out;
}
} // namespace

std::shared_ptr<SocialPages> SocialPages::install(Server& server, std::shared_ptr<AccountPages> accounts,
                                                  std::shared_ptr<PanelPages> panel,
                                                  std::shared_ptr<SpinHandlers> spins) {
    std::shared_ptr<SocialPages> self(
        new SocialPages(server, std::move(accounts), std::move(panel), std::move(spins)));
    // A page installed before answers the kinds this one does not (the like).
    self->otherInteractive_ = server.pageHandler("friendInteractive.asp");
    // Replaces the route's handler, so the old one has to be fetched before this. Capturing `self`
    // strongly makes the server keep this object alive as long as its handlers are registered.
    server.setPageHandler("friendInteractive.asp", [self](const Request& r) { return self->interactive(r); });
    // All seven types share one handler; a type added here needs its own branch in onMessage, or
    // it goes unanswered.
    for (const char* type : {"SendGifts", "CheckFriends", "SendFriendsInvite", "SendHandleFriend", "SendChat",
                             "SendRedPage", "SendGetRedPage"})
        server.setMessageHandler(type, [self](SocketPeer& p, const rapidjson::Document& f) { self->onMessage(p, f); });
    return self;
}

// An account the account pages know by name keeps its balance there; other users get an entry in
// the local map. setSecond() makes the same test, and the two must agree, or a write would land
// where no read looks.
long long SocialPages::second(const std::string& user) const {
    if (accounts_ && !accounts_->userName(user).empty()) return accounts_->secondBalance(user);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = seconds_.find(user);
    return it == seconds_.end() ? AccountPages::kStartingSecondBalance : it->second;
}

void SocialPages::setSecond(const std::string& user, long long value) {
    if (accounts_ && !accounts_->userName(user).empty()) return accounts_->setSecondBalance(user, value);
    std::lock_guard<std::mutex> lock(mutex_);
    seconds_[user] = value;
}

Reply SocialPages::interactive(const Request& r) {
    const std::string kind = r.value("AccessTpye");
    // Kinds other than 1 (list the gifts) and 2 (give one) go to the earlier page before the
    // signature check, with the request whole. Without such a page they run on and end in "0002".
    if (kind != "1" && kind != "2" && otherInteractive_) return otherInteractive_(r);
    const std::string user = r.value("userCode");
    if (user.empty() || r.value("md5") != server_.signatureFor(user)) return Reply::envelope("0005", "signature refused");
    if (r.value("AccessTpye") == "2") return giveGift(r);
    const std::string see = r.value("seeUserCode");
    // "chanel" only has to be present, even if empty, hence has() and not value().
    if (r.value("AccessTpye") != "1" || see.empty() || !r.has("chanel"))
        return Reply::envelope("0002", "Nothing to give here");
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartArray();
    w.StartObject();
    // The page sends balances as strings, while the socket answer to a gift sends them as bare
    // numbers.
    str(w, "totalmoney", std::to_string(server_.balance(user)));
    str(w, "coin", std::to_string(second(user)));
    str(w, "seeUserCode", see);
    w.Key("result");
    w.StartArray();
    for (const Gift& g : kGifts) {
        w.StartObject();
        str(w, "giftType", g.type);
        str(w, "giftCode", g.code);
        str(w, "giftName", g.name);
        str(w, "money", g.money);
        str(w, "moneyType", g.moneyType);
        str(w, "giftMoney", g.price);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.EndArray();
    return Reply::envelope("0001", "", buf.GetString());
}

// Returns "" on success, otherwise the refusal code: "0002" for an unknown gift, no receiver or a
// gift to oneself, "0003" for too little money. A rose costs 5 of the second balance: with 12 the
// sender keeps 7, with 3 nothing changes. chips10k takes 10000 chips from the sender and adds
// 10000 to the receiver.
std::string SocialPages::give(const std::string& user, const std::string& see, const std::string& giftCode) {
    const Gift* gift = giftOf(giftCode);
    if (!gift || see.empty() || see == user) return "0002";
    // The price and the amount are the server's own, never the client's.
    const long long price = std::stoll(gift->price), amount = std::stoll(gift->money);
    const bool fromChips = std::string(gift->moneyType) == "0";
    const long long have = fromChips ? server_.balance(user) : second(user);
    // Having exactly the price is enough and leaves 0.
    if (have < price) return "0003";
    if (fromChips) server_.setBalance(user, have - price);
    else setSecond(user, have - price);
    server_.setBalance(see, server_.balance(see) + amount);
    return "";
}

// Relies on interactive() having checked the signature, so it shouldn't be called from elsewhere
// without that check.
Reply SocialPages::giveGift(const Request& r) {
    const std::string user = r.value("userCode"), see = r.value("seeUserCode");
    const std::string refused = give(user, see, r.value("giftCode"));
    if (!refused.empty()) return Reply::envelope(refused, refused == "0003" ? "Not enough chips" : "No such gift");
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartArray();
    w.StartObject();
    // The balances are read again after give(), so the reply shows them with the gift paid and
    // received.
    str(w, "telephoneSum_surplue", std::to_string(second(user)));
    str(w, "totalMoney", std::to_string(server_.balance(user)));
    str(w, "seeUserTotalMoney", std::to_string(server_.balance(see)));
    w.EndObject();
    w.EndArray();
    return Reply::envelope("0001", "Gift sent", buf.GetString());
}

void SocialPages::openEnvelope(const std::string& level, const std::string& table, const std::string& sender) {
    std::lock_guard<std::mutex> lock(mutex_);
    // One envelope per level and table: a new one replaces the old and starts with nobody having
    // caught it, so earlier catchers may catch again.
    envelopes_[{level, table}] = Envelope{sender, {}};
}

void SocialPages::setCatchWithoutTotal(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    catchWithoutTotal_ = on;
}

int SocialPages::chats() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return chats_;
}

// The key under which envelopes are stored and looked up; sending and catching both go through it,
// so players at one table meet at the same entry. The room's seat comes first because a join may
// name no real table, as a rejoin with "-1" does. Without a room or a seat, the join's own values
// serve.
std::pair<std::string, std::string> SocialPages::tableOf(const std::string& user, const JoinInfo& join) const {
    if (auto room = room_.lock()) {
        const SlotRoom::Place place = room->placeOf(user);
        if (place.table >= 0) return {place.level, std::to_string(place.table)};
    }
    return {join.level, join.table};
}

void SocialPages::onMessage(SocketPeer& peer, const rapidjson::Document& frame) {
    const std::string type = text(frame, "WebType");
    const JoinInfo& join = peer.join();
    const std::string user = join.userCode;  // the sender is the connection, never the frame
    // Each of these can be null if its owner is gone or it was not set, so the branches test
    // before use. Locking them here keeps them alive until the message is handled.
    const std::shared_ptr<PanelPages> panel = panel_.lock();
    const std::shared_ptr<SpinHandlers> spins = spins_.lock();
    const std::shared_ptr<SlotRoom> room = room_.lock();
    // The account's own name wins, then the panel's, then the plain word "player".
    auto nameOf = [this, &panel](const std::string& code) {
        const std::string own = accounts_ ? accounts_->userName(code) : "";
        return !own.empty() ? own : panel ? panel->nameOf(code) : std::string("player");
    };

    if (type == "SendGifts") {
        const std::string see = text(frame, "seeUserCode");
        const std::string refused = give(user, see, text(frame, "giftCode"));
        if (!refused.empty())
            return peer.send(answer(type, refused, refused == "0003" ? "Not enough chips" : "No such gift"));
        const std::string param = R"({"telephoneSum_surplue":)" + std::to_string(second(user)) +
                                  R"(,"totalMoney":)" + std::to_string(server_.balance(user)) +
                                  R"(,"seeTotalMoney":)" + std::to_string(server_.balance(see)) + "}";
        peer.send(answer(type, "0001", "Gift sent", param));
        if (room) {
            // The others at the table see the gift fly from seat to seat.
            rapidjson::StringBuffer b;
            Writer w(b);
            w.StartObject();
            w.Key("sendSeatSize");
            // An unseated player or receiver gives -1 here.
            w.Int(room->placeOf(user).position);
            w.Key("requestSeatSize");
            w.Int(room->placeOf(see).position);
            str(w, "giftCode", text(frame, "giftCode"));
            w.Key("prizeNumber");
            // giftOf() can't return null at this point, because give() has just accepted the same
            // code.
            w.Int64(std::stoll(giftOf(text(frame, "giftCode"))->money));
            w.Key("requestTotalMoney");
            w.Int64(server_.balance(see));
            w.EndObject();
            room->sendToTable(user, answer("effects_Gifts", "0001", "", b.GetString()));
        }
        return;
    }
    if (type == "CheckFriends") {
        long long first = 0;
        // numMin is the index of the first friend wanted, counted from 0. It must be checked for a
        // negative value before the cast to size_t below, which would turn -1 into a huge index.
        if (!integer(frame, "numMin", first) || first < 0) return peer.send(answer(type, "0002", "Bad page"));
        std::vector<std::string> friends = panel ? panel->friendsOf(user) : std::vector<std::string>{};
        // Added last on each request, so the list is never empty, even with no panel.
        friends.push_back(kEve);
        rapidjson::StringBuffer b;
        Writer w(b);
        w.StartObject();
        w.Key("myFriend");
        w.StartArray();
        // A page holds at most ten. With 12 friends and the added one, numMin 10 yields the last
        // three; a start beyond the end yields an empty list, not an error.
        for (size_t i = static_cast<size_t>(first); i < friends.size() && i < static_cast<size_t>(first) + 10; ++i) {
            const std::string& f = friends[i];
            w.StartObject();
            str(w, "userCode", f);
            w.Key("vipLevel");
            w.Int(1);
            str(w, "touxiangCode", panel ? panel->headOf(f) : "3");
            str(w, "userName", f == kEve ? "Eve" : nameOf(f));
            w.Key("isInvite");
            w.Int(f == kEve ? 0 : 1);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        return peer.send(answer(type, "0001", "", b.GetString()));
    }
    if (type == "SendFriendsInvite") {
        const std::string codes = text(frame, "seeUserCode");
        // The sender gets this answer whatever the list holds; unknown or empty codes aren't
        // reported back.
        peer.send(answer(type, "0001", "Invitations sent"));
        // An invitee at a table hears of it there.
        rapidjson::StringBuffer b;
        Writer w(b);
        w.StartObject();
        str(w, "WebType", "effects_FriendsInvite");
        str(w, "code", "0001");
        w.Key("param");
        w.StartObject();
        str(w, "sendUserCode", user);
        str(w, "sendUserName", nameOf(user));
        str(w, "sendTouxiangCode", "1");
        str(w, "sendCheckpointCode", join.level);
        str(w, "sendTablesize", join.table);
        w.EndObject();
        w.EndObject();
        size_t start = 0;
        // Walks a comma-separated list and skips empty pieces and the sender. "12,,15," reaches 12
        // and 15: after the last comma, start equals the size, which substr() allows and answers
        // with "".
        while (start <= codes.size()) {
            const size_t comma = codes.find(',', start);
            const std::string code = codes.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (!code.empty() && code != user) server_.sendToUser(code, b.GetString());
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return;
    }
    if (type == "SendHandleFriend") {
        long long accept = 0;
        const std::string see = text(frame, "seeUserCode");
        // The order matters: the request is answered only once the number, the panel and the other
        // user are known to be there. Only 1 accepts; any other number refuses.
        const bool answered = integer(frame, "isAddFriend", accept) && panel && !see.empty() &&
                              panel->answerRequest(see, user, accept == 1);
        if (!answered) return peer.send(answer(type, "0007", "No such request"));
        return peer.send(answer(type, "0001", accept == 1 ? "You are now friends" : "Request refused"));
    }
    if (type == "SendChat") {
        // Checked directly and not with text(), which would turn a number into a message. Anything
        // but a string is dropped without an answer; an empty string passes.
        if (!frame.IsObject() || !frame.HasMember("message") || !frame["message"].IsString()) return;
        rapidjson::StringBuffer b;
        Writer w(b);
        w.StartObject();
        str(w, "WebType", "effects_Chat");
        str(w, "code", "0001");
        w.Key("param");
        w.StartObject();
        str(w, "sendUserName", nameOf(user));
        str(w, "spendMessage", frame["message"].GetString());
        w.EndObject();
        w.EndObject();
        {
            // Held for the counter alone, so that the lock is free again before the frame is sent.
            std::lock_guard<std::mutex> lock(mutex_);
            ++chats_;
        }
        server_.sendToSockets({b.GetString()});
        return;
    }
    if (type == "SendRedPage") {
        // The right to send comes from the player's last spin, as kept by the spin handlers;
        // without them nobody can send.
        if (!spins || spins->lastExtra(user, "isRedPack") != 1)
            return peer.send(answer(type, "0002", "No red envelope to send"));
        // Taken away before the envelope opens, so one award pays for one envelope.
        spins->clearExtra(user, "isRedPack");
        const auto [level, table] = tableOf(user, join);
        openEnvelope(level, table, user);
        peer.send(answer(type, "0001", "Red envelope sent"));
        if (room) {
            rapidjson::StringBuffer b;
            Writer w(b);
            w.StartObject();
            str(w, "giftCode", "7");
            str(w, "sendUserCode", user);
            str(w, "sendUserName", nameOf(user));
            w.EndObject();
            room->sendToTable(user, answer("effects_RedPage", "0001", "", b.GetString()));
        }
        return;
    }
    if (type == "SendGetRedPage") {
        long long gift = 0, lines = 0, bet = 0;
        // The three numbers must be present, but their values play no part in the prize.
        if (!integer(frame, "giftCode", gift) || !integer(frame, "lineNum", lines) || !integer(frame, "betNum", bet))
            return peer.send(answer(type, "0002", "Bad request"));
        std::string sender;
        bool first = false, withTotal = true;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // tableOf() takes the room's lock while this one is held, but not this one, so it
            // doesn't block on itself. Room code must not call in here while holding its own lock,
            // or the two could wait for each other.
            auto it = envelopes_.find(tableOf(user, join));
            // The sender can't catch their own envelope and gets the same "0005" as at a table
            // without one.
            if (it == envelopes_.end() || it->second.sender == user) {
                sender.clear();
            } else {
                sender = it->second.sender;
                // insert() reports true only for a user not yet in the set, so the check and the
                // mark are one step under the lock and the prize is paid once.
                first = it->second.caught.insert(user).second;
            }
            withTotal = !catchWithoutTotal_;
        }
        if (sender.empty()) return peer.send(answer(type, "0005", "No red envelope here"));
        // The prize is the server's own, whatever the bet and lines say.
        if (first) server_.setBalance(user, server_.balance(user) + kEnvelopePrize);
        rapidjson::StringBuffer b;
        Writer w(b);
        w.StartObject();
        str(w, "sendUserName", nameOf(sender));
        str(w, "touxiangCode", panel ? panel->headOf(sender) : std::string("3"));
        w.Key("prizeNumber");
        // A second try is answered in full, with the sender's name and a prize of 0, under code
        // "0002" and BackType 0.
        w.Int64(first ? kEnvelopePrize : 0);
        // setCatchWithoutTotal() leaves this key out, though the prize is still paid to the
        // balance.
        if (withTotal) {
            w.Key("totalMoney");
            w.Int64(server_.balance(user));
        }
        w.EndObject();
        const std::string param = b.GetString();
        return peer.send(answer(type, first ? "0001" : "0002", first ? "Caught" : "Already caught", param,
                                std::string(R"(,"BackType":)") + (first ? "1" : "0")));
    }
}

} // namespace testserver
