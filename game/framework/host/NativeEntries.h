#pragma once
#include <functional>
#include <string>

// The native entry points the host activity calls. Any thread; texts are
// UTF-8 and a null text is the empty text. Each copies its arguments and hands
// its work to the main thread (it runs at the start of the next frame), so no
// game object is touched from the host's thread. Only GetGooglekey answers at
// once, with the store key taken from the settings at install time.
void PayFinish(int result, const char* purchaseData, const char* dataSignature, int kind);
void loginVerification(const char* userId, const char* userName);
void LoginEnd();
void BtnSDKlogin();
std::string GetGooglekey();
void SelectImgPath(const char* path);
void ChangeHeadbyPath(const char* path);
void sharecallback(int result);

// Where the entries whose targets live in other screens go. Those screens set
// their route; an entry without one is logged as unhandled (never with its
// arguments). Main thread only.
struct NativeRoutes {
    // Shop::OtherPayFinish(result, purchaseData, dataSignature): PayFinish of kind 0.
    std::function<void(int, const std::string&, const std::string&)> shopPayFinish;
    // ZQLogo::LoginVerification(userId, userName).
    std::function<void(const std::string&, const std::string&)> loginVerification;
    // ZQLogo::showOtherLoginError().
    std::function<void()> loginEnd;
    // ZQLogo::SdkLogin().
    std::function<void()> sdkLogin;
    // WechatShare::shareResultHandler(result).
    std::function<void(int)> shareResult;

    static NativeRoutes& get();
};

class NativeEntries {
public:
    // Registers the entries with the host bridge under their names, so a host
    // that calls by name reaches them, and takes the store key from the
    // settings. Main thread; again after an engine reset.
    static void install();
};
