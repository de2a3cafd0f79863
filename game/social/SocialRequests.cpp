/*
 * Builds the texts that the social screens send: form bodies for the HTTP pages and JSON frames
 * for the room connection. Form builders either start from own() and finish through signedBody(),
 * or chain their fields on an empty FormBody when the order or the keys differ. Room builders
 * chain over Frame, except roomMessage(), which drives the JSON writer directly. Nothing is sent
 * from here and no state is kept: the player's code and key are read from ZQMData at call time, so
 * a body belongs to whoever is signed in at that moment.
 */
#include "game/social/SocialRequests.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cstdlib>

#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/FormBody.h"

namespace {
// Puts the signed-in player's "userCode" first. Builders that start with another field, or that
// send a given code under this key, begin with an empty FormBody instead.
FormBody own() {
    FormBody body;
    body.add("userCode", ZQMData::getInstance()->userCode);
    return body;
}
// Changes the given body in place, so it has to be the last step and run once per body; a second
// call would add "md5" again.
std::string signedBody(FormBody& body) { return body.add("md5", ZQMData::getInstance()->md5key()).str(); }

// One room frame: {"WebType": type, ...}.
class Frame {
public:
    // The constructor opens the object and str() closes it, so str() is called once and last.
    // text() and number() return the same frame, which lets a whole message be one expression on a
    // temporary.
    explicit Frame(const char* type) : w_(buf_) {
        w_.StartObject();
        text("WebType", type);
    }
    Frame& text(const char* key, const std::string& value) {
        w_.Key(key);
        // The explicit length keeps text behind an embedded zero byte. The writer does the
        // escaping, so a quote in a typed chat message cannot end the value early.
        w_.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
        return *this;
    }
    Frame& number(const char* key, long long value) {
        w_.Key(key);
        w_.Int64(value);
        return *this;
    }
    std::string str() {
        w_.EndObject();
        return std::string(buf_.GetString(), buf_.GetSize());
    }

private:
    // Must stay above w_: members are constructed in declaration order, and the writer is handed
    // this buffer in the constructor.
    rapidjson::StringBuffer buf_;
    rapidjson::Writer<rapidjson::StringBuffer> w_;
};
} // namespace

std::string SocialRequests::information(int accessType, const std::string& seeUserCode) {
    FormBody body = own();
    body.add("AccessTpye", accessType).add("seeUserCode", seeUserCode);
    return signedBody(body);
}

std::string SocialRequests::addByInvitation(const std::string& invitationCode) {
    FormBody body = own();
    body.add("AccessTpye", 1).add("username", invitationCode);
    return signedBody(body);
}

std::string SocialRequests::like(const std::string& seeUserCode, const std::string& roomCode) {
    FormBody body = own();
    body.add("AccessTpye", 0).add("seeUserCode", seeUserCode);
    if (!roomCode.empty()) body.add("tablesize", roomCode);
    return signedBody(body);
}

std::string SocialRequests::give(const std::string& seeUserCode) {
    FormBody body = own();
    body.add("AccessTpye", 1).add("seeUserCode", seeUserCode).add("chanel", 1);
    return signedBody(body);
}

std::string SocialRequests::mood(const std::string& shownCode, const std::string& mood) {
    // Not started from own(), because `shownCode` goes under "userCode" and the key would
    // otherwise be added twice.
    FormBody body;
    body.add("userCode", shownCode).add("concise", mood).add("bigType", 3);
    return signedBody(body);
}

// Pages count from zero in steps of ten rows: page 0 asks from row 0, page 3 from row 30.
std::string SocialRequests::friendsPage(const std::string& seeUserCode, int page) {
    FormBody body;
    body.add("seeUserCode", seeUserCode)
        .add("userCode", ZQMData::getInstance()->userCode)
        .add("friendNumMin", page * 10);
    return signedBody(body);
}

std::string SocialRequests::giftsPage(const std::string& seeUserCode, int page) {
    FormBody body;
    return body.add("seeUserCode", seeUserCode).add("giftNumMin", page * 10).str();
}

// The viewed player's code travels under "userCode" here, the key that own() uses for the
// signed-in player.
std::string SocialRequests::cards(const std::string& seeUserCode) {
    FormBody body;
    return body.add("userCode", seeUserCode).str();
}

// Sends only a lower bound, 12 rows per page: page 0 gives 0, page 2 gives 24.
std::string SocialRequests::onlineFirst(int page) {
    FormBody body = own();
    body.add("AccessTpye", 1).add("peopleNumMin", page * 12);
    return signedBody(body);
}

std::string SocialRequests::onlineMore(int page) {
    // Skips the 12 rows of the first page, so page 0 here gives 12 to 23 and page 1 gives 24 to
    // 35. The + 11 below makes each range 12 rows long, with no overlap and no gap between pages.
    const int first = page * 12 + 12;
    FormBody body = own();
    body.add("AccessTpye", 1).add("peopleNumMin", first).add("peopleNumMax", first + 11);
    return signedBody(body);
}

std::string SocialRequests::pendingRequests() {
    FormBody body = own();
    body.add("AccessTpye", 2);
    return signedBody(body);
}

std::string SocialRequests::mailList() {
    FormBody body;
    return body.add("md5", ZQMData::getInstance()->md5key()).add("userCode", ZQMData::getInstance()->userCode).str();
}

std::string SocialRequests::mailOperate(const std::string& selfid) {
    FormBody body;
    return body.add("md5", ZQMData::getInstance()->md5key())
        .add("userCode", ZQMData::getInstance()->userCode)
        .add("selfid", selfid)
        .str();
}

std::string SocialRequests::nickname(const std::string& name) {
    FormBody body;
    return body.add("wantTogetName", name)
        .add("md5", ZQMData::getInstance()->md5key())
        .add("userCode", ZQMData::getInstance()->userCode)
        .add("bigType", 1)
        .str();
}

std::string SocialRequests::headPicture(int number) {
    FormBody body;
    return body.add("bigType", 2)
        .add("md5", ZQMData::getInstance()->md5key())
        .add("userCode", ZQMData::getInstance()->userCode)
        .add("wantTogettouxiang", number)
        .str();
}

std::string SocialRequests::roomMessage(const std::string& type, const std::string& seeUserCode) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("WebType");
    w.String(type.c_str(), static_cast<rapidjson::SizeType>(type.size()));
    w.Key("seeUserCode");
    w.String(seeUserCode.c_str(), static_cast<rapidjson::SizeType>(seeUserCode.size()));
    w.EndObject();
    return buf.GetString();
}

std::string SocialRequests::giveGift(const std::string& seeUserCode, const std::string& giftCode, bool chips,
                                     const std::string& roomCode) {
    FormBody body = own();
    // A chip gift is marked by "chanel" 1 plus "giftType" 1; other gifts send "chanel" 0 and no
    // "giftType" at all.
    if (chips)
        body.add("seeUserCode", seeUserCode).add("AccessTpye", 2).add("giftCode", giftCode).add("chanel", 1).add(
            "giftType", 1);
    else
        body.add("AccessTpye", 2).add("seeUserCode", seeUserCode).add("giftCode", giftCode).add("chanel", 0);
    if (!roomCode.empty()) body.add("tablesize", roomCode);
    return signedBody(body);
}

std::optional<long long> SocialRequests::checkedInt(const std::string& text) {
    // The longest positive long long has 19 digits, so longer text is refused before any
    // conversion.
    if (text.empty() || text.size() > 19) return std::nullopt;
    size_t i = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits; without this test it would pass the loop below and convert to 0.
    if (i == text.size()) return std::nullopt;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    // strtoll reports overflow only through errno and does not clear it on success, so an old
    // ERANGE must be wiped first. "9999999999999999999" passes the length and digit tests and is
    // caught here.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return std::nullopt;
    return value;
}

std::string SocialRequests::sendGifts(const std::string& seeUserCode, const std::string& money,
                                      const std::string& giftCode, int giftType) {
    // A `money` text such as "1,000" fails checkedInt() on its comma and goes out as 0; the frame
    // is built either way.
    return Frame("SendGifts")
        .text("seeUserCode", seeUserCode)
        .number("prizeNumber", checkedInt(money).value_or(0))
        .text("giftCode", giftCode)
        .number("giftType", giftType)
        .str();
}

std::string SocialRequests::checkFriends(int numMin) {
    return Frame("CheckFriends").text("seeUserCode", ZQMData::getInstance()->userCode).number("numMin", numMin).str();
}

std::string SocialRequests::sendFriendsInvite(const std::vector<std::string>& codes) {
    std::string joined;
    for (const std::string& code : codes) {
        if (!SlotFunction::isSafeCode(code)) continue;
        // Testing `joined` rather than the position keeps commas right when codes are skipped:
        // with the first of three refused, the result is "b,c". If none pass, the frame carries an
        // empty "seeUserCode".
        if (!joined.empty()) joined += ',';
        joined += code;
    }
    return Frame("SendFriendsInvite").text("seeUserCode", joined).str();
}

std::string SocialRequests::sendHandleFriend(bool accept, const std::string& seeUserCode) {
    return Frame("SendHandleFriend").number("isAddFriend", accept ? 1 : 0).text("seeUserCode", seeUserCode).str();
}

std::string SocialRequests::sendChat(const std::string& message) { return Frame("SendChat").text("message", message).str(); }

std::string SocialRequests::sendRedPage() { return Frame("SendRedPage").str(); }

std::optional<std::string> SocialRequests::sendGetRedPage(const std::string& giftCode, const std::string& lines,
                                                          const std::string& bet) {
    const auto gift = checkedInt(giftCode), line = checkedInt(lines), stake = checkedInt(bet);
    // All three must convert, as no frame is built with a made-up number. "7", "25" and "100" give
    // giftCode 7, lineNum 25 and betNum 100, written as JSON numbers.
    if (!gift || !line || !stake) return std::nullopt;
    return Frame("SendGetRedPage").number("giftCode", *gift).number("lineNum", *line).number("betNum", *stake).str();
}
