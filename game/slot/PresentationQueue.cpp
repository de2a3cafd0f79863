/*
 * Turns the state of a finished spin into a stack of named steps and hands them out one by one.
 * build decides which steps apply and fill puts them on top of what is already queued. Then
 * stepEnded and advance alternate: the first marks the next step as due, the second takes it from
 * the back. Since the back runs first, the code in build reads in reverse of what the player sees.
 */
#include "game/slot/PresentationQueue.h"

#include "engine/core/Log.h"
#include "game/framework/net/ReplyRead.h"
#include "game/slot/SpinState.h"

namespace {
// "AdPropList" of the stored reply asks for the prop offer of this kind.
bool adProp(const SpinState& s, int kind) {
    // The reply carries a single "adProp" value, so at most one of the three offers in build is
    // pushed, and its kind decides how late it runs.
    const rapidjson::Value& list = ReplyRead::getObject(s.storedReply, "AdPropList");
    return ReplyRead::has(list, "adProp") && ReplyRead::getInt(list, "adProp", -1) == kind;
}
} // namespace

std::vector<std::string> PresentationQueue::build(SpinState& s, const Context& c) {
    std::vector<std::string> q;
    auto push = [&q](const char* name) { q.emplace_back(name); };
    const bool awarded = s.currentFree > 0;
    const bool gwtw = c.theme == "GWTW";

    // Pushed first so that it runs after everything else built here.
    push(kFinish);
    if (!s.scatterLines.empty()) push("TypeCardFree");
    if (adProp(s, 5)) push("TypePropsBuyTip");
    if (awarded) push("TypeFreeMulBack");
    if (awarded && s.propResults.count(5)) push("TypeFreeMul");
    if (awarded) push("TypeFreeShow");
    // One-shot flags are cleared as their step is queued, so a second build for the same state
    // would leave these steps out.
    if (s.followReward) {
        s.followReward = false;
        push("TypeAttention");
    }
    if (gwtw) push("TypeWildsetNO");
    if (s.limitedPackage == 1) {
        s.limitedPackage = 0;
        push("specaloffers");
    }
    if (s.promptedToChange == 1) {
        s.promptedToChange = 0;
        push("PromptedToChange");
    }
    if (s.redPack == 1) {
        s.redPack = 0;
        push("Laiseewin");
    }
    if (s.puzzlePoint >= 0) push("TypePuzzle");
    if (s.showFeedback != 0) {
        s.showFeedback = 0;
        push("feedback");
    }
    if (s.freeCount == 0 && s.freeSpinGetMoney > 0) push("TypefreeSpinGetMoney");
    if (s.messageType == SpinState::kStart && s.bonusCount > 0) push("fruit");
    if (!s.bonusLines.empty()) push("TypeCardBonus");
    if (gwtw) push("TypeWildsetOFF");
    if (ReplyRead::has(s.storedReply, "levelUpStr")) push("levelup");
    if (adProp(s, 0)) push("TypePropsBuyTip");
    // Rows 20-23 belong to the card panel of Single levels, which no table has yet.
    if (s.breakSingle != 0) {
        s.breakSingle = 0;
        push("break");
    }
    if (s.bigWin) push("TypeBigWin");
    // Read upwards for the running order: with a multiplier of 2 and no props or card money,
    // "TypeGoldShow" runs first, then "TypeMultipleEffect", "TypeMultipleOld", "win" and, for a
    // big win, "TypeBigWin".
    if (s.lineDisplay) {
        push("win");
        if (s.propResults.count(0)) {
            push("TypePropsChips");
            push("TypePropsChipsEffect");
        }
        if (s.multiplier > 1) {
            push("TypeMultipleOld");
            push("TypeMultipleEffect");
        }
        const bool goldMoney = ReplyRead::has(s.storedReply, "goldcardMoney");
        // Pushed before the two reward steps, so the tip follows them on screen.
        if (goldMoney && c.firstCardLevTip == 0) push("TypeGetCardLevTip");
        if (goldMoney) {
            push("TypeGetCardLevRew");
            push("TypeCardLevRew");
        }
        push("TypeGoldShow");
    } else {
        s.linesShown = true;
    }
    if (c.currentPropType == 2) push("TypePropsJackpot");
    if (adProp(s, 4)) push("TypePropsBuyTip");
    if (s.jackpotWon) {
        s.jackpotWon = false;
        push("Jackpotwin");
    }
    if (s.fiveOfAKind) push("TypeFiveLine");
    if (!s.lanternPositions.empty() && c.theme == "dragon" && c.levelType == ZQMData::Multi)
        push("TypeDragonJackpot");
    return q;
}

void PresentationQueue::fill(SpinState& spin, const Context& context) {
    std::vector<std::string> q = build(spin, context);
    // Appends without clearing, so steps left from before run after the new ones. The current step
    // and a pending advance are not touched.
    steps_.insert(steps_.end(), q.begin(), q.end());
}

bool PresentationQueue::stepEnded() {
    if (pending_) {
        engine::log("queue: step end while the next step is pending, ignored");
        return false;
    }
    current_.clear();
    pending_ = true;
    return true;
}

std::string PresentationQueue::advance() {
    // Reset even when the queue is empty; otherwise every later stepEnded would be refused.
    pending_ = false;
    if (steps_.empty()) {
        engine::log("roll end list finish error !");
        return "";
    }
    // The name is copied before pop_back destroys the element.
    current_ = steps_.back();
    steps_.pop_back();
    return current_;
}
