// Round trips on loopback against the in-process test server: our HTTP and
// WebSocket clients (worker thread, main-thread delivery) beside the same
// exchange through plain libcurl and plain Beast on the calling thread.
#include <atomic>
#include <thread>

#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <curl/curl.h>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebSocket.h"
#include "testserver/Server.h"

namespace {

const std::string kUser = "bench1";

testserver::Server& server() {
    static testserver::Server* s = [] {
        auto* srv = new testserver::Server();
        srv->start();
        srv->setMessageHandler("ping", [](testserver::SocketPeer& peer, const rapidjson::Document&) {
            peer.send(R"({"WebType":"pong","code":"0001","msg":"","param":{}})");
        });
        return srv;
    }();
    return *s;
}

std::string postBody() { return "userCode=" + kUser + "&md5=" + server().signatureFor(kUser); }

// The main loop's share of a frame, without waiting for a frame interval.
template <class Done>
void pumpUntil(Done done) {
    while (!done()) {
        engine::MainThreadQueue::instance().drain();
        std::this_thread::yield();
    }
    engine::AutoreleasePool::instance().drain();
}

void BM_PagePost_OurClient(benchmark::State& state) {
    const std::string url = server().pageBase() + "changeVersion.asp", body = postBody();
    auto* client = engine::HttpClient::getInstance();
    client->setTimeoutForConnect(5);
    client->setTimeoutForRead(10);
    for (auto _ : state) {
        bool done = false, ok = false;
        auto* r = engine::HttpRequest::create();
        r->setRequestType(engine::HttpRequest::Type::Post);
        r->setUrl(url);
        r->setRequestData(body.data(), body.size());
        r->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* res) {
            ok = res->isSucceed();
            done = true;
        });
        client->send(r);
        pumpUntil([&] { return done; });
        if (!ok) state.SkipWithError("post failed");
    }
}
BENCHMARK(BM_PagePost_OurClient)->UseRealTime();

size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The libcurl options our transport sets for a post, on `curl`.
void setPlainPost(CURL* curl, const std::string& url, const std::string& body, std::string* sink) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, sink);
}

bool plainPost(CURL* curl) {
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return rc == CURLE_OK && status == 200;
}

// A fresh handle per request: a new connection each time.
void BM_PagePost_PlainCurlNewConnection(benchmark::State& state) {
    const std::string url = server().pageBase() + "changeVersion.asp", body = postBody();
    for (auto _ : state) {
        CURL* curl = curl_easy_init();
        std::string sink;
        setPlainPost(curl, url, body, &sink);
        bool ok = plainPost(curl);
        curl_easy_cleanup(curl);
        if (!ok) state.SkipWithError("post failed");
    }
}
BENCHMARK(BM_PagePost_PlainCurlNewConnection)->UseRealTime();

// One handle for every request, on the calling thread: its connection is reused.
void BM_PagePost_PlainCurlReused(benchmark::State& state) {
    const std::string url = server().pageBase() + "changeVersion.asp", body = postBody();
    CURL* curl = curl_easy_init();
    std::string sink;
    setPlainPost(curl, url, body, &sink);
    for (auto _ : state) {
        sink.clear();
        if (!plainPost(curl)) state.SkipWithError("post failed");
    }
    curl_easy_cleanup(curl);
}
BENCHMARK(BM_PagePost_PlainCurlReused)->UseRealTime();

struct PingDelegate : engine::WebSocket::Delegate {
    int opened = 0, messages = 0, closed = 0;
    void onOpen(engine::WebSocket*) override { ++opened; }
    void onMessage(engine::WebSocket*, const char*, size_t, bool) override { ++messages; }
    void onClose(engine::WebSocket*) override { ++closed; }
    void onError(engine::WebSocket*, engine::WebSocket::ErrorCode) override {}
};

std::string roomTarget() { return "/Velkor/websocket/" + kUser + "/1/-1/0/" + server().signatureFor(kUser); }

void BM_SocketFrame_OurClient(benchmark::State& state) {
    PingDelegate d;
    auto* ws = new engine::WebSocket();
    ws->init(d, "ws://127.0.0.1:" + std::to_string(server().port()) + roomTarget());
    pumpUntil([&] { return d.messages >= 1 || d.closed; }); // the join answer
    if (ws->getReadyState() != engine::WebSocket::State::Open) state.SkipWithError("no connection");
    const std::string frame = R"({"WebType":"ping"})";
    for (auto _ : state) {
        int want = d.messages + 1;
        ws->send(frame);
        pumpUntil([&] { return d.messages >= want || d.closed; });
    }
    ws->close();
    pumpUntil([&] { return d.closed > 0; });
    ws->release();
}
BENCHMARK(BM_SocketFrame_OurClient)->UseRealTime();

void BM_SocketFrame_PlainBeast(benchmark::State& state) {
    namespace beast = boost::beast;
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::resolver resolver(ioc);
    beast::websocket::stream<boost::asio::ip::tcp::socket> ws(ioc);
    boost::asio::connect(ws.next_layer(), resolver.resolve("127.0.0.1", std::to_string(server().port())));
    ws.handshake("127.0.0.1", roomTarget());
    beast::flat_buffer buffer;
    ws.read(buffer); // the join answer
    buffer.consume(buffer.size());
    const std::string frame = R"({"WebType":"ping"})";
    for (auto _ : state) {
        ws.write(boost::asio::buffer(frame));
        ws.read(buffer);
        buffer.consume(buffer.size());
    }
    ws.close(beast::websocket::close_code::normal);
}
BENCHMARK(BM_SocketFrame_PlainBeast)->UseRealTime();

} // namespace
