#pragma once
#include <string>

namespace engine {
class HttpClient;
class HttpResponse;
class Node;
}

// Sharing an invitation link through the host, and the server's reward for a
// successful share ("share.asp"). Statics only.
class WechatShare {
public:
    WechatShare() = delete;

    // 3 while a share runs, 1 after a successful one, 0 otherwise.
    static int ShareStatus;
    static int getShareStatus() { return ShareStatus; }

    // Asks the host to share title, app name, `text`, picture and the link
    // carrying the player's invitation code (percent-encoded as a query value).
    static void wechatshare(engine::Node* host, const std::string& text);
    // The host's answer (native entry "sharecallback"): 1 shared, 0 failed.
    static void shareResultHandler(int result);
    // Asks for the share reward; the reply is handled without an owner.
    static void ShareNet();
    static void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);

    // Points the native entry "sharecallback" at shareResultHandler.
    static void connectRoute();
};
