// Lobby entry end to end: the login and version requests against the
// in-process test server, their failure dialogs, and the lobby built from the
// login reply.
#include <string>
#include <vector>

#include "game/framework/ZQLogo.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/CustomsScene.h"
#include "tests/e2e/PayE2ESupport.h"
#include "tests/game/framework/pay/PayTestSupport.h"

namespace {

using paytest::dialogs;
using paytest::pressOk;
using testserver::Fault;
using Strings = std::vector<std::string>;

// Returns the value of the first field with this key. A missing key gives the marker "<absent>",
// so a check against "" can tell a field sent empty from one not sent at all.
std::string formValue(const testserver::RecordedRequest& r, const std::string& key) {
    for (const auto& p : r.form)
        if (p.key == key) return p.value;
    return "<absent>";
}

// Each test enters through switchToMain(0), pumps until the lobby stands or a dialog shows, and
// then compares the server's request log with what the client holds in ZQMData. The helpers here
// read the log, the children of root and the list of pending requests; none of them changes
// anything except waitForLobby, which lets time run.
class LoginE2E : public e2e::GameE2E {
protected:
    // The base set-up comes first, so nothing it does can overwrite the two values written after
    // it. They must be in place before switchToMain, because the login request carries them as
    // "channelCode" and "mobileCode".
    void SetUp() override {
        GameE2E::SetUp();
        // What the logo screen and its guest login leave: the channel code and
        // the device id as device code.
        ZQLogo::channelCode = ZQPlatform::GetChanneCode();
        ZQMData::getInstance()->deviceCode = ZQPlatform::GetMacId();
    }
    size_t lobbies() const {
        size_t n = 0;
        // The comparison adds 1 for a CustomsScene and 0 for another child. A count, unlike a
        // flag, also reveals a second lobby built beside the first.
        for (engine::Node* c : root->getChildren()) n += dynamic_cast<CustomsScene*>(c) != nullptr;
        return n;
    }
    bool waitForLobby() {
        // Both conditions must hold in the same check. With two lobbies the count stays at 2, the
        // pump runs into its limit and the caller's assertion fails, so a double build is caught
        // here too.
        return pumpUntil([&] { return root->getScreenMode() == GameScene::ModeLobby && lobbies() == 1; }, 10);
    }
    std::vector<testserver::RecordedRequest> sent(const std::string& route) const {
        std::vector<testserver::RecordedRequest> out;
        // Copies the matching records in the order received, so index 0 is the first request to
        // that page. The result doesn't grow with later requests and has to be fetched again after
        // another entry.
        for (auto& r : server.requests())
            if (r.route == route) out.push_back(r);
        return out;
    }
    // Keeps the order and any repeated key, so one comparison finds a missing, an extra or a
    // misplaced field.
    static Strings keys(const testserver::RecordedRequest& r) {
        Strings k;
        for (const auto& p : r.form) k.push_back(p.key);
        return k;
    }
    size_t liveLogins() const {
        size_t n = 0;
        // A request counts when it is still live and carries the tag "login"; one that is in the
        // list but no longer live adds 0.
        for (const auto& c : ZQNetWorking::getInstance()->getPending()) n += c->live && c->tag == "login";
        return n;
    }
};

TEST_F(LoginE2E, FirstLoginConfirmsTheVersionThenLaterEntriesGoStraightIn) {
    root->switchToMain(0);
    ASSERT_TRUE(waitForLobby());
    const std::string user = pages->userCodeFor("linux-dev-0001");
    // Without this check the next comparison would also pass if the server and the client both had
    // an empty code.
    ASSERT_FALSE(user.empty());
    EXPECT_EQ(ZQMData::getInstance()->userCode, user);
    EXPECT_NE(dynamic_cast<CustomsScene*>(root->getCurrentScreen()), nullptr);

    auto logins = sent("userender.asp");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(keys(logins[0]), (Strings{"mobileCode", "channelCode", "iscustmos", "MacId", "userName"}))
        << "no userCode on the first login of a run";
    EXPECT_EQ(formValue(logins[0], "mobileCode"), "linux-dev-0001");
    EXPECT_EQ(formValue(logins[0], "channelCode"), "1000");
    EXPECT_EQ(formValue(logins[0], "iscustmos"), "0");
    EXPECT_EQ(formValue(logins[0], "MacId"), "linux-dev-0001");
    EXPECT_EQ(formValue(logins[0], "userName"), "player");
    auto versions = sent("changeVersion.asp");
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(keys(versions[0]), (Strings{"md5", "userCode"}));
    // The signature belongs to the user code that the login reply brought, so this request can't
    // be built before that reply has been handled.
    EXPECT_EQ(formValue(versions[0], "md5"), server.signatureFor(user));
    auto accounts = host->callsTo("setTDAccount");
    ASSERT_GE(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].text(0), user) << "the root scene reports the account as the reply comes";

    // From the lobby: the stored user code, "iscustmos" 1, no version request.
    root->switchToMain(0);
    // Checked before anything is pumped: the old lobby has to be gone when switchToMain returns.
    // Otherwise waitForLobby could succeed on the old lobby without a second login.
    EXPECT_EQ(lobbies(), 0u);
    ASSERT_TRUE(waitForLobby());
    logins = sent("userender.asp");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(keys(logins[1]), (Strings{"mobileCode", "channelCode", "userCode", "iscustmos", "MacId", "userName"}));
    EXPECT_EQ(formValue(logins[1], "userCode"), user);
    EXPECT_EQ(formValue(logins[1], "iscustmos"), "1");
    // The count covers both entries, so 1 means that the second one added no version request.
    EXPECT_EQ(count("changeVersion.asp"), 1);
}

TEST_F(LoginE2E, TextsReachTheServerExactlyAndTheLastUserCodeWins) {
    // The name mixes a space, "&", "+" and the two UTF-8 bytes of an accented letter. Sent
    // unescaped in a form, "&" would end the value after "a b" and "+" would be read as a space.
    ZQMData::getInstance()->userName = "a b&c+\xC3\xA9";
    pages->setTwoLoginElements(true);
    root->switchToMain(0);
    ASSERT_TRUE(waitForLobby());
    EXPECT_EQ(formValue(sent("userender.asp")[0], "userName"), "a b&c+\xC3\xA9");
    // The reply holds two user codes, 100001 first and the device's own after it; the later one
    // stays in ZQMData.
    EXPECT_EQ(ZQMData::getInstance()->userCode, pages->userCodeFor("linux-dev-0001"));
    // One report per element that carries a user code, in order.
    auto accounts = host->callsTo("setTDAccount");
    ASSERT_GE(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].text(0), "100001");
    EXPECT_EQ(accounts[1].text(0), pages->userCodeFor("linux-dev-0001"));
}

TEST_F(LoginE2E, TransportFailureAsksThePlayerAndOneOkSendsOnce) {
    Fault drop = Fault::of(Fault::Kind::Close);
    // One failure only, so the retry after OK meets a server that answers normally.
    drop.times = 1;
    server.setPageFault("userender.asp", drop);
    root->switchToMain(0);
    ASSERT_TRUE(pumpUntil([] { return !dialogs().empty(); }, 10));
    auto shown = dialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getType(), DialogConnectionLost);
    EXPECT_EQ(shown[0]->getLocalZOrder(), GameScene::kLoginDialogZ);
    EXPECT_NE(root->getWaitLayer(), nullptr) << "the wait picture stays";
    auto events = host->callsTo("appStatistics");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text(0), "stts_netwarning");
    EXPECT_EQ(events[0].text(1), "userenter");
    // The failed request is no longer live and no new one has started: nothing is sent again until
    // the player presses OK.
    EXPECT_EQ(liveLogins(), 0u);

    ASSERT_TRUE(pressOk());
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(liveLogins(), 1u);
    ASSERT_TRUE(waitForLobby());
    // The dropped request and the one sent by OK make 2.
    EXPECT_EQ(count("userender.asp"), 2);
}

TEST_F(LoginE2E, UnreadableOrRefusedLoginShowsTheDialog) {
    struct Case {
        Fault fault;
        const char* text;  // null: the layout's own
    };
    const Case cases[] = {{Fault::of(Fault::Kind::NotJson), nullptr},
                          {Fault::of(Fault::Kind::DeepJson), nullptr},
                          {Fault::replyCode("0006", "Login refused"), "Login refused"}};
    // The cases share one fixture. The first starts without a lobby, the later ones from the lobby
    // that the case before them reached.
    for (const Case& c : cases) {
        Fault f = c.fault;
        f.times = 1;
        server.setPageFault("userender.asp", f);
        // Recorded calls pile up over the loop; clearing them makes the zero count below speak for
        // this case alone.
        host->clearCalls();
        root->switchToMain(0);
        ASSERT_TRUE(pumpUntil([] { return !dialogs().empty(); }, 10));
        ASSERT_EQ(dialogs().size(), 1u);
        if (c.text) {
            EXPECT_EQ(paytest::dialogText(dialogs()[0]), c.text);
        }
        EXPECT_EQ(host->countOf("appStatistics"), 0u) << "no analytics event without a transport failure";
        ASSERT_TRUE(pressOk());
        ASSERT_TRUE(waitForLobby());
        EXPECT_TRUE(dialogs().empty());
    }
}

TEST_F(LoginE2E, VersionFailureRetriesTheVersionRequestOnly) {
    Fault drop = Fault::of(Fault::Kind::Close);
    drop.times = 1;
    server.setPageFault("changeVersion.asp", drop);
    root->switchToMain(0);
    ASSERT_TRUE(pumpUntil([] { return !dialogs().empty(); }, 10));
    auto events = host->callsTo("appStatistics");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text(1), "changeVersion");
    ASSERT_TRUE(pressOk());
    ASSERT_TRUE(waitForLobby());
    // One login and two version requests: OK repeats the step that failed and not the whole entry.
    EXPECT_EQ(count("userender.asp"), 1);
    EXPECT_EQ(count("changeVersion.asp"), 2);
    auto versions = sent("changeVersion.asp");
    // The retry carries the same signature and user code, byte for byte.
    EXPECT_EQ(versions[0].body, versions[1].body);
    // The lobby came from the login reply.
    EXPECT_EQ(ZQMData::getInstance()->userCode, pages->userCodeFor("linux-dev-0001"));
}

TEST_F(LoginE2E, TwoEntriesAtOnceBuildOneLobby) {
    // Both entries are asked for before a frame is pumped, so the second starts while the first is
    // still waiting for its reply.
    root->switchToMain(0);
    root->switchToMain(0);
    ASSERT_TRUE(waitForLobby());
    // The lobby can stand before the server has counted the second login. Waiting for it, and then
    // advancing further, gives a late reply the chance to build a second lobby or send a second
    // version request before the counts are checked.
    ASSERT_TRUE(pumpUntil([&] { return count("userender.asp") == 2; }, 10));
    advance(1);
    EXPECT_EQ(lobbies(), 1u);
    EXPECT_EQ(count("changeVersion.asp"), 1);
}

TEST_F(LoginE2E, AHostWithoutTheDeviceIdSendsAnEmptyOne) {
    // SetUp has already stored a device id, so it must be read again once the host no longer
    // offers the entry.
    host->remove("GetMacId");
    ZQMData::getInstance()->deviceCode = ZQPlatform::GetMacId();
    root->switchToMain(0);
    ASSERT_TRUE(waitForLobby());
    auto logins = sent("userender.asp");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(keys(logins[0])[0], "mobileCode");
    // An empty value and not "<absent>": the field is still sent, and still comes first.
    EXPECT_EQ(formValue(logins[0], "mobileCode"), "");
    EXPECT_EQ(formValue(logins[0], "MacId"), "");
}

} // namespace
