#pragma once
#include <memory>
#include <string>
#include <vector>

#include "testserver/Server.h"

namespace testserver {

// The rating and feedback page "feedback.asp" and the lobby ticker's
// "notice.asp". A feedback type that credits chips (1, 2, 4, 6) needs a valid
// "md5"; types 2 and 4 credit once per account, and the texts of types 1 and 6
// are kept. "notice.asp" changes no state.
class FeedbackPages {
public:
    // Refused: "0009" with its "msg"; Dropped: the connection closes; Silent:
    // the request is never answered.
    enum class Fault { None, Refused, NotJson, Dropped, Silent };

    struct Submission {
        int type = 0;
        std::string userCode, userName, subject, content;
    };

    static std::shared_ptr<FeedbackPages> install(Server& server);

    void setFeedbackFault(Fault fault);
    void setNoticeFault(Fault fault);
    // The notice reply without any line.
    void setNoLines(bool none);
    // The service notice without "serverName".
    void setNoSender(bool none);
    std::vector<Submission> submissions() const;
    // Rate-us credits made (types 2 and 4).
    int credits() const;

    struct State;

private:
    explicit FeedbackPages(Server& server);
    Reply feedback(const Request& r);
    Reply notice(const Request& r);
    void setFault(const char* page, Fault fault, Fault State::*field);

    Server& server_;
    std::shared_ptr<State> state_;
};

} // namespace testserver
