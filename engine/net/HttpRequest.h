#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/net/NetLimits.h"

namespace engine {

class HttpClient;
class HttpResponse;

// One HTTP exchange the game wants: method, address, body, tag and the handler
// that gets the reply on the main thread. The client retains it until then.
class HttpRequest : public Ref {
public:
    enum class Type { Get, Post };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    static HttpRequest* create();
    bool init() { return true; }

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }

    // Bytes as given; a POST sends them as application/x-www-form-urlencoded.
    void setRequestData(const char* data, size_t length);
    const std::vector<char>& getRequestData() const { return data_; }

    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }

    void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
    const Callback& getResponseCallback() const { return callback_; }

    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // Overrides the client's time-outs for this request only (seconds).
    void setTimeouts(double connectSeconds, double readSeconds);
    bool hasTimeouts() const { return hasTimeouts_; }
    double getConnectTimeout() const { return connectTimeout_; }
    double getReadTimeout() const { return readTimeout_; }

    // The longest reply body taken (page replies by default); a longer one fails
    // the request as a lost connection does, before it is held whole.
    void setMaxBodyBytes(size_t bytes) { maxBodyBytes_ = bytes; }
    size_t getMaxBodyBytes() const { return maxBodyBytes_; }

private:
    Type type_ = Type::Get;
    std::string url_;
    std::vector<char> data_;
    std::string tag_;
    Callback callback_;
    void* userData_ = nullptr;
    bool hasTimeouts_ = false;
    double connectTimeout_ = 0;
    double readTimeout_ = 0;
    size_t maxBodyBytes_ = kMaxHttpBodyBytes;
};

} // namespace engine
