// The property-list reader (sprite sheets, animations) over a file of any content.
#include <cstddef>
#include <cstdint>

#include "engine/services/FileUtils.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Frame mainLoop;
    const std::string path = fuzz::writeInput("fuzz.plist", data, size);
    engine::FileUtils::instance().purgeCachedEntries();
    engine::FileUtils::instance().readPropertyList(path);
    return 0;
}
