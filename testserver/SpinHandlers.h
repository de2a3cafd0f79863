#pragma once
#include "testserver/CardProgress.h"
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "testserver/Server.h"

namespace testserver {

// Spins on the room socket: "gameStart" is checked against the room's bets and
// lines, debited (not during free spins), drawn from a seeded generator and
// answered with "gameEnd" ("gameEndSingle" in a Single room). In cascade levels
// a winning spin answers "gameCalculation" and each client "gameCalculation"
// gets the next step until a closing "gameEnd". Tests script the next results
// and faults. Also the step report page "serviceStep.asp".
class SpinHandlers {
public:
    struct Result {
        enum class Kind {
            Drawn,        // whatever the generator gives
            Loss,
            ThreeCells,   // line 1 over cells 5,6,7
            BigWin,       // at least 5 x the total bet
            FiveOfAKind,  // cells 5..9
            FreeSpins,    // an award of 3 free spins; they follow counting down
            Cascade,      // a winning chain of `steps` "gameCalculation" answers (cascade levels;
                          // fault: in a shift level "newView" names column 3)
            Silence,      // no answer
            Close,        // the server closes the socket
            NotJson,
            Code,         // "gameEnd" with `code`; "totalMoney" in "param" when `withTotalMoney`
            NoCode,
            StepReport,   // "0004", then the drawn "gameEnd"
            StepReportThenSilence,
            Duplicate,    // the "gameEnd" twice
            ThreeLines,   // lines 4 "10,6,2", 1 "5,6,7,8,9", 2 "10,11,12,13", in that (unsorted) order
            Multiplier,   // line 1 over 5,6,7 with "lSMultiple" 3 and "newgetMoney" 3 x the win (credited)
            GoldCard,     // line 1 over 5,6,7 with "goldcardMoney" 5000 (credited with the win)
            OddLines,     // "lineNo" 0 and 26, and a line of six positions
            // The themes' results (no line won); with `fault` their faulty forms.
            Lanterns,     // symbols 4000 at 2 and 7 raise the player's lantern meter (maximum 10;
                          // fault: 0), sent as "loongjackpotNum"/"loongjackpotNumMax"
            Wilds,        // "wildSet" [{"point":7}] (fault: 99 and a doubled 7)
            BigCard,      // code 7 stacked in column 1 with "bigCardStr" [{"cardPoint":11}] (fault: -1)
            Puzzle,       // "puzzlePoint" 7 with "puzzleSum" 4 (fault: point 20)
            Bonus,        // a losing "gameEnd" with "hadRoulCount" `bonusCount`: a wheel bonus is awarded
            BonusChain,   // a cascade chain whose closing "gameEnd" carries "hadRoulCount" and a "bonusView" line
            Jackpot,      // five of a kind on line 1 with the jackpot (kJackpot), the pool reset
            MegaWin,      // a big win marked "isBreakSingle", with the best win so far
            FreeRetrigger,  // during free spins: 3 more
            // The level-up and collection results (a losing spin besides); they change the
            // account's CardProgress. With `fault` their faulty forms.
            LevelUp,      // "level" one higher and "levelUpStr" of all six kinds (fault: an object,
                          // then wrongly typed members)
            CardHits,     // two collect hits at 6 and 8, the count 2 higher (fault: cells 20 and -3)
            CardStage,    // the stage completed: the next "cardLevel" (fault: 0), "sWMoney" 200000
                          // (credited), "sWVipNum" 5, "singleCardId" of the stage, owned from then on
            MapPiece,     // "puzzlePoint" 7 and "puzzleSum" one higher; a full map credits
                          // "puzzleMoney" and a fresh map follows (fault: "puzzleSum" 9)
            LevelDone,    // a CardStage answer that also completes the Single level: "isCantoNext" 1,
                          // and the level-done observer opens the next level for the account
        };
        Result() = default;
        Result(Kind k, std::string c = "", bool total = false, int n = 3)
            : kind(k), code(std::move(c)), withTotalMoney(total), steps(n) {}
        static Result bonus(int count) {
            Result r(Kind::Bonus);
            r.bonusCount = count;
            return r;
        }
        static Result bonusChain(int count, int chainSteps = 2) {
            Result r(Kind::BonusChain, "", false, chainSteps);
            r.bonusCount = count;
            return r;
        }
        Kind kind = Kind::Drawn;
        std::string code;
        bool withTotalMoney = false;
        int steps = 3;
        bool fault = false;
        int bonusCount = 0;
        // A JSON object whose members join the "gameEnd" "param" (the offers:
        // "AdPropList", "Limited_package").
        std::string extraParam;
        // More numbers in the answer's "param" ("isShareFreeSpin" 1 makes the run shareable).
        std::vector<std::pair<std::string, long long>> extra;
        // The follow reward: an "effects_FBfollow" push goes out just before the answer.
        bool followReward = false;
    };
    // Told (user code, level, bet, lines, spins) when an answer awards a wheel bonus.
    using BonusAward = std::function<void(const std::string&, const std::string&, long long, long long, int)>;

    static constexpr int kLines = 25;
    static constexpr int kSymbols = 10;   // codes 1..10; 11 is the scatter
    static constexpr int kScatter = 11;

    static constexpr long long kJackpot = 2500000;
    static constexpr long long kPoolSeed = 1000000;  // the pool after a jackpot
    static constexpr int kFreeSpinProp = 5;          // while in use, awards are doubled
    static constexpr int kLanternStart = 7;          // a player's lantern meter before the first lantern
    static constexpr int kLanternMax = 10;

    static std::shared_ptr<SpinHandlers> install(Server& server);
    // The prop a player has in use (-1: none); asked on every free-spin award.
    // While a prop is on, results carry "propType" and "propNewNum": type 2 (the
    // jackpot chance) with symbols 4000 on the reels, type 1 (experience) in
    // each cascade answer.
    void setPropInUse(std::function<int(const std::string& userCode)> inUse);
    // The store the collection results change (the room reads the same one).
    void setCardProgress(std::shared_ptr<CardProgress> progress);

    void push(Result result);
    // Bets of the room (default 100, 200, 500) and its maximum lines.
    void setBets(std::vector<long long> bets, int maxLines = kLines);
    // Levels whose wins cascade (default "9" and "13", the vampire and pirate
    // levels). Each answer's "newView" names the cells the client's animation
    // refills, and the next answer's "viewSet" is the grid it leaves: popped
    // cells refill the top of their column, or in the shift levels (default
    // "13") every column moves right and column 4 wraps into column 0.
    void setCascadeLevels(std::set<std::string> levels);
    void setShiftLevels(std::set<std::string> levels);
    void setFreeSpins(const std::string& userCode, int count);
    int freeSpins(const std::string& userCode) const;
    // Whether the player has the chips bonus (prop 0) in use: winning answers
    // then carry "propType" 0 and "propNewNum" (twice the win), credited instead.
    void setChipsBonus(std::function<bool(const std::string& userCode)> inUse);
    void setBonusAward(BonusAward award);
    // Every `every`-th drawn spin of an account at a level awards a wheel bonus
    // of `count` spins; 0 (the default) never.
    void setBonusEvery(int every, int count = 2);
    int spins() const;          // "gameStart" frames handled
    // A further "param" member of the player's last closing answer, 0 when it had none.
    long long lastExtra(const std::string& userCode, const std::string& key) const;
    // Forgets one (an award used up).
    void clearExtra(const std::string& userCode, const std::string& key);
    // Told of each spin that ended with "0001": the player, the balance after
    // it, its kind for the table (2 big win, 8 free-spin award, else 0) and its win.
    using SpinObserver =
        std::function<void(const std::string& userCode, long long balance, int texiaoType, long long win)>;
    void setSpinObserver(SpinObserver observer);
    int cascadeRequests() const;
    // Free spins a share gave: the next answer carries them as an award.
    void grantFreeSpins(const std::string& userCode, int count);
    // Told at every "gameStart" (stake 0) and of a scripted winning result,
    // whose answer says "isGuess" 1 (stake: its win).
    using GuessStake = std::function<void(const std::string& userCode, long long stake)>;
    void setGuessStake(GuessStake stake);
    // Told when an answer carried "isShareFreeSpin" 1.
    using Shareable = std::function<void(const std::string& userCode)>;
    void setShareable(Shareable shareable);
    // Told when a spin's follow reward pushed the prompt.
    using FollowOffer = std::function<void(const std::string& userCode)>;
    void setFollowOffer(FollowOffer offer);

    // Further numbers of each "gameCalculation" answer to a player at a level
    // (the points activity's "activityIntegra" and "activityEndTime").
    using CascadeKeys = std::function<std::vector<std::pair<std::string, long long>>(const std::string& userCode,
                                                                                     const std::string& level)>;
    void setCascadeKeys(CascadeKeys keys);

    // Told (user code, level number) when a LevelDone answer completed a Single level.
    using LevelDoneObserver = std::function<void(const std::string& userCode, int level)>;
    void setLevelDone(LevelDoneObserver observer);

private:
    std::vector<std::pair<std::string, long long>> cascadeKeysFor(const std::string& userCode,
                                                                  const std::string& level) const;
    int propOf(const std::string& userCode) const;
    void tellObserver(const std::string& userCode, long long balance, int texiaoType, long long win);
    struct Chain {
        long long afterBet = 0;
        long long won = 0;
        int stepsLeft = 0;
        long long bet = 0, lines = 0;
        bool single = false;
        bool shift = false;
        bool wrongColumn = false;
        std::vector<int> grid;  // the reels after the last answer's animation
        int bonusCount = 0;
    };
    explicit SpinHandlers(Server& server) : server_(server) {}
    void onStart(SocketPeer& peer, const rapidjson::Document& frame);
    void onCascade(SocketPeer& peer, const rapidjson::Document& frame);
    // The theme keys of a scripted result in a "gameEnd".
    void writeTheme(rapidjson::Writer<rapidjson::StringBuffer>& w, const Result& result, const std::vector<int>& view,
                    const std::string& userCode);

    Server& server_;
    mutable std::mutex mutex_;
    std::shared_ptr<CardProgress> cards_;
    std::map<std::string, int> levelUps_;
    std::deque<Result> script_;
    std::vector<long long> bets_{100, 200, 500};
    int maxLines_ = kLines;
    std::set<std::string> cascadeLevels_{"9", "13"};
    std::set<std::string> shiftLevels_{"13"};
    std::map<std::string, int> free_;
    std::map<std::string, long long> freeWon_;
    std::map<unsigned, Chain> chains_;
    std::map<std::string, long long> bestWin_;
    std::map<std::string, std::map<std::string, long long>> lastExtra_;  // by player
    std::function<int(const std::string&)> propInUse_;
    unsigned seed_ = 7;
    SpinObserver observer_;
    int spins_ = 0;
    int cascadeRequests_ = 0;
    std::function<bool(const std::string&)> chipsBonus_;
    std::map<std::string, int> lanterns_;
    BonusAward bonusAward_;
    int bonusEvery_ = 0;
    int bonusEveryCount_ = 2;
    std::map<std::pair<std::string, std::string>, int> drawnSpins_;
    std::map<std::string, int> granted_;
    GuessStake guessStake_;
    Shareable shareable_;
    FollowOffer followOffer_;
    CascadeKeys cascadeKeys_;

    LevelDoneObserver levelDone_;
};

void installSpinHandlers(Server& server);

} // namespace testserver
