/*
 * Answers the shop list and the offline-chips page, and records two room messages as text. The
 * handlers that install registers hold weak pointers, so the caller has to keep the returned
 * object alive; once it is gone, both pages drop the connection and the messages are ignored. One
 * mutex guards the options, the callbacks, the collected accounts and the recorded messages, while
 * balances and signatures come from the server.
 */
#include "testserver/EconomyPages.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {

namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The amounts are text because writePack sends them as JSON strings, not numbers.
struct Pack {
    const char* money;
    const char* gold;
    const char* nowGold;
    const char* shopMore;
    const char* vip;
    const char* coins;
    const char* code;
};

// The packs the purchase servlet's catalogue credits.
constexpr Pack kPacks[] = {
    {"0.99", "20000", "40000", "1", "10", "0", "chips_099"},
    {"4.99", "60000", "180000", "2", "50", "5", "chips_499"},
    {"9.99", "300000", "300000", "0", "100", "0", "chips_999"},
};

void writePack(Writer& w, const Pack& p) {
    w.StartObject();
    // The first entry names std::pair so that the element type can be deduced; the braced entries
    // convert to it.
    for (auto [key, value] : {std::pair{"money", p.money}, {"goldMoney", p.gold}, {"nowGoldMoney", p.nowGold},
                              {"shopMore", p.shopMore}, {"vipIntegral", p.vip}, {"coins", p.coins},
                              {"mmCode", p.code}}) {
        w.Key(key);
        w.String(value);
    }
    w.EndObject();
}
} // namespace

std::shared_ptr<EconomyPages> EconomyPages::install(Server& server) {
    std::shared_ptr<EconomyPages> pages(new EconomyPages(server));
    std::weak_ptr<EconomyPages> self = pages;
    server.setPageHandler("rollQianShu.asp", [self](const Request& r) {
        auto p = self.lock();
        return p ? p->shop(r) : Reply::dropped();
    });
    server.setPageHandler("freeMoney.asp", [self](const Request& r) {
        auto p = self.lock();
        return p ? p->offline(r) : Reply::dropped();
    });
    for (const char* type : {"SetOpenProp", "OtherOpenProp"})
        server.setMessageHandler(type, [self](SocketPeer&, const rapidjson::Document& frame) {
            auto p = self.lock();
            if (!p) return;
            rapidjson::StringBuffer buf;
            rapidjson::Writer<rapidjson::StringBuffer> w(buf);
            // The parsed frame is written out again, so the stored text is compact JSON whatever
            // spacing the sender used.
            frame.Accept(w);
            std::lock_guard<std::mutex> lock(p->mutex_);
            p->propMessages_.emplace_back(buf.GetString());
        });
    return pages;
}

void EconomyPages::set(const Options& options) {
    std::lock_guard<std::mutex> lock(mutex_);
    options_ = options;
}

void EconomyPages::setOfflineAmount(std::function<int()> amount) {
    std::lock_guard<std::mutex> lock(mutex_);
    offlineAmount_ = std::move(amount);
}

void EconomyPages::setFreeChipsList(PageHandler list) {
    std::lock_guard<std::mutex> lock(mutex_);
    freeChipsList_ = std::move(list);
}

std::vector<std::string> EconomyPages::propMessages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return propMessages_;
}

Reply EconomyPages::shop(const Request& r) {
    const std::string user = r.value("userCode");
    if (user.empty() || r.value("md5") != server_.signatureFor(user)) return Reply::envelope("0005", "signature refused");
    const std::string type = r.value("shoptype");
    Options o;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied under the lock, so one request sees one set of options even if set runs while the
        // reply is built.
        o = options_;
    }
    if (o.closeShopTypes.count(type)) return Reply::dropped();
    if (o.refuseShopTypes.count(type)) return Reply::envelope("0009", "Shop closed");
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartArray();
    w.StartObject();
    if (type == "1") {
        w.Key("VIPLevel");
        w.String("1");
        w.Key("VIPExperience");
        w.String("1200");
    } else {
        w.Key("totalMoney");
        w.String(std::to_string(server_.balance(user)).c_str());
        w.Key("recharge");
        w.StartArray();
        const int count = o.nineGoods ? 9 : 3;
        // The index wraps over the three packs: with nine goods, i = 4 gives 4 % 3 = 1, the "4.99"
        // pack, and each pack appears three times.
        for (int i = 0; i < count; ++i) writePack(w, kPacks[i % 3]);
        w.EndArray();
    }
    w.EndObject();
    w.EndArray();
    return Reply::envelope("0001", "", buf.GetString());
}

Reply EconomyPages::offline(const Request& r) {
    if (!r.has("type")) {
        PageHandler list;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            list = freeChipsList_;
        }
        // Called after the lock is released, so the list handler may call back into this object
        // without a deadlock.
        return list ? list(r) : Reply::envelope("0005", "no free chips here");
    }
    const std::string user = r.value("userCode");
    if (user.empty() || r.value("md5") != server_.signatureFor(user)) return Reply::envelope("0005", "signature refused");
    const std::string type = r.value("type");
    long long amount = 0;
    bool noCode = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        noCode = options_.offlineWithoutCode;
        // The callback runs with the mutex held, so it must not call methods of this object that
        // lock it. An account that has collected, or a missing callback, leaves the amount at 0.
        if (!collected_.count(user) && offlineAmount_) amount = offlineAmount_();
        // Marked under the same lock as the check above, so two collects at once cannot both get
        // the amount. The mark is set even when the amount is 0. With offlineWithoutCode nothing
        // is marked or credited, so the account can still collect once the option is off.
        if (type == "1" && !noCode) collected_.insert(user);
    }
    if (noCode) return Reply::raw(200, R"({"msg":"","param":[]})", "application/json");
    // With a balance of 1000 and 500 earned, type "1" answers 1500 and 500, and a repeat answers
    // 1500 and 0.
    if (type == "1") server_.setBalance(user, server_.balance(user) + amount);
    const std::string param = "[{\"totalMoney\":" + std::to_string(server_.balance(user)) +
                              ",\"offlineMoney\":" + std::to_string(amount) + "}]";
    return Reply::envelope("0001", "", param);
}

} // namespace testserver
