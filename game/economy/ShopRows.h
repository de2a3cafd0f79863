#pragma once
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

// What one goods row of the shop shows, from one "recharge" record (every
// value a text; each optional). Node-free, so the row rules are tested alone.
struct GoodsRow {
    // The texts as received ("" when missing).
    std::string money, goldMoney, nowGoldMoney, shopMore, vipIntegral, coins, mmCode;
    // Their integer values, read checked (a text holding no integer reads 0).
    int goldValue = 0, nowGoldValue = 0, vipValue = 0, coinsValue = 0;

    std::string priceText() const { return "$" + money; }
    // "shopMore" other than "0": the bonus line and the strike through "goldMoney".
    bool bonus() const { return shopMore != "0"; }
    std::string bonusText() const;
    // 0 hides the coin picture and amount.
    bool showCoins() const { return coinsValue != 0; }

    // The row's value map, under the record's keys: "shopMore" only when not
    // "0", "coins" only when not 0.
    std::vector<std::pair<std::string, std::string>> stored() const;
};

class ShopRows {
public:
    static constexpr int kRows = 7;
    // Font size and offset of the enlarged amount of a row without a bonus.
    static constexpr float kPlainFontSize = 55.0f;
    static constexpr float kPlainMoveX = 50.0f;
    static constexpr float kPlainMoveY = -10.0f;

    static GoodsRow read(const rapidjson::Value& record);
    // At most kRows rows of a "recharge" array; anything else gives none.
    static std::vector<GoodsRow> readAll(const rapidjson::Value& recharge);
};
