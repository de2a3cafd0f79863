#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace engine {

// Replacing a file so that a reader sees the old content or the whole new
// content, never part of it: write a new temporary file in the target's folder
// (exclusive create, mode 0600), check every write, flush it to disk, check the
// close, then rename it over the target (one folder: atomic). On any failure
// the temporary file is removed and the target is left as it was.
class AtomicFile {
public:
    enum class Stage { Open, Write, Sync, Close, Rename };

    // `folder` must exist; `tempName` and `finalName` are plain names in it.
    // False (and `error` says why) when anything failed.
    static bool replace(const std::string& folder, const std::string& finalName, const std::string& tempName,
                        const void* data, size_t size, std::string* error = nullptr);

    // Removes the regular files in `folder` whose name starts with `prefix`
    // and ends with `suffix`; returns how many went.
    static int removeMatching(const std::string& folder, const std::string& prefix, const std::string& suffix);

    // A temporary name that is new in this run: "." + stem + ".<pid>.<n>.tmp".
    static std::string temporaryName(const std::string& stem);

    // Tests: make the next replace fail at `stage` (nullopt: no fault).
    static void injectFault(std::optional<Stage> stage);
};

} // namespace engine
