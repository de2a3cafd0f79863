/*
 * Holds the ranking decisions that need no nodes, so RankingList only has to copy the results into
 * its widgets. Both lookups fall through to a default instead of failing, and both row readers
 * return an empty model for a value that is not an object.
 */
#include "game/lobby/RankingRows.h"

#include "game/framework/net/ReplyRead.h"
#include "game/ui/ZQLbl.h"

namespace RankingRows {
namespace {
std::string grouped(const rapidjson::Value& object, const char* key) {
    // Read as 64 bits so that large totals fit; 1234567 becomes "1,234,567".
    return ZQLblCore::StrToEnglishNub(std::to_string(ReplyRead::getInt64(object, key)), true, -1);
}
} // namespace

Kind kindOf(const std::string& button) {
    if (button == "btn_chips") return {"1", "chips"};
    if (button == "btn_popularity") return {"2", "popularity"};
    return {"3", "gifts"};
}

Icon iconOf(const std::string& tag) {
    if (tag == "popularity") return {"effect/detail_likes.png", 1.1f};
    if (tag == "gifts") return {"effect/give_gift.png", 0.9f};
    return {"ZQChips.png", 1.0f};
}

Row row(const rapidjson::Value& object) {
    Row r;
    if (!object.IsObject()) return r;
    r.userCode = ReplyRead::getText(object, "userCode");
    r.userName = ReplyRead::getText(object, "userName");
    r.amount = grouped(object, "goldmoney");
    r.vipLevel = ReplyRead::getText(object, "vipLevel");
    r.headCode = ReplyRead::getText(object, "touxiangCode");
    return r;
}

Own own(const rapidjson::Value& object) {
    Own o;
    if (!object.IsObject()) return o;
    o.place = "NO." + ReplyRead::getText(object, "thisRankingCode");
    o.userName = ReplyRead::getText(object, "thisUserName");
    o.amount = grouped(object, "rankTotalmoney");
    o.vipLevel = ReplyRead::getText(object, "vipLevel");
    return o;
}

int filled(int rows, const std::vector<std::string>& itemNames) {
    int n = 0;
    while (n < rows && n < kMaxRows && n < static_cast<int>(itemNames.size()) && itemNames[n] != kOtherItem) ++n;
    return n;
}

} // namespace RankingRows
