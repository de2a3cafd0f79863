// The bonus wheel page of the local server.
#include "testserver/BonusPages.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {
namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;
using Shape = BonusPages::Shape;

Reply noBonus() { return Reply::envelope("0002", "No bonus", "[]"); }

// The k-th sector a bonus reveals.
int sectorAt(unsigned seed, int k) {
    return static_cast<int>((seed * 7u + static_cast<unsigned>(k) * 5u) % BonusPages::kSectors);
}

struct Element {
    bool list = false;
    bool lobby = false;
    int index = 0;
    long long win = 0;
    long long balance = 0;
    int spinsLeft = 0;
    int multiplier = 1;
};

void write(Writer& w, const Element& e, Shape shape) {
    w.StartObject();
    if (e.list) {
        w.Key("result");
        w.StartArray();
        for (const std::string& money : BonusPages::sectorMoney()) {
            w.StartObject();
            w.Key("money");
            w.String(money.c_str());
            w.Key("area");
            w.String("0");
            w.Key("type");
            w.String("0");
            w.Key("isGot");
            w.String("0");
            w.EndObject();
        }
        w.EndArray();
    }
    const std::string multi = std::to_string(e.multiplier);
    auto text = [&w](const char* key, const std::string& value) {
        w.Key(key);
        w.String(value.c_str());
    };
    text("totalMoney", std::to_string(e.balance));
    text("winMoney", std::to_string(e.win));
    if (shape == Shape::IndexOutOfRange) text("winArrayIndex", "99");
    else if (shape != Shape::SpinWithoutIndex) text("winArrayIndex", std::to_string(e.index));
    text("getMulti", multi);
    text("getMultiSum", multi);
    text("friendNum", "0");
    text("vipLevelNum", "0");
    if (e.lobby) {
        text("prizeDir", BonusPages::kLobbyProduct);
        text("surplusTime", std::to_string(BonusPages::kSurplusTime));
    } else if (!(e.list ? shape == Shape::ListWithoutSpins : shape == Shape::SpinWithoutSpins)) {
        text("isHadRoul", std::to_string(e.spinsLeft));
    }
    w.EndObject();
}

Reply answer(const Element& e, Shape shape) {
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartArray();
    if (shape != Shape::EmptyParam) write(w, e, shape);
    if (shape == Shape::TwoElements) write(w, e, shape);
    w.EndArray();
    return Reply::envelope("0001", "", b.GetString());
}
} // namespace

const std::vector<std::string>& BonusPages::sectorMoney() {
    static const std::vector<std::string> money{"500",  "1000", "2500", "25000", "800",  "1500",
                                                "3000", "600",  "5000", "900",   "2000", "700"};
    return money;
}

std::shared_ptr<BonusPages> BonusPages::install(Server& server) {
    std::shared_ptr<BonusPages> self(new BonusPages(server));
    std::weak_ptr<BonusPages> weak = self;
    server.setPageHandler("roulette.asp", [weak](const Request& r) {
        auto pages = weak.lock();
        return pages ? pages->handle(r) : noBonus();
    });
    return self;
}

void BonusPages::award(const std::string& userCode, const std::string& level, long long bet, long long lines,
                       int spins) {
    if (spins <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Bonus b;
    b.bet = bet;
    b.lines = lines;
    b.spins = spins;
    b.seed = nextSeed_++;
    bonuses_[{userCode, level}] = b;
}

bool BonusPages::pending(const std::string& userCode, const std::string& level) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bonuses_.count({userCode, level}) > 0;
}

void BonusPages::grantLobbySpins(const std::string& userCode, int spins) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = lobbySpins_.try_emplace(userCode, kLobbySpinsAtStart).first;
    it->second += spins;
}

int BonusPages::lobbySpins(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = lobbySpins_.find(userCode);
    return it == lobbySpins_.end() ? kLobbySpinsAtStart : it->second;
}

void BonusPages::setShape(Shape shape, int times) {
    std::lock_guard<std::mutex> lock(mutex_);
    shapes_.emplace_back(shape, times);
}

BonusPages::Shape BonusPages::takeShape() {
    if (shapes_.empty()) return Shape::Normal;
    const Shape shape = shapes_.front().first;
    if (--shapes_.front().second <= 0) shapes_.erase(shapes_.begin());
    return shape;
}

Reply BonusPages::handle(const Request& r) {
    const std::string user = r.value("userCode");
    if (user.empty() || r.value("md5") != server_.signatureFor(user)) return Reply::envelope("0005", "signature refused");
    const std::string type = r.value("rouletteType");
    const bool list = r.value("isFrist") == "1";
    if (type == "0") return lobby(user);
    if (type != "1") return noBonus();
    return slot(user, r.value("checkpoint"), list);
}

Reply BonusPages::slot(const std::string& user, const std::string& level, bool list) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = bonuses_.find({user, level});
    if (it == bonuses_.end()) return noBonus();
    const Shape shape = takeShape();
    // A shaped answer is worked out on a copy: the record stays as it was.
    Bonus b = it->second;
    Element e;
    e.list = list;
    e.multiplier = kSlotMultiplier;
    long long balance = server_.balance(user);
    const bool retry = list && b.revealed > 0;
    if (retry) {
        // The client's retry of a list it did not get: the same list, nothing credited.
        e.index = sectorAt(b.seed, 0);
        e.win = std::stoll(sectorMoney()[static_cast<size_t>(e.index)]) * kSlotMultiplier;
        e.spinsLeft = b.spins - 1;
    } else {
        e.index = sectorAt(b.seed, b.revealed);
        e.win = std::stoll(sectorMoney()[static_cast<size_t>(e.index)]) * kSlotMultiplier;
        ++b.revealed;
        balance += e.win;
        e.spinsLeft = b.spins - b.revealed;
    }
    e.balance = balance;
    if (shape == Shape::Normal && !retry) {
        server_.setBalance(user, balance);
        if (b.revealed >= b.spins) bonuses_.erase(it);  // its last spin
        else it->second = b;
    }
    return answer(e, shape);
}

Reply BonusPages::lobby(const std::string& user) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto spins = lobbySpins_.try_emplace(user, kLobbySpinsAtStart).first;
    if (spins->second <= 0) return noBonus();
    const Shape shape = takeShape();
    Element e;
    e.list = true;
    e.lobby = true;
    e.index = sectorAt(nextSeed_, 0);
    e.win = std::stoll(sectorMoney()[static_cast<size_t>(e.index)]);
    e.balance = server_.balance(user) + e.win;
    if (shape == Shape::Normal) {
        ++nextSeed_;
        --spins->second;
        server_.setBalance(user, e.balance);
    }
    return answer(e, shape);
}

} // namespace testserver
