/*
 * Checks how settings are put together from built-in defaults and an optional JSON file. A test
 * writes a small file, loads it, and compares what Settings::get() returns with
 * Settings::defaults(), key by key. Loading changes process-wide state, and each load starts again
 * from the defaults instead of adding to the previous file. A bad value costs only its own key,
 * while a file that cannot be read as a JSON object is rejected as a whole.
 */
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/services/Settings.h"
#include "tests/support/EngineTest.h"

using engine::ServerSet;
using engine::Settings;

namespace {

class SettingsFile : public EngineTest {
protected:
    std::string write(const std::string& name, const std::string& text) {
        std::string path = writablePath() + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned.
        std::ofstream(path) << text;
        return path;
    }
};

// Pins the lengths and alphabets of the keys rather than their values, while the local addresses
// are compared exactly. With no file loaded, no key counts as named.
TEST_F(SettingsFile, BuildDefaultsHaveTheirShape) {
    const Settings& s = Settings::get();
    EXPECT_EQ(s.signingKey().size(), 32u);
    EXPECT_EQ(s.signingKey().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(s.storeKey().size(), 392u);
    EXPECT_EQ(s.storeKey().find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(s.servers().page, "http://127.0.0.1/Velkor/");
    EXPECT_EQ(s.servers().service, "http://127.0.0.1:8080/");
    EXPECT_EQ(s.servers().socket, "ws://127.0.0.1:8080/Velkor/websocket/");
    EXPECT_EQ(s.testServers().page, "http://127.0.0.2/Velkor/");
    EXPECT_EQ(s.testServers().service, "http://127.0.0.2:8080/");
    EXPECT_EQ(s.testServers().socket, "ws://127.0.0.2:8080/Velkor/websocket/");
    EXPECT_EQ(s.socialPageUrl(), "http://127.0.0.1/Velkor/social.html");
    EXPECT_FALSE(s.supportContact().empty());
    EXPECT_FALSE(s.fileNames("signingKey"));
}

TEST_F(SettingsFile, FileOverridesKeyByKeyAndBadKeysKeepTheirDefault) {
    // A copy, taken before the load, to compare with afterwards.
    const Settings d = Settings::defaults();
    engine::LogCapture captured;
    std::string path = write("s.json", R"({
        "signingKey": 12345,
        "storeKey": "TOPSECRETSTORE",
        "servers": {"page": "http://127.0.0.1:4000/Velkor/", "service": 7},
        "testServers": "not an object",
        "supportContact": "QQ 4242"
    })");
    // The load succeeds although three values are unusable: a number for signingKey, a number for
    // servers.service and a string for testServers.
    ASSERT_TRUE(Settings::load(path));
    const Settings& s = Settings::get();
    EXPECT_EQ(s.signingKey(), d.signingKey());
    EXPECT_EQ(s.storeKey(), "TOPSECRETSTORE");
    EXPECT_EQ(s.servers().page, "http://127.0.0.1:4000/Velkor/");
    EXPECT_EQ(s.servers().service, d.servers().service);
    EXPECT_EQ(s.servers().socket, d.servers().socket);
    EXPECT_EQ(s.testServers().page, d.testServers().page);
    EXPECT_EQ(s.socialPageUrl(), d.socialPageUrl());
    EXPECT_EQ(s.supportContact(), "QQ 4242");

    // "named" means the file mentions the key, "set" that a value was taken from it. servers is
    // both, because its page is good even though its service is not.
    struct Named {
        const char* key;
        bool named, set;
    };
    for (Named n : {Named{"signingKey", true, false}, Named{"storeKey", true, true}, Named{"servers", true, true},
                    Named{"testServers", true, false}, Named{"socialPageUrl", false, false},
                    Named{"supportContact", true, true}}) {
        SCOPED_TRACE(n.key);
        EXPECT_EQ(s.fileNames(n.key), n.named);
        EXPECT_EQ(s.fileSets(n.key), n.set);
    }
    // Named but unusable keys are listed for the programs to refuse; a left-out URL is not.
    EXPECT_EQ(s.unusable(), (std::vector<std::string>{"signingKey", "servers.service", "testServers"}));
    // The left-out servers.socket is logged too, although unusable() does not list it. The checks
    // after this loop make sure that the log names keys but not their values.
    for (const char* key : {"signingKey", "servers.service", "servers.socket", "testServers"})
        EXPECT_TRUE(captured.contains(key)) << key;
    EXPECT_FALSE(captured.contains("TOPSECRETSTORE"));
    EXPECT_FALSE(captured.contains("4000"));

    // A second file that names only one key brings storeKey and supportContact back to their
    // defaults, so nothing carries over from the first load.
    ASSERT_TRUE(Settings::load(write("page.json", R"({"socialPageUrl": "https://example.org/follow"})")));
    EXPECT_EQ(Settings::get().socialPageUrl(), "https://example.org/follow");
    EXPECT_EQ(Settings::get().storeKey(), d.storeKey());
    EXPECT_EQ(Settings::get().supportContact(), d.supportContact());
}

// page and service take http or https, socket takes ws or wss, and the scheme may be in capitals.
// A missing host, a space in the host, a port above 65535 or a user part makes the URL unusable.
TEST_F(SettingsFile, BaseUrlsMustBeAbsoluteWithTheirSetsSchemes) {
    using Field = std::string ServerSet::*;
    struct Case {
        const char* name;
        Field field;
        const char* url;
        bool usable;
    };
    const Field page = &ServerSet::page, service = &ServerSet::service, socket = &ServerSet::socket;
    for (Case c : {Case{"page", page, "http://127.0.0.1:4000/Velkor/", true},
                   Case{"page", page, "https://games.example/", true},
                   Case{"service", service, "HTTP://127.0.0.1:8080", true},
                   Case{"socket", socket, "wss://games.example/ws/", true},
                   Case{"socket", socket, "ws://127.0.0.1:9/Velkor/websocket/", true}, Case{"page", page, "", false},
                   Case{"page", page, "/Velkor/", false}, Case{"page", page, "127.0.0.1:4000/Velkor/", false},
                   Case{"page", page, "ftp://127.0.0.1/", false}, Case{"page", page, "ws://127.0.0.1/", false},
                   Case{"service", service, "http:///x", false}, Case{"service", service, "http://host:99999/", false},
                   Case{"service", service, "http://ho st/", false}, Case{"socket", socket, "http://127.0.0.1/", false},
                   Case{"socket", socket, "ws://user@127.0.0.1/", false}}) {
        SCOPED_TRACE(std::string(c.name) + " " + c.url);
        // For the page case "/Velkor/" this gives {"testServers":{"page":"/Velkor/"}}. The other
        // two URLs are left out, which does not count as unusable, so a bad case yields exactly
        // one entry.
        std::string json = std::string(R"({"testServers":{")") + c.name + R"(":")" + c.url + R"("}})";
        ASSERT_TRUE(Settings::load(write("u.json", json)));
        const Settings& s = Settings::get();
        EXPECT_EQ(s.testServers().*c.field, c.usable ? std::string(c.url) : Settings::defaults().testServers().*c.field);
        // Has to be an ASSERT, since the next check reads element 0.
        ASSERT_EQ(s.unusable().size(), c.usable ? 0u : 1u);
        if (!c.usable) {
            EXPECT_EQ(s.unusable()[0], std::string("testServers.") + c.name);
        }
    }
}

TEST_F(SettingsFile, MissingOrBrokenFilesKeepEveryDefault) {
    const Settings d = Settings::defaults();
    // Three ways to fail: no file, JSON cut off in the middle, and valid JSON whose root is an
    // array instead of an object.
    for (const std::string& path : {writablePath() + "absent.json", write("bad.json", "{\"signingKey\": "),
                                    write("array.json", "[1,2]")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Settings::load(path));
        EXPECT_EQ(Settings::get().signingKey(), d.signingKey());
        EXPECT_EQ(Settings::get().servers().page, d.servers().page);
        EXPECT_FALSE(Settings::get().fileNames("signingKey"));
    }
}

TEST_F(SettingsFile, EnvironmentNamesTheFileAndResetForgetsIt) {
    std::string path = write("env.json", R"({"signingKey":"00112233445566778899aabbccddeeff"})");
    setenv("SLOT_SETTINGS", path.c_str(), 1);
    // Settings already in memory would hide the new variable; after the reset, get() reflects the
    // file it names.
    Settings::reset();
    EXPECT_EQ(Settings::get().signingKey(), "00112233445566778899aabbccddeeff");
    EXPECT_EQ(Settings::get().sourcePath(), path);
    EXPECT_TRUE(Settings::get().fileSets("signingKey"));
    EXPECT_FALSE(Settings::get().fileNames("servers"));
    // The variable belongs to the whole process and would reach later tests. The checks above are
    // EXPECTs, so a failure there still gets to this line.
    unsetenv("SLOT_SETTINGS");
    Settings::reset();
    EXPECT_EQ(Settings::get().signingKey(), Settings::defaults().signingKey());
}

} // namespace
