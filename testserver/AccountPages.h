#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "testserver/Server.h"

namespace testserver {

// Accounts, the login page "userender.asp" and the purchase verification
// servlet "goolgepay/servlet/paygoole".
//
// Login finds or makes the account of the "mobileCode". Verification checks,
// in order, the md5 (MD5 of user code + signature + signing key), the store
// signature (base64 of HMAC-SHA256 over the purchase data with the store key),
// the account, and that the order inside the purchase data was not credited
// yet. The credit comes from the product named inside the signed purchase
// data, never from the client's "AdProp", once per order; a repeated order is
// answered with the current balances and credits nothing.
class AccountPages {
public:
    struct Product {
        long long chips = 0;
        int vipLevels = 0;
        int prop = -1;  // a prop granted with the purchase, -1 for none
        int lobbySpins = 0;  // lobby wheel spins granted with the purchase
        long long coins = 0;  // second-balance coins ("telphoneSum")
    };
    static const std::map<std::string, Product>& catalogue();

    static constexpr long long kStartingChips = 125000;
    static constexpr int kStartingVip = 1;
    static constexpr long long kStartingSecondBalance = 12;
    // Rooms in the login's "checkpoint": one per room level of the level table.
    static constexpr int kRoomLevels = 14;

    // Installs both routes on `server`; an empty store key takes the settings'.
    static std::shared_ptr<AccountPages> install(Server& server, const std::string& storeKey = "");

    // base64(HMAC-SHA256(storeKey, purchaseData)), as the store signs.
    static std::string signPurchase(const std::string& purchaseData, const std::string& storeKey);

    // Login answers with two elements, the first carrying another "userCode".
    void setTwoLoginElements(bool on);
    // The next `times` verifications credit, then drop the connection unanswered.
    void dropAfterCredit(int times = 1);

    // The balance accounts made from now on start with (default kStartingChips).
    void setStartingChips(long long chips);
    // Finds or makes the account of a device code, as a login would; its user code.
    std::string openAccount(const std::string& mobileCode);
    // "" until the device code has logged in.
    std::string userCodeFor(const std::string& mobileCode) const;
    int vipLevel(const std::string& userCode) const;
    long long secondBalance(const std::string& userCode) const;
    // Of an account that exists; nothing otherwise.
    void setSecondBalance(const std::string& userCode, long long value);
    // Called (user code, prop type) when a credited order's product grants a prop.
    void setPropGrant(std::function<void(const std::string&, int)> grant);
    // Called (user code, spins) when a credited order's product grants lobby wheel spins.
    void setLobbySpinGrant(std::function<void(const std::string&, int)> grant);
    // The name and head code a player stored (nickname and head-picture
    // pages); the next login answers them. A name held by another account is
    // refused (false).
    bool setUserName(const std::string& userCode, const std::string& name);
    std::string userName(const std::string& userCode) const;  // "" for no account
    std::string storedName(const std::string& userCode) const;  // "" until one is stored
    void setHeadCode(const std::string& userCode, const std::string& headCode);
    std::string headCode(const std::string& userCode) const;  // "" for no account
    // Orders credited so far (each once).
    int creditedOrders() const;
    const std::string& storeKey() const { return storeKey_; }

    struct State;

private:
    AccountPages(Server& server, std::string storeKey);
    Reply login(const Request& r);
    std::string accountOf(const std::string& mobileCode);  // state lock held
    Reply verify(const Request& r);

    Server& server_;
    std::string storeKey_;
    std::shared_ptr<State> state_;
};

} // namespace testserver
