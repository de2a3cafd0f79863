// The hot-update manifest reader and the storage check of every asset path it
// names: a path the check lets through stays inside the storage folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/update/Manifest.h"
#include "engine/update/StoragePath.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void checkPath(const std::string& storage, const std::string& relative) {
    const std::string target = engine::storageTarget(storage, relative);
    if (target.empty()) return;
    fuzz::check(target.compare(0, storage.size(), storage) == 0 && target.size() > storage.size(),
                "an accepted asset path stays under the storage folder");
    fuzz::check(target.find("/../") == std::string::npos, "an accepted asset path has no parent step");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Frame mainLoop;
    static const std::string storage = fuzz::makeFolder("storage");
    const char* text = reinterpret_cast<const char*>(data);
    for (bool requireAssets : {false, true}) {
        engine::Manifest manifest;
        std::string error;
        if (!engine::Manifest::parse(text, size, requireAssets, manifest, error)) continue;
        for (const auto& [path, asset] : manifest.assets) checkPath(storage, path);
        engine::Manifest::compareVersions(manifest.version, "1.0.0");
    }
    // The input itself as a path (up to its first line end).
    const std::string raw(text, size);
    checkPath(storage, raw.substr(0, raw.find('\n')));
    return 0;
}
