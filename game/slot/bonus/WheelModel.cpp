/*
 * Works out the bonus wheel's turn and label texts, writes its request bodies and interprets the
 * replies. A reply that classify accepts can be folded: fold updates the caller's State and
 * returns an Outcome with the sector index, which rollToIndex converts to degrees. For a rejected
 * reply failureDialog picks the dialog and the tag that decides what its OK does. State belongs to
 * the caller and builds up over successive replies.
 */
#include "game/slot/bonus/WheelModel.h"

#include <cmath>

#include <rapidjson/error/en.h>

#include "engine/core/Log.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"

// Example: 8 sectors, rotation 90, index 2. A sector is 45 degrees, so delta is -90 - 90 + 1080 =
// 900, the target is 990 (270 within a turn, the same as -90) and there are 20 ticks.
WheelModel::Turn WheelModel::rollToIndex(int sectors, float rotation, int index) {
    Turn turn;
    if (sectors <= 0) return turn;
    // -1 passes unreduced and stops where the last sector does: with 8 sectors it aims at +45,
    // which equals the -315 of index 7.
    if (index < -1 || index >= sectors) {
        engine::log("wheel index %d outside %d sectors", index, sectors);
        // % keeps the sign of its left side, hence the second step: with 8 sectors -3 becomes 5,
        // and 9 becomes 1.
        index = ((index % sectors) + sectors) % sectors;
    }
    const float a = 360.0f / static_cast<float>(sectors);
    // Whole turns already made are dropped, so a disc at 990 counts as 270. The sector angle and
    // this remainder each take off less than 360, so the move stays forward by more than one turn.
    const float d = (-static_cast<float>(index) * a) - (rotation - 360.0f * std::trunc(rotation / 360.0f)) + kFullTurns;
    turn.turns = true;
    turn.index = index;
    turn.delta = d;
    turn.target = rotation + d;
    turn.ticks = static_cast<int>(std::trunc(d / a));
    return turn;
}

std::vector<std::string> WheelModel::sectorCharacters(const std::string& money) {
    std::string shown = money;
    // Cuts the text rather than rounding a number: "12500" gives "12K" and "1999" gives "1K".
    if (shown.size() > 3) shown = shown.substr(0, shown.size() - 3) + "K";
    std::vector<std::string> out;
    for (char c : shown) out.emplace_back(1, c);
    return out;
}

// The -1 that fold passes for a lobby spin comes out as "0", while a count of 0 comes out as "1".
std::string WheelModel::countText(int n) { return n >= 0 ? std::to_string(n + 1) : "0"; }

namespace {
void addSlotKeys(FormBody& body, const WheelModel::Request& r) {
    if (r.lobby) return;
    body.add("betNum", r.bet).add("lineNum", r.lines).add("checkpoint", r.level).add("checkType", r.multiLevel ? "0" : "1");
}
} // namespace

// Copies the shared player data as it stands now; a later change of level or user needs a new
// Request.
WheelModel::Request WheelModel::forPlayer(bool lobby, const std::string& bet, const std::string& lines) {
    ZQMData* data = ZQMData::getInstance();
    Request r;
    r.lobby = lobby;
    r.bet = bet;
    r.lines = lines;
    r.level = data->getCurrentLevels();
    r.multiLevel = data->getCurrentLevelsType() == ZQMData::Multi;
    r.md5 = data->md5key();
    r.userCode = data->userCode;
    return r;
}

std::string WheelModel::firstBody(const Request& r) {
    FormBody body;
    body.add("md5", r.md5).add("userCode", r.userCode).add("isFrist", "1").add("rouletteType", r.lobby ? "0" : "1");
    addSlotKeys(body, r);
    return body.str();
}

std::string WheelModel::linkBody(const Request& r, bool loaded) {
    FormBody body;
    body.add("md5", r.md5).add("userCode", r.userCode).add("rouletteType", r.lobby ? "0" : "1");
    addSlotKeys(body, r);
    body.add("isFrist", loaded ? "0" : "1");
    return body.str();
}

bool WheelModel::hasElement(const rapidjson::Value& reply) {
    for (const auto& element : ReplyRead::httpParam(reply).GetArray())
        if (element.IsObject()) return true;
    return false;
}

WheelModel::Outcome WheelModel::fold(State& s, Stage stage, const rapidjson::Value& param) {
    Outcome out;
    if (!param.IsArray()) return out;
    auto text = [](const rapidjson::Value& e, const char* key, std::string& into) {
        if (ReplyRead::has(e, key)) into = ReplyRead::getText(e, key);
    };
    bool anyIndex = false;
    for (const auto& e : param.GetArray()) {
        if (!e.IsObject()) continue;
        // Taken before the slot list's early return below, so the balance is updated even when the
        // wheel ends at once.
        if (ReplyRead::has(e, "totalMoney")) {
            s.balanceText = ReplyRead::getText(e, "totalMoney");
            s.balanceSent = true;
        }
        if (stage == Stage::List) {
            const rapidjson::Value& result = ReplyRead::getArray(e, "result");
            // The list only grows: 8 entries followed by an element with 3 replaces the first
            // three and keeps the other five.
            if (out.sectors.size() < result.Size()) out.sectors.resize(result.Size());
            for (rapidjson::SizeType i = 0; i < result.Size(); ++i)
                out.sectors[i] = ReplyRead::getText(result[i], "money");
            text(e, "prizeDir", s.productId);
        }
        if (!s.lobby) {
            // The sum takes precedence over the single multiplier for the shown text;
            // multiplierText below follows "getMulti" alone.
            if (ReplyRead::has(e, "getMultiSum")) s.shownMultiplier = ReplyRead::getText(e, "getMultiSum");
            else if (ReplyRead::has(e, "getMulti")) s.shownMultiplier = ReplyRead::getText(e, "getMulti");
        }
        text(e, "winMoney", s.winText);
        text(e, "getMulti", s.multiplierText);
        text(e, "friendNum", s.friendsText);
        text(e, "vipLevelNum", s.vipText);
        const bool hasSpins = ReplyRead::has(e, "isHadRoul");
        if (stage == Stage::List) {
            if (!s.lobby) {
                if (!hasSpins) {
                    // This element's texts and sectors are already applied, but its win is not
                    // added to totalWin and later elements are not read.
                    out.endNow = true;
                    out.turn = false;
                    return out;
                }
                s.spinsLeft = ReplyRead::getInt(e, "isHadRoul");
                out.showCount = true;
                out.count = s.spinsLeft;
            } else {
                s.countdown = ReplyRead::getInt(e, "surplusTime");
            }
        } else {
            // The server's count replaces the local one; without it the local count drops by one
            // and stops at 0.
            if (hasSpins) s.spinsLeft = ReplyRead::getInt(e, "isHadRoul");
            else if (s.spinsLeft > 0) --s.spinsLeft;  // never spin on without the server's count
            out.showCount = true;
            out.count = s.lobby ? -1 : s.spinsLeft;
        }
        // Adds up while winText is overwritten: wins of 100 and 50 raise totalWin by 150 but leave
        // "50" as the text.
        s.totalWin += ReplyRead::getInt64(e, "winMoney");
        // A missing index means sector 0 for the list but -1 for a spin, a value rollToIndex
        // accepts.
        out.index = ReplyRead::getInt(e, "winArrayIndex", stage == Stage::List ? 0 : -1);
        anyIndex = true;
    }
    out.turn = anyIndex;
    return out;
}

WheelModel::Failure WheelModel::classify(bool transportOk, const std::vector<char>& body, rapidjson::Document& reply) {
    if (!transportOk) return Failure::Transport;
    if (!ReplyRead::parse(reply, body)) {
        // The error text only: the body may carry anything.
        engine::log("GetParseError %s\n",
                    reply.HasParseError() ? rapidjson::GetParseError_En(reply.GetParseError()) : "not one value");
        return Failure::NotJson;
    }
    // Kept apart from Code, whose dialog shows the server's own message; a reply without a code
    // gets the connection dialog.
    if (!reply.IsObject() || ReplyRead::code(reply).empty()) return Failure::NoCode;
    if (!ReplyRead::isSuccess(reply)) return Failure::Code;
    // A success without an element to apply would leave the wheel waiting.
    if (!hasElement(reply)) return Failure::NoCode;
    return Failure::None;
}

WheelModel::Dialog WheelModel::failureDialog(Stage stage, bool lobby, Failure failure, const rapidjson::Value& reply) {
    Dialog d;
    if (failure == Failure::Code) {
        d.type = kDialogTips;
        d.text = ReplyRead::msg(reply);
        // A refused list closes the wheel. A refused spin may be sent again, unless the code is
        // "0002".
        d.tag = stage == Stage::List || ReplyRead::code(reply) == "0002" ? kCloseTag : kRetryTag;
        return d;
    }
    d.type = kDialogConnectionLost;
    // Only the lobby wheel's list closes here; a slot wheel's list and both wheels' spins offer a
    // retry.
    d.tag = stage == Stage::List && lobby ? kCloseTag : kRetryTag;
    return d;
}
