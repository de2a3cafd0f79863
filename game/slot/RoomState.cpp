/*
 * Copies a join answer out of its JSON into a plain struct that owns its data. read() first checks
 * that the answer succeeded and has a "param" object; otherwise it returns the defaults with bound
 * false. After that no key is required, so a bound state may still lack bets or lines, which
 * playable() tests.
 */
#include "game/slot/RoomState.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "game/framework/net/ReplyRead.h"

namespace {
// A JSON number keeps its fraction here; anything else, the null of a missing key included, goes
// through the integer reading.
double number(const rapidjson::Value& o, const char* key) {
    const rapidjson::Value* v = ReplyRead::find(o, key);
    if (v && v->IsNumber()) return v->GetDouble();
    return static_cast<double>(ReplyRead::asInt64(v));
}

// The integer member `key` of each object element.
std::vector<int> column(const rapidjson::Value& array, const char* key) {
    std::vector<int> out;
    // An element without the key is left out, so the result can be shorter than the array.
    for (const auto& e : array.GetArray())
        if (ReplyRead::has(e, key)) out.push_back(ReplyRead::getInt(e, key));
    return out;
}
} // namespace

RoomState RoomState::read(const rapidjson::Value& reply) {
    RoomState s;
    if (!ReplyRead::isSuccess(reply) || !ReplyRead::has(reply, "param") || !ReplyRead::find(reply, "param")->IsObject())
        return s;
    const rapidjson::Value& p = ReplyRead::socketParam(reply);
    s.bound = true;
    s.totalMoney = ReplyRead::getInt(p, "totalMoney");
    s.lineNum = ReplyRead::getInt(p, "lineNum");
    s.isHighLevel = ReplyRead::getInt(p, "isHighLevel");
    s.level = ReplyRead::getInt(p, "level");
    s.empiricValue = number(p, "empiricValue");
    s.totalLevelValue = number(p, "totalLevelValue");
    s.loongjackpotNum = ReplyRead::getInt(p, "loongjackpotNum");
    s.loongjackpotNumMax = ReplyRead::getInt(p, "loongjackpotNumMax");
    s.telphoneSum = ReplyRead::getInt(p, "telphoneSum");
    s.viewSet = column(ReplyRead::getArray(p, "viewSet"), "cardId");
    s.bets = column(ReplyRead::getArray(p, "betNum"), "Value");
    s.seatsize = ReplyRead::getInt(p, "seatsize");
    s.tablesize = ReplyRead::getInt(p, "tablesize");
    // Writes the value back out as text; the copy outlives both the buffer and the reply.
    // SeatMap::readRecords() has an overload that takes JSON text.
    if (const rapidjson::Value* seats = ReplyRead::find(p, "resultStr")) {
        rapidjson::StringBuffer buf;
        rapidjson::Writer<rapidjson::StringBuffer> w(buf);
        seats->Accept(w);
        s.resultStr.assign(buf.GetString(), buf.GetSize());
    }
    s.pujaskNum = ReplyRead::getInt(p, "pujaskNum");
    s.freeCount = ReplyRead::getInt(p, "freeCount");
    s.puzzleSumMax = ReplyRead::getInt(p, "puzzleSumMax");
    s.puzzleSum = ReplyRead::getInt(p, "puzzleSum");
    s.puzzleMoney = ReplyRead::getInt(p, "puzzleMoney");
    s.puzzleLevel = ReplyRead::getInt(p, "puzzleLevel");
    s.isOpenFbActivity = ReplyRead::getInt(p, "isOpenFbActivity");
    // Tells a missing "cardNumMax" from an empty one, since both leave the vector empty.
    s.hasCardNumMax = ReplyRead::has(p, "cardNumMax");
    s.cardNum = ReplyRead::getInt(p, "cardNum");
    s.cardLevel = ReplyRead::getInt(p, "cardLevel");
    const rapidjson::Value& single = ReplyRead::getObject(p, "singleGoldCards");
    // A vector of pairs keeps the members in the order sent, repeated names included.
    for (auto it = single.MemberBegin(); it != single.MemberEnd(); ++it)
        s.singleGoldCards.emplace_back(std::string(it->name.GetString(), it->name.GetStringLength()),
                                       ReplyRead::asInt(&it->value));
    // Unlike column(), this adds an entry for each element, so indexes stay in step with the
    // array.
    for (const auto& e : ReplyRead::getArray(p, "cardNumMax").GetArray())
        s.cardNumMax.push_back(ReplyRead::getInt(e, "NumMax"));
    s.singleHaveGoldCards = column(ReplyRead::getArray(p, "singleHaveGoldCards"), "cardId");
    s.goldCards = column(ReplyRead::getArray(p, "goldCards"), "cardId");
    s.isHaveProp = ReplyRead::getInt(p, "isHaveProp");
    return s;
}
