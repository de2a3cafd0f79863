#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

// The rankings' node-free rules: the request of each kind button, the row
// models of an answer and how many layout items a ranking fills.
namespace RankingRows {

constexpr int kMaxRows = 11;
constexpr const char* kOtherItem = "other";

struct Kind {
    const char* enterType;  // "1", "2", "3"
    const char* tag;        // "chips", "popularity", "gifts"
};
// "btn_chips" and "btn_popularity" by name; any other button is the gifts list.
Kind kindOf(const std::string& button);

struct Icon {
    const char* picture;
    float scale;
};
// The row icon by the answer's tag: likes, gifts, else chips.
Icon iconOf(const std::string& tag);

struct Row {
    std::string userCode, userName, amount, vipLevel, headCode;
};
// A "top" row; `amount` is "goldmoney" read as an integer with comma grouping.
Row row(const rapidjson::Value& object);
// The own place of an object with "thisRankingCode": `userName` and
// `amount` from "thisUserName" and "rankTotalmoney", `place` "NO." + the code
// as sent; user and head codes are the caller's.
struct Own {
    std::string place, userName, amount, vipLevel;
};
Own own(const rapidjson::Value& object);

// How many items a ranking of `rows` fills: at most kMaxRows, never past the
// layout's items, stopping at the first "other" item.
int filled(int rows, const std::vector<std::string>& itemNames);

} // namespace RankingRows
