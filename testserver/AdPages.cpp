/*
 * Answers the advertisement page with a fixed promotion list or a body set by a test, and counts
 * the requests. One mutex guards both body and counter.
 */
#include "testserver/AdPages.h"

namespace testserver {

namespace {
constexpr const char* kPromotions =
    R"([{"advertisementSort":"1","advertisementCode":"3","checkType":"0","bigType":"0"},)"
    R"({"advertisementSort":"2","advertisementCode":"promo_299","checkType":"0","bigType":"1"},)"
    R"({"advertisementSort":"3","advertisementCode":"","checkType":"0","bigType":"2"}])";
} // namespace

// Both arguments are pasted in unescaped, so the first must be a complete JSON value and the
// second plain text without quotes.
std::string AdPages::bodyWith(const std::string& advertisementJson, const std::string& hadRoulette) {
    return R"({"code":"0001","msg":"","param":[{"isHadRoulette":")" + hadRoulette +
           R"(","DiscountCode":"limited_499","NomoneyCode":"nomoney_199","Advertisement":)" + advertisementJson +
           "}]}";
}

std::string AdPages::defaultBody() { return bodyWith(kPromotions); }

std::shared_ptr<AdPages> AdPages::install(Server& server) {
    std::shared_ptr<AdPages> pages(new AdPages());
    // The handler holds only a weak pointer: once the caller releases the returned object,
    // requests are dropped.
    std::weak_ptr<AdPages> self = pages;
    server.setPageHandler("advertisement.asp", [self](const Request& r) {
        auto p = self.lock();
        return p ? p->answer(r) : Reply::dropped();
    });
    return pages;
}

void AdPages::setBody(const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    body_ = body;
}

int AdPages::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

Reply AdPages::answer(const Request&) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++requests_;
    // An empty body selects the default, so setting "" restores it. Other text is sent unchecked
    // with status 200.
    return Reply::raw(200, body_.empty() ? defaultBody() : body_, "application/json");
}

} // namespace testserver
