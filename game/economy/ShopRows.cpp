/*
 * Turns the records of a "recharge" array into goods rows and derives the bonus line and value map
 * of a row. readAll walks the array and hands records to read, which keeps the received texts
 * beside checked integer readings of four of them. bonusText and stored then work from those
 * fields alone, so a row needs no JSON once it is read.
 */
#include "game/economy/ShopRows.h"

#include <climits>

#include "game/framework/net/ReplyRead.h"

// The text is a factor, not a percentage: "2" gives "200% more chips!".
std::string GoodsRow::bonusText() const {
    rapidjson::Value text(rapidjson::StringRef(shopMore.c_str(), shopMore.size()));
    // 64-bit and clamped, so that a large factor times 100 cannot wrap.
    long long factor = ReplyRead::asInt64(&text);
    if (factor > LLONG_MAX / 100) factor = LLONG_MAX / 100;
    if (factor < LLONG_MIN / 100) factor = LLONG_MIN / 100;
    return std::to_string(factor * 100) + "% more chips!";
}

std::vector<std::pair<std::string, std::string>> GoodsRow::stored() const {
    std::vector<std::pair<std::string, std::string>> out{
        {"money", money}, {"goldMoney", goldMoney}, {"nowGoldMoney", nowGoldMoney}};
    // A record without "shopMore" was read as "0", so it adds no entry here either.
    if (bonus()) out.emplace_back("shopMore", shopMore);
    out.emplace_back("vipIntegral", vipIntegral);
    if (showCoins()) out.emplace_back("coins", coins);
    out.emplace_back("mmCode", mmCode);
    return out;
}

GoodsRow ShopRows::read(const rapidjson::Value& record) {
    GoodsRow row;
    row.money = ReplyRead::getText(record, "money");
    row.goldMoney = ReplyRead::getText(record, "goldMoney");
    row.nowGoldMoney = ReplyRead::getText(record, "nowGoldMoney");
    // The default must be "0", not "": bonus() treats every other text as a bonus.
    row.shopMore = ReplyRead::getText(record, "shopMore", "0");
    row.vipIntegral = ReplyRead::getText(record, "vipIntegral");
    row.coins = ReplyRead::getText(record, "coins");
    row.mmCode = ReplyRead::getText(record, "mmCode");
    row.goldValue = ReplyRead::getInt(record, "goldMoney");
    row.nowGoldValue = ReplyRead::getInt(record, "nowGoldMoney");
    row.vipValue = ReplyRead::getInt(record, "vipIntegral");
    row.coinsValue = ReplyRead::getInt(record, "coins");
    return row;
}

std::vector<GoodsRow> ShopRows::readAll(const rapidjson::Value& recharge) {
    std::vector<GoodsRow> rows;
    if (!recharge.IsArray()) return rows;
    for (const auto& record : recharge.GetArray()) {
        // Records past the seventh are ignored, in the order the server sent them.
        if (rows.size() >= static_cast<size_t>(kRows)) break;
        rows.push_back(read(record));
    }
    return rows;
}
