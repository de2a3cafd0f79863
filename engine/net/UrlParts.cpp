/*
 * Splits an http, https, ws or wss address into its parts and builds the short form used in logs.
 * parse writes to `out` only after every check has passed, so a failed call leaves it unchanged.
 * The log form goes through parse, so an address that is refused shows none of its text.
 */
#include "engine/net/UrlParts.h"

#include <algorithm>
#include <cctype>

namespace engine {

bool UrlParts::parse(const std::string& url, UrlParts& out) {
    auto sep = url.find("://");
    if (sep == std::string::npos || sep == 0) return false;
    std::string scheme = url.substr(0, sep);
    // The unsigned char parameter matters: tolower is undefined for negative char values.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string defaultPort;
    if (scheme == "http" || scheme == "ws") defaultPort = "80";
    else if (scheme == "https" || scheme == "wss") defaultPort = "443";
    else return false;
    size_t hostStart = sep + 3;
    size_t pathStart = url.find_first_of("/?#", hostStart);
    std::string authority = url.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    // An '@' means user information before the host; such addresses are refused.
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    std::string host = authority, port = defaultPort;
    auto colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']') == std::string::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        // Five digits at most keeps stoi from overflowing; 99999 passes here and fails the range
        // check below.
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), ::isdigit)) return false;
        if (std::stoi(port) < 1 || std::stoi(port) > 65535) return false;
    }
    if (host.empty()) return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '[' || c == ']' || c == ':')) return false;
    std::string target = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    auto hash = target.find('#');
    if (hash != std::string::npos) target.erase(hash);
    if (target.empty() || target[0] != '/') target.insert(target.begin(), '/');
    // Spaces and control characters, line breaks among them, would break up an HTTP request line.
    for (unsigned char c : target)
        if (c <= 0x20 || c == 0x7f) return false;
    out.scheme = scheme;
    out.host = host;
    out.port = port;
    out.target = target;
    return true;
}

std::string UrlParts::firstSegment(const std::string& target) {
    // For "/a/b?x" start is 1 and end is 2, giving "/a"; for "/" or an empty target the result is
    // "/".
    size_t start = target.empty() || target[0] != '/' ? 0 : 1;
    size_t end = target.find_first_of("/?#", start);
    return "/" + target.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string describeUrlForLog(const std::string& url) {
    UrlParts parts;
    if (!UrlParts::parse(url, parts)) return "(unusable address)";
    return parts.host + ":" + parts.port + UrlParts::firstSegment(parts.target);
}

} // namespace engine
