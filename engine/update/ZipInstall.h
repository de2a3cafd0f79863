#pragma once
#include <string>

namespace engine {

enum class ZipInstallResult {
    Installed,
    RefusedEntry,  // an entry's name breaks the storage rules; nothing was written
    Broken,        // not a readable zip, or an entry failed its check
    WriteFailed,
};

// Unpacks the zip at `zipPath` under `storage`, each entry named `prefix` +
// its name. Every name is checked before anything is written; each file is
// written to a temporary name and renamed. `detail` names what went wrong.
ZipInstallResult installZip(const std::string& zipPath, const std::string& storage, const std::string& prefix,
                            std::string& detail);

} // namespace engine
