#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "testserver/AccountPages.h"
#include "testserver/Server.h"

namespace testserver {

class PanelPages;
class SlotRoom;
class SpinHandlers;

// The gift shop's pages and the table's social room messages.
//
// "friendInteractive.asp" (signed: "userCode" and its "md5"): AccessTpye 1 the
// gift-shop record for "seeUserCode" (the giver's balances and three offers,
// every value a string: chips "chips10k", featured "rose", featured "ghost"
// without an icon layout); AccessTpye 2 "givegift", priced by the server's own
// offer from the giver's chips or second balance.
//
// Room messages, the sender always the connection's player: "SendGifts",
// "CheckFriends" (the sender's friends from PanelPages, plus "100238" Eve,
// who may not be invited), "SendFriendsInvite", "SendHandleFriend" (a pending
// request needed), "SendChat" (echoed to every socket), "SendRedPage" (the
// sender's last spin must have granted one) and "SendGetRedPage" (one catch
// per player at a table with an open envelope, none by its sender).
class SocialPages {
public:
    static constexpr const char* kEve = "100238";
    static constexpr long long kEnvelopePrize = 500;

    static std::shared_ptr<SocialPages> install(Server& server, std::shared_ptr<AccountPages> accounts = nullptr,
                                                std::shared_ptr<PanelPages> panel = nullptr,
                                                std::shared_ptr<SpinHandlers> spins = nullptr);

    // The friends and requests, when installed after this page.
    void setPanel(const std::shared_ptr<PanelPages>& panel) { panel_ = panel; }
    // The room's tables: gifts and envelopes are heard by the others at the
    // sender's table, and an envelope belongs to the table the room seated it at.
    void setRoom(const std::shared_ptr<SlotRoom>& room) { room_ = room; }
    // An envelope from `sender` opens at a table, as a pushed one would.
    void openEnvelope(const std::string& level, const std::string& table, const std::string& sender);
    // The catch answer leaves "totalMoney" out (a fault).
    void setCatchWithoutTotal(bool on);
    // Frames "SendChat" echoed so far.
    int chats() const;

private:
    SocialPages(Server& server, std::shared_ptr<AccountPages> accounts, std::shared_ptr<PanelPages> panel,
                std::shared_ptr<SpinHandlers> spins)
        : server_(server), accounts_(std::move(accounts)), panel_(panel), spins_(spins) {}
    Reply interactive(const Request& r);
    Reply giveGift(const Request& r);
    // Moves one gift by the server's own offer: "" when given, else the refusal code.
    std::string give(const std::string& user, const std::string& see, const std::string& giftCode);
    void onMessage(SocketPeer& peer, const rapidjson::Document& frame);
    // (level, table) of the player: the room's seat, else the connection's path.
    std::pair<std::string, std::string> tableOf(const std::string& user, const JoinInfo& join) const;
    long long second(const std::string& user) const;
    void setSecond(const std::string& user, long long value);

    struct Envelope {
        std::string sender;
        std::set<std::string> caught;
    };

    Server& server_;
    std::shared_ptr<AccountPages> accounts_;
    // Weak: the pages hand each other their page handlers, which hold them.
    std::weak_ptr<PanelPages> panel_;
    std::weak_ptr<SpinHandlers> spins_;
    std::weak_ptr<SlotRoom> room_;
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Envelope> envelopes_;  // by (level, table)
    std::map<std::string, long long> seconds_;  // second balances without an account
    PageHandler otherInteractive_;
    bool catchWithoutTotal_ = false;
    int chats_ = 0;
};

} // namespace testserver
