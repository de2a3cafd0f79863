#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"

namespace fuzz {

namespace {
// Never destroyed: the exit hook below still needs it.
std::string* folder = nullptr;
} // namespace

const std::string& engineOnce() {
    if (folder) return *folder;
    std::string tmpl = (std::filesystem::temp_directory_path() / "slot-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    folder = new std::string(tmpl + "/");
    // Lines are still formatted, only not printed: millions of runs would flood the output.
    engine::Log::setSink([](const std::string&) {});
    engine::Clock::useManualTime(1767225600000LL);
    engine::Random::seed(1);
    engine::Engine::resetForTest(SLOT_ASSET_ROOT, *folder);
    // Only the folder goes at exit: the engine's own statics may be gone by then.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(*folder, ec);
    });
    return *folder;
}

Frame::~Frame() { engine::AutoreleasePool::instance().drain(); }

std::string makeFolder(const std::string& name) {
    const std::string folder = engineOnce() + name + "/";
    std::filesystem::create_directories(folder);
    return folder;
}

std::string writeInput(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = engineOnce() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

} // namespace fuzz
