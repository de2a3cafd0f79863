/*
 * Unpacks an archive in two passes over the same entry list. The first turns each name into a
 * target path through storageTarget() and gives up at the first refusal; the second extracts the
 * entries to those targets, matching them by position. Each file is written under a temporary name
 * and renamed once its data and checksum have been accepted. Files renamed before a later entry
 * fails stay in place.
 */
#include "engine/update/ZipInstall.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include <unzip.h>

#include "engine/update/StoragePath.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// Lets unique_ptr close the archive on every return path; the deleter is not called for a null
// handle.
struct ZipCloser {
    void operator()(void* z) const { unzClose(z); }
};

struct Entry {
    std::string target;  // absolute path under storage
    bool folder = false;
};

// Reads the current entry's name; false when it cannot be read. A name with a
// NUL inside comes back with it, so the storage rule refuses it.
bool currentName(unzFile zip, std::string& name, unz_file_info64& info) {
    // Asked twice: the first call, without buffers, only yields the name's length, and the second
    // fills a buffer of that size plus a terminator.
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    std::vector<char> buf(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, buf.data(), static_cast<uLong>(buf.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return false;
    name.assign(buf.data(), info.size_filename);
    return true;
}

} // namespace

ZipInstallResult installZip(const std::string& zipPath, const std::string& storage, const std::string& prefix,
                            std::string& detail) {
    std::unique_ptr<void, ZipCloser> zip(unzOpen64(zipPath.c_str()));
    if (!zip) {
        detail = "not a zip archive";
        return ZipInstallResult::Broken;
    }

    // First pass: every name must be acceptable before anything is written.
    std::vector<Entry> entries;
    for (int rc = unzGoToFirstFile(zip.get()); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(zip.get())) {
        if (rc != UNZ_OK) {
            detail = "unreadable entry list";
            return ZipInstallResult::Broken;
        }
        std::string name;
        unz_file_info64 info;
        if (!currentName(zip.get(), name, info)) {
            detail = "unreadable entry";
            return ZipInstallResult::Broken;
        }
        Entry e;
        e.folder = !name.empty() && name.back() == '/';
        // The slash is dropped because storageTarget() refuses names that end in one: with the
        // prefix "img/", the folder entry "icons/" is checked as "img/icons". An empty name leaves
        // the bare prefix and is refused.
        std::string relative = prefix + (e.folder ? name.substr(0, name.size() - 1) : name);
        e.target = storageTarget(storage, relative);
        if (e.target.empty()) {
            detail = "refused entry name";
            return ZipInstallResult::RefusedEntry;
        }
        entries.push_back(std::move(e));
    }

    // Second pass, in the same order.
    size_t index = 0;
    std::vector<char> buffer(64 * 1024);
    // `index` advances in the loop header, so the `continue` for folders keeps it in step with the
    // archive too.
    for (int rc = unzGoToFirstFile(zip.get()); rc == UNZ_OK && index < entries.size();
         rc = unzGoToNextFile(zip.get()), ++index) {
        const Entry& e = entries[index];
        std::error_code ec;
        if (e.folder) {
            fs::create_directories(e.target, ec);
            if (ec) {
                detail = "cannot make a folder";
                return ZipInstallResult::WriteFailed;
            }
            continue;
        }
        // An archive need not list its folders, so the parent is made here. If that fails, opening
        // the temporary file fails and reports it.
        fs::create_directories(fs::path(e.target).parent_path(), ec);
        if (unzOpenCurrentFile(zip.get()) != UNZ_OK) {
            detail = "cannot open an entry";
            return ZipInstallResult::Broken;
        }
        const std::string temp = e.target + ".update-tmp";
        FILE* out = std::fopen(temp.c_str(), "wb");
        if (!out) {
            unzCloseCurrentFile(zip.get());
            detail = "cannot write an entry";
            return ZipInstallResult::WriteFailed;
        }
        bool ok = true;
        int n;
        while ((n = unzReadCurrentFile(zip.get(), buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
            if (std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) ok = false;
        }
        // Zero means the end of the data and a negative value a read error.
        bool readOk = n == 0;
        // fclose() stands first so that it runs even after a failed write; it can also reveal a
        // write error of its own.
        ok = (std::fclose(out) == 0) && ok;
        // Closing checks the entry's CRC.
        bool crcOk = unzCloseCurrentFile(zip.get()) == UNZ_OK;
        if (!readOk || !crcOk || !ok) {
            fs::remove(temp, ec);
            // `ok` covers writing only, so a write error takes precedence over a damaged entry.
            // The difference matters to the caller, which ends the whole run on Broken.
            detail = ok ? "an entry is damaged" : "cannot write an entry";
            return ok ? ZipInstallResult::Broken : ZipInstallResult::WriteFailed;
        }
        // Replaces an existing file. If two entries share a name, the later one wins.
        fs::rename(temp, e.target, ec);
        if (ec) {
            fs::remove(temp, ec);
            detail = "cannot install an entry";
            return ZipInstallResult::WriteFailed;
        }
    }
    return ZipInstallResult::Installed;
}

} // namespace engine
