/*
 * Runs a double-up, a scratch lottery with a growing pool, and the sharing of free spins between
 * players at one table. The spin handlers feed it through two callbacks: one leaves a stake for
 * guess, the other marks a player as able to share. Shares go out to table mates as pushes, and a
 * claim returns to the spin handlers as free spins. mutex_ guards the stakes, pool, shares and
 * test settings; it is released before balances are stored, frames are sent or spins are granted.
 */
#include "testserver/ChancePages.h"

#include <climits>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

std::string shareFrame(const std::string& type, const std::string& code, const std::string& msg) {
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    w.Key("WebType");
    w.String(type.c_str());
    w.Key("code");
    w.String(code.c_str());
    w.Key("msg");
    w.String(msg.c_str());
    w.EndObject();
    return b.GetString();
}

void text(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str());
}

} // namespace

// The page, message and spin callbacks hold weak pointers, so the caller must keep the returned
// pointer alive. Without `spins`, stakes come only from setStake and no player becomes able to
// share.
std::shared_ptr<ChancePages> ChancePages::install(Server& server, std::shared_ptr<SlotRoom> room,
                                                  std::shared_ptr<SpinHandlers> spins) {
    std::shared_ptr<ChancePages> self(new ChancePages(server, std::move(room), std::move(spins)));
    std::weak_ptr<ChancePages> weak = self;
    server.setPageHandler("guess.asp", [weak](const Request& r) {
        auto p = weak.lock();
        return p ? p->guess(r) : Reply::envelope("0007", "Nothing to double");
    });
    server.setPageHandler("Wishing.asp", [weak](const Request& r) {
        auto p = weak.lock();
        return p ? p->wishing(r) : Reply::envelope("0007", "closed");
    });
    server.setMessageHandler("SendFreeTrun", [weak](SocketPeer& peer, const rapidjson::Document&) {
        if (auto p = weak.lock()) p->sendFreeTrun(peer);
    });
    server.setMessageHandler("SendGetFreeSpin", [weak](SocketPeer& peer, const rapidjson::Document&) {
        if (auto p = weak.lock()) p->getFreeSpin(peer);
    });
    if (self->spins_) {
        self->spins_->setGuessStake([weak](const std::string& user, long long stake) {
            if (auto p = weak.lock()) p->setStake(user, stake);
        });
        self->spins_->setShareable([weak](const std::string& user) {
            if (auto p = weak.lock()) {
                std::lock_guard<std::mutex> l(p->mutex_);
                p->shareable_.insert(user);
            }
        });
    }
    return self;
}

long long ChancePages::stake(const std::string& userCode) const {
    std::lock_guard<std::mutex> l(mutex_);
    auto it = stakes_.find(userCode);
    return it == stakes_.end() ? 0 : it->second;
}

// A new stake replaces the old one rather than adding to it; zero or less removes the entry, and
// guess then has nothing to double.
void ChancePages::setStake(const std::string& userCode, long long stake) {
    std::lock_guard<std::mutex> l(mutex_);
    if (stake > 0) stakes_[userCode] = stake;
    else stakes_.erase(userCode);
}

long long ChancePages::pool() const {
    std::lock_guard<std::mutex> l(mutex_);
    return pool_;
}

bool ChancePages::sharePending(const std::string& userCode) const {
    const std::string table = tableOf(userCode);
    std::lock_guard<std::mutex> l(mutex_);
    return pending_.count({userCode, table}) > 0;
}

int ChancePages::sharesClaimed() const {
    std::lock_guard<std::mutex> l(mutex_);
    return claimed_;
}

// Names a seat's table, such as "6/2" for level 6, table 2; without a room or a seat the name is
// empty. Callers here ask before they lock mutex_.
std::string ChancePages::tableOf(const std::string& userCode) const {
    if (!room_) return "";
    const SlotRoom::Place place = room_->placeOf(userCode);
    return place.table < 0 ? "" : place.level + "/" + std::to_string(place.table);
}

void ChancePages::pushShare(const std::string& userCode, const std::string& fromName, const std::string& head) {
    const std::string table = tableOf(userCode);
    {
        // Recorded before the push goes out, so a quick claim finds it. As a set entry, a second
        // share at the same table before the claim adds nothing.
        std::lock_guard<std::mutex> l(mutex_);
        pending_.insert({userCode, table});
    }
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    text(w, "WebType", "effects_FreeTrun");
    text(w, "code", "0001");
    text(w, "msg", "");
    w.Key("param");
    w.StartObject();
    text(w, "touxiangCode", head);
    text(w, "sendUserName", fromName);
    w.EndObject();
    w.EndObject();
    server_.sendToUser(userCode, b.GetString());
}

void ChancePages::sendFreeTrun(SocketPeer& peer) {
    const std::string user = peer.join().userCode;
    bool allowed = false;
    ShareShape shape;
    {
        std::lock_guard<std::mutex> l(mutex_);
        // The right to share is used up here whatever the shape; with NoCode or NotObject the
        // table mates get no push. The share shape stays set until changed, unlike the guess and
        // card shapes.
        allowed = shareable_.erase(user) > 0;
        shape = shareShape_;
    }
    if (shape == ShareShape::NoCode) return peer.send(R"({"WebType":"SendFreeTrun","msg":""})");
    if (shape == ShareShape::NotObject) return peer.send(R"(["SendFreeTrun"])");
    if (!allowed) return peer.send(shareFrame("SendFreeTrun", "0007", "Nothing to share"));
    peer.send(shareFrame("SendFreeTrun", "0001", ""));
    if (!room_) return;
    // pushShare locks mutex_ itself, so the lock above must already be released.
    for (const std::string& mate : room_->tableMates(user)) pushShare(mate);
}

void ChancePages::getFreeSpin(SocketPeer& peer) {
    const std::string user = peer.join().userCode;
    const std::string table = tableOf(user);
    {
        std::lock_guard<std::mutex> l(mutex_);
        // The share is tied to the table where it was pushed: a player who has moved finds no
        // match and gets no reply. Erasing under the lock lets one share pay only once.
        if (pending_.erase({user, table}) == 0) return;
        ++claimed_;
    }
    if (spins_) spins_->grantFreeSpins(user, kSharedSpins);
}

Reply ChancePages::guess(const Request& r) {
    const std::string user = r.value("userCode");
    if (user.empty() || r.value("md5") != server_.signatureFor(user)) return Reply::envelope("0005", "signature refused");
    std::unique_lock<std::mutex> l(mutex_);
    auto it = stakes_.find(user);
    if (it == stakes_.end() || it->second <= 0) return Reply::envelope("0007", "Nothing to double");
    const GuessShape shape = guessShape_;
    // The shape serves one answer and resets, while a forced outcome stays until it is changed.
    guessShape_ = GuessShape::Normal;
    // Drawn even when the outcome is forced, so forcing does not shift the later draws.
    bool win = guessRng_() % 2 == 0;
    if (guessForce_ != Force::Drawn) win = guessForce_ == Force::Win;
    const long long stake = it->second;
    long long balance = server_.balance(user);
    // The stake itself moves in or out of the balance. With 50000 and a stake of 3000, a win gives
    // 53000 and leaves a stake of 6000; losing the next guess takes 6000, leaving 47000 and no
    // stake.
    if (win) {
        balance += stake;
        it->second = 2 * stake;
    } else {
        balance -= stake;
        stakes_.erase(it);
    }
    const long long money = win ? 2 * stake : 0;
    l.unlock();
    server_.setBalance(user, balance);
    if (shape == GuessShape::NoMoney) return Reply::envelope("0001", "", R"([{"other":"1"}])");
    // Only the shown amount is replaced; the balance has already been settled on the real one.
    // 99999999999 does not fit in 32 bits.
    const std::string shown = shape == GuessShape::HugeMoney ? "99999999999" : std::to_string(money);
    return Reply::envelope("0001", "", R"([{"getMoney":")" + shown + R"("}])");
}

Reply ChancePages::wishing(const Request& r) {
    const std::string user = r.value("userCode");
    if (user.empty() || r.value("md5") != server_.signatureFor(user)) return Reply::envelope("0005", "signature refused");
    rapidjson::StringBuffer b;
    Writer w(b);
    std::unique_lock<std::mutex> l(mutex_);
    // Anything but "1" only reads the panel: no charge, no draw, and a set card shape is kept.
    if (r.value("bigType") != "1") {
        w.StartArray();
        w.StartObject();
        text(w, "winCode", kPanelCode);
        text(w, "jaskpot", std::to_string(pool_));
        text(w, "enterMoney", std::to_string(kPrice));
        text(w, "lastWinName", lastWinName_);
        text(w, "lastJaskPot", std::to_string(lastPrize_));
        text(w, "lastTouxiangCode", lastHead_);
        w.EndObject();
        w.EndArray();
        return Reply::envelope("0001", "", b.GetString());
    }
    long long balance = server_.balance(user);
    if (balance < kPrice) return Reply::envelope("0002", "Not enough chips");
    const CardShape shape = cardShape_;
    cardShape_ = CardShape::Normal;
    balance -= kPrice;
    // The price joins the pool before the draw, so a winner gets it back too. From a fresh pool, a
    // balance of 50000 drops to 40000 and a win adds 5010000, making 5050000.
    pool_ += kPrice;
    bool win = cardRng_() % 10 == 0;
    if (cardForce_ != Force::Drawn) win = cardForce_ == Force::Win;
    // A second draw for each card, giving five digits from 10000 to 99999.
    const std::string code = std::to_string(10000 + cardRng_() % 90000);
    // Copied because a win resets pool_; a losing card shows the pool with its own price in it.
    long long jackpot = pool_;
    if (win) {
        // The card wins the pool, which starts again; its "jaskpot" is the prize.
        balance += jackpot;
        lastPrize_ = jackpot;
        const SlotRoom::Profile p = room_ ? room_->profileOf(user) : SlotRoom::Profile{};
        lastWinName_ = p.name.empty() ? user : p.name;
        lastHead_ = p.head;
        pool_ = kPoolStart;
    }
    l.unlock();
    server_.setBalance(user, balance);
    // The purchase stands even when the answer lacks its "param": pool and balance have already
    // changed.
    if (shape == CardShape::NoParam) return Reply::raw(200, R"({"code":"0001","msg":""})", "application/json");
    w.StartArray();
    w.StartObject();
    text(w, "winCode", shape == CardShape::BadCode ? "abc" : code);
    text(w, "jaskpot", std::to_string(jackpot));
    text(w, "enterMoney", std::to_string(kPrice));
    if (shape != CardShape::NoTotalMoney) text(w, "totalMoney", std::to_string(balance));
    text(w, "isWin", win ? "1" : "0");
    w.EndObject();
    w.EndArray();
    return Reply::envelope("0001", "", b.GetString());
}

} // namespace testserver
