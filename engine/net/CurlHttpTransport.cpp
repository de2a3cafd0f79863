#include "engine/net/CurlHttpTransport.h"

#include <chrono>

#include <curl/curl.h>

namespace engine {
namespace {
std::once_flag gCurlInit;
// Idle immediate workers kept, with their connections, after a burst.
constexpr size_t kKeptImmediateWorkers = 4;

long toMillis(double seconds) { return seconds > 0 ? std::max(1L, static_cast<long>(seconds * 1000.0)) : 0L; }

// What one transfer's callbacks share.
struct Transfer {
    std::vector<char>* body = nullptr;
    size_t maxBody = 0;
    bool overCap = false;
    int attempts = 0;
    const std::atomic<bool>* abort = nullptr;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Refused as it arrives: the reply never grows past the cap in memory.
    if (n > t->maxBody - t->body->size()) {
        t->overCap = true;
        return CURL_WRITEFUNC_ERROR;
    }
    t->body->insert(t->body->end(), data, data + n);
    return n;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->abort && t->abort->load() ? 1 : 0;
}

// libcurl sends a request again, on a new connection, when a reused one closes
// before any reply byte. The server may have acted on the first copy, so an
// exchange goes on the wire once, as without reuse: the second attempt is
// refused and the exchange fails as a lost connection does.
int beforeRequest(void* user, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(user);
    return ++t->attempts > 1 ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

// A worker's curl handle, kept for the worker's life so that its connection
// cache (keep-alive) and DNS cache carry over between exchanges. What every
// exchange shares is set once here; each exchange sets only its own options.
class Handle {
public:
    explicit Handle(const std::atomic<bool>* abort) {
        transfer_.abort = abort;
        if (!curl_) return;
        postHeaders_ = curl_slist_append(postHeaders_, "Content-Type: application/x-www-form-urlencoded");
        postHeaders_ = curl_slist_append(postHeaders_, "Expect:");
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_PROXY, "");   // the game talks to its servers directly
        curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorBuffer_);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &transfer_);
        curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, &transfer_);
        curl_easy_setopt(curl_, CURLOPT_PREREQFUNCTION, beforeRequest);
        curl_easy_setopt(curl_, CURLOPT_PREREQDATA, &transfer_);
    }
    ~Handle() {
        if (curl_) curl_easy_cleanup(curl_);
        curl_slist_free_all(postHeaders_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    // One exchange; the handle leaves it pointing at nothing of the exchange's.
    HttpResult perform(const HttpExchange& ex) {
        HttpResult result;
        auto started = std::chrono::steady_clock::now();
        if (!curl_) {
            result.error = "could not start a transfer";
            return result;
        }
        transfer_.body = &result.body;
        transfer_.maxBody = ex.maxBodyBytes;
        transfer_.overCap = false;
        transfer_.attempts = 0;
        errorBuffer_[0] = '\0';
        curl_easy_setopt(curl_, CURLOPT_URL, ex.url.c_str());
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, toMillis(ex.connectTimeout));
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, toMillis(ex.readTimeout));
        if (ex.method == HttpExchange::Method::Post) {
            curl_easy_setopt(curl_, CURLOPT_POST, 1L);
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(ex.body.size()));
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, ex.body.data());
            curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, postHeaders_);
        } else {
            curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
        }
        CURLcode code = curl_easy_perform(curl_);
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
            result.completed = true;
            result.status = status;
        } else {
            if (transfer_.overCap)
                result.error = "reply body over the " + std::to_string(ex.maxBodyBytes) + "-byte cap";
            else if (transfer_.attempts > 1 && code == CURLE_ABORTED_BY_CALLBACK)
                result.error = "connection closed before the reply";
            else
                result.error = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(code);
            result.body.clear();
            result.body.shrink_to_fit();
        }
        // The body belongs to the finished exchange; the URL curl copied.
        if (ex.method == HttpExchange::Method::Post) curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, nullptr);
        transfer_.body = nullptr;
        result.elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return result;
    }

private:
    CURL* curl_ = curl_easy_init();
    curl_slist* postHeaders_ = nullptr;
    Transfer transfer_;
    char errorBuffer_[CURL_ERROR_SIZE] = {0};
};
} // namespace

CurlHttpTransport::CurlHttpTransport() {
    std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHttpTransport::~CurlHttpTransport() { shutdown(); }

void CurlHttpTransport::submit(HttpExchange exchange, Done done) {
    std::condition_variable* wake = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        if (exchange.immediate) {
            immediates_.emplace_back(std::move(exchange), std::move(done));
            // Never behind another exchange: a worker per exchange in flight.
            reapFinished();
            if (idleImmediateWorkers_ >= immediates_.size()) {
                wake = &immediateWake_;
            } else {
                ImmediateWorker& w = immediateWorkers_.emplace_back();
                w.thread = std::thread([this, &w] { immediateLoop(&w); });
            }
        } else {
            queue_.emplace_back(std::move(exchange), std::move(done));
            if (!worker_.joinable()) worker_ = std::thread([this] { queuedLoop(); });
            else wake = &queuedWake_;
        }
    }
    // Outside the lock, so the woken worker does not wait for it.
    if (wake) wake->notify_one();
}

void CurlHttpTransport::queuedLoop() {
    Handle handle(&abort_);
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            queuedWake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job.second(handle.perform(job.first));
    }
}

void CurlHttpTransport::immediateLoop(ImmediateWorker* self) {
    Handle handle(&abort_);
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (immediates_.empty() && idleImmediateWorkers_ >= kKeptImmediateWorkers) {
                self->finished = true;  // joined by the next submit or the shutdown
                return;
            }
            ++idleImmediateWorkers_;
            immediateWake_.wait(lock, [this] { return stopping_ || !immediates_.empty(); });
            --idleImmediateWorkers_;
            if (stopping_) return;
            job = std::move(immediates_.front());
            immediates_.pop_front();
        }
        job.second(handle.perform(job.first));
    }
}

void CurlHttpTransport::reapFinished() {
    for (auto it = immediateWorkers_.begin(); it != immediateWorkers_.end();) {
        if (it->finished) {
            it->thread.join();
            it = immediateWorkers_.erase(it);
        } else {
            ++it;
        }
    }
}

void CurlHttpTransport::shutdown() {
    std::list<ImmediateWorker> immediates;
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        abort_.store(true);
        queue_.clear();
        immediates_.clear();
        immediates.swap(immediateWorkers_);
        worker.swap(worker_);
    }
    queuedWake_.notify_all();
    immediateWake_.notify_all();
    if (worker.joinable()) worker.join();
    for (auto& w : immediates)
        if (w.thread.joinable()) w.thread.join();
}

} // namespace engine
