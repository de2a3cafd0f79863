/*
 * Checks the root scene as the owner of three things: the stack of back key handlers, the one
 * current screen with its mode, and the wait picture laid over everything. Input goes through the
 * simulator and time through frame steps, so handlers, deferred releases and fades run as they do
 * in the game. Much of it is about lifetime: a screen or popup may remove itself from inside its
 * own callback, and has to stay alive until that callback returns. Shared flags and held
 * references make this visible without touching freed nodes.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/InputSimulator.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::KeyCode;
using engine::Node;

// A screen that reports its destruction, even when that comes after the test body.
using Flag = std::shared_ptr<bool>;
Flag flag() { return std::make_shared<bool>(false); }

class TrackedScreen : public Node {
public:
    // The destructor writes through the flag, so a screen has to be made here, where the flag is
    // handed over, and not by the plain node factory.
    static TrackedScreen* create(Flag destroyed) {
        auto* s = engine::createAutoreleased<TrackedScreen>();
        s->destroyed_ = std::move(destroyed);
        return s;
    }
    ~TrackedScreen() override { *destroyed_ = true; }
    Flag destroyed_;
    // Written after the screen has been replaced, to show that its memory can still be used at
    // that point.
    bool afterSwitch = false;
};

class GameSceneTest : public EngineTest {
protected:
    // Makes the scene and hands it to the director, which keeps it alive for the rest of the test
    // or until the director is reset.
    GameScene* runRoot() {
        GameScene* scene = GameScene::create();
        engine::Director::getInstance()->runWithScene(scene);
        return scene;
    }
};

TEST_F(GameSceneTest, InstanceExistsOnlyAfterInit) {
    EXPECT_EQ(GameScene::getInstance(), nullptr);
    GameScene* scene = runRoot();
    EXPECT_EQ(GameScene::getInstance(), scene);
    EXPECT_EQ(scene->getScreenMode(), GameScene::ModeLogo);
    EXPECT_EQ(scene->getCurrentScreen(), nullptr);
}

// Each case builds a stack, sends keys, and compares both the handlers that ran and the entries
// left. Only the newest entry is asked, and running it does not remove it.
TEST_F(GameSceneTest, BackKeyStack) {
    struct Case {
        const char* name;
        // Builds the stack; `ran` collects the handlers that run.
        std::function<void(GameScene*, std::vector<std::string>& ran, std::vector<engine::RefPtr<Node>>& owners)> setup;
        std::function<void()> keys;
        std::vector<std::string> expectedRuns;
        // Entries still on the stack after the keys; a handler that has run still counts.
        size_t expectedEntries;
    };
    auto back = [] { engine::InputSimulator::backKey(); };
    auto push = [](GameScene* s, Node* owner, std::vector<std::string>& ran, const char* tag) {
        s->AddKeyListener(owner, [&ran, tag] { ran.push_back(tag); });
    };
    const Case cases[] = {
        {"empty stack", [](GameScene*, auto&, auto&) {}, back, {}, 0},
        {"newest entry without handler blocks the key",
         [&](GameScene* s, auto& ran, auto& owners) {
             push(s, owners[0].get(), ran, "older");
             // An entry with a null handler still takes its place on top. The key stops there, so
             // "older" does not run and both entries remain.
             s->AddKeyListener(owners[1].get(), nullptr);
         },
         back, {}, 2},
        {"only the newest runs, and again on the next press",
         [&](GameScene* s, auto& ran, auto& owners) {
             push(s, owners[0].get(), ran, "older");
             push(s, owners[1].get(), ran, "newest");
         },
         [&] { back(); back(); }, {"newest", "newest"}, 2},
        {"one remove erases both entries of an owner",
         [&](GameScene* s, auto& ran, auto& owners) {
             push(s, owners[0].get(), ran, "a1");
             push(s, owners[1].get(), ran, "b");
             push(s, owners[0].get(), ran, "a2");
             // Takes out a1 and a2 in one call, although b lies between them, so b is then the
             // newest and the only entry.
             s->removeKeyListener(owners[0].get());
         },
         back, {"b"}, 1},
        {"removing an owner without entries changes nothing",
         [&](GameScene* s, auto& ran, auto& owners) {
             push(s, owners[0].get(), ran, "a");
             // The third owner was never registered, so the stack keeps its one entry and the key
             // still reaches it.
             s->removeKeyListener(owners[2].get());
         },
         back, {"a"}, 1},
        {"a press without release does nothing",
         [&](GameScene* s, auto& ran, auto& owners) { push(s, owners[0].get(), ran, "a"); },
         [] { engine::InputSimulator::pressKey(KeyCode::Back); }, {}, 1},
        {"other keys are ignored",
         [&](GameScene* s, auto& ran, auto& owners) { push(s, owners[0].get(), ran, "a"); },
         [] {
             engine::InputSimulator::pressKey(KeyCode::Menu);
             engine::InputSimulator::releaseKey(KeyCode::Menu);
         },
         {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* scene = runRoot();
        // Held here so that the owners live through the case without being in the scene.
        std::vector<engine::RefPtr<Node>> owners{Node::create(), Node::create(), Node::create()};
        std::vector<std::string> ran;
        c.setup(scene, ran, owners);
        c.keys();
        EXPECT_EQ(ran, c.expectedRuns);
        EXPECT_EQ(scene->getKeyListenerCount(), c.expectedEntries);
        // Drops the scene with its stack, so the next case starts from zero entries.
        engine::Director::reset();
    }
}

TEST_F(GameSceneTest, HandlerThatErasesItselfAndItsPopupRunsToItsEnd) {
    GameScene* scene = runRoot();
    std::vector<std::string> ran;
    Node* base = Node::create();
    scene->addChild(base);
    Node* popup = Node::create();
    base->addChild(popup);
    scene->AddKeyListener(base, [&ran] { ran.push_back("base"); });
    std::string label = "popup closed after erasing itself";
    // The label is captured by value and so lives inside the handler. Removing the entry would
    // destroy it in mid-run if the scene called the stored handler directly, so the scene has to
    // keep it alive for the length of the call.
    scene->AddKeyListener(popup, [scene, popup, label, &ran] {
        scene->removeKeyListener(popup);
        popup->removeFromParent(); // the popup's last reference
        ran.push_back(label);      // the captured text must still be alive
    });
    engine::InputSimulator::backKey();
    runFrames(1);
    // The popup's entry is gone, so the second press reaches the base's handler underneath.
    engine::InputSimulator::backKey();
    EXPECT_EQ(ran, (std::vector<std::string>{label, "base"}));
    EXPECT_EQ(base->getChildrenCount(), 0u);
}

// Goes one step further than the test above: here the owner node itself is used after its removal,
// so the dispatch has to hold the owner as well as the handler.
TEST_F(GameSceneTest, OwnerRemovedByItsOwnHandlerLivesUntilTheHandlerReturns) {
    GameScene* scene = runRoot();
    Node* popup = Node::create();
    scene->addChild(popup);
    runFrames(1);  // the pool lets go: the scene holds the only reference
    bool usableAfterRemoval = false;
    scene->AddKeyListener(popup, [scene, popup, &usableAfterRemoval] {
        scene->removeKeyListener(popup);
        popup->removeFromParent();       // its last reference but the dispatcher's
        popup->setPosition(3, 4);        // still alive here (ASan)
        usableAfterRemoval = popup->getPositionX() == 3;
    });
    engine::InputSimulator::backKey();
    EXPECT_TRUE(usableAfterRemoval);
    EXPECT_EQ(scene->getKeyListenerCount(), 0u);
}

TEST_F(GameSceneTest, ShowScreenReplacesTheScreenAndDropsTheOldOne) {
    GameScene* scene = runRoot();
    Flag firstGone = flag(), secondGone = flag();
    // The last argument asks for the screen to be fitted to the design size; the second screen
    // below passes false and keeps its own size.
    scene->showScreen(TrackedScreen::create(firstGone), GameScene::ModeLobby, true);
    Node* first = scene->getCurrentScreen();
    ASSERT_NE(first, nullptr);
    // The old screen's release may wait for the end of a frame, so the flags are read only after
    // one has run.
    runFrames(1);
    EXPECT_FALSE(*firstGone);
    EXPECT_EQ(first->getParent(), scene);

    auto* second = TrackedScreen::create(secondGone);
    // An unusual size, so that any fitting would show.
    second->setContentSize({10, 10});
    scene->showScreen(second, GameScene::ModeSlot, false);
    runFrames(1);
    EXPECT_TRUE(*firstGone);
    EXPECT_FALSE(*secondGone);
    EXPECT_EQ(scene->getCurrentScreen(), second);
    EXPECT_EQ(second->getParent(), scene);
    EXPECT_EQ(second->getLocalZOrder(), 0);
    EXPECT_EQ(second->getContentSize(), engine::Size(10, 10)); // not fitted
    EXPECT_EQ(scene->getScreenMode(), GameScene::ModeSlot);
    // The old screen has left the scene and is not merely hidden behind the new one.
    EXPECT_EQ(scene->getChildrenCount(), 1u);

    Flag thirdGone = flag();
    scene->showScreen(TrackedScreen::create(thirdGone), GameScene::ModeLevelLoader, true);
    // A new node has no size of its own, so 720 by 1280 can only come from the fitting.
    EXPECT_EQ(scene->getCurrentScreen()->getContentSize(), engine::Size(720, 1280));
    EXPECT_EQ(scene->getScreenMode(), GameScene::ModeLevelLoader);
}

TEST_F(GameSceneTest, ScreenSwitchingFromItsOwnTouchCallback) {
    GameScene* scene = runRoot();
    Flag oldGone = flag(), newGone = flag();
    TrackedScreen* screen = TrackedScreen::create(oldGone);
    scene->showScreen(screen, GameScene::ModeLobby, true);
    auto* touch = engine::TouchListener::create();
    // Returning true claims the touch; without it the end of the touch would not be delivered to
    // this listener.
    touch->onTouchBegan = [](engine::Touch*) { return true; };
    // The flags are captured by value, as shared pointers, so they stay valid even if the listener
    // goes away together with the screen.
    touch->onTouchEnded = [screen, scene, newGone, oldGone](engine::Touch*) {
        // Replaces the screen that this listener is attached to, while its callback is still
        // running.
        scene->showScreen(TrackedScreen::create(newGone), GameScene::ModeSlot, false);
        EXPECT_FALSE(*oldGone); // kept alive until the callback returns
        screen->afterSwitch = true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(touch, screen);
    runFrames(1);
    // The middle of the 720 by 1280 design area, which the fitted screen covers.
    engine::InputSimulator::tapAt({360, 640});
    runFrames(1);
    EXPECT_TRUE(*oldGone);
    EXPECT_FALSE(*newGone);
    EXPECT_EQ(scene->getScreenMode(), GameScene::ModeSlot);
}

TEST_F(GameSceneTest, NullScreenLeavesNoneCurrentAndLogs) {
    GameScene* scene = runRoot();
    Flag gone = flag();
    scene->showScreen(TrackedScreen::create(gone), GameScene::ModeLobby, true);
    engine::LogCapture log;
    // The old screen is dropped and the mode changes even though there is nothing to put in its
    // place. The message carries the mode as a number, and ModeLevelLoader is 3.
    scene->showScreen(nullptr, GameScene::ModeLevelLoader, true);
    runFrames(1);
    EXPECT_TRUE(*gone);
    EXPECT_EQ(scene->getCurrentScreen(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(scene->getScreenMode(), GameScene::ModeLevelLoader);
    EXPECT_TRUE(log.contains("no screen to show for mode 3"));
}

TEST_F(GameSceneTest, SwitchToMainKeepsTheModeAndEntersTheLobbyLevel) {
    GameScene* scene = runRoot();
    Flag gone = flag();
    scene->showScreen(TrackedScreen::create(gone), GameScene::ModeSlot, false);
    // Starts away from the lobby, so the change to level 0 of type Main is visible and Multi has
    // to turn up as the last type.
    ZQMData::getInstance()->setCurrentLevels(4, ZQMData::Multi);
    // The argument is the lobby tab to open. The slot screen is dropped at once, but the mode
    // stays at ModeSlot until another screen is shown.
    scene->switchToMain(1);
    runFrames(1);
    EXPECT_TRUE(*gone);
    EXPECT_EQ(scene->getCurrentScreen(), nullptr);
    EXPECT_EQ(scene->getScreenMode(), GameScene::ModeSlot);
    EXPECT_EQ(scene->getLobbyTab(), 1);
    ZQMData* d = ZQMData::getInstance();
    EXPECT_EQ(d->getCurrentLevels(), 0);
    EXPECT_EQ(d->getCurrentLevelsType(), ZQMData::Main);
    EXPECT_EQ(d->getLastLevelsType(), ZQMData::Multi);
}

TEST_F(GameSceneTest, GameEndEndsTheLoopAndTheStoreReachesDisk) {
    runRoot();
    ZQMData::getInstance()->SetBackIsPlay(false); // not flushed by the setter
    GameScene::GameEnd();
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
    // A second store reads the file from disk, so it does not see values that are only in memory.
    // The default is true, so false can only come from what was saved.
    engine::KeyValueStore reread(writablePath());
    EXPECT_FALSE(reread.getBool("BackIsPlay", true));
}

} // namespace

namespace {

class WaitLayerTest : public GameSceneTest {};

TEST_F(WaitLayerTest, ShowsOnceAndFadesInToTheDimmedOpacity) {
    GameScene* scene = runRoot();
    scene->setWaitLayer(true);
    Node* picture = scene->getWaitLayer();
    ASSERT_NE(picture, nullptr);
    // A second show while the picture is up must keep the same node and not stack another over it.
    scene->setWaitLayer(true);
    EXPECT_EQ(scene->getWaitLayer(), picture);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(picture->getLocalZOrder(), GameScene::kWaitLayerZ);
    EXPECT_EQ(picture->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(picture->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(picture->getContentSize(), engine::Size(720, 1280)); // read from the picture's header
    // One frame in, the fade is still on its way; a tenth of a second later it has reached 125,
    // and it stays there and does not run on to full opacity.
    runFrames(1);
    EXPECT_LT(picture->getOpacity(), 125);
    advance(0.1);
    EXPECT_EQ(picture->getOpacity(), 125);
    advance(1.0);
    EXPECT_EQ(picture->getOpacity(), 125);
}

TEST_F(WaitLayerTest, HideFadesOutThenRemovesAndAFreshShowMakesANewPicture) {
    GameScene* scene = runRoot();
    scene->setWaitLayer(false); // none yet: nothing happens
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    scene->setWaitLayer(true);
    advance(0.2);
    // The scene forgets the picture on hiding and later removes it, so the test needs its own
    // reference to follow the fade.
    engine::RefPtr<Node> old(scene->getWaitLayer());
    scene->setWaitLayer(false);
    EXPECT_EQ(scene->getWaitLayer(), nullptr); // forgotten at once
    scene->setWaitLayer(true);
    Node* fresh = scene->getWaitLayer();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old.get());
    // The old picture is still fading out while the new one is already in the scene.
    EXPECT_EQ(scene->getChildrenCount(), 2u);

    // Partway through the fade the opacity lies strictly between 0 and 125. After 0.35 seconds in
    // all the fade is over and the node has been removed.
    advance(0.15);
    EXPECT_EQ(old->getParent(), scene);
    EXPECT_LT(old->getOpacity(), 125);
    EXPECT_GT(old->getOpacity(), 0);
    advance(0.2);
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(old->getOpacity(), 0);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    // The delayed removal belongs to the old node alone. If it acted on the scene's current
    // picture, the new one would vanish here.
    EXPECT_EQ(fresh->getParent(), scene);
    EXPECT_EQ(fresh->getOpacity(), 125);
}

TEST_F(WaitLayerTest, MissingPictureShowsNothing) {
    // Leaves only the writable folder to search, so the picture's file is not found.
    engine::FileUtils::instance().setSearchPaths({writablePath()});
    GameScene* scene = runRoot();
    scene->setWaitLayer(true);
    EXPECT_EQ(scene->getWaitLayer(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // Hiding after a failed show is a no-op, so callers can pair the two calls without checking
    // whether a picture appeared.
    scene->setWaitLayer(false);
    runFrames(2);
}

// Going to the lobby puts up the wait picture by itself; the caller does not have to ask for it.
TEST_F(WaitLayerTest, SwitchToMainShowsTheWaitPicture) {
    GameScene* scene = runRoot();
    scene->switchToMain(0);
    ASSERT_NE(scene->getWaitLayer(), nullptr);
    EXPECT_EQ(scene->getWaitLayer()->getParent(), scene);
}

} // namespace
