#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "testserver/Server.h"

namespace testserver {

// "advertisement.asp": the day's start-up promotions, read-only. The answer is
// the same for every player; tests replace its body (`setBody`) for the
// variants and put faults on the page for the rest.
class AdPages {
public:
    // Three promotions: a level page (sort 1, level 3), a buy page (sort 2,
    // "promo_299") and a close-only page (sort 3); no lobby wheel waiting.
    static std::string defaultBody();
    // The promotions list of the default body replaced by `advertisementJson`.
    static std::string bodyWith(const std::string& advertisementJson, const std::string& hadRoulette = "0");

    static std::shared_ptr<AdPages> install(Server& server);

    // The whole reply body; empty restores the default.
    void setBody(const std::string& body);
    int requests() const;

private:
    AdPages() = default;
    Reply answer(const Request& r);

    mutable std::mutex mutex_;
    std::string body_;
    int requests_ = 0;
};

} // namespace testserver
