#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "testserver/Server.h"

namespace testserver {

// The shop's list "rollQianShu.asp" (type "0": the packs, "1": the VIP
// standing) and the offline chips "freeMoney.asp" (type "0": the amount, "1":
// credit it once; without "type": the free-chips list), both signed ("userCode" and its "md5"); and the room
// messages "SetOpenProp" and "OtherOpenProp", recorded with no answer.
// Close, silence and non-JSON come from the server's page faults; the per-type
// faults are set here.
class EconomyPages {
public:
    struct Options {
        std::set<std::string> closeShopTypes;   // these shop types drop the connection
        std::set<std::string> refuseShopTypes;  // {"code":"0009","msg":"Shop closed"}
        bool nineGoods = false;                 // the pack list has nine packs
        bool offlineWithoutCode = false;        // "freeMoney.asp" answers an object without "code"
    };

    static std::shared_ptr<EconomyPages> install(Server& server);
    void set(const Options& options);
    // The chips an account earned while away, until collected (the lobby's "offlineMoney").
    void setOfflineAmount(std::function<int()> amount);
    // Answers the bodies of "freeMoney.asp" without "type" (the free-chips list).
    void setFreeChipsList(PageHandler list);
    // The prop switch messages received so far ("SetOpenProp", "OtherOpenProp"), as text.
    std::vector<std::string> propMessages() const;

private:
    explicit EconomyPages(Server& server) : server_(server) {}
    Reply shop(const Request& r);
    Reply offline(const Request& r);

    Server& server_;
    mutable std::mutex mutex_;
    Options options_;
    std::function<int()> offlineAmount_;
    PageHandler freeChipsList_;
    std::set<std::string> collected_;
    std::vector<std::string> propMessages_;
};

} // namespace testserver
