#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

#include <rapidjson/document.h>

#include "engine/core/Ref.h"
#include "engine/net/WebSocket.h"
#include "game/framework/net/wsDelegate.h"

// Every message name of the room socket, once; each becomes a ws_ static.
#define WS_MESSAGE_NAMES(X)                                                                                          \
    X(gameOpen) X(gameOpenSingle) X(gameStart) X(gameEnd) X(gameCalculation) X(gameEndSingle)                        \
    X(gameCalculationSingle) X(effects_Enter) X(effects_Leave) X(effects_return) X(effects_FreeTrun)                 \
    X(effects_JaskPot) X(effects_Gifts) X(effects_ClickLike) X(effects_AddFriends) X(effects_RedPage)                \
    X(effects_LevelUp) X(effects_FriendsInvite) X(effects_Chat) X(effects_GetRedPage) X(effects_AgreeFriend)         \
    X(Refresh) X(SendAddFriend) X(SendClickLike) X(SendUserAddFriend) X(SendUserClickLike) X(SendGifts)               \
    X(SendHandleFriend) X(SendFriendsInvite) X(CheckFriends) X(SendChat) X(SendRedPage) X(SendGetRedPage)            \
    X(SendFreeTrun) X(SendGetFreeSpin) X(CheckFbActivity) X(CheckUserInfo) X(Error) X(Close)

// The room socket: one connection while the player is inside a level. Frames
// are parsed once and routed by "WebType" to the one client registered under
// that name; errors and closes go to the clients named "Error" and "Close".
// Events of any socket but the held one are ignored. The singleton lives for
// the whole run.
class wsController : public engine::Ref, public engine::WebSocket::Delegate {
public:
#define WS_DECLARE_NAME(name) static constexpr const char* ws_##name = #name;
    WS_MESSAGE_NAMES(WS_DECLARE_NAME)
#undef WS_DECLARE_NAME
    static const char* const kMessageNames[];
    static const size_t kMessageNameCount;

    static wsController* getInstance();

    // Connects to socket base + `suffix` (user code/level/table/kind/signature:
    // exactly five segments, each a safe code; anything else opens nothing and
    // gives false). A held socket is dropped first and then closed, so its
    // close reaches no client; the registry stays. `onOpen` runs once on open.
    bool wsLogin(const std::string& suffix, std::function<void()> onOpen);
    // One text frame while a socket is held; `type` is for readers only.
    void sendMsg(const std::string& type, const std::string& text);
    // The value written with RapidJSON's writer, so every string is escaped.
    void sendMsg(const std::string& type, const rapidjson::Value& frame);

    void setClient(const std::string& name, wsDelegate* client);
    bool checkExists(const std::string& name) const;
    void removeClient(wsDelegate* client);
    void removeClient(const std::string& name);
    void removeAllClient();
    // Clears the open callback and the registry.
    void StopWs();
    // With a socket held: StopWs, close it and forget it. Otherwise nothing.
    void wsExit();

    // "WebType" when it is a string, else "".
    static std::string FindWebType(const rapidjson::Value& frame);

    engine::WebSocket* getSocket() const { return socket_.get(); }
    // Frames of a `type` handed to an open socket this run (what a driver or a
    // test counts as requests sent).
    int sentCount(const std::string& type) const;
    size_t clientCount() const { return clients_.size(); }

    void onOpen(engine::WebSocket* ws) override;
    void onMessage(engine::WebSocket* ws, const char* data, size_t length, bool binary) override;
    void onClose(engine::WebSocket* ws) override;
    void onError(engine::WebSocket* ws, engine::WebSocket::ErrorCode code) override;

protected:
    ~wsController() override;

private:
    wsController() = default;
    wsDelegate* clientFor(const std::string& name) const;

    std::unordered_map<std::string, wsDelegate*> clients_;  // not owned
    std::function<void()> openCallback_;
    engine::RefPtr<engine::WebSocket> socket_;
    std::unordered_map<std::string, int> sent_;
};
