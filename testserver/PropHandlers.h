#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "testserver/Server.h"

namespace testserver {

// Props on the room socket: "CheckPropList" answers the player's inventory and
// "OpenProp" switches one on (one at a time). The player is the user code of
// the signed socket path, never a frame value. Delays, silence and refusal
// codes come from the server's message faults; the reply shapes below from
// setShape.
class PropHandlers {
public:
    struct Prop {
        int type = 0;
        std::string name;
        int count = 0;
        bool open = false;
    };
    enum class Shape {
        Normal,
        ListNotArray,      // "propList" is an object
        NumbersAsStrings,  // every integer as a string holding it
        NoPropType,        // records and the use answer lack "propType"
        NoParam,           // "0001" without "param"
    };

    static std::shared_ptr<PropHandlers> install(Server& server);

    // Every new account's props: types 0 (2 owned), 4 (none) and 5 (1).
    static std::vector<Prop> startingProps();

    void setShape(Shape shape);
    // Adds one prop of `type` (a verified purchase that grants it).
    void grant(const std::string& userCode, int type);
    std::vector<Prop> props(const std::string& userCode) const;
    // The type in use, -1 for none; a test may switch it off.
    int inUse(const std::string& userCode) const;
    void clearInUse(const std::string& userCode);
    // The room push "effects_PropState" for a prop switched on (`type`, with
    // "other" 3 for the jackpot multiplier, type 4) or, with -1, for one that
    // ended ({"propState":0}). A successful "OpenProp" is followed by it; tests
    // send it on demand through Server::sendToSockets.
    static std::string propState(int type);
    // Its faulty forms: no "param", or "propState" as a text.
    enum class PushFault { NoParam, StateAsText };
    static std::string propState(int type, PushFault fault);
    // Frames received, as compact JSON, in order.
    std::vector<std::string> frames() const;

private:
    PropHandlers() = default;
    void onList(SocketPeer& peer, const rapidjson::Document& frame);
    void onOpen(SocketPeer& peer, const rapidjson::Document& frame);
    std::vector<Prop>& inventory(const std::string& userCode);  // lock held
    void record(const rapidjson::Document& frame);

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Prop>> props_;
    std::vector<std::string> frames_;
    Shape shape_ = Shape::Normal;
};

} // namespace testserver
