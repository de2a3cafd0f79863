/*
 * Calls the exported host entries, directly or by name through the bridge, and checks which route
 * each one reaches, with which texts and on which thread. The fixture fills the shared
 * NativeRoutes table and adds one notification observer, all appending lines to a single record,
 * so a test can compare the whole order of the work at once. Work handed over by an entry stays
 * out of that record until runFrames lets a frame pass, while GetGooglekey answers inside the call
 * itself. Purchases that bypass the shop route are seen through the root scene's pending count and
 * the posts held by the scripted transport.
 */
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/host/HostBridge.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/services/BoxedString.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/Settings.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/host/NativeEntries.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

namespace {

// Has no behaviour: it is only the identity under which the notification is added in SetUp and
// removed again in TearDown.
struct Observer : engine::Ref {};

// What the routes saw, and on which thread.
struct Seen {
    // add appends to both vectors, so threads[i] belongs to calls[i] as long as neither is cleared
    // on its own.
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    void add(std::string what) {
        calls.push_back(std::move(what));
        threads.push_back(std::this_thread::get_id());
    }
};

// A text on the heap that the caller wipes and frees right after the call.
struct HostText {
    // The extra byte copies the terminator that c_str() guarantees; the strlen in the destructor
    // depends on it.
    explicit HostText(const std::string& s) : bytes(new char[s.size() + 1]) { std::memcpy(bytes, s.c_str(), s.size() + 1); }
    ~HostText() {
        // The length is measured before the wipe and the terminator is left in place. An entry
        // that kept the pointer instead of copying the text would then hand on X's or freed
        // memory, and the comparison would fail.
        std::memset(bytes, 'X', std::strlen(bytes));
        delete[] bytes;
    }
    char* bytes;
};

class NativeEntriesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Set before the scene is created, so that posts made by the root scene land in this
        // transport's records.
        transport = engine::ScriptedHttpTransport::make();
        engine::HttpClient::getInstance()->setTransport(transport);
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        // Must be a reference: filling a copy would leave the shared table without these routes.
        auto& r = NativeRoutes::get();
        r.shopPayFinish = [this](int result, const std::string& d, const std::string& s) {
            seen.add("shop " + std::to_string(result) + " " + d + " " + s);
        };
        r.loginVerification = [this](const std::string& id, const std::string& name) {
            seen.add("login " + id + "|" + name);
        };
        r.loginEnd = [this] { seen.add("loginEnd"); };
        r.sdkLogin = [this] { seen.add("sdkLogin"); };
        r.shareResult = [this](int result) { seen.add("share " + std::to_string(result)); };
        // The RefPtr holds its own reference, so release gives back the one that new started with
        // and leaves the RefPtr as the owner.
        observer = new Observer;
        observer->release();
        ZQNotification::add(observer.get(), [this](engine::Ref* o) {
            // The cast gives null for no object as well as for an object of another type. The
            // brackets keep an empty text, "[]", apart from "no text".
            auto* text = dynamic_cast<engine::BoxedString*>(o);
            seen.add("head " + (text ? "[" + text->getValue() + "]" : std::string("no text")));
        }, "N_CHANGEHEADBYNET");
    }
    void TearDown() override {
        // Removal needs the observer's address, so it comes before the reset. It also drops a
        // lambda that captured this fixture.
        engine::NotificationCenter::instance().removeAllObservers(observer.get());
        observer.reset();
        EngineTest::TearDown();
    }
    size_t verificationPosts() const {
        size_t n = 0;
        // Searches for the path anywhere in the URL, so the count does not depend on the server
        // base in front of it.
        for (const auto& r : transport->records())
            if (r.exchange.url.find("goolgepay/servlet/paygoole") != std::string::npos) ++n;
        return n;
    }

    std::shared_ptr<engine::ScriptedHttpTransport> transport;
    GameScene* root = nullptr;
    Seen seen;
    engine::RefPtr<Observer> observer;
};

// Exported entries called from the host's own thread, its buffers wiped and
// freed as soon as each call returns: nothing runs there, the work runs on
// the main thread in the next frame with copies of the texts.
TEST_F(NativeEntriesTest, ExportedEntriesHandTheirWorkToTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    std::thread host([] {
        {
            // The space, '&', '+' and the two UTF-8 bytes of an accented letter would each come
            // out changed if a text were URL-encoded or converted on its way to the route.
            HostText id("sdk-user-42"), name("a b&c+\xC3\xA9");
            loginVerification(id.bytes, name.bytes);
        }
        LoginEnd();
        BtnSDKlogin();
        sharecallback(1);
        {
            HostText path("/sdcard/pic.jpg");
            ChangeHeadbyPath(path.bytes);
            SelectImgPath(path.bytes);
        }
        // An empty path and a null one must both arrive as a real, empty text, hence two "head []"
        // lines in the expected list.
        ChangeHeadbyPath("");
        ChangeHeadbyPath(nullptr);
        {
            HostText data("{\"orderId\":\"A\"}"), sig("s+/=");
            PayFinish(1, data.bytes, sig.bytes, 0);
        }
        loginVerification(nullptr, nullptr);
    });
    // After the join the host thread has made all its calls, so the empty record below is a result
    // and not a matter of timing.
    host.join();
    EXPECT_TRUE(seen.calls.empty()) << "nothing ran on the host's thread";
    runFrames(1);
    // Ten calls hand over work but nine lines are expected: SelectImgPath adds none. The order of
    // the lines is the order of the calls, and the two null login texts read as "login |".
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"login sdk-user-42|a b&c+\xC3\xA9", "loginEnd", "sdkLogin",
                                                    "share 1", "head [/sdcard/pic.jpg]", "head []", "head []",
                                                    "shop 1 {\"orderId\":\"A\"} s+/=", "login |"}));
    for (auto id : seen.threads) EXPECT_EQ(id, mainThread);
}

// A host calling the entries by name through the bridge reaches the same work.
TEST_F(NativeEntriesTest, EntriesByNameThroughTheBridge) {
    TestHost host;
    host.callNativeFromHostThread("loginVerification", {std::string("u1"), std::string("n1")});
    host.callNativeFromHostThread("LoginEnd");
    host.callNativeFromHostThread("BtnSDKlogin");
    host.callNativeFromHostThread("sharecallback", {0});
    host.callNativeFromHostThread("ChangeHeadbyPath", {std::string()});
    host.callNativeFromHostThread("PayFinish", {1, std::string("d"), std::string("s"), 0});
    host.callNativeFromHostThread("SelectImgPath", {std::string("p")});
    // Arguments that do not fit the entry are dropped, not guessed at.
    host.callNativeFromHostThread("PayFinish", {1, std::string("d")});
    EXPECT_TRUE(seen.calls.empty());
    runFrames(1);
    // Eight calls give six lines, as SelectImgPath and the PayFinish with two arguments instead of
    // four add nothing.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"login u1|n1", "loginEnd", "sdkLogin", "share 0", "head []",
                                                    "shop 1 d s"}));
}

// The last argument of PayFinish picks the receiver. Each half checks both sides, so a purchase
// delivered to the two of them would fail as well.
TEST_F(NativeEntriesTest, PayFinishGoesToTheShopOrToTheRootSceneByKind) {
    // Kind 0: the shop only; the root scene sends nothing.
    PayFinish(1, "{\"orderId\":\"A\"}", "sig", 0);
    runFrames(1);
    EXPECT_EQ(seen.calls.size(), 1u);
    EXPECT_EQ(verificationPosts(), 0u);
    EXPECT_EQ(root->getPendingPayCount(), 0u);
    // Kinds 1 and 2: the root scene verifies; the shop hears nothing.
    seen.calls.clear();
    // The order ids differ, so these are two separate purchases: two pending entries and two
    // posts.
    PayFinish(1, "{\"orderId\":\"B\"}", "sig", 2);
    PayFinish(1, "{\"orderId\":\"C\"}", "sig", 1);
    runFrames(2);
    EXPECT_TRUE(seen.calls.empty());
    EXPECT_EQ(root->getPendingPayCount(), 2u);
    EXPECT_EQ(verificationPosts(), 2u);
}

TEST_F(NativeEntriesTest, UnroutedEntriesAreLoggedWithoutTheirArguments) {
    // Assigning a fresh table empties the routes that SetUp filled.
    NativeRoutes::get() = NativeRoutes{};
    engine::LogCapture log;
    PayFinish(1, "SECRET-PURCHASE", "SECRET-SIGNATURE", 0);
    loginVerification("SDK-ID", "NAME");
    sharecallback(1);
    runFrames(1);
    EXPECT_TRUE(log.contains("PayFinish")) << log.text();
    EXPECT_TRUE(log.contains("Shop::OtherPayFinish")) << log.text();
    EXPECT_TRUE(log.contains("ZQLogo::LoginVerification")) << log.text();
    EXPECT_TRUE(log.contains("WechatShare::shareResultHandler")) << log.text();
    // A log line may name the entry and its route, but purchase data, signatures and account names
    // must stay out of it.
    for (const char* secret : {"SECRET-PURCHASE", "SECRET-SIGNATURE", "SDK-ID", "NAME"})
        EXPECT_FALSE(log.contains(secret)) << secret;
}

TEST_F(NativeEntriesTest, StoreKeyAnswersAtOnceOnTheHostsThread) {
    TestHost host;
    const std::string key = engine::Settings::get().storeKey();
    // With an empty key an entry that returned nothing would pass the comparisons below, so the
    // test stops here.
    ASSERT_FALSE(key.empty());
    std::string direct;
    // No frame runs between the call and the check, so an entry that waited for the main thread
    // would hang in the join.
    std::thread t([&] { direct = GetGooglekey(); });
    t.join();
    EXPECT_EQ(direct, key);
    EXPECT_EQ(host.callNativeTextFromHostThread("GetGooglekey"), key);
}

} // namespace
