/*
 * Answers the client's version check, credits the reward for sharing, and serves update files from
 * a folder on disk. Tests choose the replies and the folder through setters while requests may be
 * running, so those settings are guarded by a mutex. Each handler copies the setting it needs
 * under the lock and does its slower work, such as reading a file, after releasing it. Balances
 * are read and written through the server, which must outlive these pages.
 */
#include "testserver/LogoPages.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef TESTSERVER_DATA_DIR
#define TESTSERVER_DATA_DIR "testserver/data"
#endif

namespace testserver {
namespace {

// The error_code form keeps a bad path from throwing. Folders and missing files give false, and
// `out` is changed only on success.
bool readWhole(const std::filesystem::path& path, std::string& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// A key as the client asks for it, mapped into the set folder; false for
// anything that could leave it.
bool safeKey(const std::string& key) {
    // A leading slash must be refused because joining a folder with an absolute path drops the
    // folder.
    if (key.empty() || key.front() == '/' || key.find('\\') != std::string::npos ||
        key.find('\0') != std::string::npos || key.find('%') != std::string::npos)
        return false;
    std::stringstream parts(key);
    std::string segment;
    // Whole segments are compared, so "a/../b" is refused while "a..b" is an ordinary name.
    while (std::getline(parts, segment, '/'))
        if (segment == ".." || segment == ".") return false;
    return true;
}

Reply notFound() { return Reply::raw(404, "not found", "text/plain"); }

} // namespace

std::shared_ptr<LogoPages> LogoPages::install(Server& server) {
    std::shared_ptr<LogoPages> pages(new LogoPages());
    // Set before the handlers are registered, because the share handler uses it without a null
    // check.
    pages->server_ = &server;
    pages->folder_ = updateSetFolder("packaged");
    // Each handler keeps the pages alive: a test may drop its pointer early.
    server.setPageHandler("getResourceVer.asp", [pages](const Request& r) { return pages->version(r); });
    server.setPageHandler("share.asp", [pages](const Request& r) { return pages->share(r); });
    server.setPageHandler("hot/*", [pages](const Request& r) { return pages->hot(r); });
    return pages;
}

void installLogoPages(Server& server) { LogoPages::install(server); }

std::string LogoPages::updateSetFolder(const std::string& name) {
    return std::string(TESTSERVER_DATA_DIR) + "/hot/" + name + "/";
}

void LogoPages::setUpdateFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Adds the closing slash when it is missing, so "data/set" becomes "data/set/". An empty
    // folder stays empty, and keys are then looked up from the working directory.
    folder_ = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string LogoPages::updateFolder() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return folder_;
}

void LogoPages::setVersionReply(VersionReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    versionReply_ = reply;
}

void LogoPages::setShareReply(ShareReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    shareReply_ = reply;
}

std::string LogoPages::versionReplyBody(VersionReply reply) {
    // There is no default case, so a compiler can warn when a new enum value has no body. The
    // empty string at the end covers values outside the enum.
    switch (reply) {
    case VersionReply::Normal:
        return R"({"code":"0001","msg":"","param":[{"isTestServer":"0","isboolUpdate":"0","downloadUrl":""}]})";
    case VersionReply::TestServer:
        return R"({"code":"0001","msg":"","param":[{"isTestServer":"1","isboolUpdate":"0","downloadUrl":""}]})";
    case VersionReply::MustUpdate:
        return std::string(R"({"code":"0001","msg":"A new version is available.","param":[{"isboolUpdate":"1","downloadUrl":")") +
               kDownloadUrl + R"("}]})";
    case VersionReply::Refused: return R"({"code":"0005","msg":"Service paused"})";
    case VersionReply::EmptyParam: return R"({"code":"0001","msg":"","param":[]})";
    case VersionReply::Array: return R"([{"code":"0001","msg":""}])";
    case VersionReply::NoCode: return R"({"msg":"","param":[{"isboolUpdate":"0"}]})";
    case VersionReply::TwoParams:
        return R"({"code":"0001","msg":"","param":[{"isTestServer":"0","isboolUpdate":"0","downloadUrl":""},)"
               R"({"isboolUpdate":"0","downloadUrl":""}]})";
    }
    return "";
}

Reply LogoPages::version(const Request&) const {
    VersionReply reply;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reply = versionReply_;
    }
    return Reply::raw(200, versionReplyBody(reply), "application/json");
}

// The signature was checked before the handler runs; the reward is credited
// once per request and the new balance sent as a string.
Reply LogoPages::share(const Request& r) const {
    ShareReply reply;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reply = shareReply_;
    }
    const std::string user = r.value("userCode");
    if (user.empty() || !r.has("md5")) return Reply::envelope("0005", "signature refused");
    long long first = server_->balance(user) + kShareReward;
    server_->setBalance(user, first);
    std::string param = "[{\"totalMoney\":\"" + std::to_string(first) + "\"}";
    // Each object shows the balance after its own reward: from a balance B, the first has B plus
    // one kShareReward and the second B plus two. The server ends with the second value.
    if (reply == ShareReply::TwoRewards) {
        long long second = first + kShareReward;
        server_->setBalance(user, second);
        param += ",{\"totalMoney\":\"" + std::to_string(second) + "\"}";
    }
    param += "]";
    return Reply::envelope("0001", "", param);
}

Reply LogoPages::hot(const Request& r) const {
    if (r.method != "GET") return notFound();
    const std::string key = r.route.substr(4);  // after "hot/"
    if (!safeKey(key)) return notFound();
    std::string data;
    // The folder is returned as a copy, so a change during the read affects only later requests. A
    // missing file gets the same 404 as a refused key.
    if (!readWhole(std::filesystem::path(updateFolder()) / key, data)) return notFound();
    return Reply::raw(200, std::move(data), "application/octet-stream");
}

} // namespace testserver
