/*
 * Turns list and spin replies into the state behind the picks. Both go through fold, which appends
 * prizes, moves the prize index and fills labels for the caller to show. A spin takes its reveal
 * before folding, so one reply uncovers a prize and names the next.
 */
#include "game/slot/bonus/JugModel.h"

#include "engine/core/Log.h"
#include "game/framework/net/ReplyRead.h"

using RR = ReplyRead;

JugModel::Reveal JugModel::reveal() const {
    Reveal r;
    r.last = picksLeft_ <= 0;
    if (prizeIndex_ >= 0 && prizeIndex_ < static_cast<int>(prizes_.size())) {
        r.known = true;
        r.prize = prizes_[static_cast<size_t>(prizeIndex_)];
    } else {
        engine::log("jug prize index %d outside %zu prizes", prizeIndex_, prizes_.size());
    }
    return r;
}

void JugModel::fold(const rapidjson::Value& e, bool list, Labels& labels) {
    if (!e.IsObject()) return;
    // The list points at prize 0 unless the same element sends "winArrayIndex".
    if (list) prizeIndex_ = 0;
    // The last object element decides: without either key it empties the text set before it.
    if (RR::has(e, "getMultiSum")) labels.multiplier = RR::getText(e, "getMultiSum");
    else if (RR::has(e, "getMulti")) labels.multiplier = RR::getText(e, "getMulti");
    else labels.multiplier.clear();
    for (const auto& prize : RR::getArray(e, "result").GetArray()) prizes_.push_back(RR::getText(prize, "money"));
    if (RR::has(e, "winArrayIndex")) prizeIndex_ = RR::getInt(e, "winArrayIndex", prizeIndex_);
    if (RR::has(e, "totalMoney")) {
        labels.balanceSent = true;
        labels.balance = RR::getText(e, "totalMoney");
    }
    if (RR::has(e, "winMoney")) {
        labels.winSent = true;
        labels.win = RR::getText(e, "winMoney");
    }
    if (RR::has(e, "isHadRoul")) {
        picksLeft_ = RR::getInt(e, "isHadRoul");
        labels.remainSent = true;
        labels.remain = picksLeft_;
    }
}

JugModel::Labels JugModel::onList(const rapidjson::Value& param) {
    Labels labels;
    if (param.IsArray())
        for (const auto& e : param.GetArray()) fold(e, true, labels);
    return labels;
}

// At index 1 with one pick left, a reply sending index 4 and "isHadRoul" 0 reveals prize 1, not
// last; the next tap reveals prize 4 as last.
JugModel::Reveal JugModel::onSpin(const rapidjson::Value& param, Labels& labels) {
    // One jug per reply, however many elements it carries.
    const Reveal r = reveal();
    if (param.IsArray())
        for (const auto& e : param.GetArray()) fold(e, false, labels);
    return r;
}
