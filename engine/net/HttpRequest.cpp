/*
 * Defines how a request stores its body and time-outs and how a response takes over its data.
 */
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

namespace engine {

HttpRequest* HttpRequest::create() { return createAutoreleased<HttpRequest>(); }

void HttpRequest::setRequestData(const char* data, size_t length) {
    // Null with a non-zero length also clears the body, so assign is never given a null range.
    if (data == nullptr || length == 0) {
        data_.clear();
        return;
    }
    data_.assign(data, data + length);
}

void HttpRequest::setTimeouts(double connectSeconds, double readSeconds) {
    hasTimeouts_ = true;
    connectTimeout_ = connectSeconds;
    readTimeout_ = readSeconds;
}

// request_ holds a reference, so the request lives as long as the response.
HttpResponse::HttpResponse(HttpRequest* request, bool succeeded, long code, std::vector<char> data, std::string error)
    : request_(request), succeeded_(succeeded), code_(code), data_(std::move(data)), error_(std::move(error)) {}

} // namespace engine
