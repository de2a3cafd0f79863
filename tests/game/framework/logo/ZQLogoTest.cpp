// The logo and login screen: its own children and statics, the two ways in,
// and the native entries that reach it.
#include <string>

#include "engine/input/InputSimulator.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "tests/game/framework/logo/LogoTestSupport.h"

namespace {

using logotest::StartupTest;

// Gives null while there is no login view, or when the tagged child is not a widget. Tests that
// use the result directly wait for the view first.
engine::Widget* choice(ZQLogo* logo, int tag) {
    return logo && logo->getLoginView() ? dynamic_cast<engine::Widget*>(logo->getLoginView()->getChildByTag(tag))
                                        : nullptr;
}

TEST_F(StartupTest, TheLogoShowsItsPictureAndVersionAndReportsItself) {
    // No frame runs before the checks below, so all of this must be in place as soon as the logo
    // is shown.
    ZQLogo* logo = showLogo();
    EXPECT_EQ(ZQLogo::_logo, logo);
    EXPECT_EQ(ZQLogo::channelCode, "1000");
    EXPECT_EQ(ZQMData::getInstance()->deviceCode, logotest::kDeviceId);
    EXPECT_NE(engine::SpriteFrameCache::instance().getSpriteFrameByName("Seting_0.png"), nullptr);

    engine::Label* version = nullptr;
    engine::Sprite* picture = nullptr;
    // Tells the children apart by class and keeps the last of each, so it relies on the logo
    // having one label and one sprite of its own.
    for (engine::Node* child : logo->getChildren()) {
        if (auto* l = dynamic_cast<engine::Label*>(child)) version = l;
        if (auto* s = dynamic_cast<engine::Sprite*>(child)) picture = s;
    }
    ASSERT_NE(version, nullptr);
    // Put together from the host's answers: the channel name "linux" and the version "1.0.0".
    EXPECT_EQ(version->getString(), "V-linux-1.0.0");
    EXPECT_EQ(version->getSystemFontName(), "Arial");
    EXPECT_EQ(version->getSystemFontSize(), 30);
    EXPECT_EQ(version->getAnchorPoint(), engine::Vec2(1, 0.5f));
    // With the anchor at (1, 0.5) this point is the middle of the text's right edge. The text
    // therefore ends at the right side of the 720 wide picture, 20 below its top at 1280.
    EXPECT_EQ(version->getPosition(), engine::Vec2(720, 1260));
    EXPECT_EQ(version->getLocalZOrder(), 2);
    ASSERT_NE(picture, nullptr);
    // Lower than the version's 2, so the picture cannot cover the text.
    EXPECT_EQ(picture->getLocalZOrder(), 0);
    EXPECT_EQ(picture->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(picture->getContentSize(), engine::Size(720, 1280));

    auto events = host->callsTo("appStatistics");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text(0), "stts_logo");
    EXPECT_EQ(events[0].text(1), "");

    OnlineUpdate* update = logotest::updateLayerOf(logo);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->getLocalZOrder(), ZQLogo::kZUpdate);
    ZQLogo::create(false);  // another one takes the static
    runFrames(1);           // and goes with the pool
    // The first logo is still on screen here. The static is cleared with the newest layer and does
    // not go back to the older one.
    EXPECT_EQ(ZQLogo::_logo, nullptr);
}

TEST_F(StartupTest, TheLoginViewHoldsBothChoices) {
    ZQLogo* logo = showLogo();
    ASSERT_TRUE(waitForLoginView());
    engine::Node* view = logo->getLoginView();
    EXPECT_EQ(view->getTag(), ZQLogo::kTagLoginView);
    // The casts also check the kinds: the SDK choice must be a button and the guest choice a
    // touchable text.
    auto* sdk = dynamic_cast<engine::Button*>(choice(logo, ZQLogo::kTagSdkButton));
    auto* guest = dynamic_cast<engine::Text*>(choice(logo, ZQLogo::kTagGuest));
    ASSERT_NE(sdk, nullptr);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(sdk->getNormalFile(), "sdklogin.png");
    EXPECT_EQ(sdk->getPosition(), engine::Vec2(360, 390));
    EXPECT_EQ(guest->getString(), "Later");
    EXPECT_EQ(guest->getPosition(), engine::Vec2(360, 280));
    EXPECT_EQ(guest->getColor(), engine::Color3B(42, 227, 255));
    EXPECT_TRUE(guest->isTouchEnabled());
    EXPECT_EQ(view->getChildrenCount(), 3u);  // with the underline
    EXPECT_TRUE(logo->isUpdateFinished());
    // The host is asked once whether a login is needed, even though many frames passed before the
    // view appeared.
    EXPECT_EQ(host->countOf("NeedLogin"), 1u);
}

TEST_F(StartupTest, LaterTappedTwiceLogsInOnceAsAGuestWithTheDeviceId) {
    showLogo();
    ASSERT_TRUE(waitForLoginView());
    // A wrong value set on purpose: the login below must still send the host's device id and not
    // whatever is stored here.
    ZQMData::getInstance()->deviceCode = "changed meanwhile";
    ASSERT_TRUE(engine::InputSimulator::tap("Later"));
    // The result is not checked, because the first tap may already have switched the choice off.
    // What counts is the number of logins.
    engine::InputSimulator::tap("Later");
    ASSERT_TRUE(waitFor([&] { return second.count("userender.asp") == 1; }));
    // The wait ends at the first login. These extra frames give a second one time to reach the
    // server before the count is checked again.
    runFrames(20);
    EXPECT_EQ(second.count("userender.asp"), 1);
    auto login = logotest::requestsTo(second, "userender.asp");
    EXPECT_EQ(logotest::formValue(login[0], "mobileCode"), logotest::kDeviceId);
    // The key is spelled as the server receives it. A guest shows as "0" here and as login kind 0
    // in the game data.
    EXPECT_EQ(logotest::formValue(login[0], "iscustmos"), "0");
    EXPECT_EQ(ZQMData::getInstance()->loginKind, 0);
}

TEST_F(StartupTest, TheBackKeyDoesNothingOnTheLogoScreen) {
    ZQLogo* logo = showLogo();
    ASSERT_TRUE(waitForLoginView());
    // With no key listener on the root scene, the key press below has nothing there to react to
    // it.
    EXPECT_EQ(root->getKeyListenerCount(), 0u);
    engine::InputSimulator::backKey();
    runFrames(5);
    EXPECT_EQ(root->getCurrentScreen(), logo);
    EXPECT_NE(logo->getLoginView(), nullptr);
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
}

TEST_F(StartupTest, TheSdkButtonAsksTheHostAndAFailedLoginOpensBothChoicesAgain) {
    ZQLogo* logo = showLogo();
    ASSERT_TRUE(waitForLoginView());
    ASSERT_TRUE(engine::InputSimulator::tap("sdklogin"));
    EXPECT_EQ(host->countOf("sdklogin"), 1u);
    // Both are off while the SDK login is under way, so the player cannot start a guest login next
    // to it.
    EXPECT_FALSE(choice(logo, ZQLogo::kTagSdkButton)->isEnabled());
    EXPECT_FALSE(choice(logo, ZQLogo::kTagGuest)->isEnabled());

    host->callNativeFromHostThread("LoginEnd");
    // LoginEnd is handed to the main thread, so the choices change only once a frame has run.
    runFrames(1);
    EXPECT_TRUE(choice(logo, ZQLogo::kTagSdkButton)->isEnabled());
    EXPECT_TRUE(choice(logo, ZQLogo::kTagGuest)->isEnabled());
    EXPECT_TRUE(choice(logo, ZQLogo::kTagGuest)->isTouchEnabled());

    // The host's own request for an SDK login.
    host->callNativeFromHostThread("BtnSDKlogin");
    runFrames(1);
    // Counts add up over the test: one from the tap and one from the host's request, which takes
    // the same way as the button and locks the guest choice too.
    EXPECT_EQ(host->countOf("sdklogin"), 2u);
    EXPECT_FALSE(choice(logo, ZQLogo::kTagGuest)->isTouchEnabled());
    host->callNativeFromHostThread("LoginEnd");
    runFrames(1);
    // Tapping once more proves that the button really works again, beyond its enabled flag.
    ASSERT_TRUE(engine::InputSimulator::tap("sdklogin"));
    EXPECT_EQ(host->countOf("sdklogin"), 3u);
}

TEST_F(StartupTest, SdkAnswersWithoutALoginViewChangeNothing) {
    ZQMData* data = ZQMData::getInstance();
    // No logo layer at all.
    host->callNativeFromHostThread("loginVerification", {std::string("sdk-42"), std::string("Ann")});
    host->callNativeFromHostThread("BtnSDKlogin");
    runFrames(1);
    // The name and the login kind must still be the starting values. "Ann" would mean that the
    // answer was stored although no screen was there to take it.
    EXPECT_EQ(data->userName, "player");
    EXPECT_EQ(data->loginKind, 0);
    EXPECT_EQ(host->countOf("sdklogin"), 0u);

    // A logo layer still updating: no login view yet.
    second.setPageFault("getResourceVer.asp", testserver::Fault::of(testserver::Fault::Kind::NoAnswer));
    // The version page never answers, so the update cannot finish and the login view stays unbuilt
    // for the rest of the test.
    showLogo();
    runFrames(2);
    ASSERT_NE(ZQLogo::_logo, nullptr);
    ASSERT_EQ(ZQLogo::_logo->getLoginView(), nullptr);
    // Kept from before the SDK answer, so the check below compares with the logo's own value.
    const std::string device = data->deviceCode;
    host->callNativeFromHostThread("loginVerification", {std::string("sdk-42"), std::string("Ann")});
    // Leaves time for a login request to go out, as a count of zero straight after the call would
    // prove little.
    advance(3);
    EXPECT_EQ(data->userName, "player");
    EXPECT_EQ(data->deviceCode, device);
    EXPECT_EQ(data->loginKind, 0);
    EXPECT_EQ(second.count("userender.asp"), 0);
}

// The guest has chosen and the lobby entry runs: an SDK answer arriving now
// must not rename the player nor swap the device code of the next entry.
TEST_F(StartupTest, AnSdkAnswerAfterTheGuestEntryChangesNothing) {
    ZQMData* data = ZQMData::getInstance();
    showLogo();
    ASSERT_TRUE(waitForLoginView());
    ASSERT_TRUE(engine::InputSimulator::tap("Later"));
    // Sent right after the tap, before any wait for the guest's login request, so both ways in
    // compete for the same entry.
    host->callNativeFromHostThread("loginVerification", {std::string("sdk-42"), std::string("Ann")});
    ASSERT_TRUE(waitFor([&] { return second.count("userender.asp") == 1; }));
    // Gives a second login, started by the late answer, time to show up in the count below.
    advance(3);
    EXPECT_EQ(data->deviceCode, logotest::kDeviceId);
    // Rules out only the SDK's name, leaving the guest login free to set one of its own.
    EXPECT_NE(data->userName, "Ann");
    EXPECT_EQ(data->loginKind, 0);
    EXPECT_EQ(second.count("userender.asp"), 1);
}

} // namespace
