// The reply reader and the page reply handlers that read without a screen. The
// first byte picks the reader; the rest is the reply body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/net/HttpResponse.h"
#include "game/economy/DailyTaskRules.h"
#include "game/economy/SignInRules.h"
#include "game/framework/PayVerification.h"
#include "game/framework/WechatShare.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ReplyRead.h"
#include "game/lobby/LobbyRules.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Every accessor over every member, two levels down, as the pages read them.
void readAll(const rapidjson::Value& v, int depth) {
    ReplyRead::asText(&v);
    ReplyRead::asInt(&v);
    ReplyRead::asInt64(&v);
    ReplyRead::asBool(&v);
    if (depth == 0) return;
    if (v.IsObject()) {
        for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
            const std::string key(it->name.GetString(), it->name.GetStringLength());
            fuzz::check(ReplyRead::find(v, key.c_str()) != nullptr || key.find('\0') != std::string::npos,
                        "a present member is found");
            ReplyRead::getObject(v, key.c_str());
            ReplyRead::getArray(v, key.c_str());
            readAll(it->value, depth - 1);
        }
    } else if (v.IsArray()) {
        for (const auto& e : v.GetArray()) readAll(e, depth - 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Frame mainLoop;
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    const char* body = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    const std::string text(body, length);
    switch (selector % 7) {
    case 0: {  // the envelope of any page
        rapidjson::Document reply;
        if (!ReplyRead::parse(reply, body, length)) return 0;
        ReplyRead::code(reply);
        ReplyRead::msg(reply);
        ReplyRead::httpParam(reply);
        ReplyRead::httpParamObject(reply);
        ReplyRead::socketParamArray(reply);
        for (const char* key : {"totalMoney", "userCode", "VIPLevel", "param", "code"}) ReplyRead::paramMember(reply, key);
        readAll(reply, 3);
        break;
    }
    case 1: {  // the login reply into the player's data
        rapidjson::Document reply;
        if (!ReplyRead::parse(reply, body, length)) return 0;
        LobbyRules::applyLoginReply(reply, *ZQMData::getInstance());
        break;
    }
    case 2: {  // the room list and its unlock
        LobbyRules::readRoomList(text);
        for (int level : {0, 1, 3, 100, -1}) {
            auto changed = LobbyRules::unlockRoom(text, level);
            if (changed) fuzz::check(LobbyRules::readRoomList(*changed).has_value(), "an unlocked list reads back");
        }
        break;
    }
    case 3: {  // the purchase verification
        rapidjson::Document reply;
        if (PayVerification::judge(true, body, length, reply) == PayVerification::Verdict::Accepted)
            PayVerification::applyCredit(reply);
        PayVerification::adPropFromExtra(text);
        break;
    }
    case 5: {  // the share reward, through the page's own completion handler
        auto* raw = new engine::HttpResponse(nullptr, true, 200, std::vector<char>(body, body + length), "");
        engine::RefPtr<engine::HttpResponse> response(raw);
        raw->release();
        WechatShare::onHttpRequestCompleted(nullptr, response.get());
        break;
    }
    case 6: {  // the lobby poll, the sign-in calendar and the task list
        rapidjson::Document reply;
        if (!ReplyRead::parse(reply, body, length)) return 0;
        const LobbyRules::PollReply poll = LobbyRules::readPollReply(reply, 2);
        fuzz::check(poll.outcome != LobbyRules::PollReply::Ignored || poll.effects.empty(), "an ignored poll does nothing");
        if (auto calendar = SignInRules::readCalendar(reply)) {
            fuzz::check(calendar->todayIndex < static_cast<int>(calendar->days.size()), "today is a row or none");
            for (const auto& day : calendar->days) {
                SignInRules::cardPicture(day, {});
                SignInRules::dayTip(day, {});
            }
        }
        const rapidjson::Value& param = ReplyRead::httpParamObject(reply);
        const int tier = DailyTaskRules::openingTier(param);
        fuzz::check(tier >= 0 && tier <= 2, "the opening tier is a tab");
        for (int t = 0; t < 3; ++t) DailyTaskRules::readTier(param, t);
        break;
    }
    case 4: {  // a reply read twice gives the same verdict
        rapidjson::Document a, b;
        fuzz::check(ReplyRead::parse(a, body, length) == ReplyRead::parse(b, text), "parse is stable");
        break;
    }
    }
    return 0;
}
