#pragma once
#include <array>

namespace engine {

struct HostMethodDecl {
    const char* name;
    const char* signature;
};

// The static methods of the host activity's interface, in the host's notation.
// Hosts fill the bridge from this list; the last nine are declared but unused.
inline constexpr std::array<HostMethodDecl, 30> kHostActivityMethods{{
    {"GetMacId", "()Ljava/lang/String;"},
    {"GetVERSION", "()Ljava/lang/String;"},
    {"GetChanneCode", "()Ljava/lang/String;"},
    {"GetChanneName", "()Ljava/lang/String;"},
    {"NeedLogin", "()I"},
    {"sdklogin", "()V"},
    {"sdklogOut", "()V"},
    {"OtherPay", "(Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;)V"},
    {"share",
     "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
    {"showShareResultToast", "(Ljava/lang/String;)V"},
    {"GoToUrl", "(Ljava/lang/String;)V"},
    {"ShowRemark", "()V"},
    {"tapjoyaction", "()V"},
    {"appStatistics", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"setTDAccount", "(Ljava/lang/String;)V"},
    {"setTDAccountName", "(Ljava/lang/String;)V"},
    {"setTDLevel", "(I)V"},
    {"changeHead", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"ShowActTimeNotification", "(III)V"},
    {"HideActTimeNotification", "()V"},
    {"copy", "(Ljava/lang/String;)V"},
    {"gameclose", "()V"},
    {"OtherLogin", "()V"},
    {"cleanCustomCache", "(Ljava/lang/String;)V"},
    {"GetMODEL", "()Ljava/lang/String;"},
    {"ucSdkSubmitExtendData", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
    {"setTDAccountType", "(I)V"},
    {"setTDGender", "(I)V"},
    {"setTDAge", "(I)V"},
    {"gameServer", "(Ljava/lang/String;)V"},
}};

// Looks a declared method's signature up by name; null when not declared.
constexpr const char* hostMethodSignature(const char* name) {
    for (const auto& m : kHostActivityMethods) {
        const char* a = m.name;
        const char* b = name;
        while (*a && *a == *b) ++a, ++b;
        if (*a == *b) return m.signature;
    }
    return nullptr;
}

} // namespace engine
