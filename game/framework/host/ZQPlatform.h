#pragma once
#include <string>

// Purchase kind handed to the host and echoed back by PayFinish.
enum Buytype : int {
    Buytype_Shop = 0,        // verified by the shop itself
    Buytype_FruitAgain = 1,  // an extra spin of the bonus wheel
    Buytype_Offer = 2,       // every other offer
};

// The game's only way into the host activity: each operation calls one static
// method of the host by name and signature. A method the host lacks is
// skipped: text results are then "", the number result 0. No state, no
// instance. Main thread only.
class ZQPlatform {
public:
    ZQPlatform() = delete;

    static std::string GetMacId();
    static std::string getVERSION();
    static std::string GetChanneCode();
    static std::string GetChanneName();
    static int NeedLogin();
    static void sdklogin();
    static void sdkSignOut();
    // Passes the user code, the kind, the product and the page base of the
    // server set in use.
    static void OtherPay(const std::string& productId, Buytype kind);
    static void share(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                      const std::string& e);
    // A passing notice.
    static void ShowMsg(const std::string& text);
    static void GoToUrl(const std::string& url);
    static void rateus();
    static void TapjoyAction();
    static void SendAppStatistucs(const char* event, const char* detail);
    static void setTDAccount(const char* account);
    static void setTDAccountName(const char* name);
    static void setTDLevel(int level);
    // Passes the user code and the service base of the server set in use.
    static void ChangeHead(const char* userCode);
    static void ShowActTimeNotification(int secondsLeft, int a, int b);
    static void HideActTimeNotification();
    static void copy(const std::string& text);
};
