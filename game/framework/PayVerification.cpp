/*
 * Builds the form body for one purchase, classifies the server's reply and applies an accepted one
 * to the player's data. The body is fixed at construction; judge parses each response into a
 * document, and applyCredit reads that document once the verdict is Accepted. After a Failure,
 * retryDelay derives the wait from the attempts counted so far.
 */
#include "game/framework/PayVerification.h"

#include <charconv>
#include <limits>

#include "engine/core/Log.h"
#include "engine/services/BoxedInt.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"

PayVerification::PayVerification(int kind, const std::string& extra, std::string userCode, std::string purchaseData,
                                  std::string signature, std::string tag)
    : kind_(kind),
      userCode_(std::move(userCode)),
      purchaseData_(std::move(purchaseData)),
      signature_(std::move(signature)),
      tag_(std::move(tag)) {
    if (kind_ != 0) adProp_ = adPropFromExtra(extra);
    FormBody form;
    // Reads the members from here on, because the parameters have been moved from.
    form.add("userCode", userCode_);
    if (adProp_) form.add("AdProp", *adProp_);
    form.add("purchaseData", purchaseData_);
    form.add("dataSignature", signature_);
    form.add("md5", ZQMData::getInstance()->md5WithKey(userCode_ + signature_));
    body_ = form.str();
}

// Compares whole pieces between "&" signs, so "MyAdProp=3" does not match. For "&AdProp=3" the
// first piece is empty, the second runs from 1 to 9, and the text after the seven-character key is
// "3". The first match wins, and "AdProp=" gives an empty text, which is different from no value.
std::optional<std::string> PayVerification::adPropFromExtra(const std::string& extra) {
    static const std::string kKey = "AdProp=";
    size_t start = 0;
    while (start <= extra.size()) {
        size_t end = extra.find('&', start);
        if (end == std::string::npos) end = extra.size();
        if (extra.compare(start, kKey.size(), kKey) == 0 && end - start >= kKey.size())
            return extra.substr(start + kKey.size(), end - start - kKey.size());
        start = end + 1;
    }
    return std::nullopt;
}

// Doubles with each failed attempt: 1, 2, 3 and 4 attempts give 1, 2, 4 and 8 seconds. A count of
// 0 waits like 1, and 5 or more stays at 8.
float PayVerification::retryDelay() const {
    int failed = attempts_ < 1 ? 1 : attempts_;
    if (failed > kAttemptsPerRound - 1) failed = kAttemptsPerRound - 1;
    return static_cast<float>(1 << (failed - 1));
}

PayVerification::Verdict PayVerification::judge(bool succeeded, const char* data, size_t length,
                                                rapidjson::Document& reply) {
    if (!succeeded) return Verdict::Failure;
    if (!ReplyRead::parse(reply, data, length) || !reply.IsObject()) return Verdict::Failure;
    const rapidjson::Value* code = ReplyRead::find(reply, "code");
    // A numeric "code" is a Failure and not a refusal, so it does not end the verification.
    if (!code || !code->IsString()) return Verdict::Failure;
    return ReplyRead::isSuccess(reply) ? Verdict::Accepted : Verdict::Refused;
}

std::optional<long long> PayVerification::readInteger(const rapidjson::Value* v) {
    if (!v) return std::nullopt;
    if (v->IsInt64()) return v->GetInt64();
    if (!v->IsString()) return std::nullopt;
    const char* begin = v->GetString();
    const char* end = begin + v->GetStringLength();
    long long out = 0;
    // The whole text must be consumed: "42x", " 42" and "+42" give nothing, as does a number too
    // large for long long.
    auto [ptr, ec] = std::from_chars(begin, end, out);
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return out;
}

namespace {
// Limits instead of wrapping: 3000000000 becomes 2147483647.
int clampInt(long long v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
} // namespace

// Elements apply in order, so a later total replaces an earlier one. The result only tells that
// "param" had an element, even if none of its values could be used.
bool PayVerification::applyCredit(const rapidjson::Value& reply) {
    const rapidjson::Value& param = ReplyRead::httpParam(reply);
    ZQMData* data = ZQMData::getInstance();
    for (const rapidjson::Value& element : param.GetArray()) {
        if (!element.IsObject()) continue;
        if (const rapidjson::Value* money = ReplyRead::find(element, "totalMoney")) {
            if (auto v = readInteger(money)) {
                data->updateMoney(clampInt(*v));
            } else {
                engine::log("purchase reply: \"totalMoney\" is not an integer");
            }
        }
        if (const rapidjson::Value* vip = ReplyRead::find(element, "VIPLevel"))
            data->updateVipLevel(ReplyRead::asText(vip));
        if (const rapidjson::Value* chip = ReplyRead::find(element, "telphoneSum"))
            data->updateChip(ReplyRead::asText(chip));
        if (auto prop = readInteger(ReplyRead::find(element, "AdProp")))
            ZQNotification::post("N_ADDPROPICON", engine::BoxedInt::create(clampInt(*prop)));
    }
    return !param.Empty();
}
