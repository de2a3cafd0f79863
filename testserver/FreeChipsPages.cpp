/*
 * Serves the free-chips list, the daily takes, the sign-in and the gift codes. Requests pass
 * signedBy first; the takes and the sign-in then go through credit, which records "user|take" and
 * pays, and the list reads those same records to show what is still open. Gift codes have their
 * own per-account record. The mutex guards the options and records and is released before balances
 * are touched. The handlers hold weak pointers, so the caller must keep the returned object alive
 * or the pages drop the connection.
 */
#include "testserver/FreeChipsPages.h"

#include <functional>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "testserver/EconomyPages.h"

namespace testserver {

namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The explicit length keeps a value with a zero byte inside it whole, where a plain C string would
// end early.
void text(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

std::string totalMoney(long long balance) { return "[{\"totalMoney\":\"" + std::to_string(balance) + "\"}]"; }
} // namespace

const FreeChipsPages::Day FreeChipsPages::kDays[7] = {
    {"1", "2000"}, {"1", "3000"}, {"0", "5"}, {"1", "5000"}, {"1", "8000"}, {"0", "10"}, {"1", "20000"},
};

std::shared_ptr<FreeChipsPages> FreeChipsPages::install(Server& server, const std::shared_ptr<EconomyPages>& economy) {
    std::shared_ptr<FreeChipsPages> pages(new FreeChipsPages(server));
    std::weak_ptr<FreeChipsPages> self = pages;
    // Wraps a member function as a page handler, so the lifetime check is written once for the
    // list, the sign-in and the gift page.
    auto route = [self](Reply (FreeChipsPages::*page)(const Request&)) {
        return [self, page](const Request& r) {
            auto p = self.lock();
            return p ? (p.get()->*page)(r) : Reply::dropped();
        };
    };
    // Without an economy object the list is not registered, while the other pages still work.
    if (economy) economy->setFreeChipsList(route(&FreeChipsPages::list));
    server.setPageHandler("SignIn.asp", route(&FreeChipsPages::signIn));
    server.setPageHandler("getGift.asp", route(&FreeChipsPages::gift));
    // The takes: signed, then paid once a day. `check` refuses a body before the credit.
    auto takePage = [&server, self](const char* page, const char* take, long long prize, const char* msg,
                                    std::function<std::string(const Request&, FreeChipsPages&, const std::string&)> check) {
        server.setPageHandler(page, [self, take, prize, msg, check](const Request& r) {
            auto p = self.lock();
            std::string user;
            if (!p) return Reply::dropped();
            if (!p->signedBy(r, user)) return Reply::envelope("0005", "signature refused");
            const std::string refusal = check ? check(r, *p, user) : "";
            if (!refusal.empty()) return Reply::envelope("0005", refusal);
            return p->credit(user, take, prize, msg);
        });
    };
    takePage("getReliefMoney.asp", "relief", kReliefPrize, "Relief chips received", nullptr);
    takePage("freeMoneyShare.asp", "share", kSharePrize, "Share prize received", nullptr);
    takePage("getWeekPrize.asp", "week", kWeekPrize, "Week prize received",
             [](const Request& r, FreeChipsPages&, const std::string&) {
                 return r.value("weekType") == "0" ? "" : "No such week prize";
             });
    takePage("nickname.asp", "nickname", kNicknamePrize, "Nickname prize received",
             [](const Request& r, FreeChipsPages& p, const std::string& user) -> std::string {
                 const std::string name = r.value("userName");
                 if (name.empty()) return "No name";
                 std::lock_guard<std::mutex> lock(p.mutex_);
                 // Stored before credit decides about the prize, so a second name sent on the same
                 // day replaces the first although its prize is refused. The lock ends with this
                 // function, before credit takes it.
                 p.names_[user] = name;
                 return "";
             });
    return pages;
}

void FreeChipsPages::set(const Options& options) {
    std::lock_guard<std::mutex> lock(mutex_);
    options_ = options;
}

void FreeChipsPages::newDay() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Reopens the takes and the sign-in for all accounts. It does not advance continuousDays,
    // which changes through set, and used gift codes stay used.
    taken_.clear();
}

std::string FreeChipsPages::nameOf(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = names_.find(userCode);
    return it == names_.end() ? "" : it->second;
}

std::set<std::string> FreeChipsPages::giftsOf(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = gifts_.find(userCode);
    return it == gifts_.end() ? std::set<std::string>{} : it->second;
}

bool FreeChipsPages::signedBy(const Request& r, std::string& user) const {
    user = r.value("userCode");
    // `user` is filled even when the result is false, so callers test the result before they use
    // it.
    return !user.empty() && r.has("md5") && r.value("md5") == server_.signatureFor(user);
}

Reply FreeChipsPages::credit(const std::string& user, const std::string& take, long long amount,
                             const std::string& msg) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // One insert both checks and marks, for example "u1|relief", so two requests at once
        // cannot both be paid. With a balance of 1000, the first relief take answers "3000" and a
        // repeat is refused with the balance untouched.
        if (!taken_.insert(user + "|" + take).second) return Reply::envelope("0005", "Already received today");
    }
    const long long balance = server_.balance(user) + amount;
    server_.setBalance(user, balance);
    return Reply::envelope("0001", msg, totalMoney(balance));
}

Reply FreeChipsPages::list(const Request& r) {
    std::string user;
    if (!signedBy(r, user)) return Reply::envelope("0005", "signature refused");
    Options o;
    bool relief = false, share = false, nickname = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        o = options_;
        relief = taken_.count(user + "|relief") > 0;
        share = taken_.count(user + "|share") > 0;
        nickname = taken_.count(user + "|nickname") > 0;
    }
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartArray();
    w.StartObject();
    // A prize taken today shows "1" whatever the options say; otherwise the configured state is
    // sent. The share row follows the same rule.
    text(w, "userNameType", nickname ? "1" : o.userNameType);
    text(w, "userNamePrize", std::to_string(kNicknamePrize));
    text(w, "reliefCount", relief ? "0" : "1");
    text(w, "isgetreliefMoney", relief ? "1" : "0");
    text(w, "serverreliefMoney", std::to_string(kReliefPrize));
    text(w, "shareType", share ? "1" : o.shareType);
    text(w, "sharePrize", std::to_string(kSharePrize));
    w.EndObject();
    w.EndArray();
    return Reply::envelope("0001", "", buf.GetString());
}

Reply FreeChipsPages::signIn(const Request& r) {
    std::string user;
    if (!signedBy(r, user)) return Reply::envelope("0005", "signature refused");
    const std::string access = r.value("AccessTpye");
    int today = 0;
    bool taken = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        today = options_.continuousDays;
        taken = taken_.count(user + "|signin") > 0;
    }
    // A day outside 1 to 7 falls back to day 1, which keeps the index below inside the table. The
    // default day 3 reads kDays[2], a prize of 5 coins.
    if (today < 1 || today > 7) today = 1;
    const Day& day = kDays[today - 1];
    if (access == "0") {
        rapidjson::StringBuffer buf;
        Writer w(buf);
        w.StartArray();
        w.StartObject();
        text(w, "ContinuousDays", std::to_string(today));
        text(w, "isSignInYorN", taken ? "1" : "0");
        w.Key("isContinuousSignIn");
        w.StartArray();
        for (int i = 0; i < 7; ++i) {
            w.StartObject();
            text(w, "i", std::to_string(i + 1));
            text(w, "PrizeType", kDays[i].prizeType);
            text(w, "Prize", kDays[i].prize);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        w.EndArray();
        return Reply::envelope("0001", "", buf.GetString());
    }
    if (access != "1") return Reply::envelope("0005", "Unknown access");
    // The request has to name the kind of prize due: "0" on day 3, "1" on day 4.
    if (r.value("PrizeType") != day.prizeType) return Reply::envelope("0005", "Not today's prize");
    // Coins are not kept here: only a chips day moves the balance.
    const long long amount = std::string(day.prizeType) == "1" ? std::stoll(day.prize) : 0;
    // A coins day passes 0, so the day is marked as signed in and the balance comes back
    // unchanged; day 4 adds 5000. A repeat is refused inside credit, since `taken` only feeds the
    // calendar reply.
    return credit(user, "signin", amount, "");
}

Reply FreeChipsPages::gift(const Request& r) {
    std::string user;
    if (!signedBy(r, user)) return Reply::envelope("0005", "signature refused");
    const std::string code = r.value("giftCode");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (code != kGiftCode) return Reply::envelope("0005", "Unknown gift code");
        // Comes after the code test, so an unknown code leaves no entry for the account. This
        // record is separate from the daily takes, so newDay does not make a code usable again.
        if (!gifts_[user].insert(code).second) return Reply::envelope("0005", "This gift code was used");
    }
    const long long balance = server_.balance(user) + kGiftPrize;
    server_.setBalance(user, balance);
    return Reply::envelope("0001", "Gift received: 10,000 chips", totalMoney(balance));
}

} // namespace testserver
