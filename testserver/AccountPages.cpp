/*
 * Serves the login and purchase pages from an in-memory account table. A login maps the device
 * code to a user code, takes a copy of that account and writes it out as JSON. A verification
 * checks both signatures, credits the product under the state lock, runs the grant callbacks after
 * releasing it, and then answers. Chip balances live in the server; the rest of an account lives
 * in the shared state, which one non-recursive mutex guards.
 */
#include "testserver/AccountPages.h"

#include <mutex>
#include <set>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/services/Settings.h"

namespace testserver {

// Lookup takes two steps, device code to user code and user code to account. An account can also
// exist without a device, since storing a name or head code creates one.
struct AccountPages::State {
    struct Account {
        std::string userCode;
        std::string userName = "player";
        std::string headCode = "3";
        bool nameStored = false;  // a stored name outlives what a login sends
        int vipLevel = kStartingVip;
        long long secondBalance = kStartingSecondBalance;
    };
    mutable std::mutex mutex;
    std::map<std::string, std::string> byDevice;  // mobile code -> user code
    std::map<std::string, Account> accounts;      // by user code
    // Order ids are shared by all accounts, so an id credited for one player credits nothing for
    // another.
    std::set<std::string> creditedOrders;
    // The first device gets "100234", the next "100235"; the counter only rises, so no code is
    // dealt twice.
    int nextUserCode = 100234;
    bool twoLoginElements = false;
    int dropsAfterCredit = 0;
    long long startingChips = kStartingChips;
    std::function<void(const std::string&, int)> propGrant;
    std::function<void(const std::string&, int)> lobbySpinGrant;
};

namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

std::string base64(const unsigned char* bytes, size_t size) {
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends. A 32-byte digest needs 44 characters and a 45-byte buffer; the call
    // returns 44 and the resize cuts the NUL off.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(size));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Adds a key to the object the caller has open, so it must run between StartObject and EndObject.
void writeRooms(Writer& w) {
    w.Key("checkpoint");
    w.StartArray();
    for (int level = 1; level <= AccountPages::kRoomLevels; ++level) {
        w.StartObject();
        w.Key("needMoney");
        // Level 1 is free to enter, level 2 needs 20000 and level 14 needs 140000. Levels 13 and
        // 14 are the VIP rooms.
        w.Int64(level == 1 ? 0 : 10000LL * level);
        w.Key("isVip");
        w.Int(level >= 13 ? 1 : 0);
        w.Key("isLock");
        w.Int(0);
        w.Key("freeNum");
        w.Int(level == 2 ? 5 : 0);
        w.Key("minBase");
        w.Int(100 * level);
        w.Key("lineNum");
        w.Int(25);
        w.EndObject();
    }
    w.EndArray();
}

// Both signature checks, unreadable purchase data and an unknown product share this answer, so the
// client cannot tell which one failed.
Reply refused() { return Reply::envelope("0008", "Purchase could not be verified", "[]"); }
} // namespace

// The initialisers are positional: chips, VIP levels, prop, lobby spins, coins. "chips_499" thus
// gives 180000 chips, no prop and 5 coins. Prop 0 would count as a real prop, so "no prop" has to
// be written as -1 when later fields follow.
const std::map<std::string, AccountPages::Product>& AccountPages::catalogue() {
    static const std::map<std::string, Product> products{
        {"offer_499", {100000, 1, -1}},
        {"offer_prop_199", {50000, 0, 3}},
        {"fruit_099", {20000, 0, -1, 1}},
        {"chips_999", {300000, 1, -1}},
        {"chips_099", {20000, 0, -1}},
        {"chips_499", {180000, 0, -1, 0, 5}},
        {"prop_offer_5", {1234567, 0, 5, 0, 10}},
        {"nomoney_199", {80000, 0, -1}},
        {"limited_499", {150000, 0, -1}},
        {"promo_299", {60000, 0, -1}},
    };
    return products;
}

std::string AccountPages::signPurchase(const std::string& data, const std::string& key) {
    // Sized for the largest digest OpenSSL has; SHA-256 fills 32 bytes and sets the length to
    // that.
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), mac, &length);
    return base64(mac, length);
}

AccountPages::AccountPages(Server& server, std::string storeKey)
    : server_(server), storeKey_(std::move(storeKey)), state_(std::make_shared<State>()) {}

std::shared_ptr<AccountPages> AccountPages::install(Server& server, const std::string& storeKey) {
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<AccountPages> pages(
        new AccountPages(server, storeKey.empty() ? engine::Settings::get().storeKey() : storeKey));
    // Each handler holds a shared pointer, so the pages live as long as the server keeps the
    // handlers, even if the caller drops the result. The pages refer back to the server by plain
    // reference, so it must outlive them.
    server.setPageHandler("userender.asp", [pages](const Request& r) { return pages->login(r); });
    server.setPageHandler("goolgepay/servlet/paygoole", [pages](const Request& r) { return pages->verify(r); });
    return pages;
}

void AccountPages::setTwoLoginElements(bool on) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->twoLoginElements = on;
}

void AccountPages::dropAfterCredit(int times) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->dropsAfterCredit = times;
}

// Only looks up; unlike openAccount it never creates an account.
std::string AccountPages::userCodeFor(const std::string& mobileCode) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->byDevice.find(mobileCode);
    return it == state_->byDevice.end() ? "" : it->second;
}

// An account starts at level 1, so 0 marks an unknown user code.
int AccountPages::vipLevel(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->accounts.find(userCode);
    return it == state_->accounts.end() ? 0 : it->second.vipLevel;
}

long long AccountPages::secondBalance(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->accounts.find(userCode);
    return it == state_->accounts.end() ? 0 : it->second.secondBalance;
}

void AccountPages::setSecondBalance(const std::string& userCode, long long value) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->accounts.find(userCode);
    if (it != state_->accounts.end()) it->second.secondBalance = value;
}

void AccountPages::setPropGrant(std::function<void(const std::string&, int)> grant) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->propGrant = std::move(grant);
}

void AccountPages::setLobbySpinGrant(std::function<void(const std::string&, int)> grant) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->lobbySpinGrant = std::move(grant);
}

// The comparison is exact and covers names from logins and the default "player" too, so "player"
// is refused while another account still bears it. Storing one's own name again succeeds.
bool AccountPages::setUserName(const std::string& userCode, const std::string& name) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const auto& [code, account] : state_->accounts)
        if (code != userCode && account.userName == name) return false;
    // Creates the account when the code is new, without linking a device or setting a chip
    // balance.
    State::Account& a = state_->accounts[userCode];
    a.userCode = userCode;
    a.userName = name;
    a.nameStored = true;
    return true;
}

std::string AccountPages::userName(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->accounts.find(userCode);
    return it == state_->accounts.end() ? "" : it->second.userName;
}

std::string AccountPages::storedName(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->accounts.find(userCode);
    return it == state_->accounts.end() || !it->second.nameStored ? "" : it->second.userName;
}

void AccountPages::setHeadCode(const std::string& userCode, const std::string& headCode) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    State::Account& a = state_->accounts[userCode];
    a.userCode = userCode;
    a.headCode = headCode;
}

std::string AccountPages::headCode(const std::string& userCode) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->accounts.find(userCode);
    return it == state_->accounts.end() ? "" : it->second.headCode;
}

int AccountPages::creditedOrders() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return static_cast<int>(state_->creditedOrders.size());
}

// The caller must hold the state lock; taking it here again would deadlock. The server's balance
// is set under that lock, so setBalance must not call back into these pages.
std::string AccountPages::accountOf(const std::string& device) {
    auto found = state_->byDevice.find(device);
    if (found != state_->byDevice.end()) return found->second;
    State::Account made;
    made.userCode = std::to_string(state_->nextUserCode++);
    state_->byDevice[device] = made.userCode;
    state_->accounts[made.userCode] = made;
    server_.setBalance(made.userCode, state_->startingChips);
    return made.userCode;
}

// Accounts that already exist keep their balance.
void AccountPages::setStartingChips(long long chips) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->startingChips = chips;
}

std::string AccountPages::openAccount(const std::string& mobileCode) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return accountOf(mobileCode);
}

// The account is copied under the lock and the JSON is written from the copy, so other requests
// wait only for the lookup.
Reply AccountPages::login(const Request& r) {
    State::Account account;
    bool two = false;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        State::Account& a = state_->accounts[accountOf(r.value("mobileCode"))];
        // A name sent at login replaces the current one only until a name is stored, and it is not
        // checked against other accounts. An empty one changes nothing.
        if (!a.nameStored && r.has("userName") && !r.value("userName").empty()) a.userName = r.value("userName");
        account = a;
        two = state_->twoLoginElements;
    }
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartArray();
    if (two) {
        w.StartObject();
        w.Key("userCode");
        // Below the first dealt code, 100234, so it never matches an account made for a device.
        w.String("100001");
        w.EndObject();
    }
    w.StartObject();
    w.Key("userCode");
    w.String(account.userCode.c_str());
    w.Key("userName");
    w.String(account.userName.c_str());
    w.Key("touxingCode");
    w.String(account.headCode.c_str());
    w.Key("level");
    w.Int(5);
    w.Key("totalMoney");
    // Read after the lock is released, so it can be newer than the VIP level and second balance
    // beside it.
    w.Int64(server_.balance(account.userCode));
    w.Key("telphoneSum");
    w.Int64(account.secondBalance);
    w.Key("vipLevel");
    w.Int(account.vipLevel);
    w.Key("lastEmpiricValue");
    w.Int(340);
    w.Key("totalLevelValue");
    w.Int(1000);
    w.Key("invitationCode");
    w.String("K7Q2P9");
    w.Key("isFirst");
    w.Int(0);
    w.Key("isFristFeedback");
    w.Int(1);
    writeRooms(w);
    w.Key("offlineMoney");
    w.Int(0);
    w.Key("isShwoSign");
    w.Int(0);
    w.EndObject();
    w.EndArray();
    return Reply::envelope("0001", "", buf.GetString());
}

Reply AccountPages::verify(const Request& r) {
    const std::string userCode = r.value("userCode");
    const std::string data = r.value("purchaseData");
    const std::string signature = r.value("dataSignature");
    // The store signature covers only the purchase data; this hash is what ties the user code to
    // it.
    if (r.value("md5") != md5Hex(userCode + signature + server_.signingKey())) return refused();
    // Computed over the data exactly as received. Parsing and rewriting the JSON first could
    // change its bytes and break the match.
    if (signature != signPurchase(data, storeKey_)) return refused();

    rapidjson::Document purchase;
    purchase.Parse(data.data(), data.size());
    // The order of the tests matters: RapidJSON's operator[] asserts on a missing member, so
    // HasMember must come first.
    if (purchase.HasParseError() || !purchase.IsObject() || !purchase.HasMember("orderId") ||
        !purchase["orderId"].IsString() || !purchase.HasMember("productId") || !purchase["productId"].IsString())
        return refused();
    const std::string order = purchase["orderId"].GetString();
    auto product = catalogue().find(purchase["productId"].GetString());
    if (product == catalogue().end()) return refused();

    State::Account account;
    bool drop = false;
    bool granted = false;
    std::function<void(const std::string&, int)> grant;
    std::function<void(const std::string&, int)> spinGrant;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        auto it = state_->accounts.find(userCode);
        // Comes before the order is recorded, so an order refused here can still be credited
        // later.
        if (it == state_->accounts.end()) return Reply::envelope("0007", "Unknown account", "[]");
        // The insert tests and marks the order in one step under the lock, so two simultaneous
        // copies credit once. For "offer_499", a new account goes from 125000 to 225000 chips and
        // from VIP 1 to 2.
        if (state_->creditedOrders.insert(order).second) {
            server_.setBalance(userCode, server_.balance(userCode) + product->second.chips);
            it->second.vipLevel += product->second.vipLevels;
            it->second.secondBalance += product->second.coins;
            granted = product->second.prop >= 0;
            grant = state_->propGrant;
            if (product->second.lobbySpins > 0) spinGrant = state_->lobbySpinGrant;
            // Only a fresh credit uses up a drop. With one drop set, the first request credits and
            // goes unanswered, and its repeat is answered with the balances.
            if (state_->dropsAfterCredit > 0) {
                --state_->dropsAfterCredit;
                drop = true;
            }
        }
        account = it->second;
    }
    // The prop comes from the signed product, once per order.
    if (granted && grant) grant(userCode, product->second.prop);
    if (spinGrant) spinGrant(userCode, product->second.lobbySpins);
    // Placed after the grants, so a dropped answer still leaves the whole purchase delivered.
    if (drop) return Reply::dropped();

    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartArray();
    w.StartObject();
    w.Key("totalMoney");
    // Amounts go out as strings here, while the login page writes them as numbers.
    w.String(std::to_string(server_.balance(userCode)).c_str());
    w.Key("VIPLevel");
    w.String(std::to_string(account.vipLevel).c_str());
    w.Key("telphoneSum");
    w.String(std::to_string(account.secondBalance).c_str());
    // A repeated order names the prop again although nothing is granted for it.
    if (product->second.prop >= 0) {
        w.Key("AdProp");
        w.String(std::to_string(product->second.prop).c_str());
    }
    w.EndObject();
    w.EndArray();
    return Reply::envelope("0001", "Purchase complete", buf.GetString());
}

} // namespace testserver
