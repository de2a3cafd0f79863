/*
 * Keeps one process-wide table of callables for both directions between game and host. Game calls
 * go through invoke(), which finds the method, checks the result kind and the arguments, and runs
 * it on the calling thread. Host calls to a native entry are posted to MainThreadQueue, while text
 * entries answer at once. One mutex guards the table; each lookup copies the callable out and
 * calls it after unlocking, so a callable can use the bridge itself.
 */
#include "engine/host/HostBridge.h"

#include <map>
#include <mutex>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace engine {
namespace {

struct Registered {
    HostSignature signature;
    HostMethod method;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, Registered> methods;
    std::map<std::string, NativeEntry> natives;
    std::map<std::string, NativeTextEntry> nativeTexts;
    std::set<std::string> loggedOnce;
};

// Built on first use, so it is ready even for code that registers during static initialisation.
Registry& registry() {
    static Registry r;
    return r;
}

std::string methodKey(const std::string& cls, const std::string& name, const std::string& signature) {
    // The newline keeps the parts apart: "ab" with "c" and "a" with "bc" would otherwise give the
    // same key.
    return cls + '\n' + name + '\n' + signature;
}

// Logs `line` the first time `key` is seen (the registry lock must not be held).
void logOnce(const std::string& key, const std::string& line) {
    auto& r = registry();
    {
        // std::mutex cannot be locked twice by one thread, hence the rule above. The scope ends
        // before log(), so no other thread waits on logging.
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!r.loggedOnce.insert(key).second) return;
    }
    // Passed as an argument, so a percent sign in a name is not read as a format.
    log("%s", line.c_str());
}

bool argsFit(const HostSignature& sig, const HostArgs& args) {
    if (args.size() != sig.params.size()) return false;
    for (size_t i = 0; i < args.size(); ++i) {
        bool isText = std::holds_alternative<std::string>(args[i]);
        // Anything but 'T' counts as integer, which holds because parse() yields only 'T' and 'I'.
        // For {'T', 'I'} a text and then 5 fit; 5 and then a text do not.
        if (isText != (sig.params[i] == 'T')) return false;
    }
    return true;
}

// Looks the method up and calls it when it exists and fits; `result` is the
// result kind the caller expects.
HostValue invoke(const std::string& cls, const std::string& name, const std::string& signature,
                 const HostArgs& args, char result) {
    auto& r = registry();
    const std::string key = methodKey(cls, name, signature);
    // Stays empty when the key is absent; registerMethod() refuses empty methods, so the two cases
    // cannot be confused. Being a copy, it also survives another thread removing the entry during
    // the call.
    Registered found;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.methods.find(key);
        if (it != r.methods.end()) found = it->second;
    }
    if (!found.method) {
        logOnce(key, "host: no method " + cls + "." + name);
        return {};
    }
    // The result kind must match exactly, so callVoid() does not run a method declared to give an
    // integer. Both failures use the same log key: whichever comes first is the one logged.
    if (found.signature.result != result || !argsFit(found.signature, args)) {
        logOnce(key, "host: call does not fit " + cls + "." + name + " " + signature);
        return {};
    }
    // Called without the lock: a host method may invoke native entries.
    return found.method(args);
}

// Both functions empty the methods and native entries, but only the first clears loggedOnce. After
// the second alone, a missing method that was logged earlier stays quiet.
ResetHook resetHook(
    20,
    [](const EnginePaths&) {
        auto& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.methods.clear();
        r.natives.clear();
        r.nativeTexts.clear();
        r.loggedOnce.clear();
    },
    [] {
        auto& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.methods.clear();
        r.natives.clear();
        r.nativeTexts.clear();
    });

} // namespace

// Walks the parameters up to ')' and then matches the result. For "(Ljava/lang/String;I)V" the
// text at 1 takes 18 characters, 'I' is at 19 and ')' at 20, which gives {'T', 'I'} and 'V'. Every
// early return leaves `valid` false.
HostSignature HostSignature::parse(const std::string& d) {
    static const std::string kText = "Ljava/lang/String;";
    HostSignature sig;
    if (d.empty() || d[0] != '(') return sig;
    size_t i = 1;
    while (i < d.size() && d[i] != ')') {
        if (d[i] == 'I') {
            sig.params.push_back('I');
            ++i;
        } else if (d.compare(i, kText.size(), kText) == 0) {
            sig.params.push_back('T');
            i += kText.size();
        } else {
            return {};
        }
    }
    if (i >= d.size()) return {};
    std::string rest = d.substr(i + 1);
    // The whole remainder is compared, so extra characters after the result, as in "()VI", are
    // refused.
    if (rest == "V" || rest == "I" || rest == "Z") {
        sig.result = rest[0];
    } else if (rest == kText) {
        sig.result = 'T';
    } else {
        return {};
    }
    sig.valid = true;
    return sig;
}

bool HostBridge::registerMethod(const std::string& cls, const std::string& name, const std::string& signature,
                                HostMethod method) {
    HostSignature sig = HostSignature::parse(signature);
    if (!sig.valid || !method) {
        log("host: refused method %s.%s with descriptor %s", cls.c_str(), name.c_str(), signature.c_str());
        return false;
    }
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The same class, name and descriptor replaces the earlier method; another descriptor makes a
    // separate overload.
    r.methods[methodKey(cls, name, signature)] = {std::move(sig), std::move(method)};
    return true;
}

void HostBridge::removeMethod(const std::string& cls, const std::string& name, const std::string& signature) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.methods.erase(methodKey(cls, name, signature));
}

bool HostBridge::hasMethod(const std::string& cls, const std::string& name, const std::string& signature) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.methods.count(methodKey(cls, name, signature)) != 0;
}

void HostBridge::callVoid(const std::string& cls, const std::string& name, const std::string& signature,
                          const HostArgs& args) {
    invoke(cls, name, signature, args, 'V');
}

std::string HostBridge::callText(const std::string& cls, const std::string& name, const std::string& signature,
                                 const HostArgs& args) {
    HostValue v = invoke(cls, name, signature, args, 'T');
    // invoke() checks the declared result, not the value returned, so a method that answers with
    // another kind ends in the default here. callInt() and callBool() do the same.
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}

int HostBridge::callInt(const std::string& cls, const std::string& name, const std::string& signature,
                        const HostArgs& args) {
    HostValue v = invoke(cls, name, signature, args, 'I');
    if (auto* n = std::get_if<int>(&v)) return *n;
    return 0;
}

bool HostBridge::callBool(const std::string& cls, const std::string& name, const std::string& signature,
                          const HostArgs& args) {
    HostValue v = invoke(cls, name, signature, args, 'Z');
    if (auto* b = std::get_if<bool>(&v)) return *b;
    return false;
}

void HostBridge::registerNative(const std::string& name, NativeEntry entry) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Plain and text entries have separate maps, so one name can be in both; removeNative() drops
    // it from each.
    r.natives[name] = std::move(entry);
}

void HostBridge::registerNativeText(const std::string& name, NativeTextEntry entry) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.nativeTexts[name] = std::move(entry);
}

void HostBridge::removeNative(const std::string& name) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.natives.erase(name);
    r.nativeTexts.erase(name);
}

// The caller does not wait for the entry. Name and arguments are captured by value, as the
// caller's own may be gone when it runs.
void HostBridge::invokeNative(const std::string& name, const HostArgs& args) {
    // Looked up when it runs, so an entry removed meanwhile is not called.
    MainThreadQueue::instance().post([name, args] {
        NativeEntry entry;
        {
            auto& r = registry();
            std::lock_guard<std::mutex> lock(r.mutex);
            auto it = r.natives.find(name);
            if (it != r.natives.end()) entry = it->second;
        }
        if (!entry) {
            logOnce("native\n" + name, "host: no native entry " + name);
            return;
        }
        entry(args);
    });
}

std::string HostBridge::invokeNativeText(const std::string& name, const HostArgs& args) {
    NativeTextEntry entry;
    {
        auto& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.nativeTexts.find(name);
        if (it != r.nativeTexts.end()) entry = it->second;
    }
    if (!entry) {
        logOnce("native\n" + name, "host: no native entry " + name);
        return {};
    }
    return entry(args);
}

} // namespace engine
