/*
 * Brings calls from the host to the game by two ways that meet in the same work functions. The
 * free functions copy their arguments and post the work to the main thread; the handlers
 * registered by name check their arguments and do the work at once. The work then goes to a route
 * in NativeRoutes, to the GameScene or out as a notification. Routes are touched on the main
 * thread only, while the store key can be read from any thread and so sits behind a mutex. A reset
 * empties both, after which install must run and the screens must set their routes again.
 */
#include "game/framework/host/NativeEntries.h"

#include <mutex>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/host/HostBridge.h"
#include "engine/services/BoxedString.h"
#include "engine/services/Settings.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQNotification.h"

namespace {

// Building a std::string from a null pointer is undefined, hence the test. The copy also frees the
// queued work from the lifetime of the caller's buffer.
std::string copyText(const char* s) { return s ? std::string(s) : std::string(); }

// The key is written by install and the reset hook and read by GetGooglekey, each time under the
// mutex beside it.
struct StoreKey {
    std::mutex mutex;
    std::string key;
};

StoreKey& storeKey() {
    static StoreKey k;
    return k;
}

// Replacing the whole struct also destroys whatever the old routes had captured, so no call can
// reach a screen from before the reset.
engine::ResetHook resetHook(100, [](const engine::EnginePaths&) {
    NativeRoutes::get() = NativeRoutes{};
    std::lock_guard<std::mutex> lock(storeKey().mutex);
    storeKey().key.clear();
});

void unhandled(const char* entry, const char* target) {
    engine::log("native entry %s unhandled: %s is not connected", entry, target);
}

// The work of each entry, on the main thread.
void payFinishWork(int result, const std::string& data, const std::string& signature, int kind) {
    // Kind 0 goes to the shop's route; every other kind, such as 1 or 2, goes to the GameScene,
    // which takes the kind first and then the result.
    if (kind == 0) {
        auto& route = NativeRoutes::get().shopPayFinish;
        if (route) {
            route(result, data, signature);
        } else {
            unhandled("PayFinish", "Shop::OtherPayFinish");
        }
        return;
    }
    GameScene* root = GameScene::getInstance();
    if (!root) {
        unhandled("PayFinish", "GameScene::GamePayBack");
        return;
    }
    // The pointers come from strings owned by the caller of this function, so they hold only until
    // GamePayBack returns.
    root->GamePayBack(kind, result, data.c_str(), signature.c_str());
}

void loginVerificationWork(const std::string& userId, const std::string& userName) {
    auto& route = NativeRoutes::get().loginVerification;
    if (route) {
        route(userId, userName);
    } else {
        unhandled("loginVerification", "ZQLogo::LoginVerification");
    }
}

void loginEndWork() {
    auto& route = NativeRoutes::get().loginEnd;
    if (route) {
        route();
    } else {
        unhandled("LoginEnd", "ZQLogo::showOtherLoginError");
    }
}

void sdkLoginWork() {
    auto& route = NativeRoutes::get().sdkLogin;
    if (route) {
        route();
    } else {
        unhandled("BtnSDKlogin", "ZQLogo::SdkLogin");
    }
}

void changeHeadWork(const std::string& path) {
    // A post carries an engine::Ref*, so the path has to be boxed; observers get it as the object
    // of the post.
    ZQNotification::post("N_CHANGEHEADBYNET", engine::BoxedString::create(path));
}

void shareWork(int result) {
    auto& route = NativeRoutes::get().shareResult;
    if (route) {
        route(result);
    } else {
        unhandled("sharecallback", "WechatShare::shareResultHandler");
    }
}

void toMain(std::function<void()> work) { engine::MainThreadQueue::instance().post(std::move(work)); }

// Arguments as the bridge delivers them; a call that does not fit is dropped.
bool fits(const char* entry, const engine::HostArgs& args, const char* kinds) {
    bool ok = args.size() == std::char_traits<char>::length(kinds);
    // Once the count or one argument is wrong, ok stops the loop, so kinds and args are never
    // indexed past their common length.
    for (size_t i = 0; ok && i < args.size(); ++i)
        ok = (kinds[i] == 'T') == std::holds_alternative<std::string>(args[i]);
    if (!ok) engine::log("native entry %s: arguments do not fit", entry);
    return ok;
}

// std::get throws when the argument holds another type, so textArg and intArg are called only
// after fits has agreed.
const std::string& textArg(const engine::HostArgs& a, size_t i) { return std::get<std::string>(a[i]); }
int intArg(const engine::HostArgs& a, size_t i) { return std::get<int>(a[i]); }

} // namespace

NativeRoutes& NativeRoutes::get() {
    static NativeRoutes routes;
    return routes;
}

void PayFinish(int result, const char* purchaseData, const char* dataSignature, int kind) {
    // The captures are initialised here, on the host's thread, before the function returns; the
    // queued work sees only these copies.
    toMain([result, data = copyText(purchaseData), signature = copyText(dataSignature), kind] {
        payFinishWork(result, data, signature, kind);
    });
}

void loginVerification(const char* userId, const char* userName) {
    toMain([id = copyText(userId), name = copyText(userName)] { loginVerificationWork(id, name); });
}

void LoginEnd() { toMain(loginEndWork); }

void BtnSDKlogin() { toMain(sdkLoginWork); }

std::string GetGooglekey() {
    std::lock_guard<std::mutex> lock(storeKey().mutex);
    // The returned copy is made before the lock is released, so install or a reset cannot change
    // the key halfway through.
    return storeKey().key;
}

void SelectImgPath(const char* path) {
    // The path is read and nothing more is done with it.
    toMain([p = copyText(path)] { (void)p; });
}

void ChangeHeadbyPath(const char* path) {
    toMain([p = copyText(path)] { changeHeadWork(p); });
}

void sharecallback(int result) { toMain([result] { shareWork(result); }); }

void NativeEntries::install() {
    {
        // The inner block holds the lock just for this assignment; the key is in place before the
        // name that answers with it is registered.
        std::lock_guard<std::mutex> lock(storeKey().mutex);
        storeKey().key = engine::Settings::get().storeKey();
    }
    using engine::HostArgs;
    using engine::HostBridge;
    // The bridge already runs these on the main thread.
    HostBridge::registerNative("PayFinish", [](const HostArgs& a) {
        if (fits("PayFinish", a, "ITTI")) payFinishWork(intArg(a, 0), textArg(a, 1), textArg(a, 2), intArg(a, 3));
    });
    HostBridge::registerNative("loginVerification", [](const HostArgs& a) {
        if (fits("loginVerification", a, "TT")) loginVerificationWork(textArg(a, 0), textArg(a, 1));
    });
    HostBridge::registerNative("LoginEnd", [](const HostArgs& a) {
        if (fits("LoginEnd", a, "")) loginEndWork();
    });
    HostBridge::registerNative("BtnSDKlogin", [](const HostArgs& a) {
        if (fits("BtnSDKlogin", a, "")) sdkLoginWork();
    });
    // Only the check runs here, for its log line when the arguments do not fit.
    HostBridge::registerNative("SelectImgPath", [](const HostArgs& a) { fits("SelectImgPath", a, "T"); });
    HostBridge::registerNative("ChangeHeadbyPath", [](const HostArgs& a) {
        if (fits("ChangeHeadbyPath", a, "T")) changeHeadWork(textArg(a, 0));
    });
    HostBridge::registerNative("sharecallback", [](const HostArgs& a) {
        if (fits("sharecallback", a, "I")) shareWork(intArg(a, 0));
    });
    // This entry returns a value, so it is registered as a text entry; its arguments are ignored
    // and it takes the same lock as a direct call.
    HostBridge::registerNativeText("GetGooglekey", [](const HostArgs&) { return GetGooglekey(); });
}
