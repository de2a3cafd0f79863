/*
 * Answers the room socket's wall requests (the table's state, a like, a friend request) and lets
 * the server side push such frames unasked. Incoming frames reach the handlers registered at
 * install; each handler reads seats, likes and profiles from the shared SlotRoom, answers the
 * asking peer, and for a like or friend request then notifies the table or the target. Each
 * outgoing frame is built by one helper, which splices in ready-made JSON. The mutex covers only
 * the two settings that can be swapped at run time, the texiao array and the limit callback.
 */
#include "testserver/WallHandlers.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {
namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Builds the common envelope. An empty code or param leaves its key out altogether, while "msg" is
// written even when empty; pass "{}" to send an empty param object.
std::string frame(const std::string& type, const std::string& code, const std::string& msg, const std::string& param) {
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    w.Key("WebType");
    w.String(type.c_str());
    if (!code.empty()) {
        w.Key("code");
        w.String(code.c_str());
    }
    w.Key("msg");
    w.String(msg.c_str());
    if (!param.empty()) {
        w.Key("param");
        // RawValue copies the text without checking it, so malformed param JSON would make the
        // whole frame unparsable.
        w.RawValue(param.c_str(), param.size(), rapidjson::kObjectType);
    }
    w.EndObject();
    return buf.GetString();
}

// A missing key and a value that is not a string both give "", so callers need only one emptiness
// test. The document must be a JSON object, as FindMember requires.
std::string text(const rapidjson::Document& d, const char* key) {
    auto it = d.FindMember(key);
    return it != d.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString()) : std::string();
}
} // namespace

// Each registered lambda holds its own shared_ptr, so the object lives as long as the server keeps
// any of the handlers, even if the caller drops the returned pointer.
std::shared_ptr<WallHandlers> WallHandlers::install(Server& server, std::shared_ptr<SlotRoom> room) {
    std::shared_ptr<WallHandlers> self(new WallHandlers(server, std::move(room)));
    server.setMessageHandler("Refresh", [self](SocketPeer& p, const rapidjson::Document&) { self->refresh(p); });
    server.setMessageHandler("SendClickLike",
                             [self](SocketPeer& p, const rapidjson::Document& f) { self->like(p, f); });
    server.setMessageHandler("SendAddFriend",
                             [self](SocketPeer& p, const rapidjson::Document& f) { self->addFriend(p, f); });
    return self;
}

// The text is stored unparsed and later spliced into the "Refresh" answer, so it must be a
// complete JSON array.
void WallHandlers::setTexiao(const std::string& arrayJson) {
    std::lock_guard<std::mutex> lock(mutex_);
    texiao_ = arrayJson;
}

void WallHandlers::setLimitOpen(std::function<bool(const std::string& level)> isOpen) {
    std::lock_guard<std::mutex> lock(mutex_);
    limitOpen_ = std::move(isOpen);
}

void WallHandlers::refresh(SocketPeer& peer) {
    const std::string& user = peer.join().userCode;
    std::function<bool(const std::string&)> limitOpen;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied under the lock but called after it is released, so the callback may itself use
        // the setters without deadlocking.
        limitOpen = limitOpen_;
    }
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    w.Key("pujaskNum");
    w.Int64(kJackpot);
    w.Key("limitIsOpen");
    // With no callback set the limit reads as closed (0).
    w.Int(limitOpen && limitOpen(peer.join().level) ? 1 : 0);
    w.Key("playerList");
    w.StartArray();
    for (const std::string& mate : room_->tableMates(user)) {
        w.StartObject();
        w.Key("userCode");
        w.String(mate.c_str());
        w.Key("todayMoney");
        w.Int64(kTodayMoney);
        w.EndObject();
    }
    w.EndArray();
    w.Key("isLike");
    // The flag is inverted: 1 means the player can still like, 0 that the like is used up.
    w.Int(room_->hasLiked(user) ? 0 : 1);
    std::string texiao;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        texiao = texiao_;
    }
    w.Key("texiaoStr");
    w.RawValue(texiao.c_str(), texiao.size(), rapidjson::kArrayType);
    w.EndObject();
    peer.send(frame("Refresh", "0001", "", buf.GetString()));
}

// A like needs both players at the same table of the same level, and a sender who has not liked
// yet. A refusal answers "0002" with its reason and changes nothing.
void WallHandlers::like(SocketPeer& peer, const rapidjson::Document& f) {
    const std::string& user = peer.join().userCode;
    const std::string target = text(f, "seeUserCode");
    const SlotRoom::Place from = room_->placeOf(user), to = room_->placeOf(target);
    std::string refusal;
    // Tested first because a negative table means not seated; two unseated players could otherwise
    // compare as sharing a table.
    if (from.table < 0) refusal = "You are not at a table";
    else if (target.empty() || target == user || to.table != from.table || to.level != from.level)
        refusal = "Nobody to like there";
    else if (room_->hasLiked(user)) refusal = "You liked at this table already";
    if (!refusal.empty()) {
        peer.send(frame("SendClickLike", "0002", refusal, "{}"));
        return;
    }
    // Marked before the answer goes out, so a client that refreshes on receiving it already gets
    // "isLike" 0.
    room_->markLiked(user);
    peer.send(frame("SendClickLike", "0001", "Liked", "{\"requestSeatSize\":" + std::to_string(to.position) + "}"));
    // The table's frame names both seats, the answer only the liked one: position 2 liking
    // position 0 sends "sendSeatSize" 2 and "requestSeatSize" 0.
    room_->sendToTable(user, frame("effects_ClickLike", "0001", "",
                                   "{\"sendSeatSize\":" + std::to_string(from.position) +
                                       ",\"requestSeatSize\":" + std::to_string(to.position) + "}"));
}

// Unlike a like, this needs no shared table: any user code but the sender's own is accepted. The
// sender's "0001" goes out before the push and does not depend on the target being reached.
void WallHandlers::addFriend(SocketPeer& peer, const rapidjson::Document& f) {
    const std::string& user = peer.join().userCode;
    const std::string target = text(f, "seeUserCode");
    if (target.empty() || target == user) {
        peer.send(frame("SendAddFriend", "0002", "Nobody to ask", "{}"));
        return;
    }
    peer.send(frame("SendAddFriend", "0001", "Request sent", "{}"));
    const SlotRoom::Profile p = room_->profileOf(user);
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    w.Key("touxiangCode");
    w.String(p.head.c_str());
    w.Key("sendUserName");
    w.String(p.name.c_str());
    w.Key("sendUserCode");
    w.String(user.c_str());
    w.EndObject();
    server_.sendToUser(target, frame("effects_AddFriends", "0001", "", buf.GetString()));
}

// An empty paramJson selects the sample param for the type; other text goes out unchecked. An
// empty code drops the "code" key.
void WallHandlers::push(const std::string& userCode, const std::string& type, const std::string& paramJson,
                        const std::string& code) {
    server_.sendToUser(userCode, frame(type, code, "", paramJson.empty() ? defaultParam(type) : paramJson));
}

std::string WallHandlers::defaultParam(const std::string& type) {
    // Built once, on the first call. Where an entry spans several raw strings, the compiler joins
    // them into one JSON object, so the comma between members must stay inside one of the pieces.
    static const std::map<std::string, std::string> params = {
        {"Refresh", R"({"pujaskNum":5000000,"limitIsOpen":0,"playerList":[],"isLike":1,"texiaoStr":[]})"},
        {"effects_Enter", R"({"sendSeatSize":2,"sendUserCode":"100250","sendUserName":"guest","vipLevel":0,)"
                          R"("touxiangCode":"1","sendUserTotalMoney":100000,"sendUserTelphoneSum":0,"isFriend":0})"},
        {"effects_Leave", R"({"sendSeatSize":2})"},
        {"effects_return", R"({"texiaoType":0,"sendSeatSize":2,"sendUserCode":"100250","prizeNumber":0,)"
                           R"("sendUserTotalMoney":100000,"sendUserTelphoneSum":0})"},
        {"effects_ClickLike", R"({"sendSeatSize":2,"requestSeatSize":0})"},
        {"SendClickLike", R"({"requestSeatSize":2})"},
        {"SendAddFriend", R"({})"},
        {"effects_Gifts", R"({"texiaoType":0,"sendSeatSize":2,"sendUserCode":"100250","prizeNumber":0,)"
                          R"("requestSeatSize":0,"requestUserCode":"","giftCode":"rose","requestTotalMoney":0})"},
        {"effects_LevelUp", R"({"sendSeatSize":2})"},
        {"effects_JaskPot", R"({"sendSeatSize":2,"prizeNumber":1000000})"},
        {"effects_OpenProp", R"({"sendSeatSize":2,"PropType":0})"},
        {"effects_goldCardDeducting", R"({"sendSeatSize":2,"deductingMoney":1000,"totalMoney":0})"},
        {"effects_FriendsInvite", R"({"sendTouxiangCode":"1","sendCheckpointCode":"1","sendTablesize":"101",)"
                                  R"("sendUserName":"guest","sendUserCode":"100250"})"},
        {"effects_FBfollow", R"({})"},
        {"effects_RedPage", R"({"giftCode":"red1","sendUserCode":"100250","sendUserName":"guest"})"},
        {"effects_AddFriends", R"({"touxiangCode":"1","sendUserName":"guest","sendUserCode":"100250"})"},
        {"effects_FreeTrun", R"({"touxiangCode":"1","sendUserName":"guest"})"},
        {"effects_TaskFinish", R"({"isFinished":0,"type":1,"gearNum":1,"ask":10,"otherNum":3,"gear":1,"number":3,)"
                               R"("taskname":"Spin"})"},
        {"effects_TaskReward", R"({"rewardPropType":-1,"gear":1,"TotalMoney":0,"rewardChips":5000})"},
        {"effects_Jackpot", R"({"winMoney":1000000,"checkpointName":"Level 1","userName":"guest","TouxiangCode":"1"})"},
    };
    auto it = params.find(type);
    // An unlisted type gets "{}" rather than "", so a pushed frame still carries a "param" object.
    return it == params.end() ? "{}" : it->second;
}

} // namespace testserver
