/*
 * Sorts a server answer into one of three outcomes and copies out what the envelope shows; missing
 * parts settle the outcome before the prize fields are read.
 */
#include "game/social/LaiseeAnswer.h"

#include "game/framework/net/ReplyRead.h"

LaiseeAnswer LaiseeAnswer::read(const rapidjson::Value& a) {
    LaiseeAnswer out;
    if (!a.IsObject() || !ReplyRead::has(a, "code")) return out;
    const std::string code = ReplyRead::code(a);
    out.msg = ReplyRead::msg(a);
    if (code != "0001" && code != "0002") {
        // Refused: the envelope opens empty.
        out.kind = Kind::Open;
        return out;
    }
    const rapidjson::Value* param = ReplyRead::find(a, "param");
    const rapidjson::Value* back = ReplyRead::find(a, "BackType");
    if (!param || !param->IsObject() || !back) {
        out.kind = Kind::Dialog;
        return out;
    }
    out.kind = Kind::Open;
    // A BackType of 1 is a catch; any other value opens the envelope as missed.
    out.caught = ReplyRead::asInt(back) == 1;
    out.head = ReplyRead::getText(*param, "touxiangCode");
    out.sender = ReplyRead::getText(*param, "sendUserName");
    out.prize = std::to_string(ReplyRead::getInt64(*param, "prizeNumber"));
    // Left unset when absent, so the caller can tell a missing balance from 0.
    if (const rapidjson::Value* money = ReplyRead::find(*param, "totalMoney")) out.totalMoney = ReplyRead::asInt(money);
    return out;
}
