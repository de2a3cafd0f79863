// Sharing through the host and the share reward from the test server.
#include <string>

#include "engine/core/Log.h"
#include "engine/services/KeyValueStore.h"
#include "game/framework/WechatShare.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ZQNetWorking.h"
#include "tests/game/framework/logo/LogoTestSupport.h"

namespace {

using logotest::StartupTest;
using testserver::Fault;
using testserver::LogoPages;

struct Counter : engine::Ref {
    bool init() { return true; }
    int money = 0, success = 0;
    // The balance at each N_SETMONEY, in order, so that one replaced by a later reward is still
    // seen.
    std::vector<int> balances;
};

class ShareTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        ZQMData* data = ZQMData::getInstance();
        data->LoadXMl();
        data->userCode = "100001";
        data->money = 5;
        // The server's balance differs from the local 5 on purpose. One reward brings it to
        // 130000, so a result built on the local value would be noticed.
        second.setBalance("100001", 100000);
        counter = engine::createAutoreleased<Counter>();
        // The counter is autoreleased, so this reference keeps it alive over the frames that the
        // tests run.
        keep = counter;
        ZQNotification::add(
            counter,
            [this](engine::Ref*) {
                ++counter->money;
                counter->balances.push_back(ZQMData::getInstance()->money);
            },
            "N_SETMONEY");
        ZQNotification::add(counter, [this](engine::Ref*) { ++counter->success; }, "N_SHARESUCCESS");
    }
    // The callbacks hold this fixture and its counter, so they are removed before the counter is
    // let go and the base is torn down.
    void TearDown() override {
        ZQNotification::removeAll(counter);
        keep.reset();
        StartupTest::TearDown();
    }
    // Opens a second store on the same folder, so the value comes from disk and not from the
    // running store's memory. A missing key also reads as true, so only a false result proves that
    // something was written.
    bool storedIsShare() {
        engine::KeyValueStore reread(writablePath());
        return reread.getBool("isShare", true);
    }
    Counter* counter = nullptr;
    engine::RefPtr<Counter> keep;
};

TEST_F(ShareTest, ASuccessfulShareShowsItsNoticeAndTheRewardSetsTheBalance) {
    engine::LogCapture log;
    WechatShare::shareResultHandler(1);
    EXPECT_EQ(WechatShare::getShareStatus(), 1);
    auto notices = host->callsTo("showShareResultToast");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text(0), ZQMData::getInstance()->ReadXMl("ShareSuccess"));
    EXPECT_FALSE(notices[0].text(0).empty());
    EXPECT_FALSE(storedIsShare());  // written at once

    // The reward comes from a request to the server, so it has to be waited for; the notice and
    // the stored flag above were there as soon as the handler returned.
    ASSERT_TRUE(waitFor([&] { return counter->success == 1; }));
    auto sent = logotest::requestsTo(second, "share.asp");
    ASSERT_EQ(sent.size(), 1u);
    using P = std::vector<std::pair<std::string, std::string>>;
    const std::string md5 = second.signatureFor("100001");
    EXPECT_EQ(logotest::pairs(sent[0]), (P{{"userCode", "100001"}, {"md5", md5}}));
    EXPECT_EQ(ZQMData::getInstance()->money, 130000);
    EXPECT_EQ(counter->money, 1);
    // The flag was false after the share and is true again once the reward has arrived.
    EXPECT_TRUE(storedIsShare());
    // The signature that was sent must not show up in the log.
    EXPECT_FALSE(log.contains(md5));
}

TEST_F(ShareTest, TwoRewardElementsPostTwiceAndTheSecondBalanceWins) {
    pages->setShareReply(LogoPages::ShareReply::TwoRewards);
    WechatShare::shareResultHandler(1);
    ASSERT_TRUE(waitFor([&] { return counter->success == 2; }));
    EXPECT_EQ(counter->money, 2);
    // Each reward adds 30000 on the server: 100000 becomes 130000, then 160000. The client sets
    // each value as it comes and adds nothing itself.
    EXPECT_EQ(counter->balances, (std::vector<int>{130000, 160000}));
    EXPECT_EQ(ZQMData::getInstance()->money, 160000);
}

TEST_F(ShareTest, RewardRepliesThatGiveNothing) {
    struct Case {
        const char* name;
        Fault fault;
        bool reportsNetworkFailure;
    };
    // Only the closed connection counts as a network failure. The other two did get a reply,
    // though not a usable one, so they send no warning.
    const Case cases[] = {
        {"closed", Fault::of(Fault::Kind::Close), true},
        {"refused", Fault::replyCode("0005", "no"), false},
        {"not json", Fault::of(Fault::Kind::NotJson), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host->clearCalls();
        second.clearRecords();
        second.setPageFault("share.asp", c.fault);
        WechatShare::shareResultHandler(1);
        ASSERT_TRUE(waitFor([&] { return !ZQNetWorking::getInstance()->getPending().back()->live; }));
        EXPECT_EQ(second.count("share.asp"), 1);
        // A few more frames after the request has finished, so that a late notification would
        // still be counted.
        runFrames(2);
        EXPECT_EQ(counter->money + counter->success, 0);
        EXPECT_EQ(ZQMData::getInstance()->money, 5);
        // The successful share stored false, and without a reward nothing sets it back to true.
        EXPECT_FALSE(storedIsShare());
        EXPECT_EQ(host->countOf("showShareResultToast"), 1u);  // only the share's own notice
        int warnings = 0;
        for (const auto& e : host->callsTo("appStatistics"))
            if (e.text(0) == "stts_netwarning" && e.text(1) == "WechatShare") ++warnings;
        EXPECT_EQ(warnings, c.reportsNetworkFailure ? 1 : 0);
    }
}

TEST_F(ShareTest, AFailedOrOtherResultSendsNothing) {
    // 3 is the status that wechatshare sets, so the 0 found below must have been written by the
    // handler.
    WechatShare::ShareStatus = 3;
    WechatShare::shareResultHandler(0);
    EXPECT_EQ(WechatShare::getShareStatus(), 0);
    auto notices = host->callsTo("showShareResultToast");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text(0), ZQMData::getInstance()->ReadXMl("ShareFailure"));

    WechatShare::ShareStatus = 3;
    WechatShare::shareResultHandler(2);
    EXPECT_EQ(WechatShare::getShareStatus(), 0);
    // Still the one notice of the failed share above: result 2 sets the status to 0 but shows
    // nothing.
    EXPECT_EQ(host->countOf("showShareResultToast"), 1u);
    advance(1);
    EXPECT_EQ(second.count("share.asp"), 0);
    EXPECT_TRUE(storedIsShare());
}

TEST_F(ShareTest, TheShareCarriesTheTextsAndAnEncodedInvitationCode) {
    ZQMData* data = ZQMData::getInstance();
    struct Case {
        const char* code;
        const char* query;
    };
    // In the second code the space becomes %20, "&" becomes %26 and "=" becomes %3D, so it stays a
    // single query value. With an empty code the link still ends in "?invitationCode=".
    const Case cases[] = {{"AB12cd", "AB12cd"}, {"a b&c=d", "a%20b%26c%3Dd"}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        host->clearCalls();
        data->invitationCode = c.code;
        WechatShare::wechatshare(nullptr, "come and play");
        EXPECT_EQ(WechatShare::getShareStatus(), 3);
        auto shares = host->callsTo("share");
        ASSERT_EQ(shares.size(), 1u);
        EXPECT_EQ(shares[0].text(0), data->ReadXMl("sharetitle"));
        EXPECT_EQ(shares[0].text(1), data->ReadXMl("appname"));
        EXPECT_EQ(shares[0].text(2), "come and play");
        EXPECT_EQ(shares[0].text(3), data->ReadXMl("imgURL"));
        EXPECT_EQ(shares[0].text(4), data->ReadXMl("shareURL") + "?invitationCode=" + c.query);
    }
}

TEST_F(ShareTest, TheHostsAnswerArrivesThroughItsNativeEntry) {
    // The host answers while the share call is still running, from its own thread.
    host->handle("share", [this](const engine::HostArgs&) {
        host->callNativeFromHostThread("sharecallback", {1});
        return engine::HostValue{};
    });
    WechatShare::wechatshare(nullptr, "x");
    // The answer has already been given, yet the status is still 3: it is handled in a later frame
    // and not inside the call.
    EXPECT_EQ(WechatShare::getShareStatus(), 3);
    ASSERT_TRUE(waitFor([&] { return counter->success == 1; }));
    EXPECT_EQ(WechatShare::getShareStatus(), 1);
    EXPECT_EQ(ZQMData::getInstance()->money, 130000);
}

} // namespace
