/*
 * Plays the phone's part for the game on a desktop by registering handlers under one activity
 * class name on the host bridge. A call from the game reaches a handler, which returns a value at
 * once, prints what it was asked to do, or reports an outcome back through the bridge's native
 * callbacks. The device id is shared state: it is loaded or made on first use and also gives the
 * SDK login its user id. Settings must be loaded before the options are built, and the host must
 * outlive its registrations, since handlers hold a pointer to it.
 */
#include "app/DesktopHost.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Clock.h"
#include "engine/host/HostBridge.h"
#include "engine/host/HostMethods.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Settings.h"

using engine::HostArgs;
using engine::HostBridge;
using engine::HostValue;

namespace {

constexpr const char* kDeviceIdFile = "desktop_device_id";

// Each byte becomes two lower-case digits, high half first, so 0xa7 gives "a7" and 16 bytes give
// 32 characters.
std::string randomHex(size_t bytes) {
    static const char digits[] = "0123456789abcdef";
    std::random_device rd;
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        unsigned v = rd() & 0xffu;
        out += digits[v >> 4];
        out += digits[v & 0xfu];
    }
    return out;
}

// Accepts just the form randomHex(16) produces; upper-case digits or a truncated file count as no
// id.
bool isDeviceId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A missing argument or one of another type reads as an empty string, so handlers need no checks
// of their own.
std::string text(const HostArgs& args, size_t i) {
    if (i < args.size())
        if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
}

// Falls back to 0 in the same way as text().
int integer(const HostArgs& args, size_t i) {
    if (i < args.size())
        if (auto* n = std::get_if<int>(&args[i])) return *n;
    return 0;
}

void say(const std::string& line) {
    std::printf("desktop host: %s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

// The store key is copied here, so settings loaded later don't reach this host. The variables must
// match exactly: "Cancel" or an empty value leaves purchases succeeding.
DesktopHost::Options DesktopHost::Options::fromSettings(const std::string& writablePath) {
    Options o;
    o.writablePath = writablePath;
    o.storeKey = engine::Settings::get().storeKey();
    const char* store = std::getenv("SLOT_DESKTOP_STORE");
    o.purchasesSucceed = !(store && std::string(store) == "cancel");
    const char* login = std::getenv("SLOT_DESKTOP_LOGIN");
    o.loginSucceeds = !(login && std::string(login) == "fail");
    return o;
}

DesktopHost::DesktopHost(Options options) : options_(std::move(options)) {}

// The handlers capture this object, so they must leave the bridge before it goes. A host that was
// never installed removes nothing, which leaves another host's methods alone.
DesktopHost::~DesktopHost() {
    if (!installed_) return;
    for (const auto& m : engine::kHostActivityMethods)
        HostBridge::removeMethod(engine::kHostActivityClass, m.name, m.signature);
}

const std::string& DesktopHost::deviceId() {
    if (!deviceId_.empty()) return deviceId_;
    const std::string path = std::filesystem::absolute(options_.writablePath + kDeviceIdFile).string();
    auto& files = engine::FileUtils::instance();
    // The file is written with a newline at its end, which has to come off before the length
    // check.
    std::string stored = files.readText(path);
    while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r')) stored.pop_back();
    if (isDeviceId(stored)) {
        deviceId_ = stored;
    } else {
        // An absent or malformed file leads to a new id that replaces it. If the write fails, the
        // id still holds for this run, but the next run makes another.
        deviceId_ = randomHex(16);
        if (!files.writeText(path, deviceId_ + "\n")) say("could not keep the device id");
    }
    return deviceId_;
}

std::string DesktopHost::signPurchase(const std::string& purchaseData, const std::string& storeKey) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    HMAC(EVP_sha256(), storeKey.data(), static_cast<int>(storeKey.size()),
         reinterpret_cast<const unsigned char*>(purchaseData.data()), purchaseData.size(), mac, &macLength);
    // Base64 turns each 3 bytes, or part of 3, into 4 characters: a 32-byte MAC needs 4 * ((32 +
    // 2) / 3) = 44. The encoder also writes a closing NUL, which lands on the string's own
    // terminator.
    std::string out(4 * ((macLength + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), mac, static_cast<int>(macLength));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Both outcomes go back through PayFinish with the caller's kind, so the game gets an answer
// either way.
void DesktopHost::pay(const std::string& userCode, int kind, const std::string& productId) {
    if (!options_.purchasesSucceed) {
        say("purchase of " + productId + " cancelled");
        HostBridge::invokeNative("PayFinish", {0, std::string(), std::string(), kind});
        return;
    }
    const int64_t now = engine::Clock::nowMillis();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("orderId");
    // The counter and the random tail keep order ids apart even when two purchases fall in the
    // same millisecond. A cancelled purchase uses up no number.
    w.String(("DESKTOP." + std::to_string(now) + "." + std::to_string(++purchases_) + "." + randomHex(4)).c_str());
    w.Key("packageName");
    w.String("com.slot.app");
    w.Key("productId");
    w.String(productId.c_str(), static_cast<rapidjson::SizeType>(productId.size()));
    w.Key("purchaseTime");
    w.Int64(now);
    w.Key("purchaseState");
    w.Int(0);
    w.Key("purchaseToken");
    w.String(randomHex(16).c_str());
    w.Key("developerPayload");
    w.String(userCode.c_str(), static_cast<rapidjson::SizeType>(userCode.size()));
    w.EndObject();
    // The signature covers these exact bytes, so the same string must be signed and sent; writing
    // the JSON again with other spacing or key order would no longer match.
    std::string data(buffer.GetString(), buffer.GetSize());
    std::string signature = signPurchase(data, options_.storeKey);
    say("purchase of " + productId + " done");
    HostBridge::invokeNative("PayFinish", {1, data, signature, kind});
}

void DesktopHost::install() {
    // The signature is looked up by name, so a name registered here has to be one the host method
    // table knows. The destructor removes by the names and signatures of that table.
    auto add = [](const char* name, engine::HostMethod method) {
        HostBridge::registerMethod(engine::kHostActivityClass, name, engine::hostMethodSignature(name),
                                   std::move(method));
    };
    auto silent = [](const HostArgs&) { return HostValue{}; };

    add("GetMacId", [this](const HostArgs&) { return HostValue{deviceId()}; });
    add("GetVERSION", [this](const HostArgs&) { return HostValue{options_.version}; });
    add("GetChanneCode", [](const HostArgs&) { return HostValue{std::string("1000")}; });
    add("GetChanneName", [](const HostArgs&) { return HostValue{std::string("linux")}; });
    add("GetMODEL", [](const HostArgs&) { return HostValue{std::string("Linux desktop")}; });
    add("NeedLogin", [](const HostArgs&) { return HostValue{0}; });
    add("sdklogin", [this](const HostArgs&) {
        if (options_.loginSucceeds) {
            // The user id derives from the stored device id, so it stays the same between runs as
            // long as that file is kept. The callback is invoked before this handler returns.
            HostBridge::invokeNative("loginVerification",
                                     {std::string("sdk-") + deviceId(), std::string("Desktop player")});
        } else {
            say("SDK login failed");
            HostBridge::invokeNative("LoginEnd");
        }
        return HostValue{};
    });
    add("sdklogOut", [](const HostArgs&) {
        say("SDK signed out");
        return HostValue{};
    });
    // The arguments arrive as user code, kind, product id.
    add("OtherPay", [this](const HostArgs& a) {
        pay(text(a, 0), integer(a, 1), text(a, 2));
        return HostValue{};
    });
    add("share", [](const HostArgs& a) {
        say("share \"" + text(a, 0) + "\" not possible here");
        // Sharing can't happen here, but the callback is still made, with 0, so the request
        // doesn't go unanswered.
        HostBridge::invokeNative("sharecallback", {0});
        return HostValue{};
    });
    add("showShareResultToast", [](const HostArgs& a) {
        say("notice: " + text(a, 0));
        return HostValue{};
    });
    add("GoToUrl", [](const HostArgs& a) {
        say("open " + text(a, 0));
        return HostValue{};
    });
    add("ShowRemark", [](const HostArgs&) {
        say("open the store rating");
        return HostValue{};
    });
    add("changeHead", [](const HostArgs&) {
        say("no picture chooser here");
        return HostValue{};
    });
    add("copy", [](const HostArgs& a) {
        say("copy: " + text(a, 0));
        return HostValue{};
    });
    // These calls need no effect on a desktop; each gets its own copy of the handler that does
    // nothing.
    for (const char* name : {"tapjoyaction", "appStatistics", "setTDAccount", "setTDAccountName", "setTDLevel",
                             "ShowActTimeNotification", "HideActTimeNotification"})
        add(name, silent);
    installed_ = true;
}
