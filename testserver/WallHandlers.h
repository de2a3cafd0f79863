#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "testserver/Server.h"
#include "testserver/SlotRoom.h"

namespace testserver {

// The table's room messages beside the spins: the 60 s poll "Refresh", likes
// ("SendClickLike", once per player and table, heard by the others as
// "effects_ClickLike") and friend requests ("SendAddFriend", heard by the
// target as "effects_AddFriends"). The sender is always the socket's own user.
// Tests push any table message to a connected user.
class WallHandlers {
public:
    static constexpr long long kJackpot = 5000000;
    static constexpr long long kTodayMoney = 25000;

    static std::shared_ptr<WallHandlers> install(Server& server, std::shared_ptr<SlotRoom> room);

    // A table message to every socket of `userCode`: `paramJson` ("" for the
    // type's default, in its JSON types) under "param", with `code` ("" for none).
    void push(const std::string& userCode, const std::string& type, const std::string& paramJson = "",
              const std::string& code = "0001");
    static std::string defaultParam(const std::string& type);
    // The poll's "texiaoStr" array (JSON), "[]" by default.
    void setTexiao(const std::string& arrayJson);
    // Whether a level's room runs a tournament ("limitIsOpen" 1); none by default.
    void setLimitOpen(std::function<bool(const std::string& level)> isOpen);

private:
    WallHandlers(Server& server, std::shared_ptr<SlotRoom> room) : server_(server), room_(std::move(room)) {}
    void refresh(SocketPeer& peer);
    void like(SocketPeer& peer, const rapidjson::Document& frame);
    void addFriend(SocketPeer& peer, const rapidjson::Document& frame);

    Server& server_;
    std::shared_ptr<SlotRoom> room_;
    mutable std::mutex mutex_;
    std::string texiao_ = "[]";
    std::function<bool(const std::string&)> limitOpen_;
};

} // namespace testserver
