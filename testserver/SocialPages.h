#pragma once
#include <memory>
#include <string>

#include "testserver/AccountPages.h"
#include "testserver/Server.h"

namespace testserver {

// The social pages. "friendInteractive.asp" with "AccessTpye" 1 (signed:
// "userCode" and its "md5") answers the gift shop for "seeUserCode": the
// giver's balances and the gifts on offer, every value a string.
class SocialPages {
public:
    static std::shared_ptr<SocialPages> install(Server& server, std::shared_ptr<AccountPages> accounts = nullptr);

private:
    SocialPages(Server& server, std::shared_ptr<AccountPages> accounts)
        : server_(server), accounts_(std::move(accounts)) {}
    Reply interactive(const Request& r);

    Server& server_;
    std::shared_ptr<AccountPages> accounts_;
};

} // namespace testserver
