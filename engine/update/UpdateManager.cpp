/*
 * Compares a packaged list of assets with one fetched from a server and downloads what differs
 * into a storage folder, one file at a time. Control runs through HTTP callbacks: update() asks
 * for the version file, if there is one, then for the manifest; onManifest() works out the queue,
 * and nextAsset() and onAsset() alternate until finishAssets() stores the manifests. state_ keeps
 * a second run from starting, and an accepted remote manifest is kept after a failure so that a
 * retry need not fetch it again. The listener may drop the manager during an event, so a step with
 * work left after emit() stops when that returns false.
 */
#include "engine/update/UpdateManager.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/services/Digest.h"
#include "engine/services/FileUtils.h"
#include "engine/update/StoragePath.h"
#include "engine/update/ZipInstall.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

constexpr double kConnectSeconds = 10;
constexpr double kDownloadSeconds = 300;
// One asset file; the version and manifest files keep the page replies' cap.
constexpr size_t kMaxAssetBytes = 64 * 1024 * 1024;

std::mutex& baseMutex() {
    static std::mutex m;
    return m;
}
// One address shared by all managers: hold baseMutex() while touching it, as the reset hook,
// setBaseUrl() and getBaseUrl() do.
std::string& baseUrl() {
    static std::string url;
    return url;
}

ResetHook resetHook(45, [](const EnginePaths&) {
    std::lock_guard<std::mutex> lock(baseMutex());
    baseUrl().clear();
});

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes to a temporary name beside `target`, then renames it into place.
bool writeReplacing(const std::string& target, const char* data, size_t size) {
    std::error_code ec;
    // The error is not looked at here: without the folder, opening the temporary file fails and
    // the function returns false.
    fs::create_directories(fs::path(target).parent_path(), ec);
    const std::string temp = target + ".update-tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(data, static_cast<std::streamsize>(size));
        // Closing flushes the buffered bytes, so a full disk may show only now. The stream is
        // tested after it and before the rename, which keeps a short file from replacing a good
        // one.
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            return false;
        }
    }
    // The temporary name lies in the same folder, so the rename stays on one file system and no
    // reader finds a half-written target.
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool isInside(const std::string& folder, const std::string& root) {
    std::error_code ec;
    std::string f = fs::weakly_canonical(folder, ec).string();
    std::string r = fs::weakly_canonical(root, ec).string();
    if (f.empty() || r.empty()) return false;
    // Both sides end in a slash before the prefix test: "/data/up2/" does not start with
    // "/data/up/", but without the slashes it would count as inside. A folder equal to the root
    // counts as inside.
    if (r.back() != '/') r += '/';
    if (f.back() != '/') f += '/';
    return f.compare(0, r.size(), r) == 0;
}

// Slashes stay as they are so the folders survive; "a b/c#1.png" becomes "a%20b/c%231.png". An
// unescaped "#" or "?" would end the path part of the address.
std::string percentEncodePath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a byte such as 0xE9 would be negative in a signed char, which
    // isalnum() does not accept and which would index outside `hex`. As it is, it gives 14 and 9,
    // so "%E9".
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

} // namespace

UpdateManager* UpdateManager::create(const std::string& manifestFile, const std::string& storagePath,
                                     const std::string& versionFileName, const std::string& manifestFileName) {
    return createAutoreleased<UpdateManager>(manifestFile, storagePath, versionFileName, manifestFileName);
}

UpdateManager::UpdateManager() = default;

UpdateManager::~UpdateManager() = default;

bool UpdateManager::init(const std::string& manifestFile, const std::string& storagePath,
                         const std::string& versionFileName, const std::string& manifestFileName) {
    manifestFile_ = manifestFile;
    storage_ = storagePath;
    if (!storage_.empty() && storage_.back() != '/') storage_ += '/';
    versionName_ = versionFileName;
    projectName_ = manifestFileName;
    std::error_code ec;
    if (!storage_.empty()) fs::create_directories(storage_, ec);

    // The packaged manifest: a copy inside the storage folder may have been
    // downloaded, so it is never taken for the packaged one.
    auto& files = FileUtils::instance();
    std::string path;
    if (!manifestFile.empty() && manifestFile.front() == '/') {
        if (!isInside(manifestFile, storage_)) path = manifestFile;
    } else {
        // The first match in search-path order wins. Folder and name are joined without a
        // separator, so a search path has to bring its own trailing slash.
        for (const auto& dir : files.searchPaths()) {
            if (isInside(dir, storage_)) continue;
            if (fs::is_regular_file(dir + manifestFile, ec)) {
                path = dir + manifestFile;
                break;
            }
        }
    }
    std::string text, why;
    // A missing or unusable manifest does not fail init(): localLoaded_ stays false, and update()
    // later reports NoLocalManifest to the listener, which cannot be set yet at this point.
    if (path.empty() || !readFile(path, text)) {
        log("update: no local manifest \"%s\"", manifestFile.c_str());
        return true;
    }
    if (!Manifest::parse(text.data(), text.size(), true, packaged_, why)) {
        log("update: local manifest unusable: %s", why.c_str());
        return true;
    }
    localLoaded_ = true;
    // Only the version and the assets of this copy may be replaced below. Addresses are read from
    // packaged_, so a stored manifest cannot redirect later downloads.
    local_ = packaged_;

    // A stored project manifest counts only when it is newer than the packaged.
    std::string storedText;
    Manifest stored;
    // The version must be strictly higher. When a new app build ships a newer manifest than the
    // stored one, the stored list is therefore ignored, and on equal versions the packaged list
    // stays.
    if (readFile(storage_ + projectName_, storedText) &&
        Manifest::parse(storedText.data(), storedText.size(), true, stored, why) &&
        Manifest::compareVersions(stored.version, packaged_.version) > 0) {
        local_.version = stored.version;
        local_.assets = stored.assets;
    }
    return true;
}

void UpdateManager::setBaseUrl(const std::string& url) {
    std::lock_guard<std::mutex> lock(baseMutex());
    baseUrl() = url;
}

std::string UpdateManager::getBaseUrl() {
    std::lock_guard<std::mutex> lock(baseMutex());
    return baseUrl();
}

std::string UpdateManager::resolveUrl(const std::string& base, const std::string& reference) {
    if (reference.find("://") != std::string::npos) return reference;
    size_t scheme = base.find("://");
    // A base without a scheme, an empty one included, offers no origin to join to, so the
    // reference comes back unchanged.
    if (scheme == std::string::npos) return reference;
    // The search starts behind "://" so that it finds the slash opening the path and not those of
    // the scheme.
    size_t pathStart = base.find('/', scheme + 3);
    std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
    if (!reference.empty() && reference.front() == '/') return origin + reference;
    std::string folder;
    if (pathStart == std::string::npos) {
        folder = base + "/";
    } else {
        std::string path = base.substr(pathStart);
        // The query has to go before the last slash is looked for. "/game/index.php?dir=a/b" is
        // cut to "/game/index.php" and then to "/game/"; otherwise rfind() would stop at the slash
        // in "a/b".
        size_t cut = path.find_first_of("?#");
        if (cut != std::string::npos) path.resize(cut);
        folder = origin + path.substr(0, path.rfind('/') + 1);
    }
    return folder + reference;
}

// Compares the reference count with the references the manager can account for itself. With one
// open entry, a pending autorelease and one outside owner the count is 3 against 2, so work goes
// on; once the listener releases that owner's reference it is 2 against 2, and the manager counts
// as let go.
bool UpdateManager::letGo() const {
    if (letGo_) return true;
    // References beyond the open entries and a pending autorelease: anyone's.
    unsigned held = getReferenceCount();
    unsigned ours = static_cast<unsigned>(entries_) + (AutoreleasePool::instance().contains(this) ? 1u : 0u);
    return held <= ours;
}

// Callers set state_, failed_ and the other fields before calling this, because the listener may
// read them or start a new run or a retry from inside the event. After a false result the caller
// must return without further work.
bool UpdateManager::emit(UpdateEvent::Code code, const std::string& assetId, float percent,
                         const std::string& message) {
    if (letGo_) return false;
    if (listener_) {
        UpdateEvent event{code, percent, assetId, message, this};
        Listener listener = listener_;  // the listener may replace itself
        listener(event);
    }
    if (letGo()) {
        // Latched, so that later events and replies still on their way are dropped too.
        letGo_ = true;
        return false;
    }
    return true;
}

// Sends one GET and passes the reply to `done`. The handlers run inside an Entry, so the manager
// outlives `done` even if the listener gives up the last outside reference.
void UpdateManager::fetch(const std::string& url, std::function<void(HttpResponse*)> done, size_t maxBytes) {
    HttpRequest* request = HttpRequest::create();
    request->setRequestType(HttpRequest::Type::Get);
    request->setUrl(url);
    request->setTag("update");
    // The game's short page time-outs must not cut a large file off.
    request->setTimeouts(kConnectSeconds, kDownloadSeconds);
    request->setMaxBodyBytes(maxBytes);
    // The request does not own the manager, so the callback's `this` may dangle by the time the
    // reply comes. alive_ dies with the manager, and the expired() test must come before any
    // member is touched.
    std::weak_ptr<int> alive = alive_;
    request->setResponseCallback([this, alive, done = std::move(done)](HttpClient*, HttpResponse* response) {
        if (alive.expired() || letGo_) return;
        Entry entry(this);
        done(response);
    });
    HttpClient::getInstance()->send(request);
}

// May be called again after any end state; only the three running states refuse it. The fields of
// the previous run are cleared first, and with haveRemote_ false a retry is refused until a new
// manifest has been accepted.
void UpdateManager::update() {
    Entry entry(this);
    if (state_ == State::FetchingVersion || state_ == State::FetchingManifest || state_ == State::Updating) {
        log("update: already running");
        return;
    }
    if (!localLoaded_) {
        state_ = State::Failed;
        emit(UpdateEvent::NoLocalManifest, {}, 0, "no local manifest");
        return;
    }
    haveRemote_ = false;
    failed_.clear();
    remoteVersionText_.clear();
    remoteManifestText_.clear();
    const std::string base = getBaseUrl();
    // Without a version address the manifest's own version decides. remoteVersionText_ then stays
    // empty, and storeManifests() writes no version file.
    if (packaged_.remoteVersionUrl.empty()) {
        fetchManifest();
        return;
    }
    state_ = State::FetchingVersion;
    fetch(resolveUrl(base, packaged_.remoteVersionUrl), [this](HttpResponse* r) { onVersion(r); });
}

void UpdateManager::onVersion(HttpResponse* response) {
    if (!response->isSucceed()) {
        state_ = State::Failed;
        emit(UpdateEvent::ManifestDownloadFailed, kVersionFileId, 0, response->getErrorBuffer());
        return;
    }
    const auto& body = response->getResponseData();
    Manifest version;
    std::string why;
    if (!Manifest::parse(body.data(), body.size(), false, version, why)) {
        state_ = State::Failed;
        emit(UpdateEvent::ManifestParseFailed, kVersionFileId, 0, why);
        return;
    }
    // The raw text is kept so that the stored file matches the server's byte for byte, but it is
    // written only after all assets are in place.
    remoteVersionText_.assign(body.begin(), body.end());
    if (!emit(UpdateEvent::Progress, kVersionFileId, 100)) return;
    if (Manifest::compareVersions(version.version, local_.version) <= 0) {
        state_ = State::UpToDate;
        emit(UpdateEvent::AlreadyUpToDate, kVersionFileId);
        return;
    }
    fetchManifest();
}

void UpdateManager::fetchManifest() {
    if (packaged_.remoteManifestUrl.empty()) {
        state_ = State::Failed;
        emit(UpdateEvent::ManifestDownloadFailed, kManifestFileId, 0, "no manifest address");
        return;
    }
    state_ = State::FetchingManifest;
    fetch(resolveUrl(getBaseUrl(), packaged_.remoteManifestUrl), [this](HttpResponse* r) { onManifest(r); });
}

void UpdateManager::onManifest(HttpResponse* response) {
    if (!response->isSucceed()) {
        state_ = State::Failed;
        emit(UpdateEvent::ManifestDownloadFailed, kManifestFileId, 0, response->getErrorBuffer());
        return;
    }
    const auto& body = response->getResponseData();
    Manifest remote;
    std::string why;
    if (!Manifest::parse(body.data(), body.size(), true, remote, why)) {
        state_ = State::Failed;
        emit(UpdateEvent::ManifestParseFailed, kManifestFileId, 0, why);
        return;
    }
    if (!emit(UpdateEvent::Progress, kManifestFileId, 100)) return;
    // Checked again although onVersion() may have done so: that step can be skipped, and the two
    // files can carry different versions.
    if (Manifest::compareVersions(remote.version, local_.version) <= 0) {
        state_ = State::UpToDate;
        emit(UpdateEvent::AlreadyUpToDate, kManifestFileId);
        return;
    }
    remote_ = std::move(remote);
    remoteManifestText_.assign(body.begin(), body.end());
    haveRemote_ = true;

    // An asset is queued when it is new or when its checksum, size or zip flag differs. Assets
    // that only the old list names are not deleted. An empty queue is fine: the run goes straight
    // on to finishAssets().
    std::vector<std::string> changed;
    for (const auto& [path, asset] : remote_.assets) {
        auto old = local_.assets.find(path);
        if (old == local_.assets.end() || old->second.md5 != asset.md5 || old->second.size != asset.size ||
            old->second.compressed != asset.compressed)
            changed.push_back(path);
    }
    state_ = State::Updating;
    if (!emit(UpdateEvent::NewVersionFound, kManifestFileId, 0, remote_.version)) return;
    startAssets(std::move(changed));
}

// The queue is taken by value because a retry passes failed_ itself, which is cleared here.
// Percentages cover this queue alone, so a retry of two assets reports 50 and then 100.
void UpdateManager::startAssets(std::vector<std::string> queue) {
    state_ = State::Updating;
    queue_ = std::move(queue);
    queueDone_ = 0;
    queueTotal_ = queue_.size();
    failed_.clear();
    nextAsset();
}

// queueDone_ is both the number of assets dealt with and the index of the next one. Each asset is
// requested only after the one before it has been handled.
void UpdateManager::nextAsset() {
    if (queueDone_ >= queue_.size()) {
        finishAssets();
        return;
    }
    const std::string path = queue_[queueDone_];
    // A refused path never reaches the network.
    if (assetTarget(path).empty()) {
        ++queueDone_;
        failed_.push_back(path);
        if (!emit(UpdateEvent::AssetFailed, path, 0, "refused path")) return;
        if (!emit(UpdateEvent::Progress, path, 100.0f * queueDone_ / queueTotal_)) return;
        nextAsset();
        return;
    }
    fetch(assetUrl(path), [this, path](HttpResponse* r) { onAsset(path, r); }, kMaxAssetBytes);
}

// With the prefix "assets/", the path "assets/img/a.png" is checked once against the whole storage
// folder and then as "img/a.png" below its "assets/" folder. The prefix alone is refused, since
// nothing would be left to name a file.
std::string UpdateManager::assetTarget(const std::string& path) const {
    if (assetPrefix_.empty()) return storageTarget(storage_, path);
    if (path.size() <= assetPrefix_.size() || path.compare(0, assetPrefix_.size(), assetPrefix_) != 0 ||
        path.find("//") != std::string::npos)
        return {};
    if (storageTarget(storage_, path).empty()) return {};
    return storageTarget(storage_ + assetPrefix_, path.substr(assetPrefix_.size()));
}

std::string UpdateManager::assetUrl(const std::string& path) const {
    std::string package = resolveUrl(getBaseUrl(), packaged_.packageUrl);
    if (!package.empty() && package.back() != '/') package += '/';
    return package + percentEncodePath(path);
}

void UpdateManager::onAsset(const std::string& path, HttpResponse* response) {
    ++queueDone_;
    // The lookup cannot miss: queued paths, retried ones included, are keys taken from
    // remote_.assets, which stays unchanged during a run.
    const Manifest::Asset& asset = remote_.assets.at(path);
    UpdateEvent::Code failCode = UpdateEvent::AssetFailed;
    std::string why;
    bool ok = false;
    if (!response->isSucceed()) {
        why = response->getErrorBuffer();
    } else {
        const auto& body = response->getResponseData();
        // The cheap size test spares hashing a body of the wrong length. For a zip, size and MD5
        // are those of the archive, not of its contents.
        if (body.size() != asset.size) {
            why = "size mismatch";
        } else if (md5Hex(std::string_view(body.data(), body.size())) != asset.md5) {
            why = "checksum mismatch";
        } else {
            ok = install(path, asset, body, failCode, why);
        }
    }
    if (ok) {
        if (!emit(UpdateEvent::AssetUpdated, path, 100.0f * queueDone_ / queueTotal_)) return;
    } else {
        failed_.push_back(path);
        if (failCode == UpdateEvent::DecompressFailed) {
            // The run ends here; what was not reached yet counts as failed.
            for (size_t i = queueDone_; i < queue_.size(); ++i) failed_.push_back(queue_[i]);
            queue_.clear();
            state_ = State::Failed;
            emit(UpdateEvent::DecompressFailed, path, 0, why);
            return;
        }
        if (!emit(UpdateEvent::AssetFailed, path, 0, why)) return;
    }
    if (!emit(UpdateEvent::Progress, path, 100.0f * queueDone_ / queueTotal_)) return;
    nextAsset();
}

bool UpdateManager::install(const std::string& path, const Manifest::Asset& asset, const std::vector<char>& bytes,
                            UpdateEvent::Code& failCode, std::string& why) {
    const std::string target = assetTarget(path);
    if (target.empty()) {
        why = "refused path";
        return false;
    }
    if (!asset.compressed) {
        if (!writeReplacing(target, bytes.data(), bytes.size())) {
            why = "cannot write";
            return false;
        }
        return true;
    }
    // A zip is kept only while it is unpacked, beside where it would go.
    const std::string zipTemp = target + ".zip-tmp";
    if (!writeReplacing(zipTemp, bytes.data(), bytes.size())) {
        why = "cannot write";
        return false;
    }
    std::string folder;
    size_t slash = path.rfind('/');
    // The archive's own folder becomes the prefix of its entries: "img/pack.zip" gives "img/", so
    // an entry "a.png" lands at "img/a.png". A path without a slash gives an empty prefix.
    if (slash != std::string::npos) folder = path.substr(0, slash + 1);
    ZipInstallResult result = installZip(zipTemp, storage_, folder, why);
    std::error_code ec;
    fs::remove(zipTemp, ec);
    // Broken ends the whole run in onAsset(); the other failures cost only this asset, and the
    // queue goes on.
    switch (result) {
        case ZipInstallResult::Installed: return true;
        case ZipInstallResult::RefusedEntry: failCode = UpdateEvent::AssetFailed; return false;
        case ZipInstallResult::Broken: failCode = UpdateEvent::DecompressFailed; return false;
        case ZipInstallResult::WriteFailed: failCode = UpdateEvent::AssetFailed; return false;
    }
    return false;
}

void UpdateManager::finishAssets() {
    if (!failed_.empty()) {
        state_ = State::Failed;
        emit(UpdateEvent::UpdateFailed, {}, 0, std::to_string(failed_.size()) + " assets failed");
        return;
    }
    std::string why;
    // Written last, so a run cut short leaves the old project manifest in force and the next
    // update() compares against it again. If storing fails, failed_ is empty while haveRemote_
    // stays true, so downloadFailedAssets() comes straight back here and tries once more.
    if (!storeManifests(why)) {
        state_ = State::Failed;
        emit(UpdateEvent::UpdateFailed, kManifestFileId, 0, why);
        return;
    }
    FileUtils::instance().purgeCachedEntries();
    local_.version = remote_.version;
    local_.assets = remote_.assets;
    haveRemote_ = false;
    state_ = State::Finished;
    emit(UpdateEvent::UpdateFinished, {}, 100);
}

bool UpdateManager::storeManifests(std::string& why) {
    // The version file goes first: init() reads only the project manifest, so a failure between
    // the two writes does not make the new version count as installed.
    if (!remoteVersionText_.empty() &&
        !writeReplacing(storage_ + versionName_, remoteVersionText_.data(), remoteVersionText_.size())) {
        why = "cannot store the version manifest";
        return false;
    }
    if (!writeReplacing(storage_ + projectName_, remoteManifestText_.data(), remoteManifestText_.size())) {
        why = "cannot store the project manifest";
        return false;
    }
    return true;
}

void UpdateManager::downloadFailedAssets() {
    Entry entry(this);
    // A run that failed before a manifest was accepted has no asset list to retry from; it needs
    // update() instead.
    if (state_ != State::Failed || !haveRemote_) {
        log("update: nothing to retry");
        return;
    }
    startAssets(failed_);
}

} // namespace engine
