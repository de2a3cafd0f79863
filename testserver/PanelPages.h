#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "testserver/AccountPages.h"
#include "testserver/Server.h"

namespace testserver {

// The player panel's and the friends screen's pages and room messages, with
// seeded players beside the first account: "100235" Alice (online, not a
// friend, invitation code "Q3ALC5"), "100236" Bob (a friend, online, at level
// 1 table "3"), "100237" Dave (asks for the player's friendship) and "100240"
// to "100250" (online; "100240" has invitation code "P8KX41"). Every player
// who has not changed them yet starts with Bob as friend and Dave's request.
//
// "friendInformation.asp", "onlinePeople.asp", "checkFriendsList.asp" and
// "userbaseinfo.asp" need "md5"; "friendInteractive.asp" answers "AccessTpye"
// 0 (like) here and hands every other kind to the handler installed before.
// "userbaseinfo.asp" stores the mood (bigType 3), a name of 1 to 10
// characters of valid UTF-8 that no seed or other account holds (bigType 1)
// and a built-in head picture 1 to 12 (bigType 2); name and head go on the
// account of `accounts`, when given. The room message "CheckUserInfo" answers
// the record of "seeUserCode" with its numeric fields as JSON numbers.
class PanelPages {
public:
    static constexpr const char* kAlice = "100235";
    static constexpr const char* kBob = "100236";
    static constexpr const char* kDave = "100237";
    static constexpr const char* kFirstOnline = "100240";

    static constexpr int kHeadPictures = 12;
    static constexpr size_t kMaxNameLength = 10;

    // The request names a player by "userCode" and carries that player's "md5".
    static bool signedBy(const Server& server, const Request& r);

    static std::shared_ptr<PanelPages> install(Server& server, std::shared_ptr<AccountPages> accounts = nullptr);

    std::string mood(const std::string& userCode) const;
    bool isFriend(const std::string& userCode, const std::string& other) const;
    bool requestPending(const std::string& from, const std::string& to) const;
    // The player's friends (seeded on first use), in code order.
    std::vector<std::string> friendsOf(const std::string& userCode);
    // Answers a pending request from `from` to `to`; false when there is none.
    bool answerRequest(const std::string& from, const std::string& to, bool accept);
    // A seed's name and head code ("player", "3" for others).
    std::string nameOf(const std::string& userCode) const;
    std::string headOf(const std::string& userCode) const;

    struct State;

private:
    PanelPages(Server& server, std::shared_ptr<AccountPages> accounts);
    Reply information(const Request& r);
    Reply interactive(const Request& r);
    Reply friendsList(const Request& r);
    Reply giftList(const Request& r);
    Reply cardList(const Request& r);
    Reply online(const Request& r);
    Reply baseInfo(const Request& r);
    void onMessage(SocketPeer& peer, const rapidjson::Document& frame);
    // `see`'s record as `user` is shown it, in an array of one (state locked).
    void writeRecord(rapidjson::Writer<rapidjson::StringBuffer>& w, const std::string& user, const std::string& see,
                     bool numbers) const;

    Reply rename(const Request& r);
    Reply chooseHead(const Request& r);
    std::string balanceAnd(const std::string& user, const char* key, const std::string& value) const;

    Server& server_;
    std::shared_ptr<AccountPages> accounts_;
    std::shared_ptr<State> state_;
    PageHandler otherInteractive_;
};

} // namespace testserver
