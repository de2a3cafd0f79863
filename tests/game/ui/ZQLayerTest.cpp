/*
 * Checks how screens and popups share the root scene's back key. A layer's listener is added when
 * it enters the stage and dropped when it leaves, and a press goes to the newest entry alone. The
 * tests add and remove layers, press the key and read the result from a shared probe, which stays
 * valid after its layer is destroyed.
 */
#include <functional>

#include "engine/input/InputSimulator.h"
#include "game/ui/ZQLayer.h"
#include "game/ui/ZQShowLayer.h"
#include "tests/game/ui/UiTestSupport.h"

namespace {

using engine::InputSimulator;
using uitest::ProbePtr;

class TestScreen : public ZQLayer {
public:
    // The probe is set after construction, and both the destructor and the return handler use it,
    // so screens have to be made through here.
    static TestScreen* create(ProbePtr p, LayerType type = LayerCustoms) {
        auto* s = engine::createAutoreleased<TestScreen>(type);
        s->probe_ = std::move(p);
        return s;
    }
    ~TestScreen() override { probe_->destroyed = true; }
    // Runs inside OnReturnCallback; the screen may remove itself there.
    std::function<void(TestScreen*)> onBack;

protected:
    // backs_ lives in the object, so when onBack removes the screen, the caller of this method has
    // to keep it alive until the method returns.
    void OnReturnCallback() override {
        if (onBack) onBack(this);
        ++backs_;  // touches the object after the handler ran
        probe_->returns = backs_;
    }

private:
    ProbePtr probe_;
    int backs_ = 0;
};

// A popup that takes the back key while it is on stage.
class BackPopup : public ZQShowLayer {
public:
    static BackPopup* create(ProbePtr p) {
        auto* popup = engine::createAutoreleased<BackPopup>();
        popup->probe_ = std::move(p);
        return popup;
    }
    ~BackPopup() override { probe_->destroyed = true; }
    void onEnter() override {
        ZQShowLayer::onEnter();
        // The lambda holds a bare this, so the entry has to go in onExit; left behind, it would
        // call a destroyed popup.
        GameScene::getInstance()->AddKeyListener(this, [this] { onClose(this); });
    }
    void onExit() override {
        GameScene::getInstance()->removeKeyListener(this);
        ZQShowLayer::onExit();
    }

private:
    ProbePtr probe_;
};

using ZQLayerTest = uitest::UiTest;

TEST_F(ZQLayerTest, KeepsItsTypeAndIsWindowSized) {
    for (LayerType type : {LayerExit, LayerCustoms, LayerSlot}) {
        TestScreen* screen = TestScreen::create(uitest::probe(), type);
        EXPECT_EQ(screen->getLayerType(), type);
        EXPECT_EQ(screen->getContentSize(), engine::Size(720, 1280));
    }
}

TEST_F(ZQLayerTest, PopupTakesTheBackKeyUntilItGoes) {
    ProbePtr screenProbe = uitest::probe();
    TestScreen* screen = TestScreen::create(screenProbe);
    EXPECT_EQ(root->getKeyListenerCount(), 0u);  // pushed on entering, not before
    root->addChild(screen);
    EXPECT_EQ(root->getKeyListenerCount(), 1u);

    ProbePtr popupProbe = uitest::probe();
    BackPopup* popup = BackPopup::create(popupProbe);
    screen->addChild(popup, 1);
    popup->_LoadScene();
    // Lets the autorelease pool drop its reference, so that closing can destroy the popup at once.
    runFrames(1);

    InputSimulator::backKey();
    EXPECT_TRUE(popupProbe->destroyed);  // leave type 11: gone at once
    // The popup used up the press, so it was not passed on to the screen below.
    EXPECT_EQ(screenProbe->returns, 0);

    InputSimulator::backKey();
    EXPECT_EQ(screenProbe->returns, 1);

    screen->removeFromParent();
    EXPECT_EQ(root->getKeyListenerCount(), 0u);
}

TEST_F(ZQLayerTest, LeavingWhileNotNewestDropsOnlyItsOwnEntry) {
    ProbePtr screenProbe = uitest::probe();
    TestScreen* screen = TestScreen::create(screenProbe);
    // Both nodes are held here because the screen is taken off stage and put back, and the other
    // one is not added to the scene.
    engine::RefPtr<TestScreen> hold(screen);
    root->addChild(screen);
    int newer = 0;
    engine::Node* other = engine::Node::create();
    engine::RefPtr<engine::Node> holdOther(other);
    root->AddKeyListener(other, [&newer] { ++newer; });

    screen->removeFromParent();
    // Entries are removed by owner and not from the top: the older one goes and the newer one
    // stays.
    EXPECT_EQ(root->getKeyListenerCount(), 1u);
    InputSimulator::backKey();
    EXPECT_EQ(newer, 1);

    root->removeKeyListener(other);
    InputSimulator::backKey();
    EXPECT_EQ(screenProbe->returns, 0);  // its entry really went

    // Back on stage, it takes the key again.
    root->addChild(screen);
    InputSimulator::backKey();
    EXPECT_EQ(screenProbe->returns, 1);
}

TEST_F(ZQLayerTest, HandlerMayRemoveItsOwnLayer) {
    ProbePtr probe = uitest::probe();
    TestScreen* screen = TestScreen::create(probe);
    screen->onBack = [](TestScreen* self) { self->removeFromParent(); };
    root->addChild(screen);
    runFrames(1);  // the root scene holds the only reference

    InputSimulator::backKey();
    EXPECT_EQ(probe->returns, 1);
    // Destroyed by the time the press returns, without waiting for another frame.
    EXPECT_TRUE(probe->destroyed);
    EXPECT_EQ(root->getKeyListenerCount(), 0u);
    InputSimulator::backKey();  // nothing left to call
    EXPECT_EQ(probe->returns, 1);
}

} // namespace
