#pragma once
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

// A win line: its number and the cells it covers (reel positions).
using WinLine = std::tuple<int, std::vector<int>>;
// Bonus and scatter lines keep their positions as the texts the server sent.
using TextLine = std::tuple<int, std::vector<std::string>>;

// True when the first line covers more cells than the second.
bool sort_win(const WinLine& a, const WinLine& b);

// The spin and queue fields of a slot table, without nodes: what a spin
// captures, deducts and sends, and what each answer changes. The table reads
// the results and does the effects (balance, notifications, reels).
class SpinState {
public:
    static constexpr const char* kStart = "gameStart";
    static constexpr const char* kCascade = "gameCalculation";
    static constexpr int kBigWinFactor = 5;

    // What an answer asks the table to do besides the fields changed here.
    struct Effects {
        std::optional<int> balance;               // set the chip balance to this (no notification)
        int giveBack = 0;                         // chips the failed spin returns
        std::optional<std::vector<int>> goldCards;  // the card-level table becomes these codes at level 1
        std::optional<int> level;
        std::optional<float> experience, experienceFull;
        std::optional<std::string> secondBalance;  // "telphoneSum" as text
        bool postChip = false;
        int huaFei = 0;
        std::optional<int> jackpotPool;           // post "N_JACKPOT" with it
        std::optional<int> activityIntegra, activityEndTime;
        bool hasViewSet = false;                  // the stored reply's "viewSet" is the new stop data
        bool stopReels = false;
        bool startQueue = false;                  // a later cascade answer: the reels are at rest
        bool runEndMoney = false;
        bool postSetMoney = false;
        bool tooFewChips = false;                 // the out-of-chips offer (Answer::TooFewChips)
        bool stepReport = false;                  // post "serviceStep.asp", re-arm the watchdog
        bool playResultSound = false;
    };

    enum class Answer { Dropped, Result, TooFewChips, StepReport, Failed, Cascade };

    // --- controls, from the room state ---
    std::vector<int> bets;
    int betIndex = 0;
    int lineCount = 0;
    int maxLines = 0;
    int currentBet() const;
    long long shownTotal() const { return static_cast<long long>(currentBet()) * lineCount; }

    // --- spin ---
    std::string messageType = kStart;
    int bet = 0, lines = 0;
    int totalBet = 0;
    bool spinAllowed = true;
    bool resultOk = false;
    bool showFailure = false;
    int win = 0;
    int winSum = 0;
    bool bigWin = false;
    bool fiveOfAKind = false;
    bool lineDisplay = false;
    std::vector<WinLine> winLines;
    std::vector<TextLine> bonusLines;
    std::vector<TextLine> scatterLines;
    std::vector<std::string> winningCells;
    std::vector<std::pair<int, int>> newSymbols;  // (code, position)
    bool firstCascadeSeen = false;
    bool queueAtEnd = false;
    bool linesShown = false;
    rapidjson::Document storedReply;  // the last result's "param"; its pool is the answer's own
    std::map<int, int> propResults;

    // --- the further reply values ---
    int bonusCount = 0;     // "hadRoulCount"
    int multiplier = 0;     // "lSMultiple"
    int newWin = 0;         // "newgetMoney"
    int serviceStep = 0;
    int limitedPackage = 0;
    std::vector<int> wilds;
    int freeCount = 0;
    int currentFree = 0;
    int lanternValue = 0, lanternMax = 0;
    std::vector<int> lanternPositions;
    int jackpotAmount = 0;  // shown by "Jackpotwin"; "propNewNum" replaces it
    bool jackpotWon = false;  // "getjaskpotMoney" above 0; the queue clears it
    int historyMaxMoney = 0;
    int breakSingle = 0;
    int showFeedback = 0;
    int guess = 0;
    int jackpotPool = 0;
    int redPack = 0;
    bool shareFreeSpin = false;
    int freeSpinGetMoney = 0;
    int puzzleSumMax = 0, puzzleSum = 0, puzzleLevel = 0, puzzleMoney = 0;
    int puzzlePoint = -1;   // -1: none
    int promptedToChange = 0;
    int cardLevel = 0, cardNum = 0;
    std::vector<int> singlePoints;
    int pendingChips = 0, pendingVip = 0;
    std::vector<int> bigCards;
    bool followReward = false;  // set by the follow push (Slot::ShowAttention)

    // --- accounting of the open request ---
    bool outstanding = false;
    int deducted = 0;
    bool balanceFromServer = false;

    bool isCascade() const { return messageType == kCascade; }

    // Starting a spin: refused (false) while a spin runs or without a positive
    // bet and line count. Captures bet and lines; the deduction is the total bet
    // for a "gameStart" with no free spins left and a balance that covers it.
    bool begin(int balance, int& deduction);
    // Sending: the per-request resets; the request is outstanding from now.
    void prepareRequest();
    // {"WebType":..,"lineNum":..,"betNum":..}, numbers bare.
    rapidjson::Document request() const;
    std::string requestText() const;

    // A socket answer by its name. Answers with no request outstanding are
    // dropped (logged); "0004" keeps the request outstanding. `balance` is the
    // balance before the answer (the cascade adds the win sum to it). A result
    // is kept as `storedReply` without a copy: `frame` is taken (it is left
    // holding the previous stored reply, freed with it).
    Answer onAnswer(const std::string& webType, rapidjson::Document& frame, int balance, const std::string& theme,
                    Effects& fx);

    // Release of the spin button while the queue runs.
    enum class Release { None, QuickChip, CascadeNow };
    Release onRelease(const std::string& currentStep);

    // Sets cascade flag 0 (queue at end) or 1 (lines shown); true when both are set.
    bool finishRollOrShow(int flag, bool on = true);

    // Positions of a text line, checked.
    static std::vector<int> positionsOf(const TextLine& line);

private:
    Answer normal(rapidjson::Document& frame, const std::string& theme, Effects& fx);
    Answer cascade(rapidjson::Document& frame, int balance, const std::string& theme, Effects& fx);
    // The answer's "param" (an empty object when it has none) becomes
    // `storedReply`, taking the frame's own memory: one pool per answer.
    void keepAnswer(rapidjson::Document& frame);
    void bigWinTest(const std::string& theme);
    int takeGiveBack();
    void readViewLine(const rapidjson::Value& param, bool cascadeCells);
    // "getjaskpotMoney": the amount, and the jackpot-won flag when above 0.
    void readJackpot(const rapidjson::Value& param);
};
