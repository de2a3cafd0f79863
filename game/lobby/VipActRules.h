#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

// The node-free pieces of the table's points-activity panel: its texts, the
// "CheckFbActivity" answer and where a row's gift card goes.
namespace VipActRules {

constexpr const char* kVipRows = "vip_act_vip_bg";
constexpr const char* kNormalRows = "vip_act_nor_bg";

// "%02d:%02d" of hours and minutes left; nothing below "00:00".
std::string clockText(int seconds);
// The points with comma grouping.
std::string pointsText(int points);

// One reward row of the answer's "fbstr".
struct Row {
    bool vip = false;     // "VipType" 1; anything else is a normal row
    int number = 0;       // from 0; row node "pel_%d" of number + 1
    int requirement = 0;  // points needed
    std::string rewardName;    // chips, shown short
    std::string rewardAmazon;  // gift-card value; "" or "0" for none

    const char* tableName() const { return vip ? kVipRows : kNormalRows; }
    std::string nodeName() const;
    bool hasCard() const { return !rewardAmazon.empty() && rewardAmazon != "0"; }
    std::string cardText() const { return "$" + rewardAmazon; }
    std::string requirementText() const { return std::to_string(requirement); }
    std::string rewardText() const;
};

struct Answer {
    bool ok = false;        // "code" "0001"; nothing else of the answer is used otherwise
    int points = 0;         // "activityIntegra"
    int secondsLeft = 0;    // "activityEndTime"
    bool ordinary = false;  // "isOpenOrdinary" 1: the normal table is offered
    std::vector<Row> rows;
};
Answer read(const rapidjson::Value& frame);

// One second of the clock: what it shows (when `show`) and what is left after.
struct Tick {
    bool show = false;
    int shown = 0;
    int next = 0;
};
Tick tick(int secondsLeft);

// A label's horizontal extent in its parent's space.
struct Span {
    float x = 0;
    float width = 0;
    float anchorX = 0.5f;
    float scaleX = 1;
    float rightEdge() const { return x + (1 - anchorX) * width * scaleX; }
};
// The x of a label of `width` put right after `left` (its centre half its width on).
inline float besideX(const Span& left, float width) { return left.rightEdge() + width / 2; }

} // namespace VipActRules
