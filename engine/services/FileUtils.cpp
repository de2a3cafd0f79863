/*
 * Resolves file names to paths, reads and writes whole files, and turns XML property lists into
 * value maps. Reads go through fullPath, which walks the search paths and remembers hits; writes
 * go through writeTarget, which puts relative names under the writable path. One mutex guards the
 * paths and the cache, and it is released before file contents are read or written. The
 * property-list helpers call each other recursively and report bad input by throwing PlistError,
 * which readPropertyList catches.
 */
#include "engine/services/FileUtils.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml2.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

ResetHook resetHook(
    -100,
    [](const EnginePaths& paths) {
        FileUtils& fu = FileUtils::instance();
        // The order matters: reset clears everything, and the asset root must be set before the
        // search paths, because relative entries are resolved against it as they are stored.
        fu.reset();
        fu.setAssetRoot(paths.assetRoot);
        fu.setWritablePath(paths.writablePath);
        fu.setSearchPaths({paths.assetRoot});
    },
    [] { FileUtils::instance().reset(); });

bool isAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

// An empty path stays empty, so an unset folder does not turn into "/", the file system root.
std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

// stat follows symbolic links, so a link to a regular file counts as one.
bool isRegularFile(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool readWhole(const std::string& path, std::string& out) {
    out.clear();
    // The type check keeps out directories, which fopen may open for reading, and pipes, which
    // could block.
    if (path.empty() || !isRegularFile(path)) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// ---- property lists ----

struct PlistError {
    std::string what;
};

// Declared ahead because plistDict and plistValue call each other for nested containers.
Value plistValue(const tinyxml2::XMLElement* el);

// Children are taken in pairs, a <key> and the element after it. Setting k to the value lets the
// loop step on to the next key. A repeated key keeps its last value, and an empty <key> is stored
// under "".
ValueMap plistDict(const tinyxml2::XMLElement* dict) {
    ValueMap map;
    for (const tinyxml2::XMLElement* k = dict->FirstChildElement(); k; k = k->NextSiblingElement()) {
        if (std::strcmp(k->Name(), "key") != 0)
            throw PlistError{std::string("<") + k->Name() + "> where a <key> was expected"};
        const tinyxml2::XMLElement* v = k->NextSiblingElement();
        const char* key = k->GetText();
        if (!v) throw PlistError{std::string("no value for key '") + (key ? key : "") + "'"};
        map[key ? key : ""] = plistValue(v);
        k = v;
    }
    return map;
}

Value plistNumber(const tinyxml2::XMLElement* el, bool integer) {
    const char* text = el->GetText();
    std::string s = text ? text : "";
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise look like a bad number.
    errno = 0;
    char* end = nullptr;
    if (integer) {
        long long v = std::strtoll(s.c_str(), &end, 10);
        // Text left after the digits is an error, so "12px" is refused instead of read as 12.
        if (s.empty() || *end != '\0' || errno == ERANGE) throw PlistError{"bad <integer> '" + s + "'"};
        // Values beyond 32 bits are kept as a double: 3000000000 is above 2147483647 and takes
        // this branch.
        if (v < INT32_MIN || v > INT32_MAX) return Value(static_cast<double>(v));
        return Value(static_cast<int>(v));
    }
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0') throw PlistError{"bad <real> '" + s + "'"};
    return Value(v);
}

Value plistValue(const tinyxml2::XMLElement* el) {
    const char* n = el->Name();
    if (!std::strcmp(n, "dict")) return Value(plistDict(el));
    if (!std::strcmp(n, "array")) {
        ValueVector vec;
        for (const tinyxml2::XMLElement* c = el->FirstChildElement(); c; c = c->NextSiblingElement())
            vec.push_back(plistValue(c));
        return Value(std::move(vec));
    }
    // Dates and data stay as the text in the file; nothing is parsed or decoded. An empty element
    // gives an empty string.
    if (!std::strcmp(n, "string") || !std::strcmp(n, "date") || !std::strcmp(n, "data")) {
        const char* t = el->GetText();
        return Value(std::string(t ? t : ""));
    }
    if (!std::strcmp(n, "integer")) return plistNumber(el, true);
    if (!std::strcmp(n, "real")) return plistNumber(el, false);
    if (!std::strcmp(n, "true")) return Value(true);
    if (!std::strcmp(n, "false")) return Value(false);
    throw PlistError{std::string("unknown element <") + n + ">"};
}

} // namespace

FileUtils& FileUtils::instance() {
    static FileUtils fu;
    return fu;
}

void FileUtils::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    assetRoot_.clear();
    writablePath_.clear();
    searchPaths_.clear();
    cache_.clear();
}

void FileUtils::setAssetRoot(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    assetRoot_ = withSlash(path);
}

std::string FileUtils::assetRoot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return assetRoot_;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = withSlash(path);
}

std::string FileUtils::writablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writablePath_;
}

// The caller must hold mutex_, since assetRoot_ is read here without locking. With asset root
// "/a/", the entry "ui" becomes "/a/ui/", while "/b" becomes "/b/".
std::string FileUtils::normaliseEntry(const std::string& path) const {
    return withSlash(isAbsolute(path) ? path : assetRoot_ + path);
}

// Entries are stored already resolved, so a later setAssetRoot does not move them. The cache is
// dropped because its hits depend on the list and its order.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    for (const auto& p : paths) searchPaths_.push_back(normaliseEntry(p));
    cache_.clear();
}

std::vector<std::string> FileUtils::searchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

void FileUtils::addSearchPath(const std::string& path, Position where) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string entry = normaliseEntry(path);
    if (where == Position::Front)
        searchPaths_.insert(searchPaths_.begin(), std::move(entry));
    else
        searchPaths_.push_back(std::move(entry));
    cache_.clear();
}

// An absolute name comes back without a check that it exists, and a cached hit is not checked
// against the disk again. Misses are not cached, so a file created later is found on the next
// call.
std::string FileUtils::fullPath(const std::string& file) {
    if (file.empty()) return {};
    if (isAbsolute(file)) return file;
    std::lock_guard<std::mutex> lock(mutex_);
    auto hit = cache_.find(file);
    if (hit != cache_.end()) return hit->second;
    for (const auto& dir : searchPaths_) {
        std::string candidate = dir + file;
        if (isRegularFile(candidate)) {
            cache_.emplace(file, candidate);
            return candidate;
        }
    }
    return {};
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    cache_.clear();
}

bool FileUtils::fileExists(const std::string& file) {
    std::string p = fullPath(file);
    // The second check is needed because fullPath does not test absolute names, and a cached file
    // may have been deleted since.
    return !p.empty() && isRegularFile(p);
}

bool FileUtils::directoryExists(const std::string& dir) {
    if (dir.empty()) return false;
    if (isAbsolute(dir)) return isDirectory(dir);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& sp : searchPaths_)
        if (isDirectory(sp + dir)) return true;
    return false;
}

std::string FileUtils::readText(const std::string& file) {
    std::string out;
    readWhole(fullPath(file), out);
    return out;
}

FileUtils::Data FileUtils::readData(const std::string& file) {
    std::string bytes;
    if (!readWhole(fullPath(file), bytes)) return {};
    return Data(bytes.begin(), bytes.end());
}

// Takes the mutex itself, and std::mutex is not recursive, so callers must not already hold it.
std::string FileUtils::writeTarget(const std::string& path) const {
    if (path.empty() || isAbsolute(path)) return path;
    std::lock_guard<std::mutex> lock(mutex_);
    return writablePath_ + path;
}

bool FileUtils::writeText(const std::string& path, std::string_view text) {
    return writeBytes(writeTarget(path), text.data(), text.size());
}

bool FileUtils::writeData(const std::string& path, const Data& data) {
    return writeBytes(writeTarget(path), data.data(), data.size());
}

bool FileUtils::writeBytes(const std::string& target, const void* bytes, size_t size) {
    // A name that is empty or ends in "/" cannot be a file.
    if (target.empty() || target.back() == '/') return false;
    // A unique temporary beside the target, so the rename stays on one file system.
    std::string tmp = target + ".tmp-XXXXXX";
    // mkstemp replaces the X's in place, so tmp then holds the real name for the rename and unlink
    // below. It creates the file readable and writable by the owner only, and the renamed target
    // keeps that mode.
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    const char* p = static_cast<const char*>(bytes);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Some write errors surface only at close, so a failure here also stops the rename and leaves
    // the old target in place.
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool FileUtils::createFolder(const std::string& path) {
    std::string target = writeTarget(path);
    if (target.empty()) return false;
    // Make each missing component in turn, parents first.
    for (size_t pos = 1; pos <= target.size(); ++pos) {
        // Stops at each "/" and at the end: "/a/b" makes "/a", then "/a/b". Starting at position 1
        // skips the leading slash.
        if (pos != target.size() && target[pos] != '/') continue;
        std::string part = target.substr(0, pos);
        // A doubled or trailing slash gives a part ending in "/", whose folder was handled one
        // step earlier.
        if (part.empty() || part.back() == '/') continue;
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // mkdir reports EEXIST for a plain file too, so the result has to be checked as a directory.
    return isDirectory(target);
}

bool FileUtils::removeFile(const std::string& path) {
    std::string target = writeTarget(path);
    if (target.empty() || !isRegularFile(target) || ::unlink(target.c_str()) != 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // Otherwise fullPath would go on returning the deleted file. Several names can lead to one
    // path: with search paths "/a/" and "/a/b/", both "b/c" and "c" may be cached as "/a/b/c". So
    // the whole cache is scanned by value.
    for (auto it = cache_.begin(); it != cache_.end();)
        it = it->second == target ? cache_.erase(it) : std::next(it);
    return true;
}

ValueMap FileUtils::readPropertyList(const std::string& file) {
    std::string path = fullPath(file);
    std::string text;
    if (!readWhole(path, text)) {
        log("property list not found: %s", file.c_str());
        return {};
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        log("property list %s: malformed XML (%s)", file.c_str(), doc.ErrorStr());
        return {};
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    // The <plist> wrapper is optional, and only its first child element is looked at. An empty
    // wrapper leaves root null, which the next test catches.
    if (root && !std::strcmp(root->Name(), "plist")) root = root->FirstChildElement();
    if (!root || std::strcmp(root->Name(), "dict") != 0) {
        log("property list %s: no top-level <dict>", file.c_str());
        return {};
    }
    try {
        // A single bad element at any depth discards the whole map, so callers do not get a
        // half-read list.
        return plistDict(root);
    } catch (const PlistError& e) {
        log("property list %s: %s", file.c_str(), e.what.c_str());
        return {};
    }
}

} // namespace engine
