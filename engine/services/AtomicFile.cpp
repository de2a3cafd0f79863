/*
 * Writes data under a temporary name and renames it over the target only once writing, syncing and
 * closing have all succeeded. Each of those steps consults faultAt, so an injected fault takes the
 * same error path as a real one. removeMatching works separately, deleting files by the start and
 * end of their names.
 */
#include "engine/services/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Engine.h"

namespace engine {
namespace {

std::optional<AtomicFile::Stage> gFault;

ResetHook faultHook(60, [](const EnginePaths&) { gFault.reset(); }, [] { gFault.reset(); });

// The fault is cleared as it fires, so it hits one step once. Setting errno gives fail() a reason
// to print.
bool faultAt(AtomicFile::Stage stage) {
    if (gFault && *gFault == stage) {
        gFault.reset();
        errno = EIO;
        return true;
    }
    return false;
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool fail(std::string* error, const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    return false;
}

} // namespace

// The process id separates running processes and the atomic counter separates calls and threads:
// stem "save" in process 42 first gives ".save.42.1.tmp".
std::string AtomicFile::temporaryName(const std::string& stem) {
    static std::atomic<unsigned long> counter{0};
    return "." + stem + "." + std::to_string(::getpid()) + "." + std::to_string(++counter) + ".tmp";
}

void AtomicFile::injectFault(std::optional<Stage> stage) { gFault = stage; }

bool AtomicFile::replace(const std::string& folder, const std::string& finalName, const std::string& tempName,
                         const void* data, size_t size, std::string* error) {
    if (!plainName(finalName) || !plainName(tempName) || finalName == tempName) {
        errno = EINVAL;
        return fail(error, "bad name");
    }
    const std::string tmp = joined(folder, tempName);
    const std::string target = joined(folder, finalName);
    int fd = faultAt(Stage::Open) ? -1 : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // No unlink here: with O_EXCL a failed open may mean the name belongs to another writer's
    // file.
    if (fd < 0) return fail(error, "open");

    auto abandon = [&](const char* what) {
        // close and unlink can overwrite errno, which fail() still has to report.
        int saved = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return fail(error, what);
    };
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        ssize_t n = faultAt(Stage::Write) ? -1 : ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("write");
        }
        if (n == 0) {
            errno = EIO;
            return abandon("write");
        }
        // A write may be short: 4 of 10 bytes written leaves 6 for the next round.
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (faultAt(Stage::Sync) || ::fsync(fd) != 0) return abandon("sync");
    // Linux releases the descriptor even when close reports an error.
    int closed = ::close(fd);
    // The number may be reused at once, so abandon must not close it again.
    fd = -1;
    if (closed != 0 || faultAt(Stage::Close)) return abandon("close");
    if (faultAt(Stage::Rename) || std::rename(tmp.c_str(), target.c_str()) != 0) return abandon("rename");
    return true;
}

int AtomicFile::removeMatching(const std::string& folder, const std::string& prefix, const std::string& suffix) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        // The length test keeps prefix and suffix from overlapping: for ".a" and "a.tmp", the name
        // ".a.tmp" has 6 characters, needs 7 and is skipped.
        if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string path = joined(folder, name);
        struct stat st;
        // lstat does not follow symbolic links, so links are left alone.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace engine
