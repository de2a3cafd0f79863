// The bonus wheel page of the local server.
#include "testserver/BonusPages.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {
namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;
using Shape = BonusPages::Shape;

// The one refusal for a missing bonus, an unknown wheel type and a handler whose BonusPages is
// gone.
Reply noBonus() { return Reply::envelope("0002", "No bonus", "[]"); }

// The k-th sector a bonus reveals.
int sectorAt(unsigned seed, int k) {
    // The step of 5 shares no factor with 12, so twelve picks in a row land on twelve different
    // sectors. Seed 11 gives 77 % 12 = 5, then 82 % 12 = 10, then 87 % 12 = 3. Unsigned arithmetic
    // keeps the index within 0 to 11 even when the seed product wraps.
    return static_cast<int>((seed * 7u + static_cast<unsigned>(k) * 5u) % BonusPages::kSectors);
}

// One wheel answer, worked out before any JSON is written, so that slot and lobby share one
// writer. The balance is the one after the win; the multiplier stays 1 for the lobby, which pays
// the plain sector value.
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
    // "99" lies beyond the twelve sectors. Both index shapes also apply to lists and lobby
    // answers, since only the shape is tested here.
    if (shape == Shape::IndexOutOfRange) text("winArrayIndex", "99");
    else if (shape != Shape::SpinWithoutIndex) text("winArrayIndex", std::to_string(e.index));
    text("getMulti", multi);
    text("getMultiSum", multi);
    text("friendNum", "0");
    text("vipLevelNum", "0");
    // A lobby answer carries two fields of its own in place of "isHadRoul". For a slot answer the
    // list and the spin each have their own shape that drops the count, so ListWithoutSpins leaves
    // a spin's count in.
    if (e.lobby) {
        text("prizeDir", BonusPages::kLobbyProduct);
        text("surplusTime", std::to_string(BonusPages::kSurplusTime));
    } else if (!(e.list ? shape == Shape::ListWithoutSpins : shape == Shape::SpinWithoutSpins)) {
        text("isHadRoul", std::to_string(e.spinsLeft));
    }
    w.EndObject();
}

// The pirate chests' one answer: the balance after the bonus and its win.
void writeChests(Writer& w, long long balance, long long win) {
    w.StartObject();
    w.Key("totalMoney");
    w.String(std::to_string(balance).c_str());
    w.Key("winMoney");
    w.String(std::to_string(win).c_str());
    w.EndObject();
}

// One jug answer element. `list` carries the prizes; without `spinsLeft` >= 0
// no "isHadRoul".
void writeJug(Writer& w, bool list, const std::string& index, long long balance, long long win, int spinsLeft) {
    w.StartObject();
    auto text = [&w](const char* key, const std::string& value) {
        w.Key(key);
        w.String(value.c_str());
    };
    if (list) {
        w.Key("result");
        w.StartArray();
        for (const std::string& money : BonusPages::jugPrizes()) {
            w.StartObject();
            text("money", money);
            w.EndObject();
        }
        w.EndArray();
    }
    text("winArrayIndex", index);
    text("getMultiSum", std::to_string(BonusPages::kJugMultiplier));
    text("totalMoney", std::to_string(balance));
    text("winMoney", std::to_string(win));
    if (spinsLeft >= 0) text("isHadRoul", std::to_string(spinsLeft));
    w.EndObject();
}

// "param" is always an object and holds "freespin" only with code "0001". Held and Duplicate build
// the same text as Normal, because they differ only in when and how often it is sent.
std::string choiceAnswer(const char* code, const char* msg, BonusPages::Choice choice) {
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    w.Key("WebType");
    w.String("ChoiceLSSmallGame");
    w.Key("code");
    w.String(code);
    w.Key("msg");
    w.String(msg);
    w.Key("param");
    w.StartObject();
    if (std::string(code) == "0001") {
        if (choice == BonusPages::Choice::FreespinText) {
            w.Key("freespin");
            w.String(std::to_string(BonusPages::kHeroSpins).c_str());
        } else if (choice != BonusPages::Choice::NoFreespin) {
            w.Key("freespin");
            w.Int(BonusPages::kHeroSpins);
        }
    }
    w.EndObject();
    w.EndObject();
    return b.GetString();
}

// Only builds the text: slot and lobby settle the balance and the record themselves before calling
// it.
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

// The values are sent as they stand and parsed with std::stoll for the win, so each must be a
// whole number. There must be kSectors of them, or sectorAt could index past the end.
const std::vector<std::string>& BonusPages::sectorMoney() {
    static const std::vector<std::string> money{"500",  "1000", "2500", "25000", "800",  "1500",
                                                "3000", "600",  "5000", "900",   "2000", "700"};
    return money;
}

// The handlers hold weak pointers, so they do not keep the object alive: the caller must hold the
// returned pointer. Once it is gone, the page answers "No bonus" and a pick frame is ignored. The
// object keeps a plain reference to the server, which must outlive it.
std::shared_ptr<BonusPages> BonusPages::install(Server& server) {
    std::shared_ptr<BonusPages> self(new BonusPages(server));
    std::weak_ptr<BonusPages> weak = self;
    server.setPageHandler("roulette.asp", [weak](const Request& r) {
        auto pages = weak.lock();
        return pages ? pages->handle(r) : noBonus();
    });
    server.setMessageHandler("ChoiceLSSmallGame", [weak](SocketPeer& peer, const rapidjson::Document& frame) {
        if (auto pages = weak.lock()) pages->onChoice(peer, frame);
    });
    return self;
}

// A new award for the same account and level replaces the old one, unrevealed spins included. Each
// takes a fresh seed: seed 11 starts at sector 5, seed 12 at sector 0.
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
    // The entry is created with the starting spin first, so a first grant of 1 leaves 2.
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

// The callers already hold mutex_, which is not recursive, so this must not lock it. Shapes leave
// in the order they were queued: one queued with times 2 is handed out twice and then removed.
BonusPages::Shape BonusPages::takeShape() {
    if (shapes_.empty()) return Shape::Normal;
    const Shape shape = shapes_.front().first;
    if (--shapes_.front().second <= 0) shapes_.erase(shapes_.begin());
    return shape;
}

// The signature is checked first, so a refused request touches neither a bonus nor a queued shape.
Reply BonusPages::handle(const Request& r) {
    const std::string user = r.value("userCode");
    if (user.empty() || r.value("md5") != server_.signatureFor(user)) return Reply::envelope("0005", "signature refused");
    const std::string type = r.value("rouletteType");
    const bool list = r.value("isFrist") == "1";
    if (type == "0") return lobby(user);
    if (type != "1") return noBonus();
    return slot(user, r.value("checkpoint"), list);
}

const std::vector<std::string>& BonusPages::jugPrizes() {
    static const std::vector<std::string> prizes{"1000", "5000", "2000", "8000"};
    return prizes;
}

// The list is pick 0 and starts at index 1; later picks go to 2, 3 and back to 0, giving 5000,
// 2000, 8000, 1000. A pick must not be negative.
int BonusPages::jugIndex(int pick) { return (1 + pick) % static_cast<int>(jugPrizes().size()); }

void BonusPages::setChoice(Choice choice, int times) {
    std::lock_guard<std::mutex> lock(mutex_);
    choiceShapes_.emplace_back(choice, times);
}

BonusPages::Choice BonusPages::takeChoice() {
    if (choiceShapes_.empty()) return Choice::Normal;
    const Choice choice = choiceShapes_.front().first;
    if (--choiceShapes_.front().second <= 0) choiceShapes_.erase(choiceShapes_.begin());
    return choice;
}

std::vector<int> BonusPages::choices() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return choices_;
}

void BonusPages::setFreeSpinGrant(std::function<void(const std::string&, int)> grant) {
    std::lock_guard<std::mutex> lock(mutex_);
    freeSpinGrant_ = std::move(grant);
}

// The frames are swapped out under the lock and sent after it is released, so a second call finds
// nothing to send again.
void BonusPages::releaseHeldChoice() {
    std::vector<std::pair<std::string, std::string>> held;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held.swap(held_);
    }
    for (const auto& h : held) server_.sendToUser(h.first, h.second);
}

void BonusPages::pushChoiceAnswer(const std::string& userCode) {
    server_.sendToUser(userCode, choiceAnswer("0001", "", Choice::Normal));
}

// Account and level come from the socket's join, not from the frame, so the frame cannot select
// another account's bonus.
void BonusPages::onChoice(SocketPeer& peer, const rapidjson::Document& frame) {
    const std::string user = peer.join().userCode;
    const std::string level = peer.join().level;
    auto number = frame.FindMember("prizeNumber");
    std::function<void(const std::string&, int)> grant;
    Choice choice = Choice::Normal;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the bonus is looked up, so refused picks appear too; a missing or
        // non-integer "prizeNumber" is kept as -1.
        choices_.push_back(number != frame.MemberEnd() && number->value.IsInt() ? number->value.GetInt() : -1);
        auto it = bonuses_.find({user, level});
        if (it == bonuses_.end() || theme(level) != "GWTW") {
            peer.send(choiceAnswer("0002", "No bonus", Choice::Normal));
            return;
        }
        bonuses_.erase(it);  // one pick uses the bonus up, whatever hero it named
        choice = takeChoice();
        // Copied so that it can run after the lock is released; a callback that came back into
        // this object would otherwise block on mutex_.
        grant = freeSpinGrant_;
        if (choice == Choice::Held) held_.emplace_back(user, choiceAnswer("0001", "", Choice::Normal));
    }
    // The grant runs before the answer goes out, and for a Held pick as well.
    if (grant) grant(user, kHeroSpins);
    if (choice == Choice::Held) return;
    const std::string text = choiceAnswer("0001", "", choice);
    peer.send(text);
    if (choice == Choice::Duplicate) peer.send(text);
}

// Runs under slot's lock and may erase the iterator, so slot must not use it afterwards. With
// three spins, the list credits 5000 + 2000 + 8000 = 15000 and names index 1 with 2 spins left;
// the next two requests name indexes 2 and 3 and credit nothing.
Reply BonusPages::jugs(const std::string& user, std::map<std::pair<std::string, std::string>, Bonus>::iterator it,
                       bool list) {
    const Shape shape = takeShape();
    Bonus b = it->second;
    const auto& prizes = jugPrizes();
    auto prizeAt = [&prizes](int pick) { return std::stoll(prizes[static_cast<size_t>(jugIndex(pick))]); };
    if (!list && !b.listed) return noBonus();
    long long balance = server_.balance(user);
    long long win = 0;
    int pick = 0;  // the pick whose prize the answer names
    if (list) {
        // A repeated list finds `listed` set, so it goes out again without a second credit.
        if (!b.listed) {
            // The whole bonus at once: every pick's prize is fixed here.
            for (int k = 0; k < b.spins; ++k) balance += prizeAt(k);
            b.listed = true;
            b.revealed = 0;
        }
    } else {
        pick = b.revealed + 1;
        // The win sums the picks before the one named now: the request that names index 3 shows
        // 5000 + 2000 = 7000. The balance already holds the whole bonus.
        for (int k = 0; k < pick; ++k) win += prizeAt(k);
        b.revealed = pick;
    }
    const int spinsLeft = b.spins - 1 - pick;
    const std::string index = shape == Shape::IndexOutOfRange ? "9" : std::to_string(jugIndex(pick));
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartArray();
    if (shape != Shape::EmptyParam)
        writeJug(w, list, index, balance, win, shape == Shape::ListWithoutSpins ? -1 : spinsLeft);
    if (shape == Shape::TwoElements) writeJug(w, list, index, balance, win, spinsLeft);
    w.EndArray();
    // A doubled element or a bad index is still the answer; an empty or cut one changes nothing.
    if (shape == Shape::Normal || shape == Shape::TwoElements || shape == Shape::IndexOutOfRange) {
        server_.setBalance(user, balance);
        // A bonus of one spin ends with the list itself, as 1 - 1 - 0 = 0.
        if (spinsLeft <= 0) bonuses_.erase(it);  // the last prize is named: nothing more to ask
        else it->second = b;
    }
    return Reply::envelope("0001", "", buf.GetString());
}

// In slot, "dragon" and an empty theme both fall through to the wheel.
std::string BonusPages::theme(const std::string& level) {
    static const std::map<std::string, std::string> themes{
        {"5", "dragon"}, {"6", "egypt"}, {"13", "Pirates"}, {"14", "GWTW"}};
    auto it = themes.find(level);
    return it == themes.end() ? "" : it->second;
}

Reply BonusPages::chests(const std::string& user, std::map<std::pair<std::string, std::string>, Bonus>::iterator it) {
    const Shape shape = takeShape();
    const long long win = shape == Shape::NoWin ? 0 : kPiratesWin;
    const long long balance = server_.balance(user) + win;
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartArray();
    if (shape != Shape::EmptyParam) writeChests(w, balance, win);
    if (shape == Shape::TwoElements) writeChests(w, balance, win);
    w.EndArray();
    // NoWin is a real result: it credits 0 and uses the bonus up. Unlike in jugs, a doubled
    // element leaves the balance and the record alone, so the client can ask again.
    if (shape == Shape::Normal || shape == Shape::NoWin) {
        server_.setBalance(user, balance);
        bonuses_.erase(it);  // the one request uses the bonus up
    }
    return Reply::envelope("0001", "", b.GetString());
}

Reply BonusPages::slot(const std::string& user, const std::string& level, bool list) {
    // This lock also covers chests, jugs and takeShape, which take none themselves. It keeps the
    // iterator handed to them valid.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = bonuses_.find({user, level});
    if (it == bonuses_.end()) return noBonus();
    if (theme(level) == "Pirates") return list ? noBonus() : chests(user, it);
    if (theme(level) == "egypt") return jugs(user, it, list);
    if (theme(level) == "GWTW") return noBonus();  // the hero pick pays it, over the socket
    const Shape shape = takeShape();
    // A shaped answer is worked out on a copy: the record stays as it was.
    Bonus b = it->second;
    Element e;
    e.list = list;
    e.multiplier = kSlotMultiplier;
    long long balance = server_.balance(user);
    // A bonus of one spin never gets here: its list already removed the record, so a retry is
    // answered "No bonus".
    const bool retry = list && b.revealed > 0;
    if (retry) {
        // The client's retry of a list it did not get: the same list, nothing credited.
        e.index = sectorAt(b.seed, 0);
        e.win = std::stoll(sectorMoney()[static_cast<size_t>(e.index)]) * kSlotMultiplier;
        e.spinsLeft = b.spins - 1;
    } else {
        // With seed 11 and three spins, the list shows sector 5 and pays 1500 * 2 = 3000 with 2
        // left, then sector 10 pays 4000 with 1 left, then sector 3 pays 50000 with 0 left.
        e.index = sectorAt(b.seed, b.revealed);
        e.win = std::stoll(sectorMoney()[static_cast<size_t>(e.index)]) * kSlotMultiplier;
        ++b.revealed;
        balance += e.win;
        e.spinsLeft = b.spins - b.revealed;
    }
    e.balance = balance;
    // A shaped answer shows a balance with the win in it, though the account was not credited. The
    // next request reveals the same sector again and, if its shape is Normal, credits it then.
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
    // Refused before takeShape, so a queued shape waits for an answer that can carry it.
    if (spins->second <= 0) return noBonus();
    const Shape shape = takeShape();
    Element e;
    e.list = true;
    e.lobby = true;
    // The seed moves on only with a Normal answer, so the request after a shaped one lands on the
    // same sector. Seed 11 gives sector 5 and a win of 1500, not doubled.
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
