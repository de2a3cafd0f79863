#include "game/social/SocialRequests.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "game/framework/ZQMData.h"
#include "game/framework/net/FormBody.h"

namespace {
FormBody own() {
    FormBody body;
    body.add("userCode", ZQMData::getInstance()->userCode);
    return body;
}
std::string signedBody(FormBody& body) { return body.add("md5", ZQMData::getInstance()->md5key()).str(); }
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
    FormBody body;
    body.add("userCode", shownCode).add("concise", mood).add("bigType", 3);
    return signedBody(body);
}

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

std::string SocialRequests::cards(const std::string& seeUserCode) {
    FormBody body;
    return body.add("userCode", seeUserCode).str();
}

std::string SocialRequests::onlineFirst(int page) {
    FormBody body = own();
    body.add("AccessTpye", 1).add("peopleNumMin", page * 12);
    return signedBody(body);
}

std::string SocialRequests::onlineMore(int page) {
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
