/*
 * Keeps the tournament sidebar's state between poll replies and works out what to show each second
 * and each frame. PollRow::read turns a reply element into a row, and apply() stores its times and
 * jackpot for tick() and frame() to advance. A row that reports the end starts a delay, frame()
 * signals when to send the result request, and answer() takes the reply. The answered_ flag links
 * these steps: no new request is armed until the last one is answered.
 */
#include "game/lobby/LeftRankMachine.h"

#include <cstdio>

#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"

LeftRankMachine::PollRow LeftRankMachine::PollRow::read(const rapidjson::Value& e) {
    PollRow row;
    if (!e.IsObject()) return row;
    // Both times are needed, since a total without its elapsed part gives no countdown.
    row.running = ReplyRead::has(e, "continueTime") && ReplyRead::has(e, "MLeaveTime");
    if (row.running) {
        row.total = ReplyRead::getInt(e, "continueTime");
        row.elapsed = ReplyRead::getInt(e, "MLeaveTime");
    }
    row.over = ReplyRead::has(e, "timeDifference");
    row.hasJackpot = ReplyRead::has(e, "jaskMoney");
    const long long jackpot = ReplyRead::getInt64(e, "jaskMoney");
    // Clamps to the unsigned range instead of wrapping: -5 becomes 0 and 5000000000 becomes
    // 4294967295.
    row.jackpot = jackpot < 0 ? 0u : jackpot > 0xffffffffLL ? 0xffffffffu : static_cast<unsigned>(jackpot);
    row.hasRank = ReplyRead::has(e, "myRankCode");
    row.myRankCode = ReplyRead::getText(e, "myRankCode");
    row.hasTop = ReplyRead::has(e, "limitRank");
    for (const auto& t : ReplyRead::getArray(e, "limitRank").GetArray()) {
        if (!t.IsObject()) continue;
        row.top.push_back(
            {ReplyRead::getText(t, "rankCode"), ReplyRead::getText(t, "userName"), ReplyRead::getText(t, "score")});
    }
    return row;
}

LeftRankMachine::Answer LeftRankMachine::Answer::read(const rapidjson::Value& p) {
    Answer a;
    if (!p.IsObject()) return a;
    a.hasScore = ReplyRead::has(p, "score");
    a.score = ReplyRead::getInt(p, "score");
    a.won = ReplyRead::getInt(p, "isGetDrawn") == 1;
    a.prize = ReplyRead::getInt(p, "myRewardMoney");
    a.bonus = ReplyRead::getInt(p, "propNewNum", -1);
    a.selfid = ReplyRead::getInt(p, "selfid");
    a.hasTotal = ReplyRead::has(p, "TotalRewardMoney");
    a.total = ReplyRead::getInt(p, "TotalRewardMoney");
    a.getProp = ReplyRead::has(p, "getProp");
    return a;
}

// Timed polls pass through here as well, so they share one cool-down with polls asked for from
// outside.
bool LeftRankMachine::askPoll() {
    if (coolDown_ > 0) return false;
    coolDown_ = kCoolDown;
    return true;
}

LeftRankMachine::Second LeftRankMachine::tick(bool visible) {
    Second s;
    // Due on every 12th call. The count restarts even when the cool-down refuses: a poll asked for
    // just after the 8th tick leaves 3 at the 12th, so the next timed try is at the 24th.
    if (++ticks_ > kPollEvery - 1) {
        ticks_ = 0;
        s.poll = askPoll();
    }
    if (coolDown_ > 0) --coolDown_;
    if (elapsed_ > 0 && elapsed_ < total_) {
        // The clock uses the time before this step and the percentage the time after it. With
        // total 100 and elapsed 40 it shows 60 seconds left and 41 percent.
        s.clock = SlotFunction::convertTime(total_ - elapsed_);
        ++elapsed_;
        s.percent = static_cast<float>(elapsed_) / static_cast<float>(total_) * 100.0f;
    } else {
        s.clock = SlotFunction::convertTime(0);
        s.hide = visible;
        s.percent = 100.0f;
    }
    return s;
}

LeftRankMachine::Applied LeftRankMachine::apply(const PollRow& row, bool winShow) {
    Applied out;
    if (row.running) {
        total_ = row.total;
        elapsed_ = row.elapsed;
        out.setWinShow = true;
    }
    if (row.over) {
        // Comes after the running block, so a row that carries both ends the tournament. Zero
        // times send tick() to its run-out branch.
        total_ = elapsed_ = 0;
        // The flag as stored after this element's own write.
        const bool armed = winShow || out.setWinShow;
        if (armed && answered_) {
            // Further end rows find the flag cleared, so they cannot restart the delay while a
            // request is pending or unanswered.
            answered_ = false;
            resultIn_ = kResultDelay;
            out.resultAsked = true;
        }
    }
    out.visible = !row.over;
    if (row.hasJackpot) setScores(row.jackpot);
    if (row.hasRank) myRankCode_ = row.myRankCode;
    return out;
}

bool LeftRankMachine::frame(float dt) {
    // Climbs from 90 percent of the target to the whole in 60 seconds, then starts over. A target
    // of 6000 runs from 5400 at 10 a second.
    current_ += dt * rate_;
    if (current_ >= target_) {
        shown_ = target_;
        current_ = target_ * 0.9;
        rate_ = (target_ - current_) / kClimbSeconds;
    } else {
        shown_ = static_cast<unsigned>(current_);
    }
    if (resultIn_ <= 0) return false;
    resultIn_ -= dt;
    // Frame times are not exact binary fractions; a millisecond's slack keeps 10 s at 10 s.
    if (resultIn_ > 1e-3f) return false;
    // Clears the slack left over, so the request is signalled on one frame only.
    resultIn_ = 0;
    return true;
}

LeftRankMachine::Outcome LeftRankMachine::answer(const Answer& a, bool winShow) {
    Outcome out;
    // Set before the flag check, so an answer that shows nothing still lets the next end row ask
    // again.
    answered_ = true;
    if (!winShow) return out;
    if (a.hasScore) {
        out.clearWinShow = true;
        if (a.won) out.result = Result::Win;
        else if (a.hasTotal) out.result = Result::Lose;
    }
    out.showPropIcon = a.getProp;
    return out;
}

void LeftRankMachine::setScores(unsigned jackpot) {
    // For 0 the old climb values may stay: the next frame finds them at or above the target and
    // resets them to 0.
    if (jackpot != 0) {
        current_ = jackpot * 0.9;
        rate_ = (jackpot - current_) / kClimbSeconds;
    }
    target_ = jackpot;
}

namespace LeftRankTouch {

// The edge itself belongs to closing: x = 221 closes the open panel, while takes() needs more than
// 221 unless the touch area is hit.
bool closesPanel(bool panelOpen, float x) { return panelOpen && x <= kPanelEdge; }

bool takes(bool visible, bool inside, bool panelOpen, float x) {
    if (!visible) return false;
    if (inside) return true;
    return panelOpen && x > kPanelEdge;
}

} // namespace LeftRankTouch
