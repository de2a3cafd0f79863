#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "testserver/Server.h"

namespace testserver {

class EconomyPages;

// The free-chips list ("freeMoney.asp" without "type", answered through the
// offline-chips handler), its takes "getReliefMoney.asp", "freeMoneyShare.asp",
// "getWeekPrize.asp" and "nickname.asp", the older sign-in "SignIn.asp" and
// the gift codes "getGift.asp". Every page checks "md5" for "userCode". Each
// take credits once per account and day (the server's one day; `newDay`
// starts another); a repeat gets "0005". Codes and names are kept as data.
class FreeChipsPages {
public:
    static constexpr long long kNicknamePrize = 5000, kReliefPrize = 2000, kSharePrize = 3000, kWeekPrize = 8000;
    static constexpr long long kGiftPrize = 10000;
    static constexpr const char* kGiftCode = "WELCOME1";

    struct Options {
        std::string userNameType = "2";  // the list's nickname row state
        std::string shareType = "2";     // its share row state
        int continuousDays = 3;          // the sign-in's current day, 1 to 7
    };

    // Answers the list through `economy`'s "freeMoney.asp" handler.
    static std::shared_ptr<FreeChipsPages> install(Server& server, const std::shared_ptr<EconomyPages>& economy);
    void set(const Options& options);
    void newDay();
    // The last name "nickname.asp" was sent for `userCode`, as decoded.
    std::string nameOf(const std::string& userCode) const;
    // The gift codes redeemed by `userCode`.
    std::set<std::string> giftsOf(const std::string& userCode) const;

    // The seven sign-in days: prize kind ("0" coins, "1" chips) and amount.
    struct Day {
        const char* prizeType;
        const char* prize;
    };
    static const Day kDays[7];

private:
    explicit FreeChipsPages(Server& server) : server_(server) {}
    bool signedBy(const Request& r, std::string& user) const;
    // Credits `amount` once under `take` for `user`; the reply either way.
    Reply credit(const std::string& user, const std::string& take, long long amount, const std::string& msg);
    Reply list(const Request& r);
    Reply signIn(const Request& r);
    Reply gift(const Request& r);

    Server& server_;
    mutable std::mutex mutex_;
    Options options_;
    std::set<std::string> taken_;  // "user|take"
    std::map<std::string, std::string> names_;
    std::map<std::string, std::set<std::string>> gifts_;
};

} // namespace testserver
