#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

// One hot-update manifest (format in MANIFEST.md). A project manifest lists the
// assets; a version manifest only carries the version.
struct Manifest {
    struct Asset {
        uint64_t size = 0;
        std::string md5;  // 32 lower-case hex digits
        bool compressed = false;
    };

    std::string version;
    std::string packageUrl;
    std::string remoteManifestUrl;
    std::string remoteVersionUrl;
    std::vector<std::string> searchPaths;  // read, never applied
    std::map<std::string, Asset> assets;   // by path under the storage folder
    bool hasAssets = false;                // the "assets" object was present

    // False (with `error` set) for anything that is not a well-formed manifest;
    // `requireAssets` for a project manifest.
    static bool parse(const char* data, size_t length, bool requireAssets, Manifest& out, std::string& error);

    // Dotted versions compared part by part, numerically where both parts are
    // numbers (else as text); a missing part counts as "0". <0, 0 or >0.
    static int compareVersions(const std::string& a, const std::string& b);
};

} // namespace engine
