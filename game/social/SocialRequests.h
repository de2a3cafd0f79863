#pragma once
#include <optional>
#include <string>
#include <vector>

// Every form body and room message of the player panel and the friends
// screen, in one place. Bodies that name the signed-in player by "userCode"
// end with its "md5"; the two public reads (gifts, cards) carry none. Values
// go through FormBody, so a server-given or typed value stays one value.
class SocialRequests {
public:
    // How long a popup waits for a room answer before it gives up.
    static constexpr float kAnswerWait = 15.0f;

    static constexpr const char* kInformation = "friendInformation.asp";
    static constexpr const char* kInteractive = "friendInteractive.asp";
    static constexpr const char* kFriendsList = "checkFriendsList.asp";
    static constexpr const char* kGiftList = "chectGiftList.asp";
    static constexpr const char* kCardList = "goldCardList.asp";
    static constexpr const char* kOnline = "onlinePeople.asp";
    static constexpr const char* kBaseInfo = "userbaseinfo.asp";
    static constexpr const char* kMailList = "mailinfo.asp";
    static constexpr const char* kMailOperate = "mailOperate.asp";
    static constexpr const char* kAddFriendMessage = "SendUserAddFriend";
    static constexpr const char* kLikeMessage = "SendUserClickLike";

    // "friendInformation.asp": 0 record, 1 add, 2 accept, 3 remove, 4 join, 5 refuse.
    static std::string information(int accessType, const std::string& seeUserCode);
    // "friendInformation.asp" 1 by a typed invitation code.
    static std::string addByInvitation(const std::string& invitationCode);
    // "friendInteractive.asp" 0; the room code only when not empty.
    static std::string like(const std::string& seeUserCode, const std::string& roomCode);
    // "friendInteractive.asp" 1, the gift shop.
    static std::string give(const std::string& seeUserCode);
    // "userbaseinfo.asp" bigType 3; `shownCode` is the own panel's code.
    static std::string mood(const std::string& shownCode, const std::string& mood);
    // "checkFriendsList.asp" from row page x 10.
    static std::string friendsPage(const std::string& seeUserCode, int page);
    // "chectGiftList.asp" from row page x 10 (public).
    static std::string giftsPage(const std::string& seeUserCode, int page);
    // "goldCardList.asp" (public).
    static std::string cards(const std::string& seeUserCode);
    // "onlinePeople.asp" 1: the first page ("onlion") and further pages ("more").
    static std::string onlineFirst(int page);
    static std::string onlineMore(int page);
    // "onlinePeople.asp" 2: the requests waiting for an answer.
    static std::string pendingRequests();
    // "mailinfo.asp": the signed player's mails.
    static std::string mailList();
    // "mailOperate.asp" on one mail: the same body marks it read ("enable") and
    // receives its attachment ("getgold"; the activity prizes claim with it too).
    static std::string mailOperate(const std::string& selfid);
    // "userbaseinfo.asp" bigType 1: the typed name, encoded once.
    static std::string nickname(const std::string& name);
    // "userbaseinfo.asp" bigType 2: a built-in head picture by number.
    static std::string headPicture(int number);
    // {"WebType": type, "seeUserCode": code}.
    static std::string roomMessage(const std::string& type, const std::string& seeUserCode);

    // "friendInteractive.asp" 2, a gift in the lobby; the room code only when not empty.
    static std::string giveGift(const std::string& seeUserCode, const std::string& giftCode, bool chips,
                                const std::string& roomCode);
    // A decimal integer text, or nothing (empty, signs other than a leading
    // "-", other characters, out of range).
    static std::optional<long long> checkedInt(const std::string& text);

    // Room frames, each through the JSON writer with the types the server reads.
    // "prizeNumber" is `money` read as a checked integer, 0 when it is not one.
    static std::string sendGifts(const std::string& seeUserCode, const std::string& money, const std::string& giftCode,
                                 int giftType);
    static std::string checkFriends(int numMin);
    // Only codes that pass SlotFunction::isSafeCode are joined.
    static std::string sendFriendsInvite(const std::vector<std::string>& codes);
    static std::string sendHandleFriend(bool accept, const std::string& seeUserCode);
    static std::string sendChat(const std::string& message);
    static std::string sendRedPage();
    // Nothing when the gift code, lines or bet is not a checked integer.
    static std::optional<std::string> sendGetRedPage(const std::string& giftCode, const std::string& lines,
                                                     const std::string& bet);
};
