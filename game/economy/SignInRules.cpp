/*
 * Turns a sign-in reply into a sorted calendar and works out what its cards show, without touching
 * a scene. readCalendar checks the reply and passes its entries to groupDays; the resulting days
 * then feed the tip, picture and playback functions. Nothing is kept between calls. Level names,
 * pictures and prop names come from the caller through Names, whose functions may be left empty
 * and then give empty text.
 */
#include "game/economy/SignInRules.h"

#include <algorithm>

#include "game/economy/ZQProps.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/TextNumber.h"
#include "game/framework/net/ReplyRead.h"

std::vector<SignInRules::Day> SignInRules::groupDays(const rapidjson::Value& entries) {
    std::vector<Day> days;
    if (!entries.IsArray()) return days;
    for (const rapidjson::Value& e : entries.GetArray()) {
        if (!e.IsObject()) continue;
        const std::string code = ReplyRead::getText(e, "rewardCode");
        // Days match on the code's text, so "1" and "01" stay two days although both sort as 1.
        auto it = std::find_if(days.begin(), days.end(), [&code](const Day& d) { return d.code == code; });
        if (it == days.end()) it = days.insert(days.end(), Day{code, {}});
        it->rewards.push_back({ReplyRead::getText(e, "rewardType"), ReplyRead::getText(e, "rewardNumber"),
                               ReplyRead::getText(e, "rewardOther")});
    }
    // Sorting by number puts "2" before "10", which text order would reverse. Codes "10", "2",
    // "10" end as day 2, then day 10 with its two rewards in reply order.
    std::stable_sort(days.begin(), days.end(),
                     [](const Day& a, const Day& b) { return parseIntClamped(a.code) < parseIntClamped(b.code); });
    return days;
}

std::optional<SignInRules::Calendar> SignInRules::readCalendar(const rapidjson::Value& reply) {
    if (!ReplyRead::isSuccess(reply)) return std::nullopt;
    const rapidjson::Value* param = ReplyRead::find(reply, "param");
    if (!param || !param->IsArray()) return std::nullopt;
    // An empty "param" array still yields a calendar, with no days, nothing to take and todayIndex
    // -1.
    Calendar c;
    for (const rapidjson::Value& o : param->GetArray()) {
        if (!o.IsObject()) continue;
        c.today = ReplyRead::getInt(o, "signNum");
        c.canTake = ReplyRead::getText(o, "isCanReceive") == "1";
        c.days = groupDays(ReplyRead::getArray(o, "signedReward_Array"));
        // Reset for each element, so a row found in an earlier one can't point into the days that
        // replaced it.
        c.todayIndex = -1;
        for (size_t i = 0; i < c.days.size(); ++i)
            if (parseIntClamped(c.days[i].code) == c.today) c.todayIndex = static_cast<int>(i);
    }
    return c;
}

bool SignInRules::propType(const Reward& reward, int& type) { return ZQProps::parseType(reward.number, type); }

std::string SignInRules::rowLayout(const std::string& type) {
    if (type == "0") return "SignIn/Sign_Chips.csb";
    if (type == "1") return "SignIn/Sign_free.csb";
    if (type == "2") return "SignIn/Sign_unlock.csb";
    if (type == "3") return "SignIn/Sign_Ticket.csb";
    if (type == "4") return "SignIn/Sign_Prop.csb";
    return "";
}

namespace {
std::string propName(const SignInRules::Reward& r, const SignInRules::Names& names) {
    int type = 0;
    // The function is tested first because calling an empty std::function throws.
    return SignInRules::propType(r, type) && names.prop ? names.prop(type) : "";
}
std::string levelName(const std::string& level, const SignInRules::Names& names) {
    return names.level ? names.level(parseIntClamped(level)) : "";
}
} // namespace

std::string SignInRules::valueText(const Reward& r, const Names& names) {
    // Chips and tickets carry their amount in number; free spins and props carry it in other,
    // since number there names the level or the prop type.
    if (r.type == "0" || r.type == "3") return SlotFunction::convertEnNub(r.number);
    if (r.type == "1" || r.type == "4") return SlotFunction::convertEnNub(r.other);
    if (r.type == "2") return levelName(r.number, names);
    return "";
}

std::string SignInRules::tipText(const Reward& r, const Names& names) {
    if (r.type == "0") return "Get " + r.number + " Chips.";
    if (r.type == "1") return "Get " + r.other + " Free Spin for " + levelName(r.number, names) + ".";
    if (r.type == "2") return "Unlock " + levelName(r.number, names) + ".";
    if (r.type == "3") return "Get " + r.number + " free Ticket.";
    if (r.type == "4") return "Get a \"" + propName(r, names) + "\" props.";
    return "";
}

std::string SignInRules::dayTip(const Day& day, const Names& names) {
    std::string tip;
    for (size_t k = 0; k < day.rewards.size(); ++k) {
        if (k > 0) tip += "and ";
        tip += tipText(day.rewards[k], names);
    }
    return tip;
}

// An unlock beats free spins, and free spins beat chips or a prop, whatever their order. Between
// chips and a prop the first one wins. Chips followed by free spins show the level picture with
// freeMark set; an unlock added anywhere takes over the picture but keeps freeMark.
SignInRules::CardPicture SignInRules::cardPicture(const Day& day, const Names& names) {
    CardPicture c;
    auto levelPicture = [&names](const std::string& level) {
        return names.levelPicture ? names.levelPicture(parseIntClamped(level)) : "";
    };
    for (const Reward& r : day.rewards) {
        if (r.type == "0" && c.kind.empty()) {
            c.kind = "0";
            c.picture = "Sign_chips_icon.png";
        } else if (r.type == "4" && c.kind.empty()) {
            c.kind = "4";
            c.picture = r.number;
        } else if (r.type == "1") {
            c.freeMark = true;
            if (c.kind != "2") {
                c.kind = "1";
                c.picture = levelPicture(r.number);
            }
        } else if (r.type == "2") {
            c.kind = "2";
            c.lockMark = true;
            c.picture = levelPicture(r.number);
        }
    }
    return c;
}

engine::Vec2 SignInRules::rowPosition(int k, int n, float w, float h) {
    if (n <= 0) return {w / 2, h / 2};
    // Centres of n equal bands, counted from the top with y growing upwards: for n = 3 and h = 120
    // the rows sit at 100, 60 and 20.
    return {w / 2, h * static_cast<float>(2 * (n - k) - 1) / static_cast<float>(2 * n)};
}

std::optional<float> SignInRules::scrollOffset(int index, int rows, float innerWidth, float listWidth) {
    if (rows <= 0 || index < 0 || index >= rows) return std::nullopt;
    const float r = innerWidth / static_cast<float>(rows);
    // Offsets run from 0 at the start to listWidth - innerWidth at the end. With 7 rows,
    // innerWidth 1400 and listWidth 600, row 1 gives 0 and needs no jump, row 3 gives -400, and
    // row 6 gives -1000, held at -800.
    const float x = (listWidth - r) / 2 - static_cast<float>(index) * r;
    if (x >= 0) return std::nullopt;
    return std::max(x, listWidth - innerWidth);
}

std::vector<SignInRules::Reward> SignInRules::playbackOrder(const Day& day) {
    return {day.rewards.rbegin(), day.rewards.rend()};
}
