// Start-up end to end: launch, the logo screen, the resource version, the hot
// update from the test server, and both ways in, over real HTTP on loopback.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/InputSimulator.h"
#include "engine/widgets/Widget.h"
#include "game/framework/GameApp.h"
#include "game/lobby/CustomsScene.h"
#include "tests/game/framework/logo/LogoTestSupport.h"

namespace {

using Strings = std::vector<std::string>;
using P = std::vector<std::pair<std::string, std::string>>;

// Runs the app itself from launch to the lobby. A test launches, waits for the login view, leaves
// it as a guest or through the SDK login, and then reads the requests from `second`, the server of
// the default set. relaunch repeats the start on the same writable folder, which is how the effect
// of an earlier download is seen.
class LogoE2E : public logotest::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        // Launch sets the search paths itself.
        engine::FileUtils::instance().setSearchPaths({SLOT_ASSET_ROOT});
    }
    void launch() {
        app = std::make_unique<GameApp>();
        app->initGLContextAttrs();
        // The scene pointer is taken after launching has succeeded, so `root` belongs to the
        // current run. Pointers into the scene kept from before a relaunch must not be used
        // afterwards.
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        root = GameScene::getInstance();
        ASSERT_NE(root, nullptr);
    }
    // A fresh engine on the same writable folder, as the next run of the app.
    void relaunch() {
        // The app goes before the engine it runs on is reset. The new host knows none of the old
        // one's answers, so they are given again before launch; the version and channel codes, for
        // instance, go into the first request.
        app.reset();
        engine::Engine::resetForTest(SLOT_ASSET_ROOT, writablePath());
        host = std::make_unique<TestHost>();
        host->answer("GetMacId", std::string(logotest::kDeviceId));
        host->answer("GetChanneCode", std::string("1000"));
        host->answer("GetChanneName", std::string("linux"));
        host->answer("GetVERSION", std::string("1.0.0"));
        NativeEntries::install();
        pointSettings();
        // Drops the earlier run's requests, so firstRoutes and the counts start at this launch.
        second.clearRecords();
        launch();
    }
    bool inLobby() const { return root && dynamic_cast<CustomsScene*>(root->getCurrentScreen()) != nullptr; }
    // The first `n` routes the default set's server saw.
    Strings firstRoutes(size_t n) const {
        Strings all = logotest::routes(second);
        // Cuts and never pads: resizing a shorter list up to n would add empty routes and spoil
        // the comparison.
        if (all.size() > n) all.resize(n);
        return all;
    }
    // Gives null once the logo screen or its login view is gone, or when the child with this tag
    // is no widget. Callers use the result directly, so they may ask only while the login view
    // stands.
    engine::Widget* choice(int tag) const {
        ZQLogo* logo = ZQLogo::_logo;
        return logo && logo->getLoginView() ? dynamic_cast<engine::Widget*>(logo->getLoginView()->getChildByTag(tag))
                                            : nullptr;
    }

    // Empty until launch; relaunch clears it ahead of the engine.
    std::unique_ptr<GameApp> app;
};

TEST_F(LogoE2E, LaunchUpdatesTheTextTableThenTheGuestEntersTheLobby) {
    pages->setUpdateSet("changed");
    launch();
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLogo);
    ASSERT_NE(dynamic_cast<ZQLogo*>(root->getCurrentScreen()), nullptr);
    ASSERT_TRUE(waitForLoginView());
    EXPECT_EQ(ZQMData::getInstance()->ReadXMl("appname"), "Reel Night 1.0.1");

    // "Later" is the guest's way in: the login below carries the device id as "mobileCode".
    ASSERT_TRUE(engine::InputSimulator::tap("Later"));
    ASSERT_TRUE(waitFor([this] { return inLobby(); }));
    advance(1);
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLobby);
    EXPECT_EQ(root->getLobbyTab(), 0);
    EXPECT_EQ(root->getWaitLayer(), nullptr);
    EXPECT_EQ(ZQLogo::_logo, nullptr);

    // The order matters: the manifests and both changed files are fetched before the login, so the
    // lobby is built with the updated files in place.
    EXPECT_EQ(firstRoutes(7),
              (Strings{"getResourceVer.asp", "hot/version.manifest", "hot/project.manifest", "hot/assets/chines.xml",
                       "hot/assets/quorvel/Seting0.plist", "userender.asp", "changeVersion.asp"}));
    // The list above is cut at seven routes and wouldn't show a repeated login further on; the
    // total count does.
    EXPECT_EQ(second.count("userender.asp"), 1);
    EXPECT_TRUE(first.requests().empty());
    auto version = logotest::requestsTo(second, "getResourceVer.asp");
    EXPECT_EQ(logotest::pairs(version[0]), (P{{"versionCode", "1.0.0"}, {"channelCode", "1000"}}));
    auto login = logotest::requestsTo(second, "userender.asp");
    EXPECT_EQ(logotest::formValue(login[0], "mobileCode"), logotest::kDeviceId);
    EXPECT_EQ(logotest::formValue(login[0], "channelCode"), "1000");
    EXPECT_EQ(logotest::formValue(login[0], "iscustmos"), "0");
    const std::string userCode = accounts->userCodeFor(logotest::kDeviceId);
    ASSERT_FALSE(userCode.empty());
    EXPECT_EQ(ZQMData::getInstance()->userCode, userCode);  // the lobby was built from the login reply

    // The next run finds the files current and still reads the downloaded table.
    relaunch();
    ASSERT_TRUE(waitForLoginView());
    // Asks for three routes and expects two, so a third request, such as the project manifest of a
    // needless update, would make the lists differ.
    EXPECT_EQ(firstRoutes(3), (Strings{"getResourceVer.asp", "hot/version.manifest"}));
    EXPECT_EQ(ZQMData::getInstance()->ReadXMl("appname"), "Reel Night 1.0.1");
}

TEST_F(LogoE2E, TheSdkLoginEntersTwoSecondsAfterTheHostsAnswer) {
    // The handler returns an empty value at once; the account arrives separately, as a native call
    // from the host's thread.
    host->handle("sdklogin", [this](const engine::HostArgs&) {
        host->callNativeFromHostThread("loginVerification", {std::string("sdk-42"), std::string("Ann")});
        return engine::HostValue{};
    });
    launch();
    ASSERT_TRUE(waitForLoginView());
    ASSERT_TRUE(engine::InputSimulator::tap("sdklogin"));
    runFrames(1);  // the host's answer reaches the main thread
    EXPECT_EQ(ZQMData::getInstance()->loginKind, 1);
    // Stops 0.1 short of the two seconds to show that the login really waits; the next step lets
    // the rest pass.
    advance(1.9);
    EXPECT_EQ(second.count("userender.asp"), 0);
    ASSERT_TRUE(waitFor([this] { return second.count("userender.asp") == 1; }));
    auto login = logotest::requestsTo(second, "userender.asp");
    // The id from the host takes the place of the device id that a guest sends.
    EXPECT_EQ(logotest::formValue(login[0], "mobileCode"), "sdk-42");
    EXPECT_EQ(logotest::formValue(login[0], "userName"), "Ann");
    ASSERT_TRUE(waitFor([this] { return inLobby(); }));
    EXPECT_EQ(ZQMData::getInstance()->loginKind, 1);
}

TEST_F(LogoE2E, TwoAnswersWithinTwoSecondsGiveOneLogin) {
    launch();
    ASSERT_TRUE(waitForLoginView());
    host->callNativeFromHostThread("loginVerification", {std::string("sdk-42"), std::string("Ann")});
    // The second answer falls in the middle of the first one's two-second delay.
    advance(1);
    host->callNativeFromHostThread("loginVerification", {std::string("sdk-43"), std::string("Bob")});
    ASSERT_TRUE(waitFor([this] { return inLobby(); }));
    // A login started by the second answer would be due two seconds after it, at 3 on this clock.
    // Advancing by 3 after the lobby stands goes past that point, so the counts below would
    // include it.
    advance(3);
    EXPECT_EQ(second.count("userender.asp"), 1);
    EXPECT_EQ(second.count("changeVersion.asp"), 1);
}

TEST_F(LogoE2E, AFailedSdkLoginOpensBothChoicesAndASecondAttemptWorks) {
    int attempts = 0;
    host->handle("sdklogin", [this, &attempts](const engine::HostArgs&) {
        // The first attempt reports the end of the login without an account; later ones deliver
        // one.
        if (++attempts == 1)
            host->callNativeFromHostThread("LoginEnd");
        else
            host->callNativeFromHostThread("loginVerification", {std::string("sdk-42"), std::string("Ann")});
        return engine::HostValue{};
    });
    launch();
    ASSERT_TRUE(waitForLoginView());
    ASSERT_TRUE(engine::InputSimulator::tap("sdklogin"));
    runFrames(1);
    // The two choices are checked through different flags, enabled for the SDK button and
    // touch-enabled for the guest. Both lookups need the login view, so this also shows that the
    // failure left it open.
    EXPECT_TRUE(choice(ZQLogo::kTagSdkButton)->isEnabled());
    EXPECT_TRUE(choice(ZQLogo::kTagGuest)->isTouchEnabled());
    // The host asks for the SDK login itself this time.
    host->callNativeFromHostThread("BtnSDKlogin");
    ASSERT_TRUE(waitFor([this] { return inLobby(); }));
    EXPECT_EQ(attempts, 2);
    // The first recorded login already has the SDK id, so the failed attempt sent none.
    EXPECT_EQ(logotest::formValue(logotest::requestsTo(second, "userender.asp")[0], "mobileCode"), "sdk-42");
}

} // namespace
