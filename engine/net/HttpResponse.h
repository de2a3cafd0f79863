#pragma once
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/net/HttpRequest.h"

namespace engine {

// What came back for one request. Made by the client on the main thread.
class HttpResponse : public Ref {
public:
    HttpResponse(HttpRequest* request, bool succeeded, long code, std::vector<char> data, std::string error);

    // True when the exchange completed with a 2xx status.
    bool isSucceed() const { return succeeded_; }
    // The HTTP status, 0 when no status line arrived.
    long getResponseCode() const { return code_; }
    // The body bytes; not NUL-terminated, use size().
    const std::vector<char>& getResponseData() const { return data_; }
    // "HTTP <code>" for a non-2xx status, the transport's text for a failure, else empty.
    const std::string& getErrorBuffer() const { return error_; }
    HttpRequest* getHttpRequest() const { return request_.get(); }

private:
    RefPtr<HttpRequest> request_;
    bool succeeded_;
    long code_;
    std::vector<char> data_;
    std::string error_;
};

} // namespace engine
