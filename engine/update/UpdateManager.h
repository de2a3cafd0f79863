#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/net/NetLimits.h"
#include "engine/update/Manifest.h"

namespace engine {

class HttpResponse;
class UpdateManager;

struct UpdateEvent {
    enum Code : int {
        NoLocalManifest = 0,
        ManifestDownloadFailed = 1,
        ManifestParseFailed = 2,
        NewVersionFound = 3,
        AlreadyUpToDate = 4,
        Progress = 5,
        AssetUpdated = 6,
        AssetFailed = 7,
        UpdateFinished = 8,
        UpdateFailed = 9,
        DecompressFailed = 10,
    };
    Code code;
    float percent = 0;    // 0..100 of the current step
    std::string assetId;  // an asset's path, or kVersionFileId / kManifestFileId
    std::string message;  // what went wrong; empty otherwise
    UpdateManager* manager = nullptr;
};

// Brings the files under a storage folder up to date from a packaged manifest
// (format in MANIFEST.md). Only the packaged manifest's addresses are used,
// relative ones resolved against `setBaseUrl`; a downloaded manifest's
// addresses and search paths are never followed.
//
// `update()` fetches the version file and the project manifest; with a newer
// version it reports NewVersionFound and then runs by itself: each changed
// asset is downloaded, its size and MD5 checked, written to a temporary name
// and renamed into place (zips unpacked, entry by entry, the same way), and the
// run ends with UpdateFinished or, after AssetFailed events, UpdateFailed.
// Only a finished run stores the new manifests and purges the file-path cache;
// `downloadFailedAssets()` retries what failed.
//
// Events arrive on the main thread. The listener may release the manager
// (also its last reference): no event arrives after that.
class UpdateManager : public Ref {
public:
    static constexpr const char* kVersionFileId = "@version";
    static constexpr const char* kManifestFileId = "@manifest";

    enum class State { Idle, FetchingVersion, FetchingManifest, Updating, UpToDate, Finished, Failed };
    using Listener = std::function<void(const UpdateEvent&)>;

    // `manifestFile`: the packaged manifest, found through the search paths (a
    // copy inside the storage folder does not count); `storagePath`: where files
    // go (made when missing); the two names: the stored version and project
    // manifests under it.
    static UpdateManager* create(const std::string& manifestFile, const std::string& storagePath,
                                 const std::string& versionFileName, const std::string& manifestFileName);
    bool init(const std::string& manifestFile, const std::string& storagePath, const std::string& versionFileName,
              const std::string& manifestFileName);

    // Where relative addresses of the packaged manifest point (the selected
    // server set). Process-wide; read when an update starts.
    static void setBaseUrl(const std::string& url);
    static std::string getBaseUrl();
    // `reference` against `base`: kept when it has a scheme, joined to the
    // base's origin when it starts with "/", else to the base's folder.
    static std::string resolveUrl(const std::string& base, const std::string& reference);

    // Narrows where assets may go: every asset path must start with `prefix` (a
    // folder, "assets/"), hold no empty segment, and resolve below that folder
    // of the storage folder; any other is refused like a path outside it. Empty
    // (the default): anywhere below the storage folder.
    void setAssetPrefix(const std::string& prefix) { assetPrefix_ = prefix; }
    const std::string& getAssetPrefix() const { return assetPrefix_; }

    bool isLocalManifestLoaded() const { return localLoaded_; }
    // The version and assets in force (the stored copy when it is newer).
    const Manifest& getLocalManifest() const { return local_; }
    const std::string& getStoragePath() const { return storage_; }
    State getState() const { return state_; }
    const std::vector<std::string>& getFailedAssets() const { return failed_; }

    void setEventListener(Listener listener) { listener_ = std::move(listener); }

    void update();
    void downloadFailedAssets();

    UpdateManager();
    ~UpdateManager() override;

private:
    // Holds the manager through one entry from outside (a call, a reply) so the
    // listener can drop the last reference; counts how many are open.
    class Entry {
    public:
        explicit Entry(UpdateManager* m) : m_(m) { ++m->entries_; }
        ~Entry() { --m_->entries_; }
    private:
        RefPtr<UpdateManager> m_;
    };

    // False when the manager was let go from the listener: stop at once.
    bool emit(UpdateEvent::Code code, const std::string& assetId, float percent = 0, const std::string& message = {});
    bool letGo() const;

    void fetch(const std::string& url, std::function<void(HttpResponse*)> done,
               size_t maxBytes = kMaxHttpBodyBytes);
    void onVersion(HttpResponse* response);
    void fetchManifest();
    void onManifest(HttpResponse* response);
    void startAssets(std::vector<std::string> queue);
    void nextAsset();
    void onAsset(const std::string& path, HttpResponse* response);
    // Installs checked bytes; false with the event to report in `failCode`.
    bool install(const std::string& path, const Manifest::Asset& asset, const std::vector<char>& bytes,
                 UpdateEvent::Code& failCode, std::string& why);
    void finishAssets();
    bool storeManifests(std::string& why);
    std::string assetUrl(const std::string& path) const;
    // Where `path` installs; empty when it is refused.
    std::string assetTarget(const std::string& path) const;

    std::string manifestFile_;
    std::string storage_;  // ends with "/"
    std::string versionName_;
    std::string projectName_;
    std::string assetPrefix_;

    Manifest packaged_;   // the only source of addresses
    Manifest local_;
    bool localLoaded_ = false;

    Manifest remote_;
    std::string remoteVersionText_;
    std::string remoteManifestText_;
    bool haveRemote_ = false;

    std::vector<std::string> queue_;
    size_t queueDone_ = 0;
    size_t queueTotal_ = 0;
    std::vector<std::string> failed_;

    State state_ = State::Idle;
    Listener listener_;
    int entries_ = 0;
    bool letGo_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace engine
