// The props of the local server's accounts.
#include "testserver/PropHandlers.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {
namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Writes the value as a JSON number, or as text when asString is set, so a count of 2 comes out as
// 2 or "2". Both handlers pass record fields through here, which lets one flag switch them all.
void integer(Writer& w, long long v, bool asString) {
    if (asString) w.String(std::to_string(v).c_str());
    else w.Int64(v);
}

// Builds the envelope shared by answers and pushes. A null param leaves the key out altogether,
// which is how Shape::NoParam and PushFault::NoParam get their form; an empty object has to be
// passed as "{}".
std::string reply(const char* type, const char* code, const char* msg, const std::string* param) {
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    w.Key("WebType");
    w.String(type);
    w.Key("code");
    w.String(code);
    w.Key("msg");
    w.String(msg);
    if (param) {
        w.Key("param");
        // The text is copied in unescaped, so it must already be one complete JSON object or the
        // whole frame becomes invalid.
        w.RawValue(param->c_str(), param->size(), rapidjson::kObjectType);
    }
    w.EndObject();
    return b.GetString();
}
} // namespace

// The handlers capture the shared pointer, so the object lives as long as either of them, even if
// the caller drops the returned one. The constructor is private, which rules out make_shared.
std::shared_ptr<PropHandlers> PropHandlers::install(Server& server) {
    std::shared_ptr<PropHandlers> self(new PropHandlers());
    server.setMessageHandler("CheckPropList",
                             [self](SocketPeer& p, const rapidjson::Document& f) { self->onList(p, f); });
    server.setMessageHandler("OpenProp", [self](SocketPeer& p, const rapidjson::Document& f) { self->onOpen(p, f); });
    return self;
}

std::vector<PropHandlers::Prop> PropHandlers::startingProps() {
    return {{0, "Chips bonus", 2, false}, {4, "Jackpot multiplier", 0, false}, {5, "Free-spin multiplier", 1, false}};
}

// Seeds the starting props on a player's first use. The reference points into props_, so use it
// only while mutex_ is held.
std::vector<PropHandlers::Prop>& PropHandlers::inventory(const std::string& userCode) {
    auto it = props_.find(userCode);
    if (it == props_.end()) it = props_.emplace(userCode, startingProps()).first;
    return it->second;
}

void PropHandlers::setShape(Shape shape) {
    std::lock_guard<std::mutex> lock(mutex_);
    shape_ = shape;
}

// Seeding comes first: granting type 4 to a new player raises its count from 0 to 1 and leaves
// types 0 and 5 in place. A type not in the list is appended with a made-up name, such as "Prop
// 7".
void PropHandlers::grant(const std::string& userCode, int type) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& list = inventory(userCode);
    for (auto& p : list)
        if (p.type == type) {
            ++p.count;
            return;
        }
    list.push_back({type, "Prop " + std::to_string(type), 1, false});
}

// Returns a copy. A player not seen yet gets the starting list without being stored, which keeps
// this method const.
std::vector<PropHandlers::Prop> PropHandlers::props(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = props_.find(userCode);
    return it == props_.end() ? startingProps() : it->second;
}

int PropHandlers::inUse(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = props_.find(userCode);
    if (it == props_.end()) return -1;
    for (const auto& p : it->second)
        if (p.open) return p.type;
    return -1;
}

// Ends the use without giving the prop back, since its count dropped when it was opened.
void PropHandlers::clearInUse(const std::string& userCode) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& p : inventory(userCode)) p.open = false;
}

std::vector<std::string> PropHandlers::frames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

// Appends to frames_ without locking, so the caller must hold mutex_.
void PropHandlers::record(const rapidjson::Document& frame) {
    rapidjson::StringBuffer b;
    Writer w(b);
    frame.Accept(w);
    frames_.push_back(b.GetString());
}

void PropHandlers::onList(SocketPeer& peer, const rapidjson::Document& frame) {
    std::string answer;
    {
        // The lock covers recording the frame and building the answer; sending waits until it is
        // released.
        std::lock_guard<std::mutex> lock(mutex_);
        record(frame);
        const bool strings = shape_ == Shape::NumbersAsStrings;
        rapidjson::StringBuffer b;
        Writer w(b);
        w.StartObject();
        w.Key("propList");
        // This shape writes an empty object and never reaches inventory, so it doesn't seed the
        // player.
        if (shape_ == Shape::ListNotArray) {
            w.StartObject();
            w.EndObject();
        } else {
            w.StartArray();
            for (const auto& p : inventory(peer.join().userCode)) {
                w.StartObject();
                if (shape_ != Shape::NoPropType) {
                    w.Key("propType");
                    integer(w, p.type, strings);
                }
                w.Key("propName");
                w.String(p.name.c_str());
                w.Key("surplusNum");
                integer(w, p.count, strings);
                w.Key("isopen");
                integer(w, p.open ? 1 : 0, strings);
                w.EndObject();
            }
            w.EndArray();
        }
        w.EndObject();
        const std::string param = b.GetString();
        answer = reply("CheckPropList", "0001", "", shape_ == Shape::NoParam ? nullptr : &param);
    }
    peer.send(answer);
}

void PropHandlers::onOpen(SocketPeer& peer, const rapidjson::Document& frame) {
    std::string answer, pushed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        record(frame);
        auto it = frame.FindMember("prizeNumber");
        // A missing or non-integer "prizeNumber" leaves wanted null and ends in the "0002"
        // refusal.
        const bool typed = it != frame.MemberEnd() && it->value.IsInt();
        const int type = typed ? it->value.GetInt() : -1;
        auto& list = inventory(peer.join().userCode);
        Prop* wanted = nullptr;
        bool anyOpen = false;
        // The loop runs to the end because the open prop may stand after the wanted one. The
        // pointer stays valid since nothing is added to the list while the lock is held.
        for (auto& p : list) {
            if (p.open) anyOpen = true;
            if (typed && p.type == type) wanted = &p;
        }
        const std::string empty = "{}";
        // Stock is checked before use, so asking for type 4 at count 0 gets this message even
        // while another prop is open.
        if (!wanted || wanted->count < 1) {
            answer = reply("OpenProp", "0002", "You have no such prop", &empty);
        } else if (anyOpen) {
            answer = reply("OpenProp", "0002", "A prop is already in use", &empty);
        } else {
            // The prop is spent on opening: type 5 goes from 1 to 0 yet stays open until
            // clearInUse.
            --wanted->count;
            wanted->open = true;
            rapidjson::StringBuffer b;
            Writer w(b);
            w.StartObject();
            if (shape_ != Shape::NoPropType) {
                w.Key("propType");
                integer(w, type, shape_ == Shape::NumbersAsStrings);
            }
            w.EndObject();
            const std::string param = b.GetString();
            answer = reply("OpenProp", "0001", "", shape_ == Shape::NoParam ? nullptr : &param);
            // Filled on success alone, so a refusal sends no push. The push keeps its normal form
            // whatever shape_ is.
            pushed = propState(type);
        }
    }
    // The answer goes out ahead of the push.
    peer.send(answer);
    if (!pushed.empty()) peer.send(pushed);
}

std::string PropHandlers::propState(int type) {
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    w.Key("propState");
    w.Int(type < 0 ? 0 : 1);
    if (type >= 0) {
        w.Key("propType");
        w.Int(type);
        if (type == 4) {
            w.Key("other");
            w.Int(3);
        }
    }
    w.EndObject();
    const std::string param = b.GetString();
    return reply("effects_PropState", "0001", "", &param);
}

std::string PropHandlers::propState(int type, PushFault fault) {
    if (fault == PushFault::NoParam) return reply("effects_PropState", "0001", "", nullptr);
    // Built by hand to put the state in quotes. Unlike the other overload it writes "propType" for
    // -1 too, giving {"propState":"0","propType":-1}.
    const std::string param =
        R"({"propState":")" + std::to_string(type < 0 ? 0 : 1) + R"(","propType":)" + std::to_string(type) + "}";
    return reply("effects_PropState", "0001", "", &param);
}

} // namespace testserver
