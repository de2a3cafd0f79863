// The settings reader over a settings file of any content; whatever it takes
// is usable afterwards and the built defaults come back on reset.
#include <cstddef>
#include <cstdint>

#include "engine/services/Settings.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Frame mainLoop;
    const std::string path = fuzz::writeInput("settings.json", data, size);
    engine::Settings::load(path);
    const engine::Settings& s = engine::Settings::get();
    (void)s.signingKey();
    engine::Settings::reset();
    return 0;
}
