#pragma once
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// An argument passed across the bridge: text or integer.
using HostArg = std::variant<std::string, int>;
using HostArgs = std::vector<HostArg>;
// What a host method answers: nothing, text, integer or boolean.
using HostValue = std::variant<std::monostate, std::string, int, bool>;
using HostMethod = std::function<HostValue(const HostArgs&)>;
using NativeEntry = std::function<void(const HostArgs&)>;
using NativeTextEntry = std::function<std::string(const HostArgs&)>;

// The class the host activity's methods are registered under.
inline constexpr const char* kHostActivityClass = "com/slot/app/HostActivity";

// Parsed method descriptor in the host's notation, e.g. "(Ljava/lang/String;I)V":
// parameters are text ('T', from "Ljava/lang/String;") or integer ('I'); the
// result also allows boolean ('Z') and nothing ('V').
struct HostSignature {
    std::vector<char> params;
    char result = 'V';
    bool valid = false;
    static HostSignature parse(const std::string& descriptor);
};

// The bridge between the game and its host. A host fills a registry of static
// methods keyed by (class, name, signature); the game calls them on the main
// thread. A method the host lacks, or a call whose arguments do not fit the
// signature, is skipped: text results are empty, numbers 0, booleans false.
// Each such method is logged once, by name only (arguments are never logged).
//
// The other direction: the game registers its native entry points by name and
// the host invokes them from whatever thread it likes. Their work is always
// handed to the main thread and runs at the start of the next frame.
class HostBridge {
public:
    // Gives false (and registers nothing) for a descriptor it cannot parse.
    static bool registerMethod(const std::string& cls, const std::string& name, const std::string& signature,
                               HostMethod method);
    static void removeMethod(const std::string& cls, const std::string& name, const std::string& signature);
    static bool hasMethod(const std::string& cls, const std::string& name, const std::string& signature);

    static void callVoid(const std::string& cls, const std::string& name, const std::string& signature,
                         const HostArgs& args = {});
    static std::string callText(const std::string& cls, const std::string& name, const std::string& signature,
                                const HostArgs& args = {});
    static int callInt(const std::string& cls, const std::string& name, const std::string& signature,
                       const HostArgs& args = {});
    static bool callBool(const std::string& cls, const std::string& name, const std::string& signature,
                         const HostArgs& args = {});

    // Native entry points (host to game).
    static void registerNative(const std::string& name, NativeEntry entry);
    // An entry that answers a text at once on the caller's thread; it may only
    // read values that never change while the app runs.
    static void registerNativeText(const std::string& name, NativeTextEntry entry);
    static void removeNative(const std::string& name);
    // Any thread. The entry runs on the main thread; a missing one is logged once.
    static void invokeNative(const std::string& name, const HostArgs& args = {});
    // Any thread; runs on the caller's thread. Empty text when missing.
    static std::string invokeNativeText(const std::string& name, const HostArgs& args = {});
};

} // namespace engine
