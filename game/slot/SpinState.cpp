/*
 * Holds the state of one spin from bet to shown result. begin fixes the bet and what to deduct,
 * prepareRequest opens a request, and onAnswer sends the reply to normal or cascade by its name;
 * without an open request the reply is dropped. Those two update the fields here and leave in
 * Effects what the caller has to carry out. Many fields keep their last value when a reply omits
 * their key. queueAtEnd and linesShown then tell onRelease and finishRollOrShow whether the
 * display is done.
 */
#include "game/slot/SpinState.h"

#include <algorithm>
#include <climits>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "game/framework/net/ReplyRead.h"
#include "game/slot/ReelModel.h"

namespace {
using RR = ReplyRead;

// False for an element that is not an object, with both outputs untouched. A missing line number
// becomes 0 and the line still counts.
bool lineOf(const rapidjson::Value& element, int& number, std::string& area) {
    if (!element.IsObject()) return false;
    number = RR::getInt(element, "lineNo", 0);
    area = RR::getText(element, "areaArray");
    return true;
}

// Keeps empty pieces, so "1,,2" gives three entries and "1," gives two; an empty text gives none.
std::vector<std::string> splitTexts(const std::string& area) {
    std::vector<std::string> out;
    if (area.empty()) return out;
    size_t from = 0;
    while (true) {
        size_t comma = area.find(',', from);
        out.push_back(area.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return out;
}

// Expects an array, which callers ensure through arrayMember. The cell texts stay unparsed until
// positionsOf turns them into numbers.
std::vector<TextLine> textLines(const rapidjson::Value& array) {
    std::vector<TextLine> out;
    for (const auto& e : array.GetArray()) {
        int n = 0;
        std::string area;
        if (lineOf(e, n, area)) out.emplace_back(n, splitTexts(area));
    }
    return out;
}

// A key with a value of the wrong type counts as absent, which lets callers iterate over the
// result without another type test.
template <typename Object, typename Key>
const rapidjson::Value* arrayMember(const Object& o, const Key& key) {
    const rapidjson::Value* v = RR::find(o, key);
    return v && v->IsArray() ? v : nullptr;
}

template <typename Object, typename Key>
bool isOne(const Object& o, const Key& key) { return RR::getInt(o, key, 0) == 1; }

// The card-collection keys of a result: the hit cells of this answer only (the
// last answer's are dropped first) and the reward of a completed stage.
template <typename Object>
void readCards(const Object& p, SpinState& s) {
    // Without all three keys and a flag of 1, the level, number and hit cells stay as they were.
    if (RR::has(p, "cardLevel") && RR::has(p, "cardNum") && RR::has(p, "isGetCard") && isOne(p, "isGetCard")) {
        s.cardLevel = RR::getInt(p, "cardLevel");
        s.cardNum = RR::getInt(p, "cardNum");
        s.singlePoints.clear();
        if (const rapidjson::Value* sp = arrayMember(p, "singlePoint"))
            for (const auto& e : sp->GetArray()) {
                int pos = ReelPositions::parseOne(RR::find(e, "cardPoint"));
                // Only the visible cells have a symbol a flame could start from.
                if (pos >= 0 && pos < ReelModel::kVisible) s.singlePoints.push_back(pos);
            }
    }
    // Read outside the block above, so these rewards are taken even when the answer brings no
    // card.
    if (RR::has(p, "sWMoney")) s.pendingChips = RR::getInt(p, "sWMoney");
    if (RR::has(p, "sWVipNum")) s.pendingVip = RR::getInt(p, "sWVipNum");
}
} // namespace

// Longest line first: lengths 3, 5, 4 become 5, 4, 3. The comparison must stay strict, as the sort
// requires that equal lengths compare false both ways.
bool sort_win(const WinLine& a, const WinLine& b) { return std::get<1>(a).size() > std::get<1>(b).size(); }

// An index outside the list gives 0, which begin refuses as no bet.
int SpinState::currentBet() const {
    return betIndex >= 0 && betIndex < static_cast<int>(bets.size()) ? bets[betIndex] : 0;
}

// Returns true when a spin has started, with deduction set to what the caller should take off. The
// tests come before the resets, so a refused call leaves the last spin's result intact.
bool SpinState::begin(int balance, int& deduction) {
    deduction = 0;
    if (!spinAllowed) return false;
    int b = currentBet();
    if (b <= 0 || lineCount <= 0) {
        engine::log("spin: no bet (%d x %d), not started", b, lineCount);
        return false;
    }
    winSum = 0;
    bet = b;
    lines = lineCount;
    // The product is formed in 64 bits because it can exceed int: 100,000,000 on 30 lines is
    // 3,000,000,000, which is then capped at INT_MAX.
    long long total = static_cast<long long>(bet) * lines;
    totalBet = static_cast<int>(std::min<long long>(total, INT_MAX));
    // Cascade steps and free spins cost nothing. Too small a balance does not stop the spin; it
    // starts with nothing deducted, and a refusal arrives through normal.
    if (messageType == kStart && freeCount <= 0 && balance >= totalBet) deduction = totalBet;
    // Remembered so that takeGiveBack can return it if the spin fails.
    deducted = deduction;
    balanceFromServer = false;
    firstCascadeSeen = false;  // every spin is new, also after a chain a failure ended
    resultOk = false;
    showFailure = true;
    breakSingle = 0;
    showFeedback = 0;
    // Blocks a second begin until the flag is raised again.
    spinAllowed = false;
    return true;
}

// Opens one request without touching bet or winSum, so the wins of a running chain survive.
// References into storedReply are invalid after this call.
void SpinState::prepareRequest() {
    currentFree = 0;
    propResults.clear();
    storedReply.SetNull();  // the next answer replaces it with its own pool
    spinAllowed = false;
    // onAnswer accepts a reply only while this is set.
    outstanding = true;
}

// Uses the bet and lines fixed by begin, so changing the selection during a chain does not alter
// its later requests.
rapidjson::Document SpinState::request() const {
    rapidjson::Document d(rapidjson::kObjectType);
    auto& a = d.GetAllocator();
    // Copying the text into the document's pool lets the returned document outlive messageType's
    // current value.
    d.AddMember("WebType", rapidjson::Value(messageType.c_str(), a), a);
    d.AddMember("lineNum", lines, a);
    d.AddMember("betNum", bet, a);
    return d;
}

std::string SpinState::requestText() const {
    rapidjson::Document d = request();
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    d.Accept(w);
    return buf.GetString();
}

// Pays back at most once: after a failed spin that deducted 2000 the first call returns 2000 and
// the next 0. If the server has sent a balance the result is 0, since adding the stake to it would
// count it twice.
int SpinState::takeGiveBack() {
    int back = balanceFromServer ? 0 : deducted;
    deducted = 0;
    return back;
}

// Two themes judge the sum of the chain, the others the latest win, so winSum must be updated
// before the call. The division drops the fraction: 950 on a bet of 100 counts as 9. A zero bet is
// no big win.
void SpinState::bigWinTest(const std::string& theme) {
    int amount = (theme == "Pirates" || theme == "vampire") ? winSum : win;
    bigWin = totalBet > 0 && amount / totalBet >= kBigWinFactor;
}

// Joins the cells of the line's texts in their order; a cell named in two texts appears twice.
std::vector<int> SpinState::positionsOf(const TextLine& line) {
    std::vector<int> out;
    for (const auto& t : std::get<1>(line)) {
        std::vector<int> one = ReelPositions::parseList(t);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// Without the key both fields keep their values. An amount of 0 is stored but does not lower
// jackpotWon.
void SpinState::readJackpot(const rapidjson::Value& param) {
    if (!RR::has(param, "getjaskpotMoney")) return;
    jackpotAmount = RR::getInt(param, "getjaskpotMoney");
    // Only the jackpot itself marks a jackpot win: a prop result may replace the amount.
    if (jackpotAmount > 0) jackpotWon = true;
}

// Distinguishes three cases: a missing list turns the line display off, an empty list changes
// nothing, and a filled one replaces the old lines. cascadeCells also collects the hit cells as
// text.
void SpinState::readViewLine(const rapidjson::Value& param, bool cascadeCells) {
    const rapidjson::Value* lines = arrayMember(param, "viewLine");
    if (!lines) {
        lineDisplay = false;
        return;
    }
    if (lines->Empty()) return;
    winLines.clear();
    lineDisplay = true;
    for (const auto& e : lines->GetArray()) {
        int n = 0;
        std::string area;
        if (!lineOf(e, n, area)) continue;
        std::vector<int> cells = ReelPositions::parseList(area);
        // Only ever raised here, so callers lower it first.
        if (cells.size() == 5) fiveOfAKind = true;
        if (cascadeCells)
            for (int p : cells) winningCells.push_back(std::to_string(p));
        // Moves the cells away, so the uses above have to stay above.
        winLines.emplace_back(n, std::move(cells));
    }
    // Stable, so lines of equal length keep the server's order. Jackpot lines are appended after
    // this and stay at the end.
    std::stable_sort(winLines.begin(), winLines.end(), sort_win);
}

// Takes over the frame's memory and makes "param" the root of storedReply. The caller's frame then
// holds the last answer, so anything needed from the envelope has to be read before this.
void SpinState::keepAnswer(rapidjson::Document& frame) {
    storedReply.Swap(frame);  // the last answer (and its pool) goes with the caller's frame
    rapidjson::Value param;
    if (storedReply.IsObject()) {
        auto it = storedReply.FindMember("param");
        if (it != storedReply.MemberEnd() && it->value.IsObject()) param = it->value;  // a move
    }
    // A missing or malformed param becomes an empty object, so later lookups simply find no keys.
    if (!param.IsObject()) param.SetObject();
    // The cast selects the value's assignment and leaves the document's pool in place, where the
    // moved data lives.
    static_cast<rapidjson::Value&>(storedReply) = param;  // a move; the envelope stays unused in the pool
}

// Sorts by name first, then by open request; a dropped answer has changed no state. The Single
// variants are treated like the plain names.
SpinState::Answer SpinState::onAnswer(const std::string& webType, rapidjson::Document& frame, int balance,
                                      const std::string& theme, Effects& fx) {
    const bool normalName = webType == "gameEnd" || webType == "gameEndSingle";
    const bool cascadeName = webType == "gameCalculation" || webType == "gameCalculationSingle";
    if (!normalName && !cascadeName) return Answer::Dropped;
    // Also stops a repeated answer, which would otherwise add its win to winSum again.
    if (!outstanding) {
        engine::log("spin: %s with no request open, dropped", webType.c_str());
        return Answer::Dropped;
    }
    if (normalName) {
        // The next spin is a paid start again. There is no line pass to wait for, so linesShown
        // starts true and the end of the queue is enough.
        messageType = kStart;
        queueAtEnd = false;
        linesShown = true;
        return normal(frame, theme, fx);
    }
    // A cascade step must finish both its queue and its lines, so both flags start low.
    queueAtEnd = linesShown = false;
    messageType = kCascade;
    // Closed here, whereas normal closes the request itself because a step report leaves it open.
    outstanding = false;
    return cascade(frame, balance, theme, fx);
}

SpinState::Answer SpinState::normal(rapidjson::Document& frame, const std::string& theme, Effects& fx) {
    const std::string code = RR::code(frame);
    // An interim report: the request stays open so that the actual result is still accepted
    // afterwards.
    if (code == "0004") {
        fx.stepReport = true;
        fx.postSetMoney = true;
        return Answer::StepReport;  // still outstanding
    }
    outstanding = false;
    if (code == "0002" || code == "0003") {
        showFailure = false;
        resultOk = false;
        fx.stopReels = true;
        fx.tooFewChips = true;
        fx.postSetMoney = true;
        // Read from the frame, since keepAnswer runs only for a successful result.
        const rapidjson::Value& refused = RR::socketParam(frame);
        if (RR::has(refused, "totalMoney")) {
            fx.balance = RR::getInt(refused, "totalMoney");
            // Must be set before takeGiveBack below, which then returns 0 because the server's
            // balance replaces the stake.
            balanceFromServer = true;
            fx.runEndMoney = true;
        }
        fx.giveBack = takeGiveBack();
        return Answer::TooFewChips;
    }
    // Other codes count as failure: the reels stop and the deducted stake goes back.
    if (code != "0001") {
        resultOk = false;
        fx.stopReels = true;
        fx.giveBack = takeGiveBack();
        return Answer::Failed;
    }

    fx.playResultSound = true;
    keepAnswer(frame);
    const RR::Members p(storedReply);
    if (const rapidjson::Value* gold = arrayMember(p, "goldCards")) {
        std::vector<int> codes;
        for (const auto& e : gold->GetArray()) codes.push_back(RR::getInt(e, "cardId"));
        fx.goldCards = std::move(codes);
    }
    if (RR::has(p, "totalMoney")) {
        fx.balance = RR::getInt(p, "totalMoney");
        balanceFromServer = true;
    }
    if (RR::has(p, "getMoney")) {
        win = RR::getInt(p, "getMoney");
        // Adds to the chain's sum, which begin alone sets back to 0; bigWinTest needs both values
        // up to date.
        winSum += win;
        bigWinTest(theme);
    }
    if (RR::has(p, "level")) fx.level = RR::getInt(p, "level");
    if (RR::has(p, "empiricValue")) fx.experience = static_cast<float>(RR::getInt(p, "empiricValue"));
    if (RR::has(p, "totalLevelValue")) fx.experienceFull = static_cast<float>(RR::getInt(p, "totalLevelValue"));
    if (RR::has(p, "hadRoulCount")) bonusCount = RR::getInt(p, "hadRoulCount");
    if (RR::has(p, "lSMultiple")) multiplier = RR::getInt(p, "lSMultiple");
    if (RR::has(p, "newgetMoney")) newWin = RR::getInt(p, "newgetMoney");
    if (RR::has(p, "propType") && RR::has(p, "propNewNum"))
        propResults[RR::getInt(p, "propType")] = RR::getInt(p, "propNewNum");
    if (RR::has(p, "serviceStep")) serviceStep = RR::getInt(p, "serviceStep");
    if (RR::has(p, "Limited_package")) limitedPackage = RR::getInt(p, "Limited_package");
    if (RR::has(p, "HuaFeiNum")) fx.huaFei = RR::getInt(p, "HuaFeiNum");
    // Read as 64 bits and passed on as text, so it may exceed an int. The HuaFeiNum read above
    // must come first, as it decides whether the chip notice is posted.
    if (RR::has(p, "telphoneSum")) {
        fx.secondBalance = std::to_string(RR::getInt64(p, "telphoneSum"));
        fx.postChip = fx.huaFei == 0;
    }
    if (const rapidjson::Value* w = arrayMember(p, "wildSet")) {
        wilds.clear();
        for (const auto& e : w->GetArray()) {
            int pos = ReelPositions::parseOne(RR::find(e, "point"));
            if (pos >= 0) wilds.push_back(pos);
        }
    }
    if (const rapidjson::Value* view = arrayMember(p, "viewSet")) {
        fx.hasViewSet = true;
        if (theme == "dragon") {
            lanternPositions.clear();
            // The index in the list is the cell number and the first 15 are examined: cardId 4000
            // at index 7 records position 7.
            for (rapidjson::SizeType i = 0; i < view->Size() && i < 15; ++i)
                if (RR::getInt((*view)[i], "cardId") == 4000) lanternPositions.push_back(static_cast<int>(i));
        }
    }
    if (RR::has(p, "freeCount")) freeCount = RR::getInt(p, "freeCount");
    if (RR::has(p, "loongjackpotNum")) lanternValue = RR::getInt(p, "loongjackpotNum");
    if (RR::has(p, "loongjackpotNumMax")) lanternMax = RR::getInt(p, "loongjackpotNumMax");
    fiveOfAKind = false;
    readViewLine(p.object(), false);
    if (RR::has(p, "currentFree")) currentFree = RR::getInt(p, "currentFree");
    readJackpot(p.object());
    // Has to follow readJackpot: with a jackpot of 0 and a prop number of 5 the amount shown is 5,
    // while jackpotWon stays as it was.
    if (RR::has(p, "propNewNum")) jackpotAmount = RR::getInt(p, "propNewNum");
    if (const rapidjson::Value* j = arrayMember(p, "jackpoint_Line")) {
        for (const auto& e : j->GetArray()) {
            int n = 0;
            std::string area;
            if (lineOf(e, n, area)) winLines.emplace_back(n, ReelPositions::parseList(area));
        }
    }
    if (const rapidjson::Value* b = arrayMember(p, "bonusView")) {
        bonusLines = textLines(*b);
        // A bonus line guarantees at least one bonus round: a count of 0 becomes 1, a count of 3
        // stays.
        if (!bonusLines.empty()) bonusCount = std::max(bonusCount, 1);
    }
    if (const rapidjson::Value* s = arrayMember(p, "scatterView")) scatterLines = textLines(*s);
    if (RR::has(p, "historyMaxMoney")) historyMaxMoney = RR::getInt(p, "historyMaxMoney");
    if (RR::has(p, "isBreakSingle")) breakSingle = RR::getInt(p, "isBreakSingle");
    if (RR::has(p, "isShowFeedback")) showFeedback = RR::getInt(p, "isShowFeedback");
    if (RR::has(p, "isGuess")) guess = RR::getInt(p, "isGuess");
    if (RR::has(p, "pujaskNum")) jackpotPool = RR::getInt(p, "pujaskNum");
    // Reset because, unlike the fields around it, a missing key has to mean none.
    redPack = 0;
    if (RR::has(p, "isRedPack")) redPack = RR::getInt(p, "isRedPack");
    if (isOne(p, "isShareFreeSpin")) shareFreeSpin = true;
    if (RR::has(p, "freeSpinGetMoney")) freeSpinGetMoney = RR::getInt(p, "freeSpinGetMoney");
    if (RR::has(p, "puzzleSumMax")) puzzleSumMax = RR::getInt(p, "puzzleSumMax");
    if (RR::has(p, "puzzleSum")) puzzleSum = RR::getInt(p, "puzzleSum");
    if (RR::has(p, "puzzleLevel")) puzzleLevel = RR::getInt(p, "puzzleLevel");
    if (RR::has(p, "puzzleMoney")) puzzleMoney = RR::getInt(p, "puzzleMoney");
    if (RR::has(p, "puzzlePoint")) puzzlePoint = ReelPositions::parseOne(RR::find(p, "puzzlePoint"));
    if (RR::has(p, "isPromptedToChange")) promptedToChange = RR::getInt(p, "isPromptedToChange");
    readCards(p, *this);
    if (const rapidjson::Value* big = arrayMember(p, "bigCardStr")) {
        bigCards.clear();
        for (const auto& e : big->GetArray()) {
            int pos = ReelPositions::parseOne(RR::find(e, "cardPoint"));
            if (pos >= 0) bigCards.push_back(pos);
        }
    }
    // Passes on the last known pool even if this answer did not contain one.
    fx.jackpotPool = jackpotPool;
    resultOk = true;
    fx.stopReels = true;
    return Answer::Result;
}

// Handles one step of a chain. No reply code is tested here; keys that are absent just leave their
// fields alone.
SpinState::Answer SpinState::cascade(rapidjson::Document& frame, int balance, const std::string& theme,
                                     Effects& fx) {
    keepAnswer(frame);
    const RR::Members p(storedReply);
    fx.playResultSound = true;
    if (const rapidjson::Value* gold = arrayMember(p, "goldCards")) {
        std::vector<int> codes;
        for (const auto& e : gold->GetArray()) codes.push_back(RR::getInt(e, "cardId"));
        fx.goldCards = std::move(codes);
    }
    int money = balance;
    if (RR::has(p, "totalMoney")) {
        money = RR::getInt(p, "totalMoney");
        fx.balance = money;
        balanceFromServer = true;
    }
    if (RR::has(p, "getMoney")) {
        win = RR::getInt(p, "getMoney");
        winSum += win;
        long long shown = static_cast<long long>(money) + winSum;
        // The shown balance is the server's total, or the caller's balance without one, plus the
        // chain's wins so far: 1000 with wins of 200 and 300 shows 1500. This overwrites the plain
        // total set above.
        fx.balance = static_cast<int>(std::clamp<long long>(shown, INT_MIN, INT_MAX));
        bigWinTest(theme);
        if (win == 0) fx.runEndMoney = true;
    }
    fx.hasViewSet = arrayMember(p, "viewSet") != nullptr;
    if (RR::has(p, "freeCount")) freeCount = RR::getInt(p, "freeCount");
    fiveOfAKind = false;
    readViewLine(p.object(), true);
    readJackpot(p.object());
    // Appends to the hit cells from readViewLine, so one list covers ordinary, jackpot, bonus and
    // scatter lines.
    auto addCells = [this](const std::vector<TextLine>& lines) {
        for (const auto& l : lines)
            for (int pos : positionsOf(l)) winningCells.push_back(std::to_string(pos));
    };
    if (const rapidjson::Value* j = arrayMember(p, "jackpoint_Line")) {
        std::vector<TextLine> lines = textLines(*j);
        for (const auto& l : lines) winLines.emplace_back(std::get<0>(l), positionsOf(l));
        addCells(lines);
    }
    if (const rapidjson::Value* b = arrayMember(p, "bonusView")) {
        bonusLines = textLines(*b);
        if (!bonusLines.empty()) bonusCount = std::max(bonusCount, 1);
        addCells(bonusLines);
    }
    if (RR::has(p, "propType") && RR::has(p, "propNewNum"))
        propResults[RR::getInt(p, "propType")] = RR::getInt(p, "propNewNum");
    if (const rapidjson::Value* s = arrayMember(p, "scatterView")) {
        scatterLines = textLines(*s);
        addCells(scatterLines);
    }
    if (const rapidjson::Value* nv = arrayMember(p, "newView")) {
        for (const auto& e : nv->GetArray()) {
            if (!RR::has(e, "Point") || !RR::has(e, "value")) continue;
            // Passes kAllLimit in place of the default limit; negative results are left out.
            int pos = ReelPositions::parseOne(RR::find(e, "Point"), ReelPositions::kAllLimit);
            if (pos >= 0) newSymbols.emplace_back(RR::getInt(e, "value"), pos);
        }
    }
    readCards(p, *this);
    if (RR::has(p, "activityIntegra")) fx.activityIntegra = RR::getInt(p, "activityIntegra");
    if (RR::has(p, "activityEndTime")) fx.activityEndTime = RR::getInt(p, "activityEndTime");
    resultOk = true;
    // The first step stops the spinning reels. Later steps find them stopped and start the queue
    // instead, and they send no jackpot pool.
    if (!firstCascadeSeen) {
        firstCascadeSeen = true;
        fx.jackpotPool = jackpotPool;
        fx.stopReels = true;
    } else {
        fx.startQueue = true;
    }
    return Answer::Cascade;
}

// Tells the caller what a release means at the current step. During the two counting steps it
// marks the lines as shown; in a cascade whose queue has ended it moves on at once.
SpinState::Release SpinState::onRelease(const std::string& currentStep) {
    if (currentStep == "TypeGoldShow" || currentStep == "TypeMultiple") {
        // Only the line pass counts as done; the queue end stays with "TypeFinish".
        linesShown = true;
        return Release::QuickChip;
    }
    if (isCascade() && queueAtEnd) {
        // Lowering both flags keeps a second release from triggering the same step again.
        queueAtEnd = linesShown = false;
        return Release::CascadeNow;
    }
    return Release::None;
}

// Flag 0 sets the queue's end, other values the line pass. The two may arrive in either order, and
// true comes back once both are up; after a normal answer the queue's end suffices.
bool SpinState::finishRollOrShow(int flag, bool on) {
    if (flag == 0) queueAtEnd = on;
    else linesShown = on;
    return queueAtEnd && linesShown;
}
