#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "testserver/Server.h"

namespace testserver {

// The start-up pages: "getResourceVer.asp" (which server set, whether the app
// must be replaced), "share.asp" (the share reward) and the hot-update files
// under "hot/" (GET "hot/version.manifest", "hot/project.manifest" and
// "hot/" + asset key), served from one update set that a test can replace.
class LogoPages {
public:
    // What "getResourceVer.asp" answers.
    enum class VersionReply {
        Normal,       // second set, no app update
        TestServer,   // "isTestServer" "1": the first set
        MustUpdate,   // "isboolUpdate" "1" with a download address
        Refused,      // "0005" "Service paused"
        EmptyParam,   // "0001" with "param":[]
        Array,        // a JSON array
        NoCode,       // an object without "code"
        TwoParams,    // two elements, neither asking for an app update
    };
    // What "share.asp" answers.
    enum class ShareReply { Reward, TwoRewards };

    static constexpr long long kShareReward = 30000;
    static constexpr const char* kDownloadUrl = "http://127.0.0.1/app";

    // Puts the pages on `server`; the update set starts as "packaged".
    static std::shared_ptr<LogoPages> install(Server& server);

    // A set folder under testserver/data/hot/ (see scripts/make_hot_update.py).
    static std::string updateSetFolder(const std::string& name);
    void setUpdateSet(const std::string& name) { setUpdateFolder(updateSetFolder(name)); }
    // Any folder holding version.manifest, project.manifest and files by key.
    void setUpdateFolder(const std::string& folder);
    std::string updateFolder() const;

    void setVersionReply(VersionReply reply);
    void setShareReply(ShareReply reply);

    // The reply bodies, for tests that check what was sent.
    static std::string versionReplyBody(VersionReply reply);

private:
    LogoPages() = default;
    Reply version(const Request& r) const;
    Reply share(const Request& r) const;
    Reply hot(const Request& r) const;

    Server* server_ = nullptr;
    mutable std::mutex mutex_;
    std::string folder_;
    VersionReply versionReply_ = VersionReply::Normal;
    ShareReply shareReply_ = ShareReply::Reward;
};

// The pages above with their defaults, for a server that needs nothing else.
void installLogoPages(Server& server);

} // namespace testserver
