#pragma once
#include <string>
#include <vector>

namespace engine {

// One server set: full base URLs (scheme, host, port, path).
struct ServerSet {
    std::string page;     // the ".asp" pages
    std::string service;  // the servlet paths
    std::string socket;   // the room WebSocket
};

// The build's settings and their run-time override: a JSON file with the keys
// "signingKey", "storeKey", "socialPageUrl", "supportContact", "servers" and
// "testServers" (objects with "page",
// "service", "socket"). A missing file or a key (or URL) the file leaves out
// keeps that key's default. A key the file names but the reader cannot take
// (not a text, empty, not an object, a URL that is not absolute http/https for
// "page" and "service" or ws/wss for "socket") keeps its default too and is
// listed in `unusable()`: the programs refuse to run with such a file, since
// the default would silently sign for or reach the wrong server. Logs name the
// key, never its value.
class Settings {
public:
    // The settings in force. The first call after start or a test reset reads
    // the file named by SLOT_SETTINGS, when that is set.
    static const Settings& get();
    // Reads `path` (or SLOT_SETTINGS when `path` is empty) over the defaults.
    // False when no file was named or it could not be read or parsed.
    static bool load(const std::string& path = "");
    // Back to the build defaults, forgetting any file (the next get() reads
    // SLOT_SETTINGS again).
    static void reset();
    static Settings defaults();

    const std::string& signingKey() const { return signingKey_; }
    const std::string& storeKey() const { return storeKey_; }
    // The game's social page (file key "socialPageUrl").
    const std::string& socialPageUrl() const { return socialPageUrl_; }
    // The support group's contact number, copied for the player (file key "supportContact").
    const std::string& supportContact() const { return supportContact_; }
    // The second set, the default one.
    const ServerSet& servers() const { return servers_; }
    // The first set, chosen when the server says it is a test server.
    const ServerSet& testServers() const { return testServers_; }

    // Whether the file named this top-level key at all (whatever its value), and
    // whether its value was taken (for "servers"/"testServers": at least one URL).
    bool fileNames(const std::string& key) const;
    bool fileSets(const std::string& key) const;
    // Keys the file named but could not be used ("signingKey", "servers.page",
    // "testServers"...), in file order of the reader; empty when all were usable.
    const std::vector<std::string>& unusable() const { return unusable_; }
    // The file that was read, empty when none.
    const std::string& sourcePath() const { return source_; }

private:
    std::string signingKey_;
    std::string storeKey_;
    std::string socialPageUrl_;
    std::string supportContact_;
    ServerSet servers_;
    ServerSet testServers_;
    std::string source_;
    std::vector<std::string> unusable_;
    unsigned named_ = 0;
    unsigned set_ = 0;
    friend struct SettingsReader;
};

} // namespace engine
