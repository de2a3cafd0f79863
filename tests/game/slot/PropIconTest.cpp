// The prop badge: pushes and notifications, the pulse, the jackpot refresh of
// type 4, leaving its registries, and the tap.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/Scene.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/Timeline.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/wsController.h"
#include "game/slot/PropIcon.h"
#include "tests/support/EngineTest.h"

namespace {

// Puts a PropIcon on a running scene, so that it is registered for pushes and notifications, and
// counts the N_JACKPOT posts it causes. The tests feed it through push or through ZQNotification
// and read the result from its getters.
class PropIconTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        icon = PropIcon::create();
        ASSERT_NE(icon, nullptr);
        icon->setPosition(200, 300);
        scene->addChild(icon);
        // A post with an object adds 100 and one without adds 1, so jackpots == 1 proves both a
        // single post and that it carried nothing.
        ZQNotification::add(probe.get(), [this](engine::Ref* o) { jackpots += o ? 100 : 1; }, "N_JACKPOT");
        runFrames(1);
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to leave the registry before the fixture
        // dies.
        ZQNotification::removeAll(probe.get());
        EngineTest::TearDown();
    }
    // Wraps param in a complete reply and hands it straight to the icon, without a connection. An
    // empty param leaves the field out altogether, which is how a reply without "param" is tested.
    void push(const std::string& param) {
        rapidjson::Document d;
        const std::string text = R"({"WebType":"effects_PropState","code":"0001","msg":"")" +
                                 (param.empty() ? std::string() : ",\"param\":" + param) + "}";
        ASSERT_TRUE(ReplyRead::parse(d, text));
        icon->onWSMessage(PropIcon::kPush, d);
        runFrames(1);
    }
    size_t icons() const { return icon->getIconHolder()->getChildren().size(); }

    engine::Scene* scene = nullptr;
    PropIcon* icon = nullptr;
    // The probe is never put on the scene, so this reference is what keeps it alive as the owner
    // of the handler.
    engine::RefPtr<engine::Node> probe{engine::Node::create()};
    int jackpots = 0;  // 1 per post without an object
};

TEST_F(PropIconTest, StartsEmptyWithThePulseLooping) {
    EXPECT_EQ(icon->getCurrentPropType(), -1);
    EXPECT_EQ(icon->getCurrentOther(), 1);
    EXPECT_TRUE(icon->isEffectRunning());
    ASSERT_NE(icon->getTimeline(), nullptr);
    EXPECT_TRUE(icon->getTimeline()->isPlaying());
    EXPECT_TRUE(icon->getTimeline()->isLooping());
    EXPECT_EQ(icon->getTimeline()->getStartFrame(), PropIcon::kEffectFirst);
    EXPECT_EQ(icon->getTimeline()->getEndFrame(), PropIcon::kEffectLast);
    EXPECT_EQ(icon->getContentSize().width, 100);
    EXPECT_TRUE(wsController::getInstance()->checkExists(PropIcon::kPush));
}

// The icon is built at once but stays hidden until the empty picture has shrunk to zero width. A
// repeat of the same type must keep the very same node, so the pointer is remembered and compared.
TEST_F(PropIconTest, APushShowsTheIconAfterThePictureShrinksAndARepeatOnlyTurnsThePulseOn) {
    push(R"({"propState":1,"propType":2})");
    EXPECT_EQ(icon->getCurrentPropType(), 2);
    ASSERT_EQ(icons(), 1u);
    engine::Node* shown = icon->getIconHolder()->getChildren().front();
    EXPECT_FALSE(shown->isVisible());
    // The push turns the pulse on after the icon turned it off.
    EXPECT_TRUE(icon->isEffectRunning());
    advance(1.0);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(icon->getEmptyPicture()->isVisible());
    EXPECT_FLOAT_EQ(icon->getEmptyPicture()->getScaleX(), 0);

    // Turned off by hand first, so that the repeated push has something to turn on again.
    icon->showEffect(false);
    push(R"({"propState":1,"propType":2})");
    ASSERT_EQ(icons(), 1u);
    EXPECT_EQ(icon->getIconHolder()->getChildren().front(), shown);
    EXPECT_TRUE(icon->isEffectRunning());
    EXPECT_TRUE(icon->getTimeline()->isPlaying());
}

// State 0 takes the icon away and needs no "propType". The pulse stops at frame 0, and the empty
// picture, visible again at once, is back at full width within 0.6 s.
TEST_F(PropIconTest, AnEndedPropShowsTheEmptyPictureWithThePulseOff) {
    push(R"({"propState":1,"propType":1})");
    advance(1.0);
    push(R"({"propState":0})");
    EXPECT_EQ(icon->getCurrentPropType(), -1);
    EXPECT_EQ(icons(), 0u);
    EXPECT_TRUE(icon->getEmptyPicture()->isVisible());
    EXPECT_FALSE(icon->isEffectRunning());
    EXPECT_FALSE(icon->getTimeline()->isPlaying());
    EXPECT_EQ(icon->getTimeline()->getCurrentFrame(), 0);
    advance(0.6);
    EXPECT_FLOAT_EQ(icon->getEmptyPicture()->getScaleX(), 1.0f);
}

// A faulty push must leave the icon as it was or, for a type it has no icon for, show the empty
// state; the current type is then -1.
TEST_F(PropIconTest, FaultyPushes) {
    push(R"({"propState":1,"propType":4,"other":3})");
    ASSERT_EQ(icon->getCurrentOther(), 3);
    // No "other": the factor stays; no "param" or no object: nothing changes.
    push(R"({"propState":1,"propType":4})");
    EXPECT_EQ(icon->getCurrentOther(), 3);
    push("");
    push("[1,2]");
    EXPECT_EQ(icon->getCurrentPropType(), 4);
    // A state sent as text is read as its number; a type without an icon shows none.
    push(R"({"propState":"0"})");
    EXPECT_EQ(icon->getCurrentPropType(), -1);
    push(R"({"propState":1,"propType":99})");
    EXPECT_EQ(icon->getCurrentPropType(), -1);
    EXPECT_EQ(icons(), 0u);
}

// Listeners of N_JACKPOT read the factor from the icon, so it has to be stored before the post
// goes out. The reader notes the factor during the post itself; reading it afterwards would not
// show the order.
TEST_F(PropIconTest, TypeFourPostsTheJackpotOncePerChangeWithTheFactorAlreadyStored) {
    int otherSeen = 0;
    engine::RefPtr<engine::Node> reader(engine::Node::create());
    ZQNotification::add(reader.get(), [&](engine::Ref*) { otherSeen = icon->getCurrentOther(); }, "N_JACKPOT");
    push(R"({"propState":1,"propType":4,"other":3})");
    EXPECT_EQ(jackpots, 1);
    EXPECT_EQ(otherSeen, 3);
    // The same type and factor again is no change, so the count stays at 1.
    push(R"({"propState":1,"propType":4,"other":3})");
    EXPECT_EQ(jackpots, 1);
    // Going to type 2 posts nothing, but coming back to type 4 is a change and posts again: 1 + 1
    // = 2.
    push(R"({"propState":1,"propType":2})");
    push(R"({"propState":1,"propType":4})");
    EXPECT_EQ(jackpots, 2);
    // The handler holds references to locals of this test, so it must be gone before they are.
    ZQNotification::removeAll(reader.get());
}

// N_ADDPROPICON takes effect only while no prop is shown, N_SETPROPICON replaces whatever is
// there. An object of the wrong type, or none, is ignored.
TEST_F(PropIconTest, NotificationsAddOnlyWhileEmptyAndSetAlwaysReplaces) {
    ZQNotification::post("N_ADDPROPICON", engine::BoxedInt::create(1));
    EXPECT_EQ(icon->getCurrentPropType(), 1);
    ZQNotification::post("N_ADDPROPICON", engine::BoxedInt::create(2));
    EXPECT_EQ(icon->getCurrentPropType(), 1);
    ZQNotification::post("N_SETPROPICON", engine::BoxedInt::create(2));
    EXPECT_EQ(icon->getCurrentPropType(), 2);
    ZQNotification::post("N_SETPROPICON", engine::BoxedString::create("5"));
    ZQNotification::post("N_SETPROPICON");
    EXPECT_EQ(icon->getCurrentPropType(), 2);
    ZQNotification::post("N_SETPROPICONVISIT", engine::BoxedBool::create(false));
    EXPECT_FALSE(icon->isVisible());
    // An integer 1 is not taken as true; if it were, the hidden icon would show again here.
    ZQNotification::post("N_SETPROPICONVISIT", engine::BoxedInt::create(1));
    EXPECT_FALSE(icon->isVisible());
    ZQNotification::post("N_SETPROPICONVISIT", engine::BoxedBool::create(true));
    EXPECT_TRUE(icon->isVisible());
}

// The callback gets the button as its sender, not the icon. The badge must also be back at its
// normal size after the tap.
TEST_F(PropIconTest, TheTapRunsTheCallbackWithTheButton) {
    engine::Ref* got = nullptr;
    icon->setClickCallBack([&](engine::Ref* sender) { got = sender; });
    EXPECT_TRUE(engine::InputSimulator::tap("GProp_btn"));
    runFrames(1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got, engine::InputSimulator::find("GProp_btn"));
    EXPECT_FLOAT_EQ(icon->getBadge()->getScaleX(), 1.0f);
}

// Registration follows the stage: leaving it drops the push and the notifications, coming back
// restores them. A registration that stayed behind could call an icon that no longer exists.
TEST_F(PropIconTest, LeavingTheStageAndDyingLeaveEveryRegistry) {
    // Keeps the icon alive after removeFromParent, so that the same object can be checked off
    // stage and added again.
    engine::RefPtr<PropIcon> held(icon);
    icon->removeFromParent();
    EXPECT_FALSE(wsController::getInstance()->checkExists(PropIcon::kPush));
    ZQNotification::post("N_SETPROPICON", engine::BoxedInt::create(2));
    EXPECT_EQ(icon->getCurrentPropType(), -1);
    scene->addChild(icon);
    EXPECT_TRUE(wsController::getInstance()->checkExists(PropIcon::kPush));
    // Back on stage the pulse runs again.
    runFrames(2);
    EXPECT_TRUE(icon->getTimeline()->isPlaying());
    EXPECT_GT(icon->getTimeline()->getCurrentFrame(), PropIcon::kEffectFirst);
    icon = nullptr;
    {
        // Off the stage by its parent's end: the destructor leaves as well.
        engine::Node* holder = engine::Node::create();
        PropIcon* other = PropIcon::create();
        holder->addChild(other);
        EXPECT_TRUE(wsController::getInstance()->checkExists(PropIcon::kPush));
    }
    runFrames(1);
    EXPECT_FALSE(wsController::getInstance()->checkExists(PropIcon::kPush));
    // Nothing is checked after this post; a handler left behind by the destroyed icon would run on
    // freed memory here.
    ZQNotification::post("N_SETPROPICON", engine::BoxedInt::create(2));
}

} // namespace
