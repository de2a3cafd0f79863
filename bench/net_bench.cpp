// Round trips on loopback against the in-process test server: our HTTP and
// WebSocket clients (worker thread, main-thread delivery) beside the same
// exchange through plain libcurl and plain Beast on the calling thread, and
// through the same plain calls run on one other thread (what any client that
// keeps the exchange off the calling thread pays at the least: a sleeping
// thread woken per request).
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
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

// One thread that runs what it is handed, sleeping on a condition variable in
// between, as a client's worker does.
class PlainWorker {
public:
    PlainWorker() : thread_([this] { run(); }) {}
    ~PlainWorker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void hand(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = std::move(job);
        }
        wake_.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || job_; });
                if (stopping_) return;
                job.swap(job_);
            }
            job();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> job_;
    bool stopping_ = false;
    std::thread thread_;
};

// The caller's side of a hand-over: it spins, as the main loop's pump does.
void spinUntil(const std::atomic<bool>& flag) {
    while (!flag.load(std::memory_order_acquire)) std::this_thread::yield();
}

// The reused handle of PlainCurlReused, performing on a worker thread.
void BM_PagePost_PlainCurlOnWorker(benchmark::State& state) {
    const std::string url = server().pageBase() + "changeVersion.asp", body = postBody();
    CURL* curl = curl_easy_init();
    std::string sink;
    setPlainPost(curl, url, body, &sink);
    {
        PlainWorker worker;
        for (auto _ : state) {
            std::atomic<bool> done{false};
            bool ok = false;
            worker.hand([&] {
                sink.clear();
                ok = plainPost(curl);
                done.store(true, std::memory_order_release);
            });
            spinUntil(done);
            if (!ok) state.SkipWithError("post failed");
        }
    }
    curl_easy_cleanup(curl);
}
BENCHMARK(BM_PagePost_PlainCurlOnWorker)->UseRealTime();

struct PingDelegate : engine::WebSocket::Delegate {
    int opened = 0, messages = 0, closed = 0;
    void onOpen(engine::WebSocket*) override { ++opened; }
    void onMessage(engine::WebSocket*, const char*, size_t, bool) override { ++messages; }
    void onClose(engine::WebSocket*) override { ++closed; }
    void onError(engine::WebSocket*, engine::WebSocket::ErrorCode) override {}
};

std::string roomTarget() { return "/Velkor/websocket/" + kUser + "/1/-1/0/" + server().signatureFor(kUser); }

// Our socket, open and past the join answer: each round trip sends `frames`
// and waits for the one answer they get.
void ourFrameRoundTrips(benchmark::State& state, const std::vector<std::string>& frames) {
    PingDelegate d;
    auto* ws = new engine::WebSocket();
    ws->init(d, "ws://127.0.0.1:" + std::to_string(server().port()) + roomTarget());
    pumpUntil([&] { return d.messages >= 1 || d.closed; }); // the join answer
    if (ws->getReadyState() != engine::WebSocket::State::Open) state.SkipWithError("no connection");
    for (auto _ : state) {
        int want = d.messages + 1;
        for (const auto& frame : frames) ws->send(frame);
        pumpUntil([&] { return d.messages >= want || d.closed; });
    }
    ws->close();
    pumpUntil([&] { return d.closed > 0; });
    ws->release();
}

const std::string kPing = R"({"WebType":"ping"})";

void BM_SocketFrame_OurClient(benchmark::State& state) { ourFrameRoundTrips(state, {kPing}); }
BENCHMARK(BM_SocketFrame_OurClient)->UseRealTime();

// The frame goes right behind one the server does not answer.
void BM_SocketFrame_OurClient_BehindAnUnansweredFrame(benchmark::State& state) {
    ourFrameRoundTrips(state, {R"({"WebType":"benchNote"})", kPing});
}
BENCHMARK(BM_SocketFrame_OurClient_BehindAnUnansweredFrame)->UseRealTime();

// A plain Beast stream, open and past the join answer.
struct PlainStream {
    boost::asio::io_context ioc;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws{ioc};
    boost::beast::flat_buffer buffer;
    PlainStream() {
        boost::asio::ip::tcp::resolver resolver(ioc);
        boost::asio::connect(ws.next_layer(), resolver.resolve("127.0.0.1", std::to_string(server().port())));
        ws.handshake("127.0.0.1", roomTarget());
        ws.read(buffer);
        buffer.consume(buffer.size());
    }
    ~PlainStream() {
        boost::beast::error_code ignored;
        ws.close(boost::beast::websocket::close_code::normal, ignored);
    }
};

void BM_SocketFrame_PlainBeast(benchmark::State& state) {
    PlainStream s;
    for (auto _ : state) {
        s.ws.write(boost::asio::buffer(kPing));
        s.ws.read(s.buffer);
        s.buffer.consume(s.buffer.size());
    }
}
BENCHMARK(BM_SocketFrame_PlainBeast)->UseRealTime();

// The stream of PlainBeast, driven by an io_context on its own thread: the
// caller posts the write and the read, the read's completion hands back.
void BM_SocketFrame_PlainBeastOnIoThread(benchmark::State& state) {
    PlainStream s;
    auto guard = boost::asio::make_work_guard(s.ioc);
    std::thread io([&] { s.ioc.run(); });
    for (auto _ : state) {
        std::atomic<bool> done{false};
        bool ok = true;
        boost::asio::post(s.ioc, [&] {
            s.ws.async_write(boost::asio::buffer(kPing), [&](boost::beast::error_code ec, size_t) { ok = ok && !ec; });
            s.ws.async_read(s.buffer, [&](boost::beast::error_code ec, size_t) {
                ok = ok && !ec;
                s.buffer.consume(s.buffer.size());
                done.store(true, std::memory_order_release);
            });
        });
        spinUntil(done);
        if (!ok) state.SkipWithError("frame failed");
    }
    guard.reset();
    io.join();
}
BENCHMARK(BM_SocketFrame_PlainBeastOnIoThread)->UseRealTime();

} // namespace
