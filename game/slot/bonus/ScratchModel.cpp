/*
 * Builds the scratch lottery's request body and turns its reply into plain values. classify parses
 * the bytes into the caller's document and names the failure, if any. The fold functions then copy
 * an accepted reply into a Panel or Card, while the dialog functions choose what a failed one
 * shows. Nothing is kept here between calls.
 */
#include "game/slot/bonus/ScratchModel.h"

#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"

namespace {

// An integer read checked from its text; false leaves `out` as it was.
bool readInt(const rapidjson::Value& element, const char* key, long long& out) {
    const rapidjson::Value* v = ReplyRead::find(element, key);
    // Two reads with different fallbacks expose text without an integer: it gives 0, then 1. A
    // real 0 gives 0 both times and is accepted.
    if (!v || ReplyRead::asInt64(v, 0) != ReplyRead::asInt64(v, 1)) return false;
    out = ReplyRead::asInt64(v, 0);
    return true;
}

// A code shown as digits: only an integer's digits reach the label.
bool readCode(const rapidjson::Value& element, const char* key, std::string& out) {
    long long value = 0;
    if (!readInt(element, key, value)) return false;
    out = std::to_string(value);
    return true;
}

} // namespace

// A bigType other than kBuyCard is sent as "0", the panel query.
std::string ScratchModel::body(const std::string& userCode, const std::string& md5, int bigType) {
    FormBody body;
    body.add("userCode", userCode).add("md5", md5).add("bigType", bigType == kBuyCard ? "1" : "0");
    return body.str();
}

long long ScratchModel::amountOf(const std::string& text) {
    // This constructor refers to the text's buffer without copying it, so the value must not
    // outlive `text`.
    rapidjson::Value value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    return ReplyRead::asInt64(&value, 0);
}

ScratchModel::Failure ScratchModel::classify(bool transportOk, const std::vector<char>& body,
                                             rapidjson::Document& reply) {
    if (!transportOk) return Failure::Transport;
    if (!ReplyRead::parse(reply, body) || !reply.IsObject()) return Failure::NotJson;
    const rapidjson::Value* param = ReplyRead::find(reply, "param");
    // A success whose "param" is absent or no array counts as Refused, because the folds need
    // elements to walk.
    if (!ReplyRead::isSuccess(reply) || !param || !param->IsArray()) return Failure::Refused;
    return Failure::None;
}

// Elements apply in order to one panel: "enterMoney" 100 and then 200 leaves 200, and an absent
// key leaves the earlier value.
void ScratchModel::foldPanel(Panel& panel, const rapidjson::Value& reply) {
    for (const auto& e : ReplyRead::httpParam(reply).GetArray()) {
        if (!e.IsObject()) continue;
        readCode(e, "winCode", panel.winCode);
        readInt(e, "jaskpot", panel.jackpot);
        if (readInt(e, "enterMoney", panel.price)) panel.hasPrice = true;
        if (ReplyRead::has(e, "lastWinName")) panel.lastWinName = ReplyRead::getText(e, "lastWinName");
        readInt(e, "lastJaskPot", panel.lastPrize);
        if (ReplyRead::has(e, "lastTouxiangCode")) panel.lastHead = ReplyRead::getText(e, "lastTouxiangCode");
    }
}

void ScratchModel::foldCard(Card& card, const rapidjson::Value& reply) {
    card.msg = ReplyRead::msg(reply);
    for (const auto& e : ReplyRead::httpParam(reply).GetArray()) {
        if (!e.IsObject()) continue;
        readCode(e, "winCode", card.code);
        if (readInt(e, "totalMoney", card.balance)) card.hasBalance = true;
        if (readInt(e, "enterMoney", card.price)) card.hasPrice = true;
        // Read after "enterMoney", so it wins within an element: 100 and a fee of 80 leave 80.
        if (readInt(e, "admissionFee", card.price)) card.hasPrice = true;
        if (readInt(e, "jaskpot", card.jackpot)) card.hasJackpot = true;
        if (ReplyRead::has(e, "isWin")) card.win = ReplyRead::getText(e, "isWin") == "1";
    }
}

ScratchModel::Dialog ScratchModel::panelDialog(Failure failure, const rapidjson::Value& reply) {
    Dialog d;
    // The reply is read only for a refusal; after a transport failure it was never parsed.
    if (failure == Failure::Refused) {
        d.type = kDialogTips;
        d.text = ReplyRead::msg(reply);
    }
    return d;
}

ScratchModel::Dialog ScratchModel::cardDialog(Failure failure, const rapidjson::Value& reply) {
    Dialog d;
    if (failure == Failure::Refused) {
        d.type = kDialogTips;
        d.tag = kRefusedTag;
        d.text = ReplyRead::msg(reply);
    }
    return d;
}
