/*
 * Turns each operation into one bridge call on the host activity class, going through callVoid or
 * callText except for NeedLogin, which wants a number. The name given to these helpers serves
 * twice, as the host method to call and as the key to its signature. The user code and the server
 * bases are read from their singletons at the moment of the call, so a later change shows in the
 * next call.
 */
#include "game/framework/host/ZQPlatform.h"

#include "engine/host/HostBridge.h"
#include "engine/host/HostMethods.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ZQNetWorking.h"

namespace {

using engine::HostArgs;
using engine::HostBridge;

// The signature comes from the host interface's one table, so a name and its
// signature cannot drift apart here.
const char* sig(const char* name) {
    const char* s = engine::hostMethodSignature(name);
    // A name absent from the table yields an empty signature, so the bridge is never given a null
    // one.
    return s ? s : "";
}

void callVoid(const char* name, const HostArgs& args = {}) {
    HostBridge::callVoid(engine::kHostActivityClass, name, sig(name), args);
}

std::string callText(const char* name) { return HostBridge::callText(engine::kHostActivityClass, name, sig(name)); }

// Text arguments become strings, which cannot be built from null; a null event or account
// therefore reaches the host as empty text.
std::string text(const char* s) { return s ? s : ""; }

} // namespace

std::string ZQPlatform::GetMacId() { return callText("GetMacId"); }
std::string ZQPlatform::getVERSION() { return callText("GetVERSION"); }
std::string ZQPlatform::GetChanneCode() { return callText("GetChanneCode"); }
std::string ZQPlatform::GetChanneName() { return callText("GetChanneName"); }

int ZQPlatform::NeedLogin() { return HostBridge::callInt(engine::kHostActivityClass, "NeedLogin", sig("NeedLogin")); }

void ZQPlatform::sdklogin() { callVoid("sdklogin"); }
// The host's name differs from the method's here, as it does for ShowMsg and rateus. The string is
// what the host is called by, so renaming the C++ method must leave it alone.
void ZQPlatform::sdkSignOut() { callVoid("sdklogOut"); }

void ZQPlatform::OtherPay(const std::string& productId, Buytype kind) {
    // Arguments go by position as text, number, text, text, and this order has to agree with the
    // signature in the table. The cast stores the kind as a plain int; PayFinish later uses it to
    // choose between the shop and the GameScene.
    callVoid("OtherPay", {ZQMData::getInstance()->userCode, static_cast<int>(kind), productId,
                          ZQNetWorking::getInstance()->getPageBase()});
}

void ZQPlatform::share(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                       const std::string& e) {
    callVoid("share", {a, b, c, d, e});
}

void ZQPlatform::ShowMsg(const std::string& t) { callVoid("showShareResultToast", {t}); }
void ZQPlatform::GoToUrl(const std::string& url) { callVoid("GoToUrl", {url}); }
void ZQPlatform::rateus() { callVoid("ShowRemark"); }
void ZQPlatform::TapjoyAction() { callVoid("tapjoyaction"); }

void ZQPlatform::SendAppStatistucs(const char* event, const char* detail) {
    callVoid("appStatistics", {text(event), text(detail)});
}

void ZQPlatform::setTDAccount(const char* account) { callVoid("setTDAccount", {text(account)}); }
void ZQPlatform::setTDAccountName(const char* name) { callVoid("setTDAccountName", {text(name)}); }
void ZQPlatform::setTDLevel(int level) { callVoid("setTDLevel", {level}); }

void ZQPlatform::ChangeHead(const char* userCode) {
    callVoid("changeHead", {text(userCode), ZQNetWorking::getInstance()->getServiceBase()});
}

void ZQPlatform::ShowActTimeNotification(int secondsLeft, int a, int b) {
    callVoid("ShowActTimeNotification", {secondsLeft, a, b});
}

void ZQPlatform::HideActTimeNotification() { callVoid("HideActTimeNotification"); }
void ZQPlatform::copy(const std::string& t) { callVoid("copy", {t}); }
