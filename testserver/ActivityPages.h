#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "testserver/MailPages.h"
#include "testserver/Server.h"

namespace testserver {

// The limited-time tournaments: "getLimitActRank.asp" (kinds 0 live list,
// 1 a room's sidebar poll, 2 the player's prizes, 3 a room's reward table;
// signed, read-only) and the room message "TTReward" (the player's result in
// the table's room). No room runs a tournament until a test sets one; a room
// without one answers kind 1 with an empty "param". With the mail pages set,
// each player's prizes are the records "881" (150,000 chips, not collected)
// and "880" (collected), claimed through "mailOperate.asp".
class ActivityPages {
public:
    static constexpr int kDefaultLevel = 4;
    static constexpr long long kPrize = 150000;
    static constexpr long long kJackpot = 5000000;

    static std::shared_ptr<ActivityPages> install(Server& server);
    // Where the prizes are claimed; without it the prize list is empty.
    void setMail(std::shared_ptr<MailPages> mail);

    // A room's tournament: running with `left` of `length` seconds, or over with
    // the player winning place 2 (or losing at place 15).
    void setRunning(int level, int length, int left);
    void setOver(int level, bool won);
    void removeTournament(int level);
    bool hasTournament(int level) const;
    // Whether the room of a level runs a tournament (the wall's "limitIsOpen").
    bool isOpen(const std::string& level) const;

    // Replies of the wrong shape, beyond the server's own faults (codes,
    // bodies, delays, silence): the page's body a bare JSON array, live rows
    // with a "continueTime" of "0", an empty "winList", a "TTReward" result
    // without "score".
    enum class Shape { Normal, Array, ZeroLength, NoPrizes, NoScore };
    void setShape(Shape shape);

    // Follow prompts: each "effects_FBfollow" push offers one, and the player's
    // answer ("prizeNumber" 6 later, 7 followed) is accepted once per prompt.
    // Answers are recorded whatever they hold; none is answered.
    struct FollowAnswer {
        std::string userCode;
        int prizeNumber = -1;  // -1: missing or not a number
        bool accepted = false;
    };
    void offerFollow(const std::string& userCode);    // pushes the prompt
    void followOffered(const std::string& userCode);  // a prompt that went out with a spin answer
    std::vector<FollowAnswer> followAnswers() const;

private:
    struct Tournament {
        int length = 3600, left = 1800;
        bool over = false, won = true;
    };
    explicit ActivityPages(Server& server) : server_(server) {}
    Reply rank(const Request& r);
    void result(SocketPeer& peer);
    // The page's and the result's answers as the shape set makes them.
    Reply shaped(const Request& r);
    std::string shapedResult(const std::string& frame) const;
    void followAnswer(SocketPeer& peer, const rapidjson::Document& frame);
    // The mail pages, after giving a first-seen player the two prize records.
    std::shared_ptr<MailPages> seedPrizes(const std::string& user);

    Server& server_;
    std::shared_ptr<MailPages> mail_;
    mutable std::mutex mutex_;
    std::map<int, Tournament> tournaments_;
    std::set<std::string> seeded_;
    Shape shape_ = Shape::Normal;
    std::map<std::string, int> prompts_;  // offered and not yet answered, by player
    std::vector<FollowAnswer> followAnswers_;
};

} // namespace testserver
