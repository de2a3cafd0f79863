#pragma once
#include <memory>
#include <string>
#include <vector>

#include "testserver/Server.h"

namespace testserver {

// The mail box: "mailinfo.asp" lists the signed player's mails and
// "mailOperate.asp" deals one (both need "md5"). Each player is given, on the
// first request, "Welcome" (5,000 chips) and "A gift" (a rose with 2,000
// chips); the first player seen gets mail ids "9001" and "9002", later ones
// fresh ids. The first operation on a mail deals it and credits what it
// holds; a repeated one is refused with "0010", another player's or an
// unknown id with "0011". "TaskLayer.asp" (tag "maillist", "md5" needed)
// lists the player's task messages: one welcome message, or none once
// cleared.
class MailPages {
public:
    static constexpr long long kWelcomeChips = 5000;
    static constexpr long long kGiftChips = 2000;

    static std::shared_ptr<MailPages> install(Server& server);

    // The player's mails are gone: the list answers an empty array.
    void clearMails(const std::string& userCode);
    bool isDealt(const std::string& selfid) const;
    // The task list answers an empty "param" from now on (or its message again).
    void setNoTaskMessages(bool none);
    static constexpr const char* kTaskMessages =
        R"([{"selfid":"51","theme":"Welcome","descript":"Enjoy the tables.","type":"0","isDeal":"0",)"
        R"("issueTime":"2026-12-01","exchCode":"","sendPeople":"System"}])";
    // Operations that dealt a mail.
    int credits() const;

    // A tournament prize of `userCode`, claimed like a mail ("Prize received.")
    // but not listed among the mails. An id already held is left as it is.
    struct Prize {
        std::string selfid;
        long long chips = 0;
        bool dealt = false;
    };
    void addPrize(const std::string& userCode, const std::string& selfid, long long chips, bool dealt);
    std::vector<Prize> prizesOf(const std::string& userCode) const;

    struct State;

private:
    explicit MailPages(Server& server);
    Reply list(const Request& r);
    Reply operate(const Request& r);
    Reply tasks(const Request& r);

    Server& server_;
    std::shared_ptr<State> state_;
};

} // namespace testserver
