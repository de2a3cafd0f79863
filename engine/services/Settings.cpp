/*
 * Supplies keys, server addresses and contact details from built-in defaults, which an optional
 * JSON file overrides key by key. One shared state holds the settings in force: it is filled
 * lazily from the file named in the environment, or explicitly by a load, and a reset returns it
 * to the defaults. The reader starts from defaulted settings and replaces a field only once its
 * new value has passed the checks. Along the way it records which keys were named, which were
 * taken and which were refused, so callers can tell an omitted key from a bad one.
 */
#include "engine/services/Settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/core/Engine.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/net/UrlParts.h"

namespace engine {
namespace {
// The project's own keys; a deployment overrides them with its settings file.
const char* kSigningKey = "c2c12afa1936ce0b348021b1dbff847b";
const char* kStoreKey =
    "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAwcX4vUx3iqJzNgpd09OJPzxcjxhFK7278d5UvFyXloV/7p9H0b8J3G"
    "zLbsFX6+a3xSt7YbYNkH2UDbCq+3/V5UXgW8g9q7tpd9FaIstBIr17xWiPQrVSbcH42MMKc+QoiIIrxX9HD5Bk5Vd7SSeunOks"
    "zW0VXHu8YVNg+5BmtMti75pxBIFgPePFTadmqg0xL4QWXVb9s6zdfXnLA+ld9u57BD+gjk4/K4qmuH0KUT+ErWHb/OGW8bkO5M"
    "H2YVkr9a0bSKbGJAX3RXAruPeJsdnuxvRNMzcdHXpS89BlvMlmApaglYRiJZXNtWKDlU0ekVbuazKtitfwCKHD0IC8ZwIDAQAB";

// The game's social page, which the follow prompt opens.
const char* kSocialPageUrl = "http://127.0.0.1/Velkor/social.html";

// The support group players are pointed to.
const char* kSupportContact = "5501 2026";

// A key's position here is its bit number in `named_` and `set_`: "servers" is at index 2, so its
// bit is 1 << 2 = 4. The bits are kept in memory only and an unsigned must have room for them.
const char* kKeys[] = {"signingKey", "storeKey", "servers", "testServers", "socialPageUrl", "supportContact"};

// An unlisted key gives 0, so `fileNames()` and `fileSets()` answer false for it, including dotted
// names such as "servers.page".
unsigned bitOf(const std::string& key) {
    for (unsigned i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i)
        if (key == kKeys[i]) return 1u << i;
    return 0;
}

struct State {
    Settings current = Settings::defaults();
    // True once a load was attempted, even a failed one; it stops `get()` from reading the
    // environment's file.
    bool loaded = false;
};
State& state() {
    static State s;
    return s;
}

// A base URL the clients can reach: absolute, with a host, of the set's schemes.
bool usableBase(const std::string& url, bool socket) {
    UrlParts parts;
    if (!UrlParts::parse(url, parts)) return false;
    return socket ? parts.scheme == "ws" || parts.scheme == "wss" : parts.scheme == "http" || parts.scheme == "https";
}

// Both callbacks also clear `loaded`, so a file loaded before the reset has no effect after it.
ResetHook hook(5, [](const EnginePaths&) { Settings::reset(); }, [] { Settings::reset(); });
} // namespace

// A friend of Settings, so these static functions can fill its private fields while the class
// itself offers only getters.
struct SettingsReader {
    static Settings defaults() {
        Settings s;
        s.signingKey_ = kSigningKey;
        s.storeKey_ = kStoreKey;
        s.socialPageUrl_ = kSocialPageUrl;
        s.supportContact_ = kSupportContact;
        s.servers_ = {"http://127.0.0.1/Velkor/", "http://127.0.0.1:8080/", "ws://127.0.0.1:8080/Velkor/websocket/"};
        s.testServers_ = {"http://127.0.0.2/Velkor/", "http://127.0.0.2:8080/", "ws://127.0.0.2:8080/Velkor/websocket/"};
        return s;
    }

    // Only records the refusal. The default survives because the callers leave before assigning
    // the field.
    static void refuse(Settings& s, const std::string& key, const char* why) {
        log("settings: \"%s\" %s, not usable", key.c_str(), why);
        s.unusable_.push_back(key);
    }

    static bool readText(const rapidjson::Value& root, const char* key, std::string& out, Settings& s) {
        auto it = root.FindMember(key);
        if (it == root.MemberEnd()) {
            log("settings: no \"%s\", keeping the default", key);
            return false;
        }
        // Marked before the value is checked: "signingKey": 5 makes `fileNames()` true and
        // `fileSets()` false, and lists the key as unusable. A missing key sets neither bit and is
        // not listed.
        s.named_ |= bitOf(key);
        if (!it->value.IsString() || it->value.GetStringLength() == 0) {
            refuse(s, key, "is not a text or is empty");
            return false;
        }
        out.assign(it->value.GetString(), it->value.GetStringLength());
        s.set_ |= bitOf(key);
        return true;
    }

    // Each URL is judged on its own. With a good "page" and an http "socket", the page is
    // replaced, the socket keeps its default, "servers.socket" is listed as unusable, and
    // `fileSets("servers")` is still true.
    static void readSet(const rapidjson::Value& root, const char* key, ServerSet& out, Settings& s) {
        auto it = root.FindMember(key);
        if (it == root.MemberEnd()) {
            log("settings: no \"%s\", keeping the default", key);
            return;
        }
        s.named_ |= bitOf(key);
        if (!it->value.IsObject()) {
            refuse(s, key, "is not an object");
            return;
        }
        // The two arrays run in parallel. Index 2 must stay the socket, since the scheme check and
        // its message below depend on it.
        const char* names[] = {"page", "service", "socket"};
        std::string* fields[] = {&out.page, &out.service, &out.socket};
        for (int i = 0; i < 3; ++i) {
            const std::string field = std::string(key) + "." + names[i];
            auto m = it->value.FindMember(names[i]);
            if (m == it->value.MemberEnd()) {
                log("settings: no \"%s\", keeping the default", field.c_str());
                continue;
            }
            if (!m->value.IsString()) {
                refuse(s, field, "is not a text");
                continue;
            }
            std::string url(m->value.GetString(), m->value.GetStringLength());
            if (!usableBase(url, i == 2)) {
                refuse(s, field, i == 2 ? "is not an absolute ws or wss URL" : "is not an absolute http or https URL");
                continue;
            }
            *fields[i] = std::move(url);
            s.set_ |= bitOf(key);
        }
    }

    // Expects `s` to hold fresh defaults: the source and the unusable list are cleared here, but
    // the values and the two bit masks are not.
    static bool load(const std::string& path, Settings& s) {
        s.source_.clear();
        s.unusable_.clear();
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            log("settings: file not readable, keeping the defaults");
            return false;
        }
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string text = buffer.str();
        rapidjson::Document doc;
        if (!parseJson(doc, "settings", text, kMaxJsonFileBytes) || !doc.IsObject()) {
            log("settings: file is not a JSON object, keeping the defaults");
            return false;
        }
        // Set only once the text has parsed as an object, so `sourcePath()` stays empty after a
        // failed read.
        s.source_ = path;
        readText(doc, "signingKey", s.signingKey_, s);
        readText(doc, "storeKey", s.storeKey_, s);
        readText(doc, "socialPageUrl", s.socialPageUrl_, s);
        readText(doc, "supportContact", s.supportContact_, s);
        readSet(doc, "servers", s.servers_, s);
        readSet(doc, "testServers", s.testServers_, s);
        return true;
    }
};

Settings Settings::defaults() { return SettingsReader::defaults(); }

const Settings& Settings::get() {
    State& st = state();
    if (!st.loaded) {
        // Set before reading, so an unreadable file is tried once and not on each call.
        st.loaded = true;
        const char* env = std::getenv("SLOT_SETTINGS");
        if (env && *env) SettingsReader::load(env, st.current);
    }
    // A reference to the shared object: a later `load()` or `reset()` changes what its holder
    // sees.
    return st.current;
}

bool Settings::load(const std::string& path) {
    State& st = state();
    st.loaded = true;
    // Replaced before a file is even chosen, so a call that returns false leaves the plain
    // defaults in force, not the settings of an earlier file.
    st.current = defaults();
    std::string file = path;
    if (file.empty()) {
        const char* env = std::getenv("SLOT_SETTINGS");
        if (env) file = env;
    }
    if (file.empty()) return false;
    return SettingsReader::load(file, st.current);
}

void Settings::reset() {
    state().current = defaults();
    state().loaded = false;
}

bool Settings::fileNames(const std::string& key) const { return (named_ & bitOf(key)) != 0; }
bool Settings::fileSets(const std::string& key) const { return (set_ & bitOf(key)) != 0; }

} // namespace engine
