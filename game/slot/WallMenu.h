#pragma once
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

// The menu on a seated player (view, gift, add friend, like) without nodes:
// its buttons, the socket frames and the gift-shop request it sends, the
// gift-shop reply, and the "N_GIVETOUSER" text of the gift popups.
class WallMenu {
public:
    enum Tag { Like = 1, AddFriend = 2, Gift = 3, View = 4 };
    static constexpr const char* kGiftPage = "friendInteractive.asp";
    static constexpr const char* kGiftTag = "give";

    // Button tags, top to bottom as added.
    static std::vector<int> buttons(bool isFriend, bool likesAllowed);
    static const char* picture(int tag);

    // {"WebType":type,"seeUserCode":code}.
    static rapidjson::Document frame(const std::string& type, const std::string& seeUserCode);
    // The gift-shop request for a seated player, signed ("md5" last).
    static std::string giftBody(const std::string& userCode, const std::string& seeUserCode,
                                const std::string& signature);

    struct GiftReply {
        enum class Kind { NotJson, Shops, Toast };
        Kind kind = Kind::NotJson;
        rapidjson::Document document;
        std::string msg;
        // The players to open a gift shop for ("param"), with Kind::Shops.
        const rapidjson::Value& players() const;
    };
    static GiftReply readGiftReply(const char* data, size_t length);

    // "from,to,giftCode,prize"; anything but four fields is no gift.
    struct GiveToUser {
        std::string from, to, giftCode, prize;
    };
    static std::optional<GiveToUser> readGiveToUser(const std::string& text);
};
