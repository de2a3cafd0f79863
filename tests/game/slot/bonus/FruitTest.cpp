// The wheel in a level and in the lobby, against a scripted transport on the virtual clock.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

#include "engine/scene/Label.h"
#include "game/framework/net/ReplyRead.h"
#include "testserver/Form.h"
#include "tests/game/slot/bonus/FruitTestSupport.h"

namespace {

using fruittest::lobbyList;
using fruittest::reply;
using fruittest::slotList;

// Runs the wheel through listing, turning, spinning again and closing, in its slot form and its
// lobby form. A test opens a wheel, answers its list request, advances through the 7 s up to the
// stop, and then answers a further spin or waits for the end pause. The slot form ends its step
// with N_SLOTFINISHCALLBACK, while the lobby form hands over to a Fruit_End screen. Requests and
// notices pile up in the shared fixture, so tests with several rounds clear the notices or look at
// the latest request.
std::string lastValue(const std::string& body) {
    auto pairs = testserver::decodeForm(body);
    return pairs.empty() ? "" : pairs.back().key + "=" + pairs.back().value;
}

// Collects the text of a sector's tagged labels in child order, one entry per character. Children
// of another type or tag are skipped, so decorations do not disturb the comparison.
std::vector<std::string> characters(engine::Node* sector) {
    std::vector<std::string> out;
    for (engine::Node* c : sector->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(c); l && c->getTag() == Fruit::kCharacterTag)
            out.push_back(l->getString());
    return out;
}

// Adds nothing to the shared fixture; it gives the tests here a suite of their own.
class FruitTest : public fruittest::FruitTest {};

TEST_F(FruitTest, SlotWheelListsTurnsSpinsWhileAllowedAndEnds) {
    ZQMData::getInstance()->money = 1000000;
    Fruit* wheel = open(false);
    ASSERT_NE(wheel, nullptr);
    ASSERT_EQ(wheelRequests().size(), 1u);
    EXPECT_EQ(transport->at(wheelRequests()[0]).exchange.tag, "Fruit_List");
    EXPECT_EQ(transport->at(wheelRequests()[0]).exchange.connectTimeout, 7);
    answer(slotList(1));
    ASSERT_TRUE(wheel->isLoaded());
    EXPECT_EQ(wheel->getSectorCount(), 12);
    engine::Node* disc = wheel->getWheel();
    // Thousands are shortened with a K, so 25000 becomes 2, 5, K, while the 500 in sector 0 keeps
    // its digits.
    EXPECT_EQ(characters(disc->getChildByName("pel_3")), (std::vector<std::string>{"2", "5", "K"}));
    EXPECT_EQ(characters(disc->getChildByName("pel_0")), (std::vector<std::string>{"5", "0", "0"}));
    wheel->ChangeCard(3, 1, "");  // an empty value keeps the old characters
    EXPECT_EQ(characters(disc->getChildByName("pel_3")), (std::vector<std::string>{"2", "5", "K"}));
    wheel->ChangeCard(3, 1, "1000");
    EXPECT_EQ(characters(disc->getChildByName("pel_3")), (std::vector<std::string>{"1", "K"}));
    // Puts the sector back to its listed value after the trial with 1000.
    wheel->ChangeCard(3, 1, "25000");
    // The figure includes the turn about to start: one now and one still allowed. It falls to 1
    // with the next reply and to 0 at the last stop.
    EXPECT_EQ(labelText(wheel, "lbl_count"), "2");
    EXPECT_FALSE(SlotFunction::seekNodeByName(wheel, "ROTARY")->isVisible());
    EXPECT_EQ(labelText(wheel, "lbl_bet"), "500");

    advance(6.9);  // 1 s pause, 5 s turn, 1 s pause
    // At 6.9 s the wheel is still in its last pause, so only the list request exists. The next
    // spin is requested at 7 s.
    EXPECT_EQ(wheelRequests().size(), 1u);
    advance(0.2);
    // Twelve sectors of 30 degrees each: 3 x 360 - 3 x 30 = 990.
    EXPECT_FLOAT_EQ(disc->getRotation(), 990);  // three turns back to sector 3
    // One tick per sector passed: 990 / 30 = 33.
    EXPECT_EQ(wheel->getTickCount(), 33);
    ASSERT_EQ(wheelRequests().size(), 2u);
    EXPECT_EQ(transport->at(wheelRequests()[1]).exchange.tag, "Fruit_Get");
    EXPECT_EQ(lastValue(body(1)), "isFrist=0");
    EXPECT_EQ(labelText(wheel, "lbl_reward"), "2");
    EXPECT_EQ(labelText(wheel, "lbl_sum"), "2500");

    // The new balance is the starting 1000000 plus the wins of 2500 and 1000. A isHadRoul of 0
    // means that no further spin follows.
    answer(reply(R"("winMoney":"1000","winArrayIndex":"5","totalMoney":"1003500","isHadRoul":"0","getMulti":"3")"));
    EXPECT_EQ(labelText(wheel, "lbl_count"), "1");
    advance(7.1);
    EXPECT_EQ(wheelRequests().size(), 2u);  // no spin is left
    EXPECT_EQ(labelText(wheel, "lbl_count"), "0");
    EXPECT_TRUE(SlotFunction::seekNodeByName(wheel, "pel_final")->isVisible());
    // The second stop is at 7 s and the pause after a win lasts 4 s, so the wheel closes at 11 s.
    // The checks stand at 10.9 s and 11.2 s.
    advance(3.8);
    // The local variable hides the helper of the same name, hence this->. The helper searches
    // again and gives null once the wheel has gone.
    ASSERT_NE(this->wheel(), nullptr);
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 0u);
    advance(0.3);
    EXPECT_EQ(this->wheel(), nullptr);
    EXPECT_EQ(ZQMData::getInstance()->money, 1003500);
    EXPECT_EQ(notices->count("N_SETMONEY"), 1u);
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
    // A slot wheel leaves no result screen behind.
    EXPECT_EQ(end(), nullptr);
}

TEST_F(FruitTest, TheEndComesAfterTheWinOrNoWinPause) {
    struct Case {
        bool lobby;
        const char* win;
        double seconds;
    };
    // The pauses counted from the stop: a slot wheel waits 4 s after a win and 5 s without one, a
    // lobby wheel 2 s and 2.5 s.
    for (const Case c : {Case{false, "2500", 4.0}, Case{false, "0", 5.0}, Case{true, "2500", 2.0},
                         Case{true, "0", 2.5}}) {
        SCOPED_TRACE(std::string(c.lobby ? "lobby " : "slot ") + c.win);
        ASSERT_NE(open(c.lobby), nullptr);
        answer(c.lobby ? lobbyList(c.win) : slotList(0, c.win));
        advance(7.0);  // the stop
        ASSERT_NE(wheel(), nullptr);
        // Checked 0.1 s before the expected end and, after the next step, 0.1 s past it.
        advance(c.seconds - 0.1);
        EXPECT_NE(wheel(), nullptr);
        advance(0.2);
        EXPECT_EQ(wheel(), nullptr);
        // A lobby wheel leaves its result screen open; it is removed so that the next round starts
        // with none.
        if (Fruit_End* e = end()) e->removeFromParent();
        runFrames(1);
    }
}

TEST_F(FruitTest, TheTicksOfAFullTurnPlayEveryOtherOne) {
    ZQSound::getInstance()->preloadMusic(1, ZQMData::Multi);
    Fruit* wheel = open(false);
    // Sector 0 needs no offset, so the disc makes three whole turns: 1080 / 30 = 36 ticks.
    answer(slotList(0, "2500", "0"));
    advance(7.1);
    EXPECT_EQ(wheel->getTickCount(), 36);
    size_t plays = 0;
    // Matches part of the file name, so the folder and the extension do not matter.
    for (const auto& call : engine::AudioEngine::instance().callsTo("playEffect"))
        plays += call.file.find("effic_8") != std::string::npos;
    // 18 ticks plus the stop's own play of the same effect.
    EXPECT_EQ(plays, 19u);
}

TEST_F(FruitTest, EverySlotWheelCloseEndsTheStepOnceAndTheLobbyOnesNone) {
    struct Case {
        const char* how;
        bool lobby;
        int level;
        // Runs after the wheel has been opened and must bring it to its close, by whatever route
        // the case describes.
        std::function<void()> close;
    };
    const Case cases[] = {
        {"gameover", false, 1, [this] {
             answer(slotList(0));
             // Covers the 7 s to the stop and the 4 s pause after the default win.
             advance(12);
         }},
        {"tag-15 OK", false, 1, [this] {
             answer(R"({"code":"0002","msg":"No bonus","param":[]})");
             pressOk(dialogOn(wheel()));
         }},
        {"no sectors", false, 6, [this] {  // a level whose wheel layout does not ship
             answer(slotList(1));
             // Without sectors there is nothing to turn, so the spin request is already out after
             // a moment instead of after 7 s. The nought reply then leads to the 5 s pause.
             advance(0.1);
             answer(reply(R"("winMoney":"0","isHadRoul":"0")"));
             advance(5.1);
         }},
        {"the table removes it", false, 1, [this] {
             // Removal from outside must still end the step, or the slot table would wait for it.
             wheel()->removeFromParent();
             runFrames(1);
             answer(slotList(1));  // late: it reaches nothing
         }},
        {"lobby gameover", true, 0, [this] {
             answer(lobbyList());
             // The stop at 7 s and the 2 s lobby pause make 9 s.
             advance(10);
         }},
        {"lobby tag-15 OK", true, 0, [this] {
             answer(R"({"code":"0002","msg":"No spin","param":[]})");
             pressOk(dialogOn(wheel()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Cleared before the wheel opens, so the counts below belong to this case alone.
        notices->posts.clear();
        ASSERT_NE(open(c.lobby, false, c.level), nullptr);
        c.close();
        EXPECT_EQ(wheel(), nullptr);
        // Only the slot form is a step of the table, so a lobby wheel must not report one as
        // finished.
        EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), c.lobby ? 0u : 1u);
        // Of these cases only the lobby gameover leaves a result screen. Its removal must not post
        // a step end either.
        if (Fruit_End* e = end()) {
            e->removeFromParent();
            runFrames(1);
            EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 0u);
        }
        EXPECT_EQ(notices->count("N_SHOWAD"), 0u);  // the result flag is false
    }
}

TEST_F(FruitTest, FailureDialogsCloseOrRepeatTheRequest) {
    // Slot spin, transport: type 3, tag 16; each OK sends the same spin body, without a count.
    {
        Fruit* w = open(false);
        answer(slotList(1));
        advance(7.1);
        ASSERT_EQ(wheelRequests().size(), 2u);
        // Keeps the exact body, so that a repeat with a changed key, value or order would be
        // noticed.
        const std::string spin = body(1);
        // The second round fails the repeated request, which shows that a retry can itself be
        // retried.
        for (int round = 0; round < 2; ++round) {
            failLatest();
            csDialog* d = dialogOn(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->getType(), DialogConnectionLost);
            EXPECT_EQ(d->getTag(), 16);
            EXPECT_EQ(d->getLocalZOrder(), Fruit::kDialogZ);
            pressOk(d);
            EXPECT_EQ(dialogOn(w), nullptr);
            EXPECT_EQ(body(wheelRequests().size() - 1), spin);
        }
        // One warning for each of the two transport failures.
        EXPECT_EQ(events("stts_netwarning", "Fruit"), 2u);
        answer(reply(R"("winMoney":"0","isHadRoul":"0","totalMoney":"7")"));
        // The stop at 7 s plus the 5 s pause for a nought win make 12 s.
        advance(12.2);
        EXPECT_EQ(wheel(), nullptr);
        // The reply's total replaces the balance outright; it is not added to it.
        EXPECT_EQ(ZQMData::getInstance()->money, 7);
    }
    // Slot spin "0009": type 0 with the message, tag 16; "0002": tag 15 closes.
    {
        Fruit* w = open(false);
        answer(slotList(2));
        advance(7.1);
        answer(R"({"code":"0009","msg":"Try again","param":[]})");
        csDialog* d = dialogOn(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getType(), DialogTips);
        EXPECT_EQ(d->getTag(), 16);
        pressOk(d);
        // The retry asks for the spin again, not for the list, whose repeat ends in isFrist=1.
        EXPECT_EQ(lastValue(body(wheelRequests().size() - 1)), "isFrist=0");
        answer(R"({"code":"0002","msg":"Gone","param":[]})");
        ASSERT_NE(dialogOn(w), nullptr);
        EXPECT_EQ(dialogOn(w)->getTag(), 15);
        // Cleared just before the OK, so the single step end counted below comes from this close.
        notices->posts.clear();
        pressOk(dialogOn(w));
        EXPECT_EQ(wheel(), nullptr);
        EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
    }
    // Slot list, non-JSON: type 3, tag 16; OK lists again in the later key order, "isFrist" "1" last.
    {
        Fruit* w = open(false);
        answer("<html>busy</html>");
        ASSERT_NE(dialogOn(w), nullptr);
        EXPECT_EQ(dialogOn(w)->getTag(), 16);
        pressOk(dialogOn(w));
        // Decoded into ordered pairs because the repeated list request sends its keys in a
        // different order from the first one.
        const auto pairs = testserver::decodeForm(body(wheelRequests().size() - 1));
        ASSERT_EQ(pairs.size(), 8u);
        EXPECT_EQ(pairs[2].key, "rouletteType");
        EXPECT_EQ(pairs[7].key + "=" + pairs[7].value, "isFrist=1");
        EXPECT_EQ(transport->at(wheelRequests().back()).exchange.tag, "Fruit_List");
        // An empty "param" on success: the type-3 dialog, not a wheel waiting forever.
        answer(R"({"code":"0001","msg":"","param":[]})");
        ASSERT_NE(dialogOn(w), nullptr);
        EXPECT_EQ(dialogOn(w)->getType(), DialogConnectionLost);
        // The dialog is still open, so the wheel is removed by hand; otherwise the next block
        // would find two wheels under the root.
        w->removeFromParent();
        runFrames(1);
    }
    // Lobby list, transport: type 3, tag 15 closes; with the result flag the wheel posts "N_SHOWAD" once.
    {
        Fruit* w = open(true, true);
        failLatest();
        EXPECT_EQ(events("stts_netwarning", "Fruit onEnter"), 1u);
        ASSERT_NE(dialogOn(w), nullptr);
        EXPECT_EQ(dialogOn(w)->getTag(), 15);
        notices->posts.clear();
        // Taken after the failure, so any request caused by the OK would raise the number.
        const size_t sent = wheelRequests().size();
        pressOk(dialogOn(w));
        EXPECT_EQ(wheel(), nullptr);
        EXPECT_EQ(notices->count("N_SHOWAD"), 1u);
        EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 0u);
        EXPECT_EQ(wheelRequests().size(), sent);  // the OK sent nothing
    }
}

TEST_F(FruitTest, RepliesFoldIntoTheWheel) {
    // A slot list without "isHadRoul" ends at once, without a turn and without "totalMoney" the chips stay.
    ZQMData::getInstance()->money = 777;
    Fruit* w = open(false);
    answer(reply(R"("result":)" + fruittest::sectors() + R"(,"winMoney":"0","winArrayIndex":"4")"));
    EXPECT_EQ(wheel(), nullptr);
    EXPECT_EQ(ZQMData::getInstance()->money, 777);
    // The money notice is posted even though the balance did not change.
    EXPECT_EQ(notices->count("N_SETMONEY"), 1u);
    EXPECT_EQ(notices->count("N_SLOTFINISHCALLBACK"), 1u);
    (void)w;
    // The slot wheel shows "getMultiSum" over "getMulti"; two elements turn once.
    w = open(false);
    // The raw text closes the first result object and opens a second one, so a single reply
    // carries two wins.
    answer(reply(R"("result":)" + fruittest::sectors() +
                 R"(,"winMoney":"100","winArrayIndex":"2","isHadRoul":"0","getMulti":"2","getMultiSum":"6"},{"winMoney":"50","winArrayIndex":"4","isHadRoul":"0")"));
    advance(7.1);
    EXPECT_EQ(labelText(w, "lbl_reward"), "6");
    EXPECT_EQ(labelText(w, "lbl_Rewcount"), "6");
    // The sum label shows the win of the last element, 50, while the state adds both: 100 + 50 =
    // 150.
    EXPECT_EQ(labelText(w, "lbl_sum"), "50");
    EXPECT_EQ(w->getState().totalWin, 150);
    // The last element decides the target: 3 x 360 - 4 x 30 = 960. A separate turn for sector 2
    // would leave another angle or still be running.
    EXPECT_FLOAT_EQ(w->getWheel()->getRotation(), 960);  // one turn, to sector 4
}

TEST_F(FruitTest, EndFlyDropsTheLabelsAndLiftsTheFinalPanel) {
    Fruit* plain = open(false);
    answer(slotList(0));
    // An ordinary wheel supplies the reference heights, so they are read before it is removed.
    const float captionY = SlotFunction::seekNodeByName(plain, "Label_39")->getPositionY();
    const float countY = SlotFunction::seekNodeByName(plain, "lbl_Rewcount")->getPositionY();
    EXPECT_TRUE(SlotFunction::seekNodeByName(plain, "Label_39")->isVisible());
    EXPECT_EQ(labelText(plain, "lbl_Rewcount"), "0");
    plain->removeFromParent();
    runFrames(1);

    // The last argument turns on the variant under test; the level and the reply match the
    // ordinary wheel, so only the 150 shift should differ.
    Fruit* fly = open(false, false, 1, ZQMData::Multi, true);
    answer(slotList(0));
    EXPECT_FLOAT_EQ(SlotFunction::seekNodeByName(fly, "Label_39")->getPositionY(), captionY - 150);
    EXPECT_FLOAT_EQ(SlotFunction::seekNodeByName(fly, "lbl_Rewcount")->getPositionY(), countY - 150);
    advance(7.1);
    engine::Node* final = SlotFunction::seekNodeByName(fly, "pel_final");
    EXPECT_TRUE(final->isVisible());
    // The final panel takes the height of the background image, and the loop below checks that its
    // siblings are hidden around it.
    EXPECT_FLOAT_EQ(final->getPositionY(), SlotFunction::seekNodeByName(fly, "Img_bg")->getPositionY());
    for (engine::Node* sibling : final->getParent()->getChildren())
        if (sibling != final) {
            EXPECT_FALSE(sibling->isVisible()) << sibling->getName();
        }

    // The vampire wheel has neither, and ends the same way.
    fly->removeFromParent();
    runFrames(1);
    Fruit* vampire = open(false, false, 9);
    answer(slotList(0));
    EXPECT_EQ(SlotFunction::seekNodeByName(vampire, "pel_final"), nullptr);
    // Long enough for the close at 11 s; the lacking final panel must not stop the wheel from
    // ending.
    advance(12);
    EXPECT_EQ(wheel(), nullptr);
}

TEST_F(FruitTest, LobbyWheelHandsOverToItsResultScreen) {
    // The flag changes only whether N_SHOWAD is posted when the result screen closes.
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        notices->posts.clear();
        Fruit* w = open(true, flag);
        // The lobby list request has four pairs, against the eight of a repeated slot list.
        EXPECT_EQ(testserver::decodeForm(body(wheelRequests().size() - 1)).size(), 4u);
        answer(lobbyList());
        EXPECT_EQ(w->getState().productId, "fruit_099");
        // Just past the stop at 7 s and the 2 s pause after a win.
        advance(9.1);
        EXPECT_EQ(wheel(), nullptr);
        EXPECT_EQ(notices->count("N_SETTIME 86400"), 1u);
        // The duty to post passes to the result screen; if the wheel posted too, the notice would
        // come twice.
        EXPECT_EQ(notices->count("N_SHOWAD"), 0u);  // handed over: the wheel posts none
        Fruit_End* e = end();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getLocalZOrder(), 4);
        EXPECT_EQ(labelText(e, "lbl_winMoney"), "2,500");
        EXPECT_EQ(labelText(e, "lbl_friendNum"), "1");
        EXPECT_EQ(labelText(e, "lbl_vipLevelNum"), "3");
        EXPECT_TRUE(SlotFunction::seekNodeByName(e, "btn_again")->isVisible());
        ASSERT_TRUE(engine::InputSimulator::tap("btn_lobby"));
        runFrames(2);
        EXPECT_EQ(end(), nullptr);
        EXPECT_EQ(notices->count("N_SETMONEY"), 2u);  // the wheel's end and the lobby button
        // Posted by the result screen this time, and only if the flag was handed on to it.
        EXPECT_EQ(notices->count("N_SHOWAD"), flag ? 1u : 0u);
    }
}

TEST_F(FruitTest, ResultScreenSellsAnotherSpinOnce) {
    ZQMData::getInstance()->vipLevel = "2";
    Fruit_End* e = Fruit_End::create("2500", "2", "0", "0", "fruit_099", false);
    ASSERT_NE(e, nullptr);
    root->addChild(e, 4);
    runFrames(1);
    EXPECT_EQ(labelText(e, "lbl_vipLevel"), "2");
    ASSERT_TRUE(engine::InputSimulator::tap("btn_again"));
    // The screen stays open after the first tap, so a second purchase call goes out. It must not
    // register a second observer.
    ASSERT_TRUE(engine::InputSimulator::tap("btn_again"));
    runFrames(1);
    const auto buys = host->callsTo("OtherPay");
    ASSERT_EQ(buys.size(), 2u);
    EXPECT_EQ(root->purchaseExtra, "&AdProp=-1");
    // Posted by the test itself to stand for the signal the screen waits for; the screen then
    // posts N_TOFURIT and closes.
    ZQNotification::post("N_FRUITAGAIN");
    runFrames(2);
    EXPECT_EQ(notices->count("N_TOFURIT"), 1u);  // one observer for two taps
    EXPECT_EQ(end(), nullptr);
    // The screen has gone, so a repeated signal must find no observer and the count stays at 1.
    ZQNotification::post("N_FRUITAGAIN");
    EXPECT_EQ(notices->count("N_TOFURIT"), 1u);

    // Without a product the button and its shine are hidden.
    Fruit_End* bare = Fruit_End::create("0", "0", "0", "0", "", true);
    root->addChild(bare, 4);
    runFrames(1);
    EXPECT_FALSE(SlotFunction::seekNodeByName(bare, "btn_again")->isVisible());
    bare->removeFromParent();
    // The first screen was created with the flag false, so this single post comes from the removal
    // of the second one.
    EXPECT_EQ(notices->count("N_SHOWAD"), 1u);
}

} // namespace
