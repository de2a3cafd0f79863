#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "testserver/Server.h"

namespace testserver {

// "checkPeopleOnline.asp": the players online in one kind of room ("checkType"),
// ten from "peopleNumMin" on, then an empty "peopleNum". Unsigned, so it
// changes no state. Faults go through the server's page faults.
class OnlinePages {
public:
    static constexpr int kOnline = 23;       // players per room kind
    static constexpr int kPage = 10;
    static constexpr const char* kLongHead = "100001";  // a head code "TXImag/" serves

    static std::shared_ptr<OnlinePages> install(Server& server);
    // The envelope's "code" from now on (the players still follow).
    void setCode(std::string code);

    // The reply body for one request's values.
    static std::string page(const std::string& checkType, int minimum, const std::string& code = "0001");

private:
    OnlinePages() = default;
    mutable std::mutex mutex_;
    std::string code_ = "0001";
};

} // namespace testserver
