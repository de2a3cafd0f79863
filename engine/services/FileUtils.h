#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Value.h"

namespace engine {

// Where files are found and written.
//
// Relative file names are looked up in the search paths, first hit wins, and
// the hit is cached until `purgeCachedEntries()` (a newly written file that
// would hide a cached one stays hidden until then). Absolute names are used as
// given. Write operations given a relative name write under the writable path.
// Writes go to a temporary file in the same folder, renamed over the target,
// so a reader never sees a partial file.
class FileUtils {
public:
    using Data = std::vector<unsigned char>;

    static FileUtils& instance();

    // The packaged assets; relative search entries are resolved against it.
    void setAssetRoot(const std::string& path);
    std::string assetRoot() const;

    // Always ends with "/" (empty until set).
    void setWritablePath(const std::string& path);
    std::string writablePath() const;

    // Each entry gets a trailing "/"; relative entries are taken from the asset
    // root. Duplicates are kept. Changing the list purges the cache.
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> searchPaths() const;
    enum class Position { Front, Back };
    void addSearchPath(const std::string& path, Position where = Position::Back);

    // The full path of the first search-path entry holding the regular file
    // `file`; `file` itself when absolute; empty when nothing holds it.
    std::string fullPath(const std::string& file);
    void purgeCachedEntries();

    bool fileExists(const std::string& file);
    // Absolute as given; relative: in any search path.
    bool directoryExists(const std::string& dir);

    // Whole-file reads through `fullPath`; empty when missing or unreadable.
    std::string readText(const std::string& file);
    Data readData(const std::string& file);

    bool writeText(const std::string& path, std::string_view text);
    bool writeData(const std::string& path, const Data& data);
    // Creates the folder and any missing parent with mode 0700; true when it
    // exists afterwards.
    bool createFolder(const std::string& path);
    bool removeFile(const std::string& path);

    // A property-list file (XML: dict, array, string, integer, real, true,
    // false) whose top element is a dictionary. A missing or malformed file
    // gives an empty map and one log line.
    ValueMap readPropertyList(const std::string& file);

    // Engine reset: no paths, empty cache.
    void reset();

private:
    std::string normaliseEntry(const std::string& path) const;
    std::string writeTarget(const std::string& path) const;
    bool writeBytes(const std::string& path, const void* bytes, size_t size);

    mutable std::mutex mutex_;
    std::string assetRoot_;
    std::string writablePath_;
    std::vector<std::string> searchPaths_;
    std::unordered_map<std::string, std::string> cache_;
};

} // namespace engine
