/*
 * Builds what the player menu shows and sends, and reads what comes back, using static functions
 * that keep no state. Outgoing data is made as a JSON document or a form body. Incoming text is
 * checked first and then sorted into a kind or an optional value, so a caller tests that result
 * before using the fields.
 */
#include "game/slot/WallMenu.h"

#include "engine/core/Log.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"

std::vector<int> WallMenu::buttons(bool isFriend, bool likesAllowed) {
    std::vector<int> tags{View, Gift};
    if (!isFriend) tags.push_back(AddFriend);
    if (likesAllowed) tags.push_back(Like);
    return tags;
}

const char* WallMenu::picture(int tag) {
    switch (tag) {
    case View: return "give_btn_view.png";
    case Gift: return "give_btn_gift.png";
    case AddFriend: return "give_btn_add.png";
    case Like: return "give_btn_like.png";
    default: return "";
    }
}

// Both strings are copied into the document's own allocator, so the frame stays valid after the
// arguments are gone.
rapidjson::Document WallMenu::frame(const std::string& type, const std::string& seeUserCode) {
    rapidjson::Document d(rapidjson::kObjectType);
    auto& a = d.GetAllocator();
    d.AddMember("WebType", rapidjson::Value(type.c_str(), static_cast<rapidjson::SizeType>(type.size()), a), a);
    d.AddMember("seeUserCode",
                rapidjson::Value(seeUserCode.c_str(), static_cast<rapidjson::SizeType>(seeUserCode.size()), a), a);
    return d;
}

std::string WallMenu::giftBody(const std::string& userCode, const std::string& seeUserCode,
                               const std::string& signature) {
    FormBody body;
    body.add("userCode", userCode).add("AccessTpye", 1).add("seeUserCode", seeUserCode).add("chanel", 1);
    body.add("md5", signature);
    return body.str();
}

// The reference can point into this reply's own document, so keep the reply alive while reading
// the players.
const rapidjson::Value& WallMenu::GiftReply::players() const { return ReplyRead::getArray(document, "param"); }

// The kind stays NotJson when parsing fails or the root is not an object. A success code alone is
// not enough for Shops: without an array in "param" the reply becomes a Toast carrying its
// message.
WallMenu::GiftReply WallMenu::readGiftReply(const char* data, size_t length) {
    GiftReply r;
    if (!ReplyRead::parse(r.document, data, length) || !r.document.IsObject()) return r;
    const rapidjson::Value* param = ReplyRead::find(r.document, "param");
    if (ReplyRead::isSuccess(r.document) && param && param->IsArray()) {
        r.kind = GiftReply::Kind::Shops;
        return r;
    }
    r.kind = GiftReply::Kind::Toast;
    r.msg = ReplyRead::msg(r.document);
    return r;
}

std::optional<WallMenu::GiveToUser> WallMenu::readGiveToUser(const std::string& text) {
    std::vector<std::string> parts = SlotFunction::separateStr(text, ",");
    // The count is tested before the four parts are indexed; "a,b,c,d" gives from a, to b,
    // giftCode c and prize d.
    if (parts.size() != 4) {
        engine::log("Customs_Wall: a gift text without four fields ignored");
        return std::nullopt;
    }
    return GiveToUser{parts[0], parts[1], parts[2], parts[3]};
}
