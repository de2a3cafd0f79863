// The double-up at a table on a scripted room socket and scripted pages: the
// "guess.asp" body and its log line, the reply's fold into the card, the pile
// and the buttons, and the settlement through the table's win counter.
#include <climits>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Widget.h"
#include "game/framework/ZQSound.h"
#include "game/slot/ZQAnimation.h"
#include "game/slot/bonus/GuessModel.h"
#include "game/slot/bonus/ZQGuess.h"
#include "game/slot/freeSpinGetMoney.h"
#include "game/ui/csDialog.h"
#include "tests/game/slot/SlotSpinSupport.h"

namespace {

using engine::InputSimulator;
using engine::ScriptedHttpTransport;
using slottest::gameEnd;
using slottest::view;

// Fixture for the popup opened over a slot table. The helpers look nodes up afresh on every call,
// so a popup or dialog that has gone reads as null, and the tests drive the rest by taps, scripted
// replies and advance().
class ZQGuessTest : public slottest::SlotSpinTest {
protected:
    void SetUp() override {
        slottest::SlotSpinTest::SetUp();
        // The last card is static and outlives a table; left over from another test it would lie
        // in the next pile at opening.
        ZQGuess::resetLastCard();
    }
    template <class T>
    T* childOf(engine::Node* parent) const {
        for (engine::Node* c : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    ZQGuess* guess() const { return childOf<ZQGuess>(slot); }
    engine::Widget* button(const char* name) const {
        return guess() ? dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(guess()->getLayout(), name))
                       : nullptr;
    }
    // Needs an open guess, as button() returns null without one. buttonsOn() and buttonsOff() each
    // require all three buttons to agree, so a mixed state fails both.
    bool buttonsOn() const {
        return button("Btn_red")->isEnabled() && button("Btn_black")->isEnabled() && button("Btn_exit")->isEnabled();
    }
    bool buttonsOff() const {
        return !button("Btn_red")->isEnabled() && !button("Btn_black")->isEnabled() && !button("Btn_exit")->isEnabled();
    }
    // A new table once the last one has gone, on a new socket.
    Slot* freshTable() {
        // The old table goes first and a frame passes before the socket is replaced. Callers must
        // store the result in slot, because guess() and the other helpers read that member.
        root->showScreen(nullptr, GameScene::ModeSlot, false);
        runFrames(1);
        newSocketTransport();
        ZQSound::getInstance()->preloadMusic(1, ZQMData::Multi);  // the level's sounds, as a join loads them
        return table();
    }
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        InputSimulator::tapAt(InputSimulator::centreOf(n));
        runFrames(1);
    }
    // A winning spin of 2000 that allows the double-up, then the guess opened.
    void openGuess(const std::string& extra = "") {
        slot = freshTable();
        ASSERT_NE(slot, nullptr);
        tapSpin();
        advance(0.6);
        // extra is spliced into the JSON before viewLine, so a non-empty one must end in a comma.
        // getMoney becomes the amount the guess opens with.
        answer(gameEnd("0001", R"({"totalMoney":130000,"getMoney":2000,"isGuess":1,)" + extra +
                                   R"("viewLine":[{"lineNo":1,"areaArray":"5,6,7"}],"viewSet":)" + view(15, 3) + "}"));
        engine::Node* opener = node("Btn_guess");
        ASSERT_NE(opener, nullptr);
        // Waits up to 200 steps of 0.1 s, 20 s in all, for the button to show, instead of relying
        // on the length of the win presentation.
        for (int i = 0; i < 200 && !opener->isVisible(); ++i) advance(0.1);
        ASSERT_TRUE(opener->isVisible());
        tap(opener);
        ASSERT_NE(guess(), nullptr);
        EXPECT_EQ(guess()->getLocalZOrder(), Slot::kGuessZ);
        EXPECT_EQ(guess()->getAmount(), 2000);
        advance(0.4);
    }
    static int plays(int effect) {
        int n = 0;
        // Adds 1 for each recorded call whose file carries this number. The record may hold
        // earlier plays, so tests compare counts taken before and after.
        for (const auto& c : engine::AudioEngine::instance().callsTo("playEffect"))
            n += c.file == "music/effic_" + std::to_string(effect) + ".wav";
        return n;
    }
    size_t guessRequests() const {
        size_t n = 0;
        for (const auto& r : http->records()) n += r.exchange.url.find("guess.asp") != std::string::npos;
        return n;
    }
    const std::string& lastBody() const {
        static const std::string none;
        // Newest first. The condition compares before it decrements, so the body sees count - 1
        // down to 0 and an empty list skips the loop.
        for (size_t i = http->count(); i-- > 0;)
            if (http->at(i).exchange.url.find("guess.asp") != std::string::npos) return http->at(i).exchange.body;
        return none;
    }
    // Answers the last guess request.
    void reply(const std::string& body) {
        for (size_t i = http->count(); i-- > 0;)
            if (http->at(i).exchange.url.find("guess.asp") != std::string::npos) {
                ASSERT_TRUE(http->respond(i, 200, body));
                break;
            }
        runFrames(1);
    }
    csDialog* dialog() const { return guess() ? childOf<csDialog>(guess()) : nullptr; }
    // Pile cards: sprites beside "Img_Card" with a face.
    std::vector<engine::Sprite*> pile() const {
        std::vector<engine::Sprite*> out;
        engine::Node* card = SlotFunction::seekNodeByName(guess()->getLayout(), "Img_Card");
        // The back card's siblings are kept only when they carry a child tagged kCardTag, the
        // face. The result is in child order, which the tests index as landing order.
        for (engine::Node* c : card->getParent()->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(c); s && s->getChildByTag(ZQGuess::kCardTag)) out.push_back(s);
        return out;
    }
};

TEST_F(ZQGuessTest, TheBodyGoesInTheServersOrderAndTheLogMasksTheSignature) {
    openGuess();
    const std::string md5 = ZQMData::getInstance()->md5key();
    // With an empty signature the masking check below would prove nothing.
    ASSERT_FALSE(md5.empty());
    for (int colour : {GuessModel::kRed, GuessModel::kBlack}) {
        // A capture per colour, so the second round cannot pass on the first one's line.
        engine::LogCapture log;
        tap(button(colour == GuessModel::kRed ? "Btn_red" : "Btn_black"));
        EXPECT_TRUE(buttonsOff());
        EXPECT_EQ(lastBody(), "userCode=100234&bigType=0&type=" + std::to_string(colour) + "&md5=" + md5 +
                                  "&activeType=0");
        EXPECT_TRUE(log.contains("guess=userCode=100234&bigType=0&type=" + std::to_string(colour) +
                                 "&md5=***&activeType=0"))
            << log.text();
        EXPECT_FALSE(log.contains(md5)) << log.text();
        ASSERT_TRUE(http->fail(http->count() - 1, "refused"));
        runFrames(1);
        ASSERT_NE(dialog(), nullptr);
        tap(dialog()->safeGetChildByName("btn_ok"));
    }
}

TEST_F(ZQGuessTest, AWonGuessShowsTheChosenColourAndGivesTheButtonsBackAfterTheCard) {
    const int opened = plays(effic_GuessOpen);
    openGuess();
    EXPECT_EQ(plays(effic_GuessOpen), opened + 1);
    tap(button("Btn_red"));
    const int turned = plays(effic_GuessCard2);
    reply(R"({"code":"0001","msg":"","param":[{"getMoney":"4000"}]})");
    EXPECT_EQ(guess()->getAmount(), 4000);
    EXPECT_TRUE(guess()->hasWon());
    EXPECT_EQ(slot->getSpin().win, 4000);
    // Winning on red must show a red face, RT; the rank may be 2 to 6, so the pattern accepts each
    // of them.
    EXPECT_TRUE(std::regex_match(ZQGuess::lastCard(), std::regex("quorvel/card/pk_[2-6]_RT\\.png")))
        << ZQGuess::lastCard();
    // 2.6 s after the reply the face is up but the buttons are still off; at 2.8 s they are on,
    // which puts the release between the two.
    advance(2.6);
    EXPECT_TRUE(buttonsOff());
    EXPECT_EQ(plays(effic_GuessCard2), turned + 1);  // the face came up
    advance(0.2);
    EXPECT_TRUE(buttonsOn());
    // Again, black: the second card lands 2 px left and up, one z above.
    tap(button("Btn_black"));
    reply(R"({"code":"0001","msg":"","param":[{"getMoney":"8000"}]})");
    EXPECT_TRUE(std::regex_match(ZQGuess::lastCard(), std::regex("quorvel/card/pk_[2-6]_BT\\.png")));
    advance(2.8);
    std::vector<engine::Sprite*> cards = pile();
    ASSERT_EQ(cards.size(), 2u);
    engine::Node* back = SlotFunction::seekNodeByName(guess()->getLayout(), "Img_Card");
    // Card n lies on the back's own z plus n, so later cards cover earlier ones, and takes the
    // back's scale.
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(cards[n]->getPosition(), GuessModel::pilePosition(n));
        EXPECT_EQ(cards[n]->getLocalZOrder(), back->getLocalZOrder() + n);
        EXPECT_FLOAT_EQ(cards[n]->getScaleX(), back->getScaleX());
    }
    EXPECT_EQ(guess()->getCardsShown(), 2);
}

TEST_F(ZQGuessTest, ALostGuessShowsTheOtherColourSettlesAtZeroAndGoesFourSecondsAfterTheReply) {
    // Captured from before the spin so that a queue error at any point up to the end is seen.
    engine::LogCapture log;
    openGuess();
    tap(button("Btn_red"));
    const int turned = plays(effic_GuessCard1);
    // A getMoney of 0 is what marks the loss, under the same success code as a win.
    reply(R"({"code":"0001","msg":"","param":[{"getMoney":"0"}]})");
    EXPECT_FALSE(guess()->hasWon());
    EXPECT_EQ(slot->getSpin().win, 0);
    EXPECT_TRUE(std::regex_match(ZQGuess::lastCard(), std::regex("quorvel/card/pk_[2-6]_BT\\.png")));
    advance(2.8);
    ASSERT_NE(guess(), nullptr);
    EXPECT_EQ(plays(effic_GuessCard1), turned + 1);
    EXPECT_TRUE(buttonsOff());
    ASSERT_NE(slot->getWinCounter(), nullptr);
    EXPECT_TRUE(slot->getWinCounter()->isCounting());
    // 2.8 + 1.0 = 3.8 s after the reply the popup is still there; another 0.3 s makes 4.1 and it
    // has gone, which brackets the four seconds.
    advance(1.0);
    EXPECT_NE(guess(), nullptr);
    advance(0.3);
    EXPECT_EQ(guess(), nullptr);
    // Time for the zero win's count to end; the queue must then rest at TypeFinish without a
    // step-end error.
    advance(5.0);
    EXPECT_FALSE(log.contains("roll end list finish error")) << log.text();
    EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
}

TEST_F(ZQGuessTest, RepliesThatDecideNothingShowADialogWhoseOkGivesTheButtonsBack) {
    struct Case {
        const char* name;
        const char* body;  // null: a transport failure
        int dialogType;
    };
    // Only a code the server refuses with gives the tips dialog. A success code without getMoney
    // is treated like a broken reply or a lost connection.
    const Case cases[] = {
        {"refused", R"({"code":"0007","msg":"Nothing to double","param":[]})", DialogTips},
        {"no getMoney", R"({"code":"0001","msg":"","param":[{"other":"1"}]})", DialogConnectionLost},
        {"not JSON", "<html>", DialogConnectionLost},
        {"transport", nullptr, DialogConnectionLost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row ends with a won guess that leaves a last card. Without this reset the next
        // popup would open with one card shown and the check for 0 would fail.
        ZQGuess::resetLastCard();
        openGuess();
        tap(button("Btn_red"));
        const std::string first = lastBody();
        if (c.body) reply(c.body);
        else {
            ASSERT_TRUE(http->fail(http->count() - 1, "refused"));
            runFrames(1);
        }
        csDialog* d = dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getType(), c.dialogType);
        EXPECT_EQ(d->getLocalZOrder(), ZQGuess::kDialogZ);
        // 3.0 s is longer than the 2.8 s after which a card gives the buttons back, so only the
        // dialog's OK can be what enables them.
        advance(3.0);
        EXPECT_TRUE(buttonsOff());
        EXPECT_EQ(guess()->getCardsShown(), 0);
        EXPECT_EQ(guess()->getAmount(), 2000);
        EXPECT_EQ(slot->getSpin().win, 2000);
        tap(d->safeGetChildByName("btn_ok"));
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_TRUE(buttonsOn());
        // Nothing was staked: the same colour sends the same bytes again.
        const size_t before = guessRequests();
        tap(button("Btn_red"));
        EXPECT_EQ(guessRequests(), before + 1);
        EXPECT_EQ(lastBody(), first);
        reply(R"({"code":"0001","msg":"","param":[{"getMoney":"4000"}]})");  // frees the post queue
    }
}

TEST_F(ZQGuessTest, AnAmountPastTheIntRangeIsClamped) {
    openGuess();
    tap(button("Btn_red"));
    // 99999999999 is above INT_MAX, 2147483647; both the card and the table's win must hold the
    // limit instead of a wrapped value.
    reply(R"({"code":"0001","msg":"","param":[{"getMoney":"99999999999"}]})");
    EXPECT_EQ(guess()->getAmount(), INT_MAX);
    EXPECT_EQ(slot->getSpin().win, INT_MAX);
}

TEST_F(ZQGuessTest, TheNextGameStartsItsPileWithTheLastCardFaceInFront) {
    openGuess();
    tap(button("Btn_red"));
    reply(R"({"code":"0001","msg":"","param":[{"getMoney":"4000"}]})");
    advance(2.8);
    const std::string last = ZQGuess::lastCard();
    tap(button("Btn_exit"));
    advance(0.4);
    ASSERT_EQ(guess(), nullptr);
    // Opens a second game on the same table without a new spin. Its pile starts at 1 card, the one
    // left by the first game.
    slot->ShowGuess(nullptr);
    ASSERT_NE(guess(), nullptr);
    EXPECT_EQ(guess()->getCardsShown(), 1);
    std::vector<engine::Sprite*> cards = pile();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->getPosition(), GuessModel::pilePosition(0));
    auto* face = dynamic_cast<engine::Sprite*>(cards[0]->getChildByTag(ZQGuess::kCardTag));
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->isFlippedX());
    EXPECT_EQ(face->getLocalZOrder(), 1);
    EXPECT_EQ(ZQGuess::lastCard(), last);
}

TEST_F(ZQGuessTest, ACollectCountsTheWinWithoutMovingTheQueue) {
    // Idle queue: the count ends without a step end.
    {
        engine::LogCapture log;
        openGuess();
        tap(button("Btn_red"));
        reply(R"({"code":"0001","msg":"","param":[{"getMoney":"4000"}]})");
        advance(2.8);
        tap(button("Btn_exit"));
        EXPECT_TRUE(buttonsOff());
        EXPECT_TRUE(slot->getWinCounter()->isCounting());
        advance(0.4);
        EXPECT_EQ(guess(), nullptr);
        // Long enough for the count up to 4000 to end; with no step running, its end must not
        // report one to the queue.
        advance(8.0);
        EXPECT_FALSE(log.contains("roll end list finish error")) << log.text();
        EXPECT_FALSE(log.contains("ignored")) << log.text();
        EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
    }
    // A step waiting for its popup: the collect leaves it waiting.
    slot = freshTable();
    tapSpin();
    advance(0.6);
    answer(gameEnd("0001", R"({"totalMoney":130000,"getMoney":0,"freeCount":0,"freeSpinGetMoney":4000,"viewSet":)" +
                               view(15, 3) + "}"));
    for (int i = 0; i < 100 && !childOf<freeSpinGetMoney>(slot); ++i) advance(0.05);
    ASSERT_NE(childOf<freeSpinGetMoney>(slot), nullptr);
    // The spin's own getMoney was 0, so a win is set by hand to give the guess an amount to open
    // with.
    slot->setWin(2000);
    slot->ShowGuess(nullptr);
    tap(button("Btn_red"));
    reply(R"({"code":"0001","msg":"","param":[{"getMoney":"4000"}]})");
    advance(2.8);
    tap(button("Btn_exit"));
    advance(1.0);
    // The end of the collect's count must not end the popup's step, so the queue still stands on
    // it.
    EXPECT_EQ(slot->getQueue().current(), "TypefreeSpinGetMoney");
    EXPECT_NE(childOf<freeSpinGetMoney>(slot), nullptr);
}

} // namespace
