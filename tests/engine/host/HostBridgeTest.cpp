/*
 * Exercises the bridge between engine and host in both directions against a TestHost that records
 * calls and plays back prepared answers. Outgoing calls name a class, a method and a signature;
 * one that does not match what the host offers yields a default value and is never recorded.
 * Incoming entries are registered by name: plain ones wait for a frame on the main thread, while
 * text entries answer the calling thread at once. Since the engine reset in SetUp empties the
 * registry, a TestHost has to be created after it.
 */
#include <optional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/host/HostBridge.h"
#include "engine/host/HostMethods.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

using engine::HostArgs;
using engine::HostBridge;
using engine::kHostActivityClass;

namespace {
const char* sig(const char* name) { return engine::hostMethodSignature(name); }

// Counts overlapping matches as well, since the search resumes one character after the last hit:
// "aa" occurs twice in "aaa".
size_t occurrences(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}
} // namespace

class HostBridgeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        host.emplace();  // after the engine reset, which empties the registry
    }
    // Optional so that construction waits for SetUp instead of happening together with the
    // fixture.
    std::optional<TestHost> host;
};

TEST_F(HostBridgeTest, AnswersComeFromTheHostAndEveryCallIsRecorded) {
    host->answer("GetMacId", std::string("device-42"));
    host->answer("NeedLogin", 3);
    EXPECT_EQ(HostBridge::callText(kHostActivityClass, "GetMacId", sig("GetMacId")), "device-42");
    EXPECT_EQ(HostBridge::callInt(kHostActivityClass, "NeedLogin", sig("NeedLogin")), 3);

    HostBridge::callVoid(kHostActivityClass, "OtherPay", sig("OtherPay"),
                         {std::string("u77"), 2, std::string("chips_100"), std::string("http://127.0.0.1/Velkor/")});
    auto pays = host->callsTo("OtherPay");
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_EQ(pays[0].text(0), "u77");
    EXPECT_EQ(pays[0].integer(1), 2);
    EXPECT_EQ(pays[0].text(2), "chips_100");
    EXPECT_EQ(pays[0].text(3), "http://127.0.0.1/Velkor/");
    // The two queries are recorded along with the payment, so an answered call counts the same as
    // a void one.
    EXPECT_EQ(host->calls().size(), 3u);
}

TEST_F(HostBridgeTest, AMissingMethodIsSkippedWithDefaultsAndLoggedOnceByName) {
    host->answer("GetMacId", std::string("device-42"));
    host->answer("NeedLogin", 3);
    // Removing a method outweighs the answer prepared for it, so the calls below get "" and 0 and
    // not "device-42" and 3.
    host->remove("GetMacId");
    host->remove("NeedLogin");
    host->remove("GoToUrl");
    engine::LogCapture logs;
    // Two rounds, because a single one could not tell "logged once" from "logged on each call".
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(HostBridge::callText(kHostActivityClass, "GetMacId", sig("GetMacId")), "");
        EXPECT_EQ(HostBridge::callInt(kHostActivityClass, "NeedLogin", sig("NeedLogin")), 0);
        HostBridge::callVoid(kHostActivityClass, "GoToUrl", sig("GoToUrl"), {std::string("http://x/private-token")});
    }
    EXPECT_EQ(occurrences(logs.text(), "GetMacId"), 1u);
    EXPECT_EQ(occurrences(logs.text(), "NeedLogin"), 1u);
    EXPECT_EQ(occurrences(logs.text(), "GoToUrl"), 1u);
    // The log may name the method that was skipped but must not repeat its arguments.
    EXPECT_FALSE(logs.contains("private-token"));
    EXPECT_TRUE(host->calls().empty());
    // Same name under another signature is another method.
    EXPECT_EQ(HostBridge::callText(kHostActivityClass, "GetVERSION", "(I)Ljava/lang/String;", {1}), "");
    // The count shows that the call was turned away, and not answered by the host with an empty
    // text.
    EXPECT_EQ(host->countOf("GetVERSION"), 0u);
}

TEST_F(HostBridgeTest, ACallThatDoesNotFitTheSignatureNeverReachesTheHost) {
    host->answer("GetMacId", std::string("device-42"));
    engine::LogCapture logs;
    // Wrong argument count, wrong argument kind, wrong result kind.
    HostBridge::callVoid(kHostActivityClass, "OtherPay", sig("OtherPay"), {std::string("u77")});
    HostBridge::callVoid(kHostActivityClass, "setTDLevel", sig("setTDLevel"), {std::string("5")});
    // The host has a text ready, but the call asks for an integer, so the bridge returns 0 without
    // passing the call on.
    EXPECT_EQ(HostBridge::callInt(kHostActivityClass, "GetMacId", sig("GetMacId")), 0);
    EXPECT_TRUE(host->calls().empty());
    EXPECT_TRUE(logs.contains("OtherPay"));
    EXPECT_TRUE(logs.contains("setTDLevel"));
}

TEST_F(HostBridgeTest, SecretArgumentsStayOutOfTheReadableLog) {
    // Arguments are counted from 0, so this hides the second one, "sig-AAAA".
    host->markSecret("share", 1);
    HostBridge::callVoid(kHostActivityClass, "share", sig("share"),
                         {std::string("title"), std::string("sig-AAAA"), std::string("c"), std::string("d"),
                          std::string("e")});
    auto shares = host->callsTo("share");
    ASSERT_EQ(shares.size(), 1u);
    // A secret can still be compared with an expected value, while reading it as text gives just
    // the placeholder. Tests can therefore check it without printing it.
    EXPECT_TRUE(shares[0].argEquals(1, std::string("sig-AAAA")));
    EXPECT_FALSE(shares[0].argEquals(1, std::string("sig-BBBB")));
    EXPECT_TRUE(shares[0].argEquals(0, std::string("title")));
    EXPECT_EQ(shares[0].text(1), "<secret>");
    EXPECT_EQ(host->readableLog().find("sig-AAAA"), std::string::npos);
    EXPECT_NE(host->readableLog().find("title"), std::string::npos);
}

TEST(HostSignatureTest, ParsesTheHostNotation) {
    // In `params` and `result`, 'I' stands for an int, 'T' for a Java string, 'Z' for a boolean
    // and 'V' for no result. The invalid rows cover an empty text, a missing result, an
    // unsupported type, a class name without its semicolon, an unclosed list and trailing
    // characters.
    struct Case {
        const char* descriptor;
        bool valid;
        std::vector<char> params;
        char result;
    } cases[] = {
        {"()V", true, {}, 'V'},
        {"()Ljava/lang/String;", true, {}, 'T'},
        {"(III)V", true, {'I', 'I', 'I'}, 'V'},
        {"(Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;)V", true, {'T', 'I', 'T', 'T'}, 'V'},
        {"()Z", true, {}, 'Z'},
        {"", false, {}, 'V'},
        {"()", false, {}, 'V'},
        {"(J)V", false, {}, 'V'},
        {"(Ljava/lang/String)V", false, {}, 'V'},
        {"(I", false, {}, 'V'},
        {"()VV", false, {}, 'V'},
    };
    for (const auto& c : cases) {
        auto s = engine::HostSignature::parse(c.descriptor);
        EXPECT_EQ(s.valid, c.valid) << c.descriptor;
        // An invalid descriptor promises nothing about the other fields, so the values in those
        // rows are placeholders that are not compared.
        if (c.valid) {
            EXPECT_EQ(s.params, c.params) << c.descriptor;
            EXPECT_EQ(s.result, c.result) << c.descriptor;
        }
    }
}

class NativeEntryTest : public EngineTest {};

TEST_F(NativeEntryTest, AnEntryCalledFromAHostThreadRunsOnTheMainThread) {
    TestHost host;
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    HostArgs received;
    HostBridge::registerNative("PayFinish", [&](const HostArgs& args) {
        ranOn.push_back(std::this_thread::get_id());
        // Copied, because the reference belongs to the caller and the arguments are compared after
        // the callback has returned.
        received = args;
    });
    host.callNativeFromHostThread("PayFinish", {1, std::string("{\"orderId\":\"o1\"}"), std::string("c2ln"), 2});
    // No frame has run yet, so an entry here would mean that the host's thread had executed the
    // callback itself.
    EXPECT_TRUE(ranOn.empty()) << "ran on the host's thread";
    runFrames(1);
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_EQ(ranOn[0], mainThread);
    EXPECT_EQ(received, (HostArgs{1, std::string("{\"orderId\":\"o1\"}"), std::string("c2ln"), 2}));
    // A second frame proves that the delivery left the queue and is not repeated.
    runFrames(1);
    EXPECT_EQ(ranOn.size(), 1u);
}

TEST_F(NativeEntryTest, MissingOrRemovedEntriesDoNothingAndAreLoggedOnce) {
    TestHost host;
    int calls = 0;
    HostBridge::registerNative("LoginEnd", [&](const HostArgs&) { ++calls; });
    host.callNativeFromHostThread("LoginEnd");
    // The call is already queued at this point, so the entry has to be looked up when the queue
    // runs it and not when the host makes the call.
    HostBridge::removeNative("LoginEnd");  // removed before the frame that would run it
    engine::LogCapture logs;
    host.callNativeFromHostThread("sharecallback", {1});
    host.callNativeFromHostThread("sharecallback", {1});
    runFrames(1);
    EXPECT_EQ(calls, 0);
    // Two calls to a name that was never registered leave one line.
    EXPECT_EQ(occurrences(logs.text(), "sharecallback"), 1u);
    EXPECT_EQ(host.callNativeTextFromHostThread("GetGooglekey"), "");
}

TEST_F(NativeEntryTest, ATextEntryAnswersOnTheCallersThread) {
    TestHost host;
    HostBridge::registerNativeText("GetGooglekey", [](const HostArgs&) { return std::string("store-public-key"); });
    // No frame is run before the answer is read. A text entry therefore executes on the host's
    // thread, and its callback must not touch state that belongs to the main thread.
    EXPECT_EQ(host.callNativeTextFromHostThread("GetGooglekey"), "store-public-key");
}
