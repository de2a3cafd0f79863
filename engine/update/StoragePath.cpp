/*
 * Joins a relative path to a storage folder and returns the resolved result, or an empty string
 * unless it lies strictly below that folder. Text checks come first, then both paths are resolved
 * and compared.
 */
#include "engine/update/StoragePath.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace engine {

std::string storageTarget(const std::string& storage, const std::string& relative) {
    if (relative.empty() || relative.front() == '/' || relative.back() == '/') return {};
    if (relative.find('\0') != std::string::npos || relative.find('\\') != std::string::npos ||
        relative.find("..") != std::string::npos)
        return {};
    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::path(storage), ec);
    if (ec || root.empty()) return {};
    // Follows symbolic links in the part that exists, so a link leading out of the root is
    // noticed; the target itself may be missing.
    fs::path target = fs::weakly_canonical(root / relative, ec);
    if (ec) return {};
    // Inside means strictly below the root, component by component.
    auto r = root.begin();
    auto t = target.begin();
    // Whole components are compared, so /data/app2/x does not pass for root /data/app.
    for (; r != root.end(); ++r, ++t) {
        if (r->empty() && std::next(r) == root.end()) break;  // a trailing "/" of the root
        if (t == target.end() || *r != *t) return {};
    }
    if (t == target.end()) return {};
    return target.string();
}

} // namespace engine
