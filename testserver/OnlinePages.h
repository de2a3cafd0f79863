#pragma once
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

    static void install(Server& server);

    // The reply body for one request's values.
    static std::string page(const std::string& checkType, int minimum);
};

} // namespace testserver
