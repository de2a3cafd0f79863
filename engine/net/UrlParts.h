#pragma once
#include <string>

namespace engine {

// The pieces of an http:// or ws:// address that the network code needs.
struct UrlParts {
    std::string scheme;   // lower case
    std::string host;
    std::string port;     // explicit or the scheme's default
    std::string target;   // path and query, at least "/"
    // Parses scheme://host[:port][/target]; false for anything else.
    static bool parse(const std::string& url, UrlParts& out);
    // The first path segment only, for logs ("/Velkor/a.asp?x" gives "/Velkor").
    static std::string firstSegment(const std::string& target);
};

// What a log line may say about an address: host and the path's first segment.
std::string describeUrlForLog(const std::string& url);

} // namespace engine
