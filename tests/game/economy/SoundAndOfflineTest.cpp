// The in-level menu and the settings popup on the recording audio backend, and
// the offline chips against a scripted transport.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/input/InputSimulator.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Text.h"
#include "game/economy/Menu_layer.h"
#include "game/economy/Offline_Chips.h"
#include "game/economy/ZQSetting.h"
#include "game/framework/GameScene.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/lobby/LobbyScreens.h"
#include "game/slot/SlotScreens.h"
#include "game/slot/ZQAnimation.h"
#include "game/ui/csDialog.h"
#include "tests/game/economy/EconomyTestSupport.h"

namespace {

using engine::CheckBox;
using engine::InputSimulator;
using engine::ScriptedHttpTransport;

engine::AudioEngine& audio() { return engine::AudioEngine::instance(); }

using economytest::Watch;

// Adds to the economy root fixture what both kinds of popup test need: an observer identity, a log
// of the posts it sees, and taps by node name. The offline tests build on it too.
class PopupTest : public economytest::RootTest {
protected:
    void SetUp() override {
        RootTest::SetUp();
        ZQSound::getInstance()->LoadRecMusic();
    }
    void TearDown() override {
        // The handlers added by observe() capture this fixture, so they are taken off before the
        // base teardown. A post sent later would otherwise push into a fixture that is going away.
        ZQNotification::removeAll(&watch);
        RootTest::TearDown();
    }
    // Every post of the name appends it to posts, so the vector keeps the order of arrival across
    // several names. The handler stores the pointer and not a copy of the text, so pass a string
    // literal or something that lives as long.
    void observe(const char* name) {
        ZQNotification::add(&watch, [this, name](engine::Ref*) { posts.push_back(name); }, name);
    }
    // The button is reached by a simulated touch at its centre and not by calling its handler, so
    // the node has to be laid out and open to touches when this runs.
    static void tapNode(engine::Node* root, const char* name) {
        InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(root, name)));
    }
    static void toggle(engine::Node* root, const char* name) { tapNode(root, name); }

    Watch watch;
    // Names of the observed notifications in the order they were posted.
    std::vector<std::string> posts;
};

TEST_F(PopupTest, TheMenuSwitchesTheSoundAndPostsItsButtons) {
    // The current level decides whether a menu can be made at all, so it is set before the factory
    // is asked. Level 3 in a later test gives null.
    ZQMData::getInstance()->setCurrentLevels(1, ZQMData::Multi);
    ZQSound::getInstance()->playBackgroudMusic();
    ASSERT_NE(audio().music(), nullptr);
    // Copied as a string because the music is stopped and started again below, and the comparison
    // needs the name from before that.
    const std::string track = audio().music()->file;
    engine::Node* made = SlotScreens::create(SlotScreens::Screen::Menu_layer);
    auto* menu = dynamic_cast<Menu_layer*>(made);
    ASSERT_NE(menu, nullptr);
    root->addChild(menu, 7);
    advance(1);
    // Effects off leave the music playing.
    toggle(menu, "cbx_Effect");
    EXPECT_FALSE(ZQMData::getInstance()->GetEfficIsPlay());
    EXPECT_TRUE(audio().isMusicPlaying());
    // Music off stops it and is stored; on starts the level's track again.
    toggle(menu, "cbx_BGM");
    EXPECT_FALSE(ZQMData::getInstance()->GetBackIsPlay());
    EXPECT_FALSE(audio().isMusicPlaying());
    toggle(menu, "cbx_BGM");
    EXPECT_TRUE(ZQMData::getInstance()->GetBackIsPlay());
    ASSERT_TRUE(audio().isMusicPlaying());
    EXPECT_EQ(audio().music()->file, track);
    // Events other than select and unselect change nothing.
    menu->OpenNCloseBGM(nullptr, static_cast<CheckBox::EventType>(7));
    EXPECT_TRUE(ZQMData::getInstance()->GetBackIsPlay());

    // Observing starts only after the switches have been tapped, so the exact comparison at the
    // end covers the three buttons alone.
    for (const char* n : {"N_TOCUSTOMS", "N_TOHELP", "N_TOSETTING"}) observe(n);
    tapNode(menu, "btn_exit");
    tapNode(menu, "btn_help");
    // Settings: the menu goes at once, without its leave animation, then the post.
    bool goneFirst = false;
    Watch order;
    // The parent is read inside the handler, at the moment of the post. A null parent there proves
    // that the removal came before the post; a check after the tap could not tell the order.
    ZQNotification::add(&order, [&](engine::Ref*) { goneFirst = menu->getParent() == nullptr; }, "N_TOSETTING");
    // Leaving the scene could free the menu, and the handler above still reads its parent, so the
    // test holds a reference of its own.
    engine::RefPtr<Menu_layer> held(menu);
    tapNode(menu, "btn_setting");
    EXPECT_TRUE(goneFirst);
    // The handler captures locals of this test by reference, so it must be gone before they are.
    ZQNotification::removeAll(&order);
    // The settings post was seen by two observers, but only the one registered on watch writes
    // here, so the name appears once.
    EXPECT_EQ(posts, (std::vector<std::string>{"N_TOCUSTOMS", "N_TOHELP", "N_TOSETTING"}));
    // The settings popup at the table opens from its seam.
    ZQSetting* settings = dynamic_cast<ZQSetting*>(SlotScreens::create(SlotScreens::Screen::ZQSetting));
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->isFromLobby());
}

TEST_F(PopupTest, SettingsFromTheLobbyLoadTheMainEntryAndSwitch) {
    // Level 0 of type Main is the lobby's entry, and the settings file name checked next comes
    // from it.
    ZQMData::getInstance()->setCurrentLevels(0, ZQMData::Main);
    EXPECT_EQ(JsonData::getInstance()->getSetting(), "Setting/Setting_layer.csb");
    auto* settings = dynamic_cast<ZQSetting*>(LobbyScreens::create(LobbyScreens::Screen::ZQSetting));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isFromLobby());
    root->addChild(settings, 3);
    advance(1);
    auto* bg = dynamic_cast<CheckBox*>(SlotFunction::seekNodeByName(settings, "cbox_bg"));
    ASSERT_NE(bg, nullptr);
    // The box has to mirror the stored music state on opening. If it started unticked, the first
    // tap would switch the wrong way.
    EXPECT_TRUE(bg->isSelected());
    toggle(settings, "cbox_effect");
    // The two switches are independent: the effects tap leaves the music flag on, and the music
    // tap after it turns off only its own.
    EXPECT_FALSE(ZQMData::getInstance()->GetEfficIsPlay());
    EXPECT_TRUE(ZQMData::getInstance()->GetBackIsPlay());
    toggle(settings, "cbox_bg");
    EXPECT_FALSE(ZQMData::getInstance()->GetBackIsPlay());
    // Closing takes the popup out of the scene, so a reference is kept for reading its parent
    // afterwards.
    engine::RefPtr<ZQSetting> held(settings);
    tapNode(settings, "btn_close");
    advance(1);
    EXPECT_EQ(settings->getParent(), nullptr);
}

TEST_F(PopupTest, AMenuOrSettingsWithoutTheirFileAreNotMade) {
    ZQMData::getInstance()->setCurrentLevels(3, ZQMData::Multi);  // a level without "Menu"
    // The factory answers null when the level has no menu entry, so a caller has to check the
    // result before adding it to a scene.
    EXPECT_EQ(SlotScreens::create(SlotScreens::Screen::Menu_layer), nullptr);
    EXPECT_FALSE(JsonData::getInstance()->getHasMenu());
}

// --- offline chips ---

const char* kAmount = R"({"code":"0001","msg":"","param":[{"totalMoney":100000,"offlineMoney":25000}]})";
// The answer to a successful collect: the old balance of 100000 plus the 25000 offline chips gives
// 125000.
const char* kCollected = R"({"code":"0001","msg":"","param":[{"totalMoney":125000,"offlineMoney":25000}]})";

// Opens the offline chips popup through the lobby factory and answers its requests from rules on
// the scripted transport. The opening request and the collect request go to the same address, so
// the tests change the rule between the two.
class OfflineTest : public PopupTest {
protected:
    // The two frames at the end let the amount request go out and its answer be handled, so the
    // rule for that answer must be set before this is called.
    Offline_Chips* open() {
        auto* popup = dynamic_cast<Offline_Chips*>(LobbyScreens::create(LobbyScreens::Screen::Offline_Chips));
        EXPECT_NE(popup, nullptr);
        if (popup) root->addChild(popup, 2);
        // The popup removes itself when it closes. This reference keeps it readable for the checks
        // that follow.
        held = popup;
        runFrames(2);
        return popup;
    }
    // Counts the recorded requests to the chips address whose body carries the given type; "1" is
    // the collect. It looks through the whole record, so a test with several rounds compares
    // against an earlier count. In this class the name hides the base's vector of notifications.
    size_t posts(const char* type) const {
        size_t n = 0;
        for (const auto& r : http->records())
            if (r.exchange.url.find("freeMoney.asp") != std::string::npos &&
                r.exchange.body.find(std::string("type=") + type) != std::string::npos)
                ++n;
        return n;
    }
    // Looks only at the popup's direct children, which is where its dialogs are added, and gives
    // null when there is none.
    csDialog* dialog() const {
        for (engine::Node* c : held->getChildren())
            if (auto* d = dynamic_cast<csDialog*>(c)) return d;
        return nullptr;
    }
    std::string shown() const {
        auto* t = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(held.get(), "txt_chips"));
        // A missing label gives "?", which matches no expected amount, so the check fails with a
        // readable message and without a null access.
        return t ? t->getString() : "?";
    }
    engine::RefPtr<Offline_Chips> held;
};

// Runs the whole good path for two amounts. With 125000 the balance goes from 100000 to 225000,
// and the label has to show "125,000" with its separator.
TEST_F(OfflineTest, CollectCountsUpAndSetsTheBalanceWhenTheCoinsLand) {
    for (const char* amount : {"25000", "125000"}) {
        SCOPED_TRACE(amount);
        http->clearRules();
        const std::string a = amount;
        http->when("freeMoney", ScriptedHttpTransport::reply(200, std::string(R"({"code":"0001","msg":"","param":[{"totalMoney":100000,"offlineMoney":)") + a + "}]}"));
        Offline_Chips* popup = open();
        EXPECT_EQ(ZQMData::getInstance()->money, 100000);
        EXPECT_EQ(popup->getAmount(), std::stoi(a));
        EXPECT_EQ(shown(), a == "25000" ? "25,000" : "125,000");
        // Both requests match "freeMoney", so the amount rule is removed first and the collect
        // reply is the only one left to answer.
        http->clearRules();
        http->when("freeMoney", ScriptedHttpTransport::reply(200, std::string(R"({"code":"0001","msg":"","param":[{"totalMoney":)") + std::to_string(100000 + std::stoi(a)) + R"(,"offlineMoney":)" + a + "}]}"));
        // Taken before the first tap, so that the two taps together can be shown to add exactly
        // one request.
        const size_t collects = posts("1");
        tapNode(popup, "Offline_btn");
        runFrames(2);
        EXPECT_TRUE(popup->isCollected());
        EXPECT_EQ(ZQMData::getInstance()->money, 100000);  // not before the coins land
        // A second tap during the count-up does nothing.
        tapNode(popup, "Offline_btn");
        runFrames(1);
        EXPECT_EQ(posts("1"), collects + 1);
        EXPECT_NE(popup->getParent(), nullptr);
        // Long enough for the count-up, the landing of the coins and the popup's own removal, so
        // the balance and the parent can both be checked in their final state.
        advance(8);
        EXPECT_EQ(ZQMData::getInstance()->money, 100000 + std::stoi(a));
        EXPECT_EQ(popup->getParent(), nullptr);
        held.reset();
    }
}

// An amount of 0 turns the button into a plain close: the popup is gone a frame after the tap and
// no collect request is recorded.
TEST_F(OfflineTest, NothingToCollectClosesWithoutARequest) {
    http->when("freeMoney", ScriptedHttpTransport::reply(200, R"({"code":"0001","msg":"","param":[{"offlineMoney":0}]})"));
    Offline_Chips* popup = open();
    EXPECT_EQ(shown(), "0");
    tapNode(popup, "Offline_btn");
    runFrames(1);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(posts("1"), 0u);
}

// Puts the same kinds of bad answer on each of the two requests. They differ in one place: a reply
// without a code brings the connection dialog when it answers the amount, but leaves the popup
// ready for another try when it answers the collect.
TEST_F(OfflineTest, FailuresShowTheirDialogWhoseOkCloses) {
    struct Case {
        const char* name;
        // False gives the answer to the request made on opening; true lets the opening succeed
        // with 25000 and gives it to the request made by the tap.
        bool collect;
        ScriptedHttpTransport::Answer answer;
        int dialogType;  // -1: none, the popup stays as it was
    } cases[] = {
        {"amount: transport", false, ScriptedHttpTransport::failure("refused"), DialogConnectionLost},
        {"amount: not JSON", false, ScriptedHttpTransport::reply(200, "<html>"), DialogConnectionLost},
        {"amount: no code", false, ScriptedHttpTransport::reply(200, R"({"param":[]})"), DialogConnectionLost},
        {"amount: refusal", false, ScriptedHttpTransport::reply(200, R"({"code":"0009","msg":"Try later"})"), DialogTips},
        {"collect: transport", true, ScriptedHttpTransport::failure("refused"), DialogConnectionLost},
        {"collect: not JSON", true, ScriptedHttpTransport::reply(200, "<html>"), DialogConnectionLost},
        {"collect: no code", true, ScriptedHttpTransport::reply(200, R"({"param":[]})"), -1},
        {"collect: refusal", true, ScriptedHttpTransport::reply(200, R"({"code":"0009","msg":"Try later"})"), DialogTips},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http->clearRules();
        http->when("freeMoney", c.collect ? ScriptedHttpTransport::reply(200, kAmount) : c.answer);
        Offline_Chips* popup = open();
        if (c.collect) {
            http->clearRules();
            http->when("freeMoney", c.answer);
            tapNode(popup, "Offline_btn");
            runFrames(2);
            // Whatever carries this tag must not stay on the popup once the collect has failed.
            EXPECT_EQ(popup->getChildByTag(Offline_Chips::kCollectTag), nullptr);
        }
        if (c.dialogType < 0) {
            EXPECT_EQ(dialog(), nullptr);
            EXPECT_FALSE(popup->isCollected());
            EXPECT_EQ(popup->getAmount(), 25000);  // ready for another tap
            // The second try gets a good answer, which proves that the failed one did not leave
            // the button locked.
            http->clearRules();
            http->when("freeMoney", ScriptedHttpTransport::reply(200, kCollected));
            tapNode(popup, "Offline_btn");
            runFrames(2);
            EXPECT_TRUE(popup->isCollected());
        } else {
            ASSERT_NE(dialog(), nullptr);
            EXPECT_EQ(dialog()->getType(), c.dialogType);
            // The dialog sits at the popup's own dialog level, and its OK button closes the popup
            // along with it.
            EXPECT_EQ(dialog()->getLocalZOrder(), Offline_Chips::kDialogZ);
            tapNode(dialog(), "btn_ok");
            advance(1);
            EXPECT_EQ(popup->getParent(), nullptr);
        }
        // After a successful second try the popup is still counting up, so it is taken out by
        // hand. In the dialog cases it has already closed.
        if (popup->getParent()) popup->removeFromParent();
        held.reset();
    }
}

} // namespace
