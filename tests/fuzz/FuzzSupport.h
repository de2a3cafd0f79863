#pragma once
// Shared set-up for the fuzz targets: one engine for the whole run (asset root
// and an own writable folder), and input written to a file for the readers
// that take a path.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Starts the engine once; later calls do nothing. Returns the writable folder ("/" at the end).
const std::string& engineOnce();
// Creates `name` in the writable folder; its full path with "/" at the end.
std::string makeFolder(const std::string& name);
// Writes `data` to `name` in the writable folder and returns its full path.
std::string writeInput(const std::string& name, const uint8_t* data, size_t size);
// One input is one frame of the main loop: what it autoreleased goes at the end.
struct Frame {
    Frame() { engineOnce(); }
    ~Frame();
};
// Aborts the run with `what` when `ok` is false: a property the fuzzer found broken.
void check(bool ok, const char* what);

} // namespace fuzz
