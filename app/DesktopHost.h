#pragma once
#include <string>

// The host activity on a desktop: answers the device and app questions, opens
// nothing (it prints what it was asked to open), and plays the store and the
// channel login SDK itself.
//
// A simulated purchase answers PayFinish(1, purchaseData, signature, kind), the
// purchase data being a small JSON object (orderId, packageName, productId,
// purchaseTime, purchaseState, purchaseToken, developerPayload = the user code)
// and the signature base64(HMAC-SHA256(store key, purchase data)); a cancelled
// one answers PayFinish(0, "", "", kind). The SDK login answers
// loginVerification(user id, user name) or LoginEnd().
class DesktopHost {
public:
    struct Options {
        std::string writablePath;  // where the device id is kept; ends with "/"
        std::string storeKey;      // signs simulated purchases
        bool purchasesSucceed = true;
        bool loginSucceeds = true;
        std::string version = "1.0.0";

        // The store key from the settings; SLOT_DESKTOP_STORE=cancel cancels every
        // purchase and SLOT_DESKTOP_LOGIN=fail fails every SDK login.
        static Options fromSettings(const std::string& writablePath);
    };

    explicit DesktopHost(Options options);
    ~DesktopHost();  // removes its methods from the bridge
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Fills the bridge with the methods this host has.
    void install();

    // Read from the writable path, made and kept there on first use.
    const std::string& deviceId();

    static std::string signPurchase(const std::string& purchaseData, const std::string& storeKey);

private:
    void pay(const std::string& userCode, int kind, const std::string& productId);

    Options options_;
    std::string deviceId_;
    unsigned purchases_ = 0;
    bool installed_ = false;
};
