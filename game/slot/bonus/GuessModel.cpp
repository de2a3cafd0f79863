/*
 * Covers a red-or-black guess without touching a scene: it builds the request and its log line,
 * chooses a card's picture and place, and turns a reply into an outcome.
 */
#include "game/slot/bonus/GuessModel.h"

#include <cstdio>

#include <rapidjson/document.h>

#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"

namespace {
// Whatever is not kRed goes out as "0".
std::string colourText(int colour) { return colour == GuessModel::kRed ? "1" : "0"; }
} // namespace

std::string GuessModel::body(const std::string& userCode, const std::string& bigType, int colour,
                             const std::string& md5) {
    FormBody body;
    body.add("userCode", userCode).add("bigType", bigType).add("type", colourText(colour)).add("md5", md5)
        .add("activeType", "0");
    return body.str();
}

std::string GuessModel::logBody(const std::string& userCode, const std::string& bigType, int colour) {
    // Built like the real body so the line shows what went out, bar the signature.
    std::string line = body(userCode, bigType, colour, "");
    const std::string key = "&md5=";
    // The search result is not tested, so body must keep writing md5 somewhere after its first
    // field.
    line.insert(line.find(key) + key.size(), "***");
    return line;
}

std::string GuessModel::cardPicture(unsigned random, int colour) {
    char name[64];
    // The number runs from 2 to 6: a random value of 13 gives 13 % 5 + 2 = 5.
    std::snprintf(name, sizeof name, "quorvel/card/pk_%u_%s.png", random % 5 + 2, colour == kRed ? "RT" : "BT");
    return name;
}

engine::Vec2 GuessModel::pilePosition(int n) {
    // Each card lies 2 further left and 2 higher than the one before, so card 3 is at (540, 753).
    return engine::Vec2(546.0f - 2.0f * float(n), 747.0f + 2.0f * float(n));
}

GuessModel::Outcome GuessModel::fold(bool transportOk, const std::vector<char>& reply, int stake, int colour) {
    Outcome out;
    out.amount = stake;
    // A failed transport keeps the default result along with the stake.
    if (!transportOk) return out;
    rapidjson::Document doc;
    if (!ReplyRead::parse(doc, reply) || !doc.IsObject()) {
        out.result = Result::Undecided;
        return out;
    }
    const rapidjson::Value* param = ReplyRead::find(doc, "param");
    if (!ReplyRead::isSuccess(doc) || !param || !param->IsArray()) {
        out.result = Result::Refused;
        out.dialogType = kDialogTips;
        out.dialogText = ReplyRead::msg(doc);
        return out;
    }
    bool decided = false;
    int amount = stake;
    for (const auto& element : param->GetArray()) {
        const rapidjson::Value* money = ReplyRead::find(element, "getMoney");
        if (!money) continue;
        // Only an integer (or a text holding one) decides: two fallbacks differ when none was read.
        if (ReplyRead::asInt64(money, 0) != ReplyRead::asInt64(money, 1)) continue;
        // With several readable amounts the last one counts.
        amount = ReplyRead::asInt(money, 0);
        decided = true;
    }
    if (!decided) {
        out.result = Result::Undecided;
        return out;
    }
    out.result = Result::Settled;
    out.amount = amount;
    out.won = amount != 0;
    // The card shown must agree with the result: a guess of red with an amount of 0 is lost, so
    // black is shown and buttonsBack is false.
    out.shownColour = out.won ? colour : (colour == kRed ? kBlack : kRed);
    out.buttonsBack = out.won;
    return out;
}
