// The table's chances end to end over real sockets and HTTP on loopback: a
// free-spin run's total and share offer (a second socket at the table gets
// the share), a share claimed from the wall, the double-up against
// "guess.asp", and the lobby's scratch cards against "Wishing.asp".
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/net/WebSocket.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/Customs_level.h"
#include "game/slot/Slot.h"
#include "game/slot/ZQAnimation.h"
#include "game/slot/bonus/ScratchCard.h"
#include "game/slot/bonus/ScratchEffects.h"
#include "game/slot/bonus/ScratchLayer.h"
#include "game/slot/bonus/ZQGuess.h"
#include "game/slot/freeSpinGetMoney.h"
#include "game/slot/getFreeSpin.h"
#include "game/slot/sharefreespin.h"
#include "game/ui/csDialog.h"
#include "testserver/ChancePages.h"
#include "testserver/LobbyPages.h"
#include "testserver/SpinHandlers.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

using engine::InputSimulator;
using testserver::ChancePages;
using testserver::SpinHandlers;

// A second player's room socket, as a bare client.
class TableMate : public engine::WebSocket::Delegate {
public:
    // The object registers itself as the socket's delegate. A true result means only that the
    // connection attempt has started, so the test must still wait for open and for a first frame.
    bool connect(const std::string& url) {
        socket_ = engine::WebSocket::create();
        return socket_ && socket_->init(*this, url);
    }
    // Closes the socket before frames and the reference are destroyed, since the socket was given
    // this object as its delegate.
    ~TableMate() override {
        if (socket_) socket_->close();
    }
    void onOpen(engine::WebSocket*) override { open = true; }
    // The payload comes as a pointer and a length, so the string is built from both instead of
    // relying on a terminating zero.
    void onMessage(engine::WebSocket*, const char* data, size_t length, bool) override {
        frames.emplace_back(data, length);
    }
    void onClose(engine::WebSocket*) override {}
    void onError(engine::WebSocket*, engine::WebSocket::ErrorCode) override {}
    // Searches everything received so far, so it tells that a frame came but not when or how
    // often. Callers put the JSON quotes in the part to match a whole token.
    bool received(const std::string& part) const {
        for (const auto& f : frames)
            if (f.find(part) != std::string::npos) return true;
        return false;
    }
    // Set by onOpen and left set after a close, so it means the socket has been open at some time.
    bool open = false;
    std::vector<std::string> frames;

private:
    engine::RefPtr<engine::WebSocket> socket_;
};

// Fixture for the bonus tests. Touches go in through InputSimulator, and results are checked on
// both sides: in the game's nodes and ZQMData, and in what the server's spins and chances objects
// have recorded.
class ChanceE2E : public TableE2E {
protected:
    ChanceE2E() : TableE2E("e2e-chances") {}
    // The order matters: the chance pages are handed the spin handlers, so those must exist first.
    void installMore() override {
        spins = SpinHandlers::install(server);
        chances = ChancePages::install(server, room, spins);
    }
    // The user code is read after the base set-up has run and is then the key for each balance,
    // stake and share lookup on the server.
    void SetUp() override {
        TableE2E::SetUp();
        user = ZQMData::getInstance()->userCode;
    }
    // A null node fails the test but returns only from this helper, so the test body runs on. The
    // single frame lets the game handle the touch before the caller looks for its effect.
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        InputSimulator::tapAt(InputSimulator::centreOf(n));
        runFrames(1);
    }
    void tapSpin(Slot* slot) { tap(SlotFunction::seekNodeByName(slot, "btn_start")); }
    // Both conditions are needed: the button alone says nothing about the queue, which has to be
    // back at its "TypeFinish" step.
    bool idle(Slot* slot) const { return slot->isSpinButtonEnabled() && slot->getQueue().current() == "TypeFinish"; }
    // Counts frames recorded by the server that contain the quoted name anywhere in their text.
    // Each comparison adds 0 or 1.
    int framesOf(const std::string& type) const {
        int n = 0;
        for (const auto& f : server.frames()) n += f.text.find("\"" + type + "\"") != std::string::npos;
        return n;
    }
    std::string label(engine::Node* in, const char* name) const {
        auto* l = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(in, name));
        return l ? l->getString() : "<none>";
    }
    // Returns null both for an absent name and for a node of another type; tap() reports that null
    // as a failure.
    engine::Widget* widget(engine::Node* in, const char* name) const {
        return dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(in, name));
    }

    std::shared_ptr<SpinHandlers> spins;
    std::shared_ptr<ChancePages> chances;
    std::string user;
};

// Plays the last spin of a run with a second client at the same table, then follows the dialogs in
// their order: the total, the share offer, and the broadcast that the other client receives.
TEST_F(ChanceE2E, AFreeSpinRunEndsWithItsTotalThenTheShareWhichReachesTheTable) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    // Local to the test body, so its socket closes before the fixture is torn down.
    TableMate mate;
    const std::string mateCode = "100999";
    // The address uses the table code of the slot just joined, so that the room seats the mate at
    // the same table, and a signature the server makes for the mate's code.
    ASSERT_TRUE(mate.connect(server.socketBase() + mateCode + "/1/" + std::to_string(slot->getTableCode()) + "/0/" +
                             server.signatureFor(mateCode)));
    // An open socket is not enough: the first frame shows that the room has answered, and only
    // then is the mate's place looked up.
    ASSERT_TRUE(pumpUntil([&] { return mate.open && !mate.frames.empty(); }, 10));
    ASSERT_EQ(room->placeOf(mateCode).table, room->placeOf(user).table);

    // The free-spin count and the result are both set before the tap, because the spin's answer is
    // made from them. The extra field marks the run as shareable.
    spins->setFreeSpins(user, 1);
    SpinHandlers::Result last(SpinHandlers::Result::Kind::ThreeCells);
    last.extra = {{"isShareFreeSpin", 1}};
    spins->push(last);
    tapSpin(slot);
    ASSERT_TRUE(pumpUntil([&] { return childOf<freeSpinGetMoney>(slot) != nullptr; }, 20));
    freeSpinGetMoney* total = childOf<freeSpinGetMoney>(slot);
    EXPECT_NE(total->getAmount(), "0");
    EXPECT_EQ(label(total, "txt_content"), total->getAmount());
    // The offer is waited for only after OK on the total, as the two dialogs follow each other.
    tap(SlotFunction::seekNodeByName(total, "btn_ok"));
    ASSERT_TRUE(pumpUntil([&] { return childOf<sharefreespin>(slot) != nullptr; }, 5));
    sharefreespin* offer = childOf<sharefreespin>(slot);
    // While the offer is up the table must not take another spin.
    EXPECT_FALSE(slot->isSpinButtonEnabled());
    tap(offer->getOffer()->safeGetChildByName("btn_ok"));
    ASSERT_TRUE(pumpUntil([&] { return childOf<sharefreespin>(slot) == nullptr; }, 10));
    // Exactly one share frame may leave the game, even though the offer's closing took many frames
    // to wait for.
    EXPECT_EQ(framesOf("SendFreeTrun"), 1);
    ASSERT_TRUE(pumpUntil([&] { return idle(slot); }, 5));
    // The broadcast travels over the mate's own socket, so it can arrive after this player's table
    // is already idle.
    ASSERT_TRUE(pumpUntil([&] { return mate.received("\"effects_FreeTrun\""); }, 5));
    EXPECT_TRUE(mate.received(R"("sendUserName":"player")"));
    // The share waits on the server under the mate's code until it is claimed; the bare client
    // here never claims it.
    EXPECT_TRUE(chances->sharePending(mateCode));
    // Not shareable again: the server refuses a second share.
    advance(2.0);
    EXPECT_EQ(childOf<sharefreespin>(slot), nullptr);
}

// Pushes two shares to one player. Both popups send a claim, but the server's count must stop at
// one, and the spins must show up in the next result.
TEST_F(ChanceE2E, APushedShareOpensTheClaimWhichIsCreditedOnceAndTheWallGoesOn) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    advance(1.0);
    chances->pushShare(user, "Ann", "3");
    chances->pushShare(user, "Bob", "3");
    ASSERT_TRUE(pumpUntil([&] { return childOf<getFreeSpin>(slot) != nullptr; }, 10));
    getFreeSpin* first = childOf<getFreeSpin>(slot);
    EXPECT_EQ(first->getLocalZOrder(), Slot::kRequestZ);
    // Either share may be shown first, so the name is remembered and the second popup is
    // recognised by having the other one.
    const std::string name = label(first, "txt_name");
    EXPECT_TRUE(name == "Ann" || name == "Bob") << name;
    // No tap is needed: the popup sends its claim by itself.
    ASSERT_TRUE(pumpUntil([&] { return chances->sharesClaimed() == 1; }, 5));
    EXPECT_FALSE(chances->sharePending(user));
    // The first popup is left untouched; time alone must bring the second one.
    advance(5.2);
    // By the name, not the address: the second popup may reuse the first one's memory.
    ASSERT_TRUE(pumpUntil([&] {
        getFreeSpin* shown = childOf<getFreeSpin>(slot);
        return shown != nullptr && label(shown, "txt_name") != name;
    }, 5));
    getFreeSpin* second = childOf<getFreeSpin>(slot);
    EXPECT_NE(label(second, "txt_name"), name);
    // One claim frame per popup makes two in all.
    ASSERT_TRUE(pumpUntil([&] { return framesOf("SendGetFreeSpin") == 2; }, 5));
    // Gives the server's answer to the second claim time to take effect, so that a wrong second
    // credit would be seen in the count.
    advance(0.5);
    EXPECT_EQ(chances->sharesClaimed(), 1);
    tap(second);
    ASSERT_TRUE(pumpUntil([&] { return childOf<getFreeSpin>(slot) == nullptr; }, 5));
    // The next result carries the five shared spins, once.
    ASSERT_TRUE(pumpUntil([&] { return idle(slot); }, 5));
    // A plain loss keeps the spin free of other features. Five on both the table and the server
    // shows that the two claim frames gave one credit.
    spins->push({SpinHandlers::Result::Kind::Loss});
    tapSpin(slot);
    ASSERT_TRUE(pumpUntil([&] { return slot->getSpin().freeCount == 5; }, 10));
    EXPECT_EQ(spins->freeSpins(user), 5);
}

// Each pass wins a spin, doubles the win once, and then either collects it or loses it on a second
// guess. A further spin must bring the game's money level with the server's.
TEST_F(ChanceE2E, TheDoubleUpPlaysAgainstTheServerAndTheNextSpinCarriesItsResult) {
    for (bool collect : {false, true}) {
        SCOPED_TRACE(collect ? "won, then collected" : "won, then lost");
        Slot* slot = join(1);
        ASSERT_NE(slot, nullptr);
        // The server's counter runs on through both passes, so it is compared by difference: the
        // winning spin and the closing loss add 2.
        const int spinsBefore = spins->spins();
        spins->push({SpinHandlers::Result::Kind::ThreeCells});
        tapSpin(slot);
        engine::Node* opener = SlotFunction::seekNodeByName(slot, "Btn_guess");
        ASSERT_TRUE(pumpUntil([&] { return opener->isVisible() && idle(slot); }, 20));
        // The server's stake is the reference. The win shown by the slot must equal it before the
        // game starts.
        const long long stake = chances->stake(user);
        ASSERT_GT(stake, 0);
        EXPECT_EQ(slot->getSpin().win, stake);
        tap(opener);
        ZQGuess* guess = childOf<ZQGuess>(slot);
        ASSERT_NE(guess, nullptr);
        advance(0.4);
        // The outcome must be forced before the tap, because the tap is what sends the guess.
        chances->forceGuess(ChancePages::Force::Win);
        // Cards can remain from an earlier game, so the loss below is detected by the growth of
        // the pile. If it starts at 1, the two guesses bring it to 3.
        const int pile = guess->getCardsShown();  // the last game's card, if any
        tap(widget(guess->getLayout(), "Btn_red"));
        // A won guess doubles the amount: a stake of 500 would show 1000, in the popup and in the
        // slot's win alike.
        ASSERT_TRUE(pumpUntil([&] { return guess->getAmount() == 2 * stake; }, 10));
        EXPECT_TRUE(guess->hasWon());
        EXPECT_EQ(slot->getSpin().win, 2 * stake);
        // Lets the won round play out, after which the buttons take touches again.
        advance(2.8);
        if (collect) {
            tap(widget(guess->getLayout(), "Btn_exit"));
            EXPECT_TRUE(slot->getWinCounter()->isCounting());
            ASSERT_TRUE(pumpUntil([&] { return childOf<ZQGuess>(slot) == nullptr; }, 3));
        } else {
            EXPECT_TRUE(widget(guess->getLayout(), "Btn_black")->isEnabled());
            chances->forceGuess(ChancePages::Force::Loss);
            tap(widget(guess->getLayout(), "Btn_black"));
            ASSERT_TRUE(pumpUntil([&] { return guess->getCardsShown() == pile + 2; }, 10));
            EXPECT_EQ(slot->getSpin().win, 0);
            ASSERT_TRUE(pumpUntil([&] { return childOf<ZQGuess>(slot) == nullptr; }, 6));
        }
        // Leaves time for the win to be counted up before the table is required to be idle.
        advance(6.0);
        ASSERT_TRUE(idle(slot));
        // The closing spin is a loss, so no new win hides an error in the amount carried over from
        // the double-up.
        spins->push({SpinHandlers::Result::Kind::Loss});
        tapSpin(slot);
        ASSERT_TRUE(pumpUntil([&] { return spins->spins() == spinsBefore + 2 && idle(slot); }, 10));
        advance(1.0);
        EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
        // Goes back to the lobby so that the next pass can join a table afresh.
        root->switchToMain(0);
        ASSERT_TRUE(pumpUntil([this] { return inLobby(); }, 10));
    }
}

// Adds the lobby pages to the chance fixture, plus helpers that reach the scratch panel by touch,
// buy a card and rub it.
class ScratchE2E : public ChanceE2E {
protected:
    // The lobby's room list, which shows the scratch tile.
    void installMore() override {
        // The base part comes first. The lobby pages are then given the fixture's own accounts, so
        // a card bought in the lobby is charged to the balance the tests read.
        ChanceE2E::installMore();
        lobbyPages = testserver::LobbyPages::install(server);
        lobbyPages->shareAccounts(accounts);
    }
    std::shared_ptr<testserver::LobbyPages> lobbyPages;
    // Returns null if the current screen is not the lobby or the tile is missing or never shown.
    // Otherwise it scrolls to the tile, taps it and waits until the panel has its data.
    ScratchLayer* openPanel() {
        auto* lobby = dynamic_cast<CustomsScene*>(root->getCurrentScreen());
        if (!lobby || !lobby->getRoomPanel()) return nullptr;
        Customs_level* panel = lobby->getRoomPanel();
        engine::Node* tile = panel->getScrollView()->getChildByName("btn_scratch");
        if (!tile || !pumpUntil([&] { return tile->isVisible(); }, 5)) return nullptr;
        advance(0.6);  // the tiles' fade-in
        // The tile must be in view to be hit. With a tile at x = 900 the content moves to -700,
        // which puts the tile 200 from the left.
        panel->getScrollView()->jumpToDestination({-(tile->getPositionX() - 200), 0});
        runFrames(1);
        InputSimulator::tapAt(InputSimulator::centreOf(tile));
        runFrames(1);
        ScratchLayer* layer = nullptr;
        pumpUntil([&] { return (layer = findPanel()) != nullptr && layer->hasPanelData(); }, 10);
        return layer;
    }
    // Walks the whole tree below the root with an explicit stack, so the caller need not know the
    // panel's parent. Null means no panel exists, which a test uses to check that it has closed.
    ScratchLayer* findPanel() const {
        ScratchLayer* found = nullptr;
        std::vector<engine::Node*> todo{root};
        while (!todo.empty() && !found) {
            engine::Node* n = todo.back();
            todo.pop_back();
            found = dynamic_cast<ScratchLayer*>(n);
            for (engine::Node* c : n->getChildren()) todo.push_back(c);
        }
        return found;
    }
    // Waits until the busy marker is gone, meaning the purchase has been answered. A refused
    // purchase also leaves a card, so the caller has to check whether it was paid.
    ScratchCard* buy(ScratchLayer* panel) {
        tap(panel->getBuyButton());
        ScratchCard* card = childOf<ScratchCard>(panel);
        if (!card) return nullptr;
        pumpUntil([&] { return !card->getChildByTag(ScratchCard::kBusyTag); }, 10);
        advance(0.7);
        return card;
    }
    // Rubs the area in 22 horizontal strokes, from y = 195 to 405 in steps of 10, with a frame
    // after each so the strokes are handled one by one.
    void scratch() {
        for (float y = 195; y <= 405; y += 10) {
            InputSimulator::drag({140, y}, {580, y}, 30);
            runFrames(1);
        }
    }
};

// Follows a forced win from purchase to the closing tap and then compares the game's money with
// the server's balance.
TEST_F(ScratchE2E, AWinningCardCountsThePrizeAndTheHeaderEndsOnTheServersBalance) {
    ScratchLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(label(panel->getLayout(), "lbl_Progressive"), "5,000,000");
    EXPECT_EQ(label(panel->getLayout(), "lbl_Cost"), "10000");
    EXPECT_EQ(label(panel->getLayout(), "albl_WinningNumber"), ChancePages::kPanelCode);
    EXPECT_EQ(label(panel->getLayout(), "lbl_lastWinName"), ChancePages::kLastWinName);
    // Taken before the purchase, so the last check also requires the prize to be larger than the
    // price paid.
    const int before = ZQMData::getInstance()->money;
    chances->forceCard(ChancePages::Force::Win);
    ScratchCard* card = buy(panel);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->isPaid());
    scratch();
    // The effects node is added only after enough has been rubbed off, so it is waited for before
    // it is cast and used.
    ASSERT_TRUE(pumpUntil([&] { return card->getChildByTag(ScratchCard::kEffectsTag) != nullptr; }, 5));
    auto* effects = dynamic_cast<ScratchEffects*>(card->getChildByTag(ScratchCard::kEffectsTag));
    ASSERT_TRUE(pumpUntil([&] { return effects->isDone(); }, 30));
    // Once the effects are done, a tap closes the whole panel with its card, so neither pointer
    // may be used afterwards.
    InputSimulator::tapAt({360, 640});
    runFrames(1);
    EXPECT_EQ(findPanel(), nullptr);
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    EXPECT_GT(ZQMData::getInstance()->money, before);
}

// Covers the two ways a card ends without a prize: a paid card that loses, and a purchase the
// server refuses.
TEST_F(ScratchE2E, ALosingCardShowsTheFinishedDialogAndTooFewChipsAreRefused) {
    ScratchLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    const int before = ZQMData::getInstance()->money;
    chances->forceCard(ChancePages::Force::Loss);
    ScratchCard* card = buy(panel);
    ASSERT_NE(card, nullptr);
    // The price is taken at purchase, so the game and the server already agree before any
    // scratching.
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
    EXPECT_EQ(server.balance(user), before - ChancePages::kPrice);
    scratch();
    ASSERT_TRUE(pumpUntil([&] { return childOf<csDialog>(card) != nullptr; }, 5));
    csDialog* finished = childOf<csDialog>(card);
    EXPECT_EQ(finished->getType(), DialogScratchFinish);
    // OK removes only the card; the panel stays and its buy button works again, which the second
    // half needs.
    tap(finished->safeGetChildByName("btn_ok"));
    EXPECT_EQ(childOf<ScratchCard>(panel), nullptr);
    EXPECT_TRUE(panel->getBuyButton()->isEnabled());

    // The balance is lowered on the server alone. The game still holds its earlier amount, so the
    // refusal comes from the server's answer.
    server.setBalance(user, 5000);
    const int shown = ZQMData::getInstance()->money;
    ScratchCard* refused = buy(panel);
    ASSERT_NE(refused, nullptr);
    csDialog* d = childOf<csDialog>(refused);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getTag(), ScratchModel::kRefusedTag);
    tap(d->safeGetChildByName("btn_ok"));
    EXPECT_EQ(childOf<ScratchCard>(panel), nullptr);
    // A refusal must change neither side: the game keeps the amount it showed and the server keeps
    // its 5000.
    EXPECT_EQ(ZQMData::getInstance()->money, shown);
    EXPECT_EQ(server.balance(user), 5000);
}

} // namespace
