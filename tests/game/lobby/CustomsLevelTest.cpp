/*
 * Drives the lobby's level panel from the login reply to the screen switch. rooms() builds the
 * room list, openLobby() logs in with it, and simulated taps and drags act on the tiles. Results
 * are read from the tile nodes, the root's screen mode, ZQMData, the recorded host calls and the
 * posted notifications. Levels count from one and tiles from zero, so level 12 is tile(11).
 * Jackpots and other timed changes show only after advance() has let the panel run.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/Text.h"
#include "game/framework/ZQNotification.h"
#include "game/ui/JackpotLbl.h"
#include "game/ui/NetSprite.h"
#include "tests/game/lobby/LobbyTestSupport.h"

namespace {

using engine::InputSimulator;
using engine::Node;
using lobbytest::loginReply;
using Screen = LobbyScreens::Screen;

// Node names count from zero, so lv(9) is "btn_level8".
std::string lv(int level) { return "btn_level" + std::to_string(level - 1); }

// Fourteen bound rooms; `lock` and `noVip` pick what differs.
std::string rooms(int lockedLevel = 0, bool withVip = true) {
    std::string out = "[";
    for (int level = 1; level <= 14; ++level) {
        if (level > 1) out += ",";
        // The price is a thousand per level: level 5 asks for 5000 chips.
        out += "{\"needMoney\":" + std::to_string(level * 1000);
        // Levels 13 and 14 are the VIP rooms; with withVip false the key is missing from every
        // room.
        if (withVip) out += std::string(",\"isVip\":") + (level >= 13 ? "1" : "0");
        // The default lockedLevel of 0 matches no level, so no room is locked.
        out += std::string(",\"isLock\":") + (level == lockedLevel ? "1" : "0");
        // The first three values exercise the short form of the label: below a thousand, a
        // fraction of thousands and whole thousands.
        out += ",\"minBase\":" + std::to_string(level == 1 ? 500 : level == 2 ? 2500 : level == 3 ? 25000 : 100);
        out += ",\"lineNum\":25,\"freeNum\":" + std::string(level == 1 ? "1" : "0") + "}";
    }
    return out + "]";
}

class CustomsLevelTest : public lobbytest::LobbyTest {
protected:
    std::string label(Node* t, const char* name) {
        auto* text = dynamic_cast<engine::Text*>(t->getChildByName(name));
        // A missing or differently typed node gives a marker text, so the comparison fails with a
        // readable message instead of a null access.
        return text ? text->getString() : "<none>";
    }
    int countNamed(Node* parent, const std::string& name) {
        int n = 0;
        // Looks at direct children only and counts duplicates, which getChildByName would not
        // reveal.
        for (Node* c : parent->getChildren()) n += c->getName() == name;
        return n;
    }
    size_t events(const std::string& name, const std::string& detail) {
        size_t n = 0;
        // Both the event name and its detail must match; an event without detail is matched by an
        // empty string.
        for (const auto& c : host->callsTo("appStatistics")) n += c.text(0) == name && c.text(1) == detail;
        return n;
    }
    void tapByName(const std::string& name) {
        ASSERT_TRUE(InputSimulator::tap(name)) << name;
        // Runs one frame after the tap. A test that must look before any frame calls
        // InputSimulator::tap itself.
        runFrames(1);
    }
};

TEST_F(CustomsLevelTest, AListWithoutIsVipBindsNoTile) {
    openLobby(loginReply("", rooms(0, false)));
    // An unbound tile keeps a null value slot, and the taps below must then leave the lobby
    // showing.
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(tile(i)->getValueSlot().isNull()) << i;
    tapTile(tile(0));
    tapTile(tile(4));
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLobby);
}

TEST_F(CustomsLevelTest, ApplyingTwiceKeepsOneLockAndOneSweepAndLabelsUseShortThousands) {
    openLobby(loginReply("", rooms(12)));
    // Opening the lobby has already applied the list once, so this is the second pass over the
    // same tiles.
    panel()->setlevelExplain();
    EXPECT_EQ(countNamed(tile(11), "LevelLock"), 1);
    EXPECT_EQ(countNamed(tile(12), "cliplight"), 1);
    EXPECT_EQ(countNamed(tile(13), "cliplight"), 1);
    EXPECT_EQ(countNamed(tile(0), "cliplight"), 0);
    EXPECT_TRUE(tile(12)->getChildByName("img_vip")->isVisible());
    EXPECT_FALSE(tile(0)->getChildByName("img_vip")->isVisible());
    EXPECT_TRUE(tile(0)->getChildByName("img_free")->isVisible());
    EXPECT_FALSE(tile(1)->getChildByName("img_free")->isVisible());
    EXPECT_EQ(label(tile(0), "lbl_maxBase"), "500");
    // 2500 is shortened to "2.5K", while 500 above stays as it is and 25000 below loses its
    // fraction.
    EXPECT_EQ(label(tile(1), "lbl_maxBase"), "2.5K");
    EXPECT_EQ(label(tile(2), "lbl_maxBase"), "25K");
    EXPECT_EQ(label(tile(0), "lbl_lineNum"), "25");
    EXPECT_EQ(tile(7)->getTag(), 7);
}

TEST_F(CustomsLevelTest, AStaleLockGoesWhenTheNewListOpensTheRoom) {
    // The previous login's list locked room 2; the panel applies it first.
    ZQMData::getInstance()->roomList = rooms(2);
    // Far more than the 2000 that room 2 asks for, so a leftover lock is what could stop the tap.
    ZQMData::getInstance()->money = 1000000;
    openLobby(loginReply(R"(,"totalMoney":1000000)", rooms(0)));
    EXPECT_EQ(tile(1)->getChildByName("LevelLock"), nullptr);
    tapTile(tile(1));
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLevelLoader);
}

TEST_F(CustomsLevelTest, OrderAndPlacesWithJackpotsOnThreeAndNine) {
    CustomsScene* l = openLobby(loginReply("", rooms()));
    // Written after the lobby is open; the panel picks the entries up during the advance below.
    l->jackpots()[3] = {5000, true};
    l->jackpots()[9] = {7000, true};
    advance(1.0);
    // After the adventure tile come the jackpot levels, the higher one first, then the other tiles
    // in their usual order without 9 and 3.
    std::vector<std::string> expected = {"btn_adventure", lv(9), lv(3), lv(12), lv(11), lv(10), lv(8),
                                         "btn_slottournaments", "btn_scratch", lv(7), lv(6), lv(1), lv(2),
                                         lv(4), lv(5), lv(13), lv(14)};
    EXPECT_EQ(panel()->getTileNames(), expected);
    for (size_t j = 0; j < expected.size(); ++j) {
        Node* t = panel()->getScrollView()->getChildByName(expected[j]);
        // The second argument says whether the adventure tile is present, which selects the
        // placing rule.
        auto place = LobbyRules::placeTile(static_cast<int>(j), true);
        EXPECT_NEAR(t->getPositionX(), place.position.x, 0.01) << expected[j];
        EXPECT_NEAR(t->getPositionY(), place.position.y, 0.01) << expected[j];
        EXPECT_EQ(t->getLocalZOrder(), place.z) << expected[j];
    }
    // Level 9 stands at index 1. These fixed numbers catch a change inside placeTile itself, which
    // the loop above would follow without notice.
    EXPECT_NEAR(panel()->getScrollView()->getChildByName(lv(9))->getPositionX(), 261.12, 0.01);
    EXPECT_NEAR(panel()->getScrollView()->getChildByName(lv(9))->getPositionY(), 304.75, 0.01);

    // Ordering again with the same badges starts no new fade.
    int runs = panel()->getLayoutRuns();
    // Gives the running fade time to end, so that a new one would show up in the layout count or
    // as an action on the tile.
    advance(3.0);
    panel()->SeqLevel();
    EXPECT_EQ(panel()->getLayoutRuns(), runs);
    EXPECT_EQ(tile(2)->getNumberOfRunningActions(), 0u);
}

TEST_F(CustomsLevelTest, WithoutTheAdventureTileTheSecondRulePlacesTiles) {
    openLobby(loginReply("", rooms()));
    panel()->getScrollView()->getChildByName("btn_adventure")->removeFromParent();
    // Removing the node does not reorder the others by itself; the test asks for it.
    panel()->SeqLevel();
    const auto& names = panel()->getTileNames();
    // One fewer than the 17 names listed with the adventure tile. Without jackpots, level 12 takes
    // the first place.
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names[0], lv(12));
    for (size_t j = 0; j < names.size(); ++j) {
        Node* t = panel()->getScrollView()->getChildByName(names[j]);
        auto place = LobbyRules::placeTile(static_cast<int>(j), false);
        EXPECT_NEAR(t->getPositionX(), place.position.x, 0.01) << names[j];
        EXPECT_NEAR(t->getPositionY(), place.position.y, 0.01) << names[j];
    }
}

TEST_F(CustomsLevelTest, JackpotBadgesOpenRetargetCloseAndSkipLockedOrUnknownLevels) {
    CustomsScene* l = openLobby(loginReply("", rooms(12)));
    l->jackpots()[3] = {5000, true};
    advance(1.0);
    Node* roll = tile(2)->getChildByName("jackpotRoll");
    ASSERT_TRUE(roll);
    auto* counter = dynamic_cast<JackpotLbl*>(roll->getChildByName("jackpotLbl"));
    ASSERT_TRUE(counter);
    EXPECT_EQ(roll->getLocalZOrder(), 2);
    EXPECT_NEAR(roll->getPositionY(), tile(2)->getContentSize().height * 0.96f, 0.01);

    const double shown = counter->getCurrent();
    // A new amount for the same level must retarget the counter in place: the badge and its label
    // stay the same nodes, and the count goes on from where it was.
    l->jackpots()[3] = {9000, true};
    advance(1.0);
    EXPECT_EQ(tile(2)->getChildByName("jackpotRoll"), roll);
    EXPECT_EQ(roll->getChildByName("jackpotLbl"), counter);
    advance(30.0);
    EXPECT_GT(counter->getCurrent(), shown);  // still climbing, from where it was
    // The counter may not run past its target, even after 30 seconds.
    EXPECT_LE(counter->getCurrent(), 9000);

    std::string before = panel()->getTileOrder();
    l->jackpots()[12] = {100, true};  // locked
    l->jackpots()[0] = {100, true};
    // Levels 0 and 99 have no tile and level 12 is locked, so none of the three entries may add a
    // badge or change the order.
    l->jackpots()[99] = {100, true};
    advance(1.0);
    EXPECT_EQ(tile(11)->getChildByName("jackpotRoll"), nullptr);
    EXPECT_EQ(panel()->getTileOrder(), before);

    // The flag alone closes the badge; the amount is left at 9000.
    l->jackpots()[3] = {9000, false};
    advance(1.0);
    EXPECT_EQ(tile(2)->getChildByName("jackpotRoll"), nullptr);
}

TEST_F(CustomsLevelTest, EnoughChipsEnterAndOneLessShowsTheDialog) {
    // Level 5 needs 5000 chips in this list.
    openLobby(loginReply(R"(,"totalMoney":4999)", rooms()));
    // With 4999 chips the balance is one short of the price.
    tapTile(tile(4));
    Node* dialog = nullptr;
    for (Node* c : panel()->getChildren())
        if (c->getLocalZOrder() == 10) dialog = c;
    ASSERT_TRUE(dialog);
    auto* content = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(dialog, "txt_content"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->getString(), "Must have 5000 chips in order to enter this room");
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLobby);
    runFrames(10);
    ASSERT_TRUE(InputSimulator::tap("btn_ok"));
    runFrames(2);
    for (Node* c : panel()->getChildren()) EXPECT_NE(c->getLocalZOrder(), 10);

    // Changed in ZQMData while the same lobby stays open, so the check has to use the current
    // balance and not the one from the login. Exactly 5000 is enough.
    ZQMData::getInstance()->money = 5000;
    tapTile(tile(4));
    // One event for two taps: the refused one is not reported as an entry.
    EXPECT_EQ(events("stts_main_customs", "5"), 1u);
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLevelLoader);
    EXPECT_EQ(Customs_level::lastEnteredLevel(), 5);
    EXPECT_EQ(lobby(), nullptr);
}

TEST_F(CustomsLevelTest, ABoundRoomWithoutNeedMoneyEntersWithNoChips) {
    std::string list = rooms();
    // The opening brace and the comma are part of the match, so what remains after the swap is
    // still valid JSON. Only level 2 has this price.
    const std::string need = "{\"needMoney\":2000,";
    ASSERT_NE(list.find(need), std::string::npos);
    list.replace(list.find(need), need.size(), "{");
    openLobby(loginReply(R"(,"totalMoney":0)", list));
    // No price means no balance check, so a player with 0 chips gets in.
    tapTile(tile(1));
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLevelLoader);
    EXPECT_EQ(Customs_level::lastEnteredLevel(), 2);
}

TEST_F(CustomsLevelTest, ADragAcrossATileMovesItBackAndEntersNothing) {
    openLobby(loginReply(R"(,"totalMoney":1000000)", rooms()));
    Node* t = tile(0);
    // Scrolls the tile to x = 200 in the view, so that it can be touched. A tile at 900 needs an
    // offset of -700.
    panel()->getScrollView()->jumpToDestination({-(t->getPositionX() - 200), 0});
    runFrames(1);
    engine::Vec2 start = t->getPosition();
    engine::Vec2 c = InputSimulator::centreOf(t);
    // There are chips enough to enter, so the 150 points of movement are what must turn the press
    // into a drag.
    InputSimulator::drag(c, c + engine::Vec2(-150, 0), 6);
    runFrames(20);
    EXPECT_EQ(t->getPosition(), start);
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLobby);
}

TEST_F(CustomsLevelTest, ALockedTileIgnoresPressesAndItsLockShowsTheTipThreeSeconds) {
    // A balance above every price leaves the lock as the reason for staying in the lobby.
    openLobby(loginReply(R"(,"totalMoney":100000000)", rooms(12)));
    Node* t = tile(11);
    Node* lock = t->getChildByName("LevelLock");
    ASSERT_TRUE(lock);
    panel()->getScrollView()->jumpToDestination({-(t->getPositionX() - 200), 0});
    runFrames(1);
    engine::Vec2 start = t->getPosition();
    Node* tip = SlotFunction::seekNodeByName(lock, "min_tip");
    Node* button = SlotFunction::seekNodeByName(lock, "lock_btn");
    // Press and release are sent separately, so the tile can be checked while the finger is still
    // down.
    InputSimulator::press(InputSimulator::centreOf(button));
    EXPECT_EQ(t->getPosition(), start);
    InputSimulator::release(InputSimulator::centreOf(button));
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLobby);
    advance(1.0);
    EXPECT_TRUE(tip->isVisible());
    advance(2.0);
    InputSimulator::tapAt(InputSimulator::centreOf(button));  // restarts the tip
    // About 6.2 seconds after the first tap but only 3.2 after the second. A tip that had not been
    // restarted would be gone by now.
    advance(3.2);
    EXPECT_TRUE(tip->isVisible());
    // This makes 4.1 seconds since the restart, and the tip has to be hidden.
    advance(0.9);
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(CustomsLevelTest, ADoubleTapOnTheAdventureTileGivesOneSwap) {
    recordSeams(true);
    openLobby();
    Node* adventure = panel()->getScrollView()->getChildByName("btn_adventure");
    panel()->getScrollView()->jumpToDestination({0, 0});
    runFrames(1);
    InputSimulator::tapAt(InputSimulator::centreOf(adventure));
    // Far less than the 1.2 seconds given to the swap below, so the second tap lands while the
    // first swap is still under way.
    runFrames(4);
    InputSimulator::tapAt(InputSimulator::centreOf(adventure));
    advance(1.2);
    EXPECT_EQ(calls[Screen::singleLevel].size(), 1u);
    EXPECT_EQ(countNamed(panel(), "singleLevel"), 1);
    // The node under the swap tag has to be the new screen, not the room layout it replaced.
    EXPECT_EQ(panel()->getChildByTag(Customs_level::kTagSwap)->getName(), "singleLevel");
    EXPECT_TRUE(Customs_level::isInsingle);
    // The mail button is refused while the map shows.
    panel()->toMail();
    advance(1.2);
    EXPECT_TRUE(calls[Screen::Mailinfo].empty());
}

TEST_F(CustomsLevelTest, LastLevelSinglePlayerOpensTheMapWithoutFade) {
    // The type is set to single player and then back to main, so the lobby has to go by the last
    // level played and not by the current type.
    ZQMData::getInstance()->setCurrentLevels(3, ZQMData::Single);
    ZQMData::getInstance()->setCurrentLevels(0, ZQMData::Main);  // back to the lobby
    openLobby();
    EXPECT_TRUE(Customs_level::isInsingle);
    EXPECT_FALSE(panel()->getRoomLayout()->isVisible());
    // Checked with no time advanced, so the map must be in place as soon as the lobby is open.
    EXPECT_FALSE(panel()->isFading());
    EXPECT_EQ(ZQMData::getInstance()->getCurrentLevelsType(), ZQMData::Main);
}

TEST_F(CustomsLevelTest, SignOutShowsOnlyForSdkLoginsAndLeavesFromInsideItsCallback) {
    openLobby();
    tapByName("btn_Setting");
    ASSERT_TRUE(panel()->getMenu());
    EXPECT_EQ(panel()->getMenu()->getLocalZOrder(), 8);
    EXPECT_EQ(node("exitSign"), nullptr);
    EXPECT_TRUE(node("exit"));
    EXPECT_EQ(events("stts_main_setting", ""), 1u);
    tapByName("rateus");
    // Choosing an entry closes the menu, which is why the setting button is tapped again for the
    // next part.
    EXPECT_EQ(panel()->getMenu(), nullptr);
    EXPECT_EQ(host->countOf("ShowRemark"), 1u);

    // Set before the menu is opened again, because the sign-out entry depends on the login kind.
    ZQMData::getInstance()->loginKind = 1;
    auto gone = seamLog;
    // This node writes "gone watch" to the log when it is destroyed, which dates the end of the
    // lobby it hangs on.
    lobby()->addChild(lobbytest::SeamNode::create(gone, "watch"));
    tapByName("btn_Setting");
    // Tapped directly because tapByName would run a frame, and the lobby has to be gone before
    // that.
    ASSERT_TRUE(InputSimulator::tap("exitSign"));
    // Gone inside the callback, before any frame.
    EXPECT_EQ(std::count(gone->begin(), gone->end(), "gone watch"), 1);
    EXPECT_EQ(root->getScreenMode(), GameScene::ModeLogo);
    EXPECT_EQ(host->countOf("sdklogOut"), 1u);
    // Lets work still queued from the removed lobby run, if there is any.
    runFrames(5);
}

TEST_F(CustomsLevelTest, FeedbackPostsTheIndexOnceThenTheForm) {
    // Only the posts matter here: the popups they open would take the next taps.
    for (auto screen : {LobbyScreens::Screen::feedbackIndex, LobbyScreens::Screen::feedbackLayer})
        LobbyScreens::setFactory(screen, [](const LobbyScreens::Args&) -> engine::Node* { return nullptr; });
    openLobby();
    std::vector<std::string> posted;
    // Serves as the owner of the two observers, so both can be removed with one call.
    engine::RefPtr<engine::Node> watcher(engine::Node::create());
    for (const char* n : {"N_SHOWFEEDINDEX", "N_SHOWFEEDBACKLAYER"})
        ZQNotification::add(watcher.get(), [&posted, n](engine::Ref*) { posted.push_back(n); }, n);
    tapByName("btn_Setting");
    tapByName("feedback");
    tapByName("btn_Setting");
    tapByName("feedback");
    EXPECT_EQ(posted, (std::vector<std::string>{"N_SHOWFEEDINDEX", "N_SHOWFEEDBACKLAYER"}));
    // Both taps are reported, although they post different notifications.
    EXPECT_EQ(events("32", ""), 2u);
    // The handlers hold a reference to the local vector, so they must not outlive this test.
    ZQNotification::removeAll(watcher.get());
}

TEST_F(CustomsLevelTest, MailAndOfflineBadgesSurviveATabRoundTripUntilTheMailListOpens) {
    CustomsScene* l = openLobby(loginReply(R"(,"offlineMoney":300)"));
    EXPECT_TRUE(panel()->getOfflineBadge()->isVisible());
    l->mailremind(true);
    // Leaves for the leaders tab and returns. The checks ask panel() again each time instead of
    // keeping a pointer across the switch.
    auto roundTrip = [this] {
        InputSimulator::tap("btn_leaders");
        advance(1.0);
        InputSimulator::tap("btn_lobby");
        advance(1.0);
    };
    roundTrip();
    EXPECT_TRUE(panel()->getMailBadge()->isVisible());
    EXPECT_TRUE(panel()->getOfflineBadge()->isVisible());
    EXPECT_TRUE(panel()->getMailBadge()->getActionByTag(Customs_level::kBadgeHop));

    // Opening the mail list clears the badge and also the reminder kept by the lobby scene;
    // otherwise the next round trip would bring it back.
    panel()->toMail();
    advance(1.2);
    EXPECT_FALSE(panel()->getMailBadge()->isVisible());
    roundTrip();
    EXPECT_FALSE(panel()->getMailBadge()->isVisible());
    EXPECT_FALSE(l->getKeptMailRemind());

    // A false value hides the offline badge, and this too must last through a tab change.
    ZQNotification::post("N_HIDEFREECHIPS", engine::BoxedBool::create(false));
    roundTrip();
    EXPECT_FALSE(panel()->getOfflineBadge()->isVisible());
}

TEST_F(CustomsLevelTest, UnlockDropsTheOverlayAndRewritesOnlyThatElement) {
    openLobby(loginReply("", rooms(12)));
    const std::string before = ZQMData::getInstance()->roomList;
    // The notification carries the level counted from one, so 12 means tile(11).
    ZQNotification::post("N_UNLOCKLEVEL", engine::BoxedInt::create(12));
    EXPECT_EQ(tile(11)->getChildByName("LevelLock"), nullptr);
    std::string expected = before;
    size_t at = expected.find("\"isLock\":1");
    ASSERT_NE(at, std::string::npos);
    // Ten is the length of the matched text. Only room 12 is locked, so the first match is its
    // flag and the rest of the list must stay byte for byte.
    expected.replace(at, 10, "\"isLock\":0");
    EXPECT_EQ(ZQMData::getInstance()->roomList, expected);

    // An element without "isLock": the overlay goes, the text stays.
    TearDown();
    SetUp();
    // Room 1 is locked and room 2 has no flag. Unlocking room 2 must not reach over and rewrite
    // the flag of its neighbour.
    std::string noLock = R"([{"isVip":0,"isLock":1},{"isVip":0}])";
    openLobby(loginReply("", noLock));
    // Added by hand, since this list gives room 2 no lock of its own.
    tile(1)->addChild(engine::Node::create(), 1, "LevelLock");
    ZQNotification::post("N_UNLOCKLEVEL", engine::BoxedInt::create(2));
    EXPECT_EQ(tile(1)->getChildByName("LevelLock"), nullptr);
    EXPECT_EQ(ZQMData::getInstance()->roomList, noLock);
}

TEST_F(CustomsLevelTest, HeadPictureCodesOnlyReachFilesThroughThePictureValidator) {
    struct Case {
        const char* code;
        // A plain number picks a built-in head; codes with path separators must fall back to the
        // stock picture.
        const char* file;
    } cases[] = {{"3", "head/head_3.png"}, {"../x", NetSprite::kStockPicture}, {"a/b", NetSprite::kStockPicture}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TearDown();
        SetUp();
        openLobby(loginReply(std::string(R"(,"touxingCode":")") + c.code + "\""));
        auto* face = dynamic_cast<NetSprite*>(node("img_face"));
        ASSERT_TRUE(face);
        const std::string shown = face->getShownFile();
        // Compares the end of the path. The min() keeps the start at 0 when the shown path is
        // shorter than the expected one, where the unsigned subtraction would wrap.
        EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), std::string(c.file).size())), c.file);
        EXPECT_TRUE(node("img_head_frame"));
    }
}

TEST_F(CustomsLevelTest, SwitchingFromATileCallbackLeavesNothingBehind) {
    openLobby(loginReply(R"(,"totalMoney":1000000)", rooms()));
    // The lobby is replaced as a result of its own tile's callback; the checks below look for
    // listeners that outlived it.
    tapTile(tile(0));
    ASSERT_EQ(root->getScreenMode(), GameScene::ModeLevelLoader);
    EXPECT_EQ(root->getKeyListenerCount(), 0u);
    for (const char* name : {"N_UNLOCKLEVEL", "N_SETMONEY", "N_JUMPTO", "N_LISTCALLBACK"})
        ZQNotification::post(name, engine::BoxedInt::create(1));
    // Time for any timer or action left from the lobby to fire.
    advance(3.0);
    InputSimulator::backKey();
    // A back-key handler left over from the lobby could end the application here.
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
}

} // namespace
