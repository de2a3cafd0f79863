/*
 * Keeps every player's mails and prizes in one map and answers three pages from it: the mail list,
 * the dealing of one mail and the task messages. Each page checks the signature first, then works
 * under the state's mutex. Listing and dealing both seed a player who is not yet known, so either
 * may come first. Prizes share the map and the dealing path with ordinary mails but are left out
 * of the list. Dealing marks the entry under the lock and then adds its chips to the balance the
 * server holds.
 */
#include "testserver/MailPages.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "testserver/PanelPages.h"

namespace testserver {
namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The seeding code fills the text fields by position, so their order here has to match the
// initialisers in seed().
struct Mail {
    std::string selfid, owner, theme, descript, prieCode, issueTime, sendPeople;
    long long chips = 0;
    bool dealt = false;
    bool prize = false;  // a tournament prize: claimed here, listed by the tournament page
};

void str(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

bool signedBy(const Server& server, const Request& r) { return PanelPages::signedBy(server, r); }
} // namespace

struct MailPages::State {
    mutable std::mutex mutex;
    std::map<std::string, Mail> mails;  // by selfid
    std::set<std::string> seeded;       // players given their mails
    // One counter serves all players: the first seeded gets 9001 and 9002, the next 9003 and 9004.
    int nextId = 9001;
    int credits = 0;
    bool noTasks = false;

    void seed(const std::string& user) {
        // insert() reports whether the name is new, so a second call changes nothing and dealt
        // mails are not handed out again.
        if (!seeded.insert(user).second) return;
        Mail welcome{std::to_string(nextId++), user, "Welcome", "Here are 5,000 chips", "0", "2024-05-01", "System"};
        welcome.chips = kWelcomeChips;
        Mail gift{std::to_string(nextId++), user, "A gift", "Bob sent you a rose", "rose", "2024-05-02", "Bob"};
        gift.chips = kGiftChips;
        mails[welcome.selfid] = welcome;
        mails[gift.selfid] = gift;
    }
};

MailPages::MailPages(Server& server) : server_(server), state_(std::make_shared<State>()) {}

std::shared_ptr<MailPages> MailPages::install(Server& server) {
    // The constructor is private, so make_shared cannot reach it. The handlers hold copies of this
    // pointer, which keeps the pages alive as long as the server keeps the handlers.
    std::shared_ptr<MailPages> self(new MailPages(server));
    server.setPageHandler("mailinfo.asp", [self](const Request& r) { return self->list(r); });
    server.setPageHandler("mailOperate.asp", [self](const Request& r) { return self->operate(r); });
    server.setPageHandler("TaskLayer.asp", [self](const Request& r) { return self->tasks(r); });
    return self;
}

void MailPages::clearMails(const std::string& userCode) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Marking the player as seeded stops a later request from bringing the two starting mails
    // back. The erase below also takes the player's prizes.
    state_->seeded.insert(userCode);
    std::erase_if(state_->mails, [&](const auto& entry) { return entry.second.owner == userCode; });
}

bool MailPages::isDealt(const std::string& selfid) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->mails.find(selfid);
    return it != state_->mails.end() && it->second.dealt;
}

int MailPages::credits() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->credits;
}

void MailPages::addPrize(const std::string& userCode, const std::string& selfid, long long chips, bool dealt) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    Mail m;
    m.selfid = selfid;
    m.owner = userCode;
    m.chips = chips;
    m.dealt = dealt;
    m.prize = true;
    // emplace() leaves an existing entry alone, so adding a prize again cannot reset its dealt
    // mark.
    state_->mails.emplace(selfid, m);
}

std::vector<MailPages::Prize> MailPages::prizesOf(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::vector<Prize> out;
    for (const auto& [id, m] : state_->mails)
        if (m.prize && m.owner == userCode) out.push_back({m.selfid, m.chips, m.dealt});
    return out;
}

void MailPages::setNoTaskMessages(bool none) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->noTasks = none;
}

Reply MailPages::tasks(const Request& r) {
    if (!signedBy(server_, r)) return Reply::envelope("0005", "signature refused");
    std::lock_guard<std::mutex> lock(state_->mutex);
    return Reply::envelope("0001", "", state_->noTasks ? "[]" : kTaskMessages);
}

Reply MailPages::list(const Request& r) {
    if (!signedBy(server_, r)) return Reply::envelope("0005", "signature refused");
    const std::string user = r.value("userCode");
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartArray();
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->seed(user);
        // The map is ordered by id as text, so "10000" would be listed before "9001".
        for (const auto& [id, m] : state_->mails) {
            if (m.owner != user || m.prize) continue;
            w.StartObject();
            str(w, "theme", m.theme);
            str(w, "selfid", m.selfid);
            str(w, "descript", m.descript);
            str(w, "prieCode", m.prieCode);
            str(w, "isDeal", m.dealt ? "1" : "0");
            str(w, "issueTime", m.issueTime);
            str(w, "exchCode", "");
            str(w, "sendPeople", m.sendPeople);
            w.EndObject();
        }
    }
    w.EndArray();
    return Reply::envelope("0001", "", buf.GetString());
}

Reply MailPages::operate(const Request& r) {
    if (!signedBy(server_, r)) return Reply::envelope("0005", "signature refused");
    const std::string user = r.value("userCode");
    long long credit = 0;
    bool prize = false;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Seeding here lets a player deal a mail without having asked for the list.
        state_->seed(user);
        auto it = state_->mails.find(r.value("selfid"));
        // Only the signed player's own mail, each paid once.
        if (it == state_->mails.end() || it->second.owner != user) return Reply::envelope("0011", "No such mail");
        if (it->second.dealt) return Reply::envelope("0010", "Already received");
        // The mark is set under the same lock as the test above, so of two simultaneous requests
        // for one mail only one gets past this point.
        it->second.dealt = true;
        credit = it->second.chips;
        prize = it->second.prize;
        ++state_->credits;
    }
    // The server is called after the lock is released. A player with 1,000 chips who deals the
    // welcome mail is told 6,000.
    const long long balance = server_.balance(user) + credit;
    server_.setBalance(user, balance);
    return Reply::envelope("0001", prize ? "Prize received." : "Gift received",
                           "[{\"totalMoney\":\"" + std::to_string(balance) + "\"}]");
}

} // namespace testserver
