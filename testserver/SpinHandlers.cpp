// Spins for the local server: seeded results, cascade chains, scripted faults.
#include "testserver/SpinHandlers.h"

#include "testserver/SpinAnswers.h"

#include <algorithm>
#include <charconv>
#include <random>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {
using namespace spinanswers;

// Each message lambda holds a shared_ptr to the object, so it stays alive while either handler is
// held, even when installSpinHandlers drops the returned pointer.
std::shared_ptr<SpinHandlers> SpinHandlers::install(Server& server) {
    std::shared_ptr<SpinHandlers> self(new SpinHandlers(server));
    server.setMessageHandler("gameStart",
                             [self](SocketPeer& p, const rapidjson::Document& f) { self->onStart(p, f); });
    server.setMessageHandler("gameCalculation",
                             [self](SocketPeer& p, const rapidjson::Document& f) { self->onCascade(p, f); });
    // The page needs only the server, through a plain pointer, so the server must outlive this
    // handler. An empty userCode is refused before any signature is worked out.
    Server* s = &server;
    server.setPageHandler("serviceStep.asp", [s](const Request& r) {
        const std::string user = r.value("userCode");
        if (user.empty() || r.value("md5") != s->signatureFor(user)) return Reply::envelope("0005", "signature refused");
        return Reply::raw(200, R"({"code":"0001","msg":""})", "application/json");
    });
    return self;
}

void installSpinHandlers(Server& server) { SpinHandlers::install(server); }

// Results are used in the order pushed, one for each gameStart; a spin refused for its bet or
// balance has used up its result too.
void SpinHandlers::push(Result result) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.push_back(std::move(result));
}

// A bet must equal one of these values and the line count must lie in 1 to maxLines; an empty list
// therefore refuses each bet that reaches the check.
void SpinHandlers::setBets(std::vector<long long> bets, int maxLines) {
    std::lock_guard<std::mutex> lock(mutex_);
    bets_ = std::move(bets);
    maxLines_ = maxLines;
}

void SpinHandlers::setCascadeLevels(std::set<std::string> levels) {
    std::lock_guard<std::mutex> lock(mutex_);
    cascadeLevels_ = std::move(levels);
}

// This has an effect only on levels that are cascade levels too: onStart looks at it just when it
// opens a chain.
void SpinHandlers::setShiftLevels(std::set<std::string> levels) {
    std::lock_guard<std::mutex> lock(mutex_);
    shiftLevels_ = std::move(levels);
}

void SpinHandlers::setPropInUse(std::function<int(const std::string& userCode)> inUse) {
    std::lock_guard<std::mutex> lock(mutex_);
    propInUse_ = std::move(inUse);
}

// Copies the hook under the lock and calls it after release, because mutex_ is not recursive and
// the hook may call back into this object. The result is -1 when no hook is set.
int SpinHandlers::propOf(const std::string& userCode) const {
    std::function<int(const std::string&)> inUse;
    {
        std::lock_guard<std::mutex> g(mutex_);
        inUse = propInUse_;
    }
    return inUse ? inUse(userCode) : -1;
}

// When the hook answers true on a winning spin, onStart pays twice the win in place of the
// outcome's credit.
void SpinHandlers::setChipsBonus(std::function<bool(const std::string&)> inUse) {
    std::lock_guard<std::mutex> lock(mutex_);
    chipsBonus_ = std::move(inUse);
}

// Overwrites the count at once, unlike grantFreeSpins, which adds to a grant that waits for a
// later spin.
void SpinHandlers::setFreeSpins(const std::string& userCode, int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_[userCode] = count;
}

int SpinHandlers::freeSpins(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = free_.find(userCode);
    return it == free_.end() ? 0 : it->second;
}

void SpinHandlers::setBonusAward(BonusAward award) {
    std::lock_guard<std::mutex> lock(mutex_);
    bonusAward_ = std::move(award);
}

// Counts unscripted spins per player and level: with every = 3, the third, sixth and ninth carry
// the bonus. Zero or less turns it off.
void SpinHandlers::setBonusEvery(int every, int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    bonusEvery_ = every;
    bonusEveryCount_ = count;
}

// Counts each gameStart received, refused and unanswered ones included.
int SpinHandlers::spins() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return spins_;
}

int SpinHandlers::cascadeRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cascadeRequests_;
}

// Grants add up until onStart completes an ordinary answer, which reports them in "currentFree"
// and adds them to the spins left. Refused spins and cascade openings leave them waiting.
void SpinHandlers::grantFreeSpins(const std::string& userCode, int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    granted_[userCode] += count;
}

// The hook gets 0 at the start of a spin and the win when a scripted spin offers a guess.
void SpinHandlers::setGuessStake(GuessStake stake) {
    std::lock_guard<std::mutex> lock(mutex_);
    guessStake_ = std::move(stake);
}

void SpinHandlers::setShareable(Shareable shareable) {
    std::lock_guard<std::mutex> lock(mutex_);
    shareable_ = std::move(shareable);
}

void SpinHandlers::setFollowOffer(FollowOffer offer) {
    std::lock_guard<std::mutex> lock(mutex_);
    followOffer_ = std::move(offer);
}

void SpinHandlers::setCascadeKeys(CascadeKeys keys) {
    std::lock_guard<std::mutex> lock(mutex_);
    cascadeKeys_ = std::move(keys);
}

// Gives an empty list when no hook is set, so cascade frames then carry no extra keys.
std::vector<std::pair<std::string, long long>> SpinHandlers::cascadeKeysFor(const std::string& userCode,
                                                                             const std::string& level) const {
    CascadeKeys keys;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        keys = cascadeKeys_;
    }
    return keys ? keys(userCode, level) : std::vector<std::pair<std::string, long long>>{};
}

void SpinHandlers::setLevelDone(LevelDoneObserver observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    levelDone_ = std::move(observer);
}

void SpinHandlers::setSpinObserver(SpinObserver observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

void SpinHandlers::tellObserver(const std::string& userCode, long long balance, int texiaoType, long long win) {
    SpinObserver observer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        observer = observer_;
    }
    if (observer) observer(userCode, balance, texiaoType, win);
}

// Null is accepted: onStart then works from a fresh State for each collection result and stores
// nothing.
void SpinHandlers::setCardProgress(std::shared_ptr<CardProgress> progress) {
    std::lock_guard<std::mutex> g(mutex_);
    cards_ = std::move(progress);
}

namespace {

// onStart asks this twice: to draw such a result without a win, and to move the collection on.
bool isCardKind(SpinHandlers::Result::Kind k) {
    using K = SpinHandlers::Result::Kind;
    return k == K::LevelUp || k == K::CardHits || k == K::CardStage || k == K::MapPiece || k == K::LevelDone;
}

// What a collection result sends, with the state it leaves.
struct CardAnswer {
    long long credit = 0;
    // Taken before a full map is reset, so it can differ from the state that is stored.
    CardProgress::State state;  // as sent
    int cardId = 0;
    int level = 0;
};

// Adds its keys to the answer object the caller has open, and nothing for kinds outside the
// collection.
void writeCardAnswer(Writer& w, const SpinHandlers::Result& result, const CardAnswer& a) {
    using K = SpinHandlers::Result::Kind;
    auto cells = [&w](std::initializer_list<int> points) {
        w.Key("singlePoint");
        w.StartArray();
        for (int p : points) {
            w.StartObject();
            w.Key("cardPoint");
            w.Int(p);
            w.EndObject();
        }
        w.EndArray();
    };
    switch (result.kind) {
    case K::LevelUp:
        w.Key("levelUpStr");
        // The faulty form sends a single object where the client otherwise gets an array.
        if (result.fault) {
            w.StartObject();
            w.Key("type");
            w.Int(0);
            w.EndObject();
            break;
        }
        w.StartArray();
        for (auto [type, num] : {std::pair<int, int>{0, 50000}, {1, 5}, {2, 20}, {3, 6}, {4, 2}, {5, 3}}) {
            w.StartObject();
            w.Key("type");
            w.Int(type);
            w.Key("num");
            w.Int(num);
            if (type == 1) {
                w.Key("other");
                w.Int(10);
            }
            w.EndObject();
        }
        w.EndArray();
        break;
    case K::CardHits:
    case K::CardStage:
    case K::LevelDone:
        w.Key("isGetCard");
        w.Int(1);
        w.Key("cardNum");
        w.Int(a.state.count);
        w.Key("cardLevel");
        w.Int(result.kind == K::CardStage && result.fault ? 0 : a.state.stage);
        // The faulty points 20 and -3 lie outside the grid; the regular ones are cells of the
        // second row.
        if (result.kind == K::CardHits && result.fault) cells({20, -3});
        else if (result.kind == K::CardHits) cells({6, 8});
        else cells({6});
        if (result.kind == K::LevelDone) {
            w.Key("isCantoNext");
            w.Int(1);
        }
        if (result.kind != K::CardHits) {
            w.Key("sWMoney");
            w.Int64(a.credit);
            w.Key("sWVipNum");
            w.Int(5);
            w.Key("singleCardId");
            w.Int(a.cardId);
        }
        break;
    case K::MapPiece:
        w.Key("puzzlePoint");
        w.Int(7);
        // puzzleSum comes from the state as sent, so the piece that completes a map still shows
        // the full count, not the 0 stored for the next map.
        for (auto [key, value] : {std::pair<const char*, int>{"puzzleSum", result.fault ? 9 : a.state.puzzleSum},
                                  {"puzzleLevel", a.state.puzzleLevel}, {"puzzleSumMax", CardProgress::kMapPieces},
                                  {"puzzleMoney", CardProgress::kMapCoins}}) {
            w.Key(key);
            w.Int(value);
        }
        break;
    default: break;
    }
}

} // namespace

// Answers one spin in stages: take the scripted result and copies of the settings under the lock,
// deal with results that replace the answer, check the bet and balance, draw, then either open a
// cascade chain or pay and send a full answer. Hooks and sends run without mutex_, which is taken
// again for short updates. An early return leaves the balance unchanged.
void SpinHandlers::onStart(SocketPeer& peer, const rapidjson::Document& frame) {
    const JoinInfo& join = peer.join();
    const bool single = join.kind == "1";
    const std::string endType = single ? "gameEndSingle" : "gameEnd";
    long long lines = 0, bet = 0;
    // If either number is missing or not an integer, the spin goes on to the "0005" refusal, but
    // only after scripted replies have had their turn.
    const bool numbers = number(frame, "lineNum", lines) && number(frame, "betNum", bet);

    std::unique_lock<std::mutex> lock(mutex_);
    ++spins_;
    Result result;
    const bool scripted = !script_.empty();
    if (!script_.empty()) {
        result = script_.front();
        script_.pop_front();
    } else if (bonusEvery_ > 0 && ++drawnSpins_[{join.userCode, join.level}] % bonusEvery_ == 0) {
        result = Result::bonus(bonusEveryCount_);
    }
    const bool betOk = numbers && std::find(bets_.begin(), bets_.end(), bet) != bets_.end() && lines >= 1 &&
                       lines <= maxLines_;
    const bool cascadeLevel = cascadeLevels_.count(join.level) > 0;
    const bool shiftLevel = shiftLevels_.count(join.level) > 0;
    // Each spin gets its own generator with the next seed, so the same order of spins from the
    // same starting seed repeats the same reels.
    std::mt19937 rng(seed_++);
    // Read before the spin: this decides whether the bet is free, even if the spin itself awards
    // more.
    const int freeLeft = free_[join.userCode];
    const auto chipsBonus = chipsBonus_;
    const auto bonusAward = bonusAward_;
    const auto propInUse = propInUse_;
    const auto guessStake = guessStake_;
    const auto shareable = shareable_;
    const auto followOffer = followOffer_;
    // Released before the hooks and sends below, since a hook that called a method of this class
    // would otherwise wait on a mutex its own thread holds.
    lock.unlock();
    if (result.followReward) {
        peer.send(R"({"WebType":"effects_FBfollow","code":"0001","msg":"","param":{}})");
        if (followOffer) followOffer(join.userCode);
    }
    // Clears the stake of the previous win, even when this spin is refused later on.
    if (guessStake) guessStake(join.userCode, 0);
    const int prop = propInUse ? propInUse(join.userCode) : -1;

    switch (result.kind) {
    case Kind::Silence:
    case Kind::StepReportThenSilence:
        if (result.kind == Kind::StepReportThenSilence) peer.send(envelope(endType, "0004", "{}"));
        return;
    case Kind::Close: peer.close(); return;
    case Kind::NotJson: peer.send("not json {"); return;
    case Kind::NoCode: peer.send(envelope(endType, "", "{}", false)); return;
    // A scripted code ends the spin without a bet being taken, so the optional "totalMoney" is the
    // unchanged balance.
    case Kind::Code: {
        std::string param = "{}";
        if (result.withTotalMoney)
            param = "{\"totalMoney\":" + std::to_string(server_.balance(join.userCode)) + "}";
        peer.send(envelope(endType, result.code, param));
        return;
    }
    default: break;
    }
    if (!betOk) {
        peer.send(envelope(endType, "0005", "{}"));
        return;
    }
    const long long total = bet * lines;
    long long balance = server_.balance(join.userCode);
    const bool freeSpin = freeLeft > 0;
    // A free spin skips the balance check, yet total still sets the size of its win. With 10 on 20
    // lines the total is 200, so a balance of 150 is answered with "0003" and 150.
    if (!freeSpin && balance < total) {
        peer.send(envelope(endType, "0003", "{\"totalMoney\":" + std::to_string(balance) + "}"));
        return;
    }
    // Only the local copy drops here; the account is written once the spin's course is settled.
    if (!freeSpin) balance -= total;
    if (result.kind == Kind::StepReport) peer.send(envelope(endType, "0004", "{}"));

    // kind decides what is drawn, while result.kind keeps the scripted request for the steps
    // below. Chains need a win to start from, so they draw ThreeCells; bonus and collection
    // results draw a Loss.
    Kind kind = result.kind == Kind::StepReport || result.kind == Kind::Duplicate ? Kind::Drawn : result.kind;
    if (kind == Kind::Cascade || kind == Kind::BonusChain) kind = Kind::ThreeCells;
    if (kind == Kind::Bonus || isCardKind(kind)) kind = Kind::Loss;
    // FreeSpins scripted during a free spin is drawn as an ordinary result, while FreeRetrigger
    // still brings its scatters.
    Outcome o = draw(freeSpin && kind == Kind::FreeSpins ? Kind::Drawn : kind, rng, total, cascadeLevel ? 20 : 15);
    const bool jackpot = kind == Kind::Jackpot;

    if (cascadeLevel && o.win > 0) {
        // Takes the bet now; the win is held in the chain and paid by onCascade at its end.
        server_.setBalance(join.userCode, balance);
        Chain chain;
        chain.afterBet = balance;
        chain.won = o.win;
        // This first answer already is one step: a scripted 3 leaves 2, a scripted 0 counts as 1
        // and leaves none, and a chain not scripted as Cascade leaves 1.
        chain.stepsLeft = (result.kind == Kind::Cascade ? std::max(1, result.steps) : 2) - 1;
        chain.bet = bet;
        chain.lines = lines;
        chain.single = single;
        chain.shift = shiftLevel;
        chain.wrongColumn = result.kind == Kind::Cascade && result.fault;
        const CascadeStep step = shiftLevel ? shiftStep(o.view, chain.wrongColumn) : popStep(o.view, o.winCells);
        chain.grid = step.after;
        chain.bonusCount = result.kind == Kind::BonusChain ? result.bonusCount : 0;
        {
            std::lock_guard<std::mutex> g(mutex_);
            // Stored before the answer is sent, so the client's next request finds it. A
            // connection has one chain, and a new one replaces it.
            chains_[peer.id()] = chain;
        }
        peer.send(cascadeFrame(o, step, balance, join.level, single, prop, cascadeKeysFor(join.userCode, join.level)));
        return;
    }

    CardAnswer cardAnswer;
    if (isCardKind(result.kind)) {
        std::lock_guard<std::mutex> g(mutex_);
        CardProgress::State st = cards_ ? cards_->get(join.userCode, join.level) : CardProgress::State{};
        switch (result.kind) {
        // The first level-up of a player reports level 11, the next 12.
        case Kind::LevelUp: cardAnswer.level = ++levelUps_[join.userCode] + 10; break;
        case Kind::CardHits: st.count += 2; break;
        case Kind::CardStage:
        case Kind::LevelDone:
            // Stages 1 to 3 pick the first to third card; the clamp keeps a stage outside that
            // range, such as 0, inside the array.
            cardAnswer.cardId = CardProgress::kCards[std::clamp(st.stage, 1, 3) - 1];
            st.owned.push_back(cardAnswer.cardId);
            st.stage = std::min(st.stage + 1, 3);
            st.count = 0;
            cardAnswer.credit = 200000;
            break;
        case Kind::MapPiece: ++st.puzzleSum; break;
        default: break;
        }
        // Copied before the map reset below, so the answer shows the full map while the stored
        // state starts the next one.
        cardAnswer.state = st;
        if (result.kind == Kind::MapPiece && st.puzzleSum >= CardProgress::kMapPieces) {
            // A full map pays; the next one starts empty.
            cardAnswer.credit = CardProgress::kMapCoins;
            ++st.puzzleLevel;
            st.puzzleSum = 0;
        }
        if (cards_) cards_->set(join.userCode, join.level, st);
    }
    balance += cardAnswer.credit;
    const bool propWin = o.win > 0 && chipsBonus && chipsBonus(join.userCode);
    // With the chips prop a win of 200 pays 400, which replaces the whole credit, multiplier and
    // gold money included. The jackpot comes on top either way.
    balance += (propWin ? o.win * 2 : o.credit) + (jackpot ? kJackpot : 0);
    server_.setBalance(join.userCode, balance);
    int freeCount = 0, currentFree = 0, propNewNum = 0;
    long long freeSpinGetMoney = 0, bestWin = 0;
    {
        std::lock_guard<std::mutex> g(mutex_);
        int& left = free_[join.userCode];
        if (freeSpin) {
            --left;
            // Adds up the plain wins of the free run, without prop or multiplier, for the sum
            // reported at its end.
            freeWon_[join.userCode] += o.win;
        }
        if (o.scatter) {
            // Awarded 3; the free-spin prop in use doubles what the account gets.
            currentFree = 3;
            if (prop == kFreeSpinProp) propNewNum = 2 * currentFree;
            // With the free-spin prop the account gets 6 while "currentFree" still says 3; the 6
            // goes out as "propNewNum".
            left += propNewNum > 0 ? propNewNum : currentFree;
        }
        auto grant = granted_.find(join.userCode);
        if (grant != granted_.end()) {
            currentFree += grant->second;
            left += grant->second;
            granted_.erase(grant);
        }
        // Checked after awards and grants, so spins won on the last free spin keep the run and its
        // sum going.
        if (freeSpin && left == 0) {
            freeSpinGetMoney = freeWon_[join.userCode];
            freeWon_.erase(join.userCode);
        }
        freeCount = left;
        long long& best = bestWin_[join.userCode];
        // Updated by every spin that gets this far, though only a MegaWin sends the record.
        best = std::max(best, o.win);
        bestWin = best;
    }
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    // Only a scripted win offers the guess; a randomly drawn one does not.
    const bool guess = scripted && o.win > 0;
    writeCommon(w, o, balance, jackpot ? kPoolSeed : poolOf(join.level), cardAnswer.level > 0 ? cardAnswer.level : 5,
                guess ? 1 : 0);
    bool share = false;
    for (const auto& [key, value] : result.extra) {
        w.Key(key.c_str());
        w.Int64(value);
        share = share || (key == "isShareFreeSpin" && value == 1);
    }
    w.Key("freeCount");
    w.Int(freeCount);
    w.Key("currentFree");
    w.Int(currentFree);
    if (o.scatter) {
        // Names the cells where draw puts the scatters, so the two lists must change together.
        w.Key("scatterView");
        w.StartArray();
        w.StartObject();
        w.Key("lineNo");
        w.Int(0);
        w.Key("areaArray");
        w.String("0,7,14");
        w.EndObject();
        w.EndArray();
    }
    if (freeSpinGetMoney > 0) {
        w.Key("freeSpinGetMoney");
        w.Int64(freeSpinGetMoney);
    }
    if (o.multiplier > 1) {
        w.Key("lSMultiple");
        w.Int(o.multiplier);
        w.Key("newgetMoney");
        w.Int64(o.newWin);
    }
    if (o.goldMoney > 0) {
        w.Key("goldcardMoney");
        w.Int64(o.goldMoney);
    }
    // Takes mutex_ itself for the lantern meter, so it must be called with the mutex free.
    writeTheme(w, result, o.view, join.userCode);
    writeCardAnswer(w, result, cardAnswer);
    if (result.kind == Kind::Bonus && result.bonusCount > 0) {
        w.Key("hadRoulCount");
        w.Int(result.bonusCount);
    }
    if (propWin) {
        w.Key("propType");
        w.Int(0);
        w.Key("propNewNum");
        w.Int64(o.win * 2);
    }
    // The jackpot-chance prop names its amount while symbols 4000 are on the reels.
    const bool chance = prop == 2 && std::find(o.view.begin(), o.view.begin() + 15, 4000) != o.view.begin() + 15;
    // The three prop blocks exclude one another, chips bonus first, then this one, then the
    // free-spin prop, so they write "propType" at most once.
    if (chance && !propWin) {
        w.Key("propType");
        w.Int(2);
        w.Key("propNewNum");
        w.Int64(kJackpot);
    }
    if (propNewNum > 0 && !propWin && !chance) {  // one prop in use at a time
        w.Key("propType");
        w.Int(kFreeSpinProp);
        w.Key("propNewNum");
        w.Int(propNewNum);
    }
    if (jackpot) {
        w.Key("getjaskpotMoney");
        w.Int64(kJackpot);
        writeLines(w, "jackpoint_Line", o);
    }
    if (!result.extraParam.empty()) {
        rapidjson::Document extra;
        extra.Parse(result.extraParam.c_str());
        // Text that does not parse, or is not an object, is left out and the answer goes on
        // without it.
        if (!extra.HasParseError() && extra.IsObject())
            for (const auto& m : extra.GetObject()) {
                w.Key(m.name.GetString(), m.name.GetStringLength());
                m.value.Accept(w);
            }
    }
    if (kind == Kind::MegaWin) {
        w.Key("isBreakSingle");
        w.Int(1);
        w.Key("historyMaxMoney");
        w.Int64(bestWin);
    }
    {
        std::lock_guard<std::mutex> guard(mutex_);
        auto& last = lastExtra_[join.userCode];
        // Only the extras of the latest full answer count; a spin without any leaves lastExtra
        // returning 0.
        last.clear();
        for (const auto& [key, value] : result.extra) last[key] = value;
    }
    w.EndObject();
    const std::string answer = envelope(endType, "0001", b.GetString());
    // The bonus is on record before the client can ask for it.
    if (result.kind == Kind::Bonus && result.bonusCount > 0 && bonusAward)
        bonusAward(join.userCode, join.level, bet, lines, result.bonusCount);
    // Set before the send, so a guess that follows the answer at once finds its stake.
    if (guess && guessStake) guessStake(join.userCode, o.win);
    if (share && shareable) shareable(join.userCode);
    if (result.kind == Kind::LevelDone) {
        LevelDoneObserver done;
        {
            std::lock_guard<std::mutex> g(mutex_);
            done = levelDone_;
        }
        int level = 0;
        // Only a level that starts with a number reaches the hook: "12" is passed on as 12, while
        // "abc" sets an error and is skipped.
        const bool numbered = std::from_chars(join.level.data(), join.level.data() + join.level.size(), level).ec ==
                              std::errc();
        if (done && numbered) done(join.userCode, level);
    }
    peer.send(answer);
    // Sends the same text twice, but the balance was changed once.
    if (result.kind == Kind::Duplicate) peer.send(answer);
    // Free spins take precedence with 8; otherwise a win of five times the total or more gives 2.
    // A BigWin at six times gives 2, ThreeLines at four times gives 0.
    tellObserver(join.userCode, balance, currentFree > 0 ? 8 : o.win >= 5 * total ? 2 : 0, o.win);
}

void SpinHandlers::writeTheme(rapidjson::Writer<rapidjson::StringBuffer>& w, const Result& result,
                              const std::vector<int>& view, const std::string& userCode) {
    auto point = [&w](const char* key, int p) {
        w.StartObject();
        w.Key(key);
        w.Int(p);
        w.EndObject();
    };
    switch (result.kind) {
    case Kind::Lanterns: {
        // The faulty form sends a maximum of 0, which also keeps the meter from restarting on this
        // spin.
        const int max = result.fault ? 0 : kLanternMax;
        int value;
        {
            std::lock_guard<std::mutex> g(mutex_);
            // The meter the room state showed at the join.
            int& meter = lanterns_.emplace(userCode, kLanternStart).first->second;
            if (max > 0 && meter >= max) meter = 0;  // full last time: from 0 again
            // Adds one for each cell showing 4000; the Lanterns case of draw puts them on cells 2
            // and 7.
            for (int p = 0; p < 15; ++p) meter += view[p] == 4000 ? 1 : 0;
            value = meter;
        }
        w.Key("loongjackpotNum");
        w.Int(value);
        w.Key("loongjackpotNumMax");
        w.Int(max);
        break;
    }
    case Kind::Wilds:
        w.Key("wildSet");
        w.StartArray();
        // The faulty list reads 99, 7, 7: a point off the grid, then the valid point twice.
        if (result.fault) point("point", 99);
        point("point", 7);
        if (result.fault) point("point", 7);
        w.EndArray();
        break;
    case Kind::BigCard:
        w.Key("bigCardStr");
        w.StartArray();
        // Cell 11 is the last of the three cells 1, 6 and 11 that draw fills with one symbol.
        point("cardPoint", result.fault ? -1 : 11);
        w.EndArray();
        break;
    case Kind::Puzzle:
        w.Key("puzzlePoint");
        w.Int(result.fault ? 20 : 7);
        w.Key("puzzleSum");
        w.Int(4);
        break;
    default:
        // Sticky wilds last while the server lists them: any other answer lists none.
        if (result.kind != Kind::Wilds) {
            w.Key("wildSet");
            w.StartArray();
            w.EndArray();
        }
        break;
    }
}

// Continues the chain that onStart opened for this connection. While steps remain, each request
// adds a win and moves the grid on; the request after the last step removes the chain, pays the
// sum and sends the closing game end. The request's content is not used.
void SpinHandlers::onCascade(SocketPeer& peer, const rapidjson::Document& frame) {
    (void)frame;
    const JoinInfo& join = peer.join();
    Chain chain;
    {
        std::lock_guard<std::mutex> g(mutex_);
        ++cascadeRequests_;
        auto it = chains_.find(peer.id());
        if (it == chains_.end()) return;  // no chain open: ignored
        // Works on a copy so that drawing and sending need no lock; changes are written back to
        // the map separately.
        chain = it->second;
    }
    // cascadeRequests locks mutex_ itself, so this must stay outside the block above. The first
    // request seeds with 1000 + 31 = 1031.
    std::mt19937 rng(1000u + static_cast<unsigned>(cascadeRequests()) * 31u);
    const long long total = chain.bet * chain.lines;
    if (chain.stepsLeft > 0) {
        // The reels as the last animation left them, winning on line 1 again.
        Outcome o = draw(Kind::ThreeCells, rng, total, 20);
        // Only the line, the winning cells and the win of the draw are kept; the reels must be the
        // ones the client already shows.
        o.view = chain.grid;
        const CascadeStep step = chain.shift ? shiftStep(o.view, chain.wrongColumn) : popStep(o.view, o.winCells);
        {
            std::lock_guard<std::mutex> g(mutex_);
            Chain& c = chains_[peer.id()];
            c.won += o.win;
            --c.stepsLeft;
            c.grid = step.after;
        }
        // Sends the balance after the bet, without the wins so far, because they are paid at the
        // end.
        peer.send(cascadeFrame(o, step, chain.afterBet, join.level, chain.single, propOf(join.userCode),
                               cascadeKeysFor(join.userCode, join.level)));
        return;
    }
    {
        std::lock_guard<std::mutex> g(mutex_);
        // Removed before the closing answer goes out, so a further request finds no chain and is
        // ignored.
        chains_.erase(peer.id());
    }
    // From a balance of 1000 with a total of 90, afterBet is 910; the opening win of 180 and one
    // more step of 180 make won 360 and the final balance 1270.
    const long long finalBalance = chain.afterBet + chain.won;
    server_.setBalance(join.userCode, finalBalance);
    Outcome o = draw(Kind::Loss, rng, total, 20);
    // Closes on the grid the last animation left; the Loss draw only supplies an outcome without
    // lines.
    o.view = chain.grid;
    o.win = 0;
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    writeCommon(w, o, finalBalance, poolOf(join.level));
    w.Key("freeCount");
    w.Int(0);
    if (chain.bonusCount > 0) {
        w.Key("hadRoulCount");
        w.Int(chain.bonusCount);
        w.Key("bonusView");
        w.StartArray();
        w.StartObject();
        w.Key("lineNo");
        w.Int(0);
        w.Key("areaArray");
        w.String("1,8,13");
        w.EndObject();
        w.EndArray();
    }
    w.EndObject();
    if (chain.bonusCount > 0) {
        // The hook is copied under the lock and called before the send, so the award is known by
        // the time the client reads of it.
        BonusAward award;
        {
            std::lock_guard<std::mutex> g(mutex_);
            award = bonusAward_;
        }
        if (award) award(join.userCode, join.level, chain.bet, chain.lines, chain.bonusCount);
    }
    peer.send(envelope(chain.single ? "gameEndSingle" : "gameEnd", "0001", b.GetString()));
    // Measures the whole chain against the total: two wins of twice the total make four times and
    // give 0, three make six times and give 2.
    tellObserver(join.userCode, finalBalance, chain.won >= 5 * total ? 2 : 0, chain.won);
}

// A result of 0 can mean an unknown player, a missing key or a stored 0.
long long SpinHandlers::lastExtra(const std::string& userCode, const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto user = lastExtra_.find(userCode);
    if (user == lastExtra_.end()) return 0;
    auto it = user->second.find(key);
    return it == user->second.end() ? 0 : it->second;
}

// Uses find, so clearing for an unknown player creates no entry; afterwards lastExtra gives 0 for
// the key.
void SpinHandlers::clearExtra(const std::string& userCode, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto user = lastExtra_.find(userCode);
    if (user != lastExtra_.end()) user->second.erase(key);
}

} // namespace testserver
