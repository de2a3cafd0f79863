#include "engine/net/CurlHttpTransport.h"

#include <chrono>

#include <curl/curl.h>

namespace engine {
namespace {
std::once_flag gCurlInit;

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* abort = static_cast<const std::atomic<bool>*>(user);
    return abort && abort->load() ? 1 : 0;
}

long toMillis(double seconds) { return seconds > 0 ? std::max(1L, static_cast<long>(seconds * 1000.0)) : 0L; }
} // namespace

CurlHttpTransport::CurlHttpTransport() {
    std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHttpTransport::~CurlHttpTransport() { shutdown(); }

HttpResult CurlHttpTransport::perform(const HttpExchange& ex, const std::atomic<bool>* abort) {
    HttpResult result;
    auto started = std::chrono::steady_clock::now();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "could not start a transfer";
        return result;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, ex.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");   // the game talks to its servers directly
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, toMillis(ex.connectTimeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, toMillis(ex.readTimeout));
    if (ex.method == HttpExchange::Method::Post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(ex.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, ex.body.data());
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        result.completed = true;
        result.status = status;
    } else {
        result.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
        result.body.clear();
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    result.elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

void CurlHttpTransport::submit(const HttpExchange& exchange, Done done) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    if (exchange.immediate) {
        reapFinished();
        auto finished = std::make_shared<std::atomic<bool>>(false);
        Immediate im;
        im.finished = finished;
        im.thread = std::thread([this, exchange, done = std::move(done), finished] {
            done(perform(exchange, &abort_));
            finished->store(true);
        });
        immediates_.push_back(std::move(im));
        return;
    }
    queue_.emplace_back(exchange, std::move(done));
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
    wake_.notify_one();
}

void CurlHttpTransport::workerLoop() {
    for (;;) {
        std::pair<HttpExchange, Done> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job.second(perform(job.first, &abort_));
    }
}

void CurlHttpTransport::reapFinished() {
    for (auto it = immediates_.begin(); it != immediates_.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = immediates_.erase(it);
        } else {
            ++it;
        }
    }
}

void CurlHttpTransport::shutdown() {
    std::list<Immediate> immediates;
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        abort_.store(true);
        queue_.clear();
        immediates.swap(immediates_);
        worker.swap(worker_);
    }
    wake_.notify_all();
    if (worker.joinable()) worker.join();
    for (auto& im : immediates)
        if (im.thread.joinable()) im.thread.join();
}

} // namespace engine
