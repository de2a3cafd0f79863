// The key-value store over a store file of any content: it opens, reads every
// kind of value, and writes a file that it reads back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/services/KeyValueStore.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Frame mainLoop;
    static const std::string folder = fuzz::makeFolder("store");
    std::error_code ec;
    std::filesystem::remove(folder + engine::KeyValueStore::kFileName + std::string(".damaged"), ec);
    fuzz::writeInput(std::string("store/") + engine::KeyValueStore::kFileName, data, size);
    engine::KeyValueStore store(folder);
    for (const char* key : {"music", "sound", "userCode", "level", "a", ""}) {
        store.getBool(key);
        store.getInt(key);
        store.getFloat(key);
        store.getString(key);
    }
    store.setInt("fuzz", 7);
    fuzz::check(store.flush(), "the store writes");
    engine::KeyValueStore back(folder);
    fuzz::check(back.getInt("fuzz") == 7, "a written value reads back");
    return 0;
}
