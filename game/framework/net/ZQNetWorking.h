#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Ref.h"
#include "game/framework/net/NetChild.h"

namespace engine {
class HttpResponse;
class Node;
}

// The one door to the game server's HTTP side: signed form posts to pages and
// servlets, and picture GETs, through the engine's HTTP client. Each reply goes
// to the callback of the record that sent it, while that record is live; an
// owner that goes away cancels its records, so no reply reaches a dead screen.
// The owner is retained while its callback runs. Records are freed only by the
// "netrun" sweep every 6 s. The singleton lives for the whole run.
class ZQNetWorking {
public:
    using Callback = NetChild::Callback;
    static constexpr int kDefaultTimeout = 7;
    static constexpr float kSweepInterval = 6.0f;

    // The first call selects the second server set and starts the sweep.
    static ZQNetWorking* getInstance();

    // POST `body` to page base + `page`, queued behind earlier posts.
    static void link_post(engine::Ref* owner, const std::string& page, const std::string& body, const std::string& tag,
                          Callback callback, int timeout = kDefaultTimeout);
    // POST `body` to service base + `path`, queued behind earlier posts.
    static void link_post_java(engine::Ref* owner, const std::string& path, const std::string& body,
                               const std::string& tag, Callback callback, int timeout = kDefaultTimeout);
    // GET page base + `path`, sent at once beside the post queue.
    static void link_get(engine::Ref* owner, const std::string& path, const std::string& tag, Callback callback,
                         int timeout = kDefaultTimeout);

    // Cancels every live record of `owner` (a null owner cancels nothing).
    static void removeNetresquest(engine::Ref* owner);

    // A request that failed in transport: logs it without the body and sends
    // the network-warning event naming `screen`.
    static void reportFailure(const engine::HttpResponse* response, const char* screen);
    // A reply parsed into `doc`. False for no reply, a transport failure
    // (reported as reportFailure does) or a body that is not JSON.
    static bool readReply(const engine::HttpResponse* response, rapidjson::Document& doc, const char* screen);

    // true: the first server set (the test servers); false: the second.
    void ReloadNet(bool test);

    // The member `name` of a reply object: a string as it is, a number as
    // decimal text, anything else "".
    static std::string checkhas(const rapidjson::Value& object, const char* name);
    // One form value: letters, digits and "-_.~" stay, every other byte becomes
    // "%" and two upper-case hexadecimal digits (a space is "%20").
    static std::string UrlEncode(const std::string& text);

    const std::string& getPageBase() const { return pageBase_; }
    const std::string& getServiceBase() const { return serviceBase_; }
    const std::string& getSocketBase() const { return socketBase_; }

    // The records, oldest first.
    const std::vector<engine::RefPtr<NetChild>>& getPending() const { return pending_; }

    ZQNetWorking(const ZQNetWorking&) = delete;
    ZQNetWorking& operator=(const ZQNetWorking&) = delete;
    ~ZQNetWorking();

private:
    ZQNetWorking();
    enum class Method { Post, PostJava, Get };
    void send(Method method, engine::Ref* owner, const std::string& where, const std::string& body,
              const std::string& tag, Callback callback, int timeout);
    void dispatch(unsigned long long sequence, engine::HttpClient* client, engine::HttpResponse* response);
    void cancel(engine::Ref* owner);
    void sweep();

    std::string pageBase_;
    std::string serviceBase_;
    std::string socketBase_;
    std::vector<engine::RefPtr<NetChild>> pending_;
    engine::RefPtr<engine::Node> sweepNode_;
    unsigned long long nextSequence_ = 1;
};
