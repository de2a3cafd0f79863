#include "testserver/SocialPages.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testserver {
namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

struct Gift {
    const char* type;
    const char* code;
    const char* name;
    const char* money;
    const char* moneyType;
    const char* price;
};
const Gift kGifts[] = {
    {"1", "rose", "Rose", "0", "1", "2"},
    {"0", "chips", "Chips", "10000", "0", "10000"},
};
} // namespace

std::shared_ptr<SocialPages> SocialPages::install(Server& server, std::shared_ptr<AccountPages> accounts) {
    std::shared_ptr<SocialPages> self(new SocialPages(server, std::move(accounts)));
    server.setPageHandler("friendInteractive.asp", [self](const Request& r) { return self->interactive(r); });
    return self;
}

Reply SocialPages::interactive(const Request& r) {
    const std::string user = r.value("userCode");
    if (user.empty() || r.value("md5") != server_.signatureFor(user)) return Reply::envelope("0005", "signature refused");
    const std::string see = r.value("seeUserCode");
    if (r.value("AccessTpye") != "1" || see.empty() || !r.has("chanel"))
        return Reply::envelope("0002", "Nothing to give here");
    const long long second = accounts_ ? accounts_->secondBalance(user) : AccountPages::kStartingSecondBalance;
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartArray();
    w.StartObject();
    w.Key("totalmoney");
    w.String(std::to_string(server_.balance(user)).c_str());
    w.Key("coin");
    w.String(std::to_string(second).c_str());
    w.Key("seeUserCode");
    w.String(see.c_str());
    w.Key("result");
    w.StartArray();
    for (const Gift& g : kGifts) {
        w.StartObject();
        w.Key("giftType");
        w.String(g.type);
        w.Key("giftCode");
        w.String(g.code);
        w.Key("giftName");
        w.String(g.name);
        w.Key("money");
        w.String(g.money);
        w.Key("moneyType");
        w.String(g.moneyType);
        w.Key("giftMoney");
        w.String(g.price);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.EndArray();
    return Reply::envelope("0001", "", buf.GetString());
}

} // namespace testserver
