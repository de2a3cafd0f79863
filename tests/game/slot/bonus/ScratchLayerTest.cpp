// The scratch lottery's panel and cards on scripted pages: the panel's data,
// a card's purchase, scratching to the result, the dialogs of the failures
// and the chips shown at each point.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/DrawNode.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/lobby/LobbyScreens.h"
#include "game/slot/bonus/ScratchCard.h"
#include "game/slot/bonus/ScratchEffects.h"
#include "game/slot/bonus/ScratchLayer.h"
#include "game/ui/NetSprite.h"
#include "game/ui/csDialog.h"
#include "tests/game/slot/SlotTestSupport.h"

namespace {

using engine::InputSimulator;

// Runs the scratch panel and its cards against requests that the test answers or fails by hand.
// open() puts the panel on stage and answers its data request (bigType=0), buy() taps the button
// and answers the purchase (bigType=1), and scratchAll() drags over the card until its result is
// due. An observer notes the chips at every "N_SETMONEY", so the tests can tell the price taken
// off locally from the balance the server sends, and see when each is shown. Dialogs are found as
// children of the panel or card that raised them.
const char* const kPanel =
    R"({"code":"0001","msg":"","param":[{"winCode":"48213","jaskpot":"5000000","enterMoney":"10000",)"
    R"("lastWinName":"Ann","lastJaskPot":"4200000","lastTouxiangCode":"7"}]})";

// A loss reports 985000, not the 990000 left when the price of 10000 comes off 1000000, so a test
// can tell the server's balance from the local one. Without withTotal the field is absent, not
// empty.
std::string cardReply(bool win, bool withTotal = true, const std::string& code = "73519") {
    return R"({"code":"0001","msg":"","param":[{"winCode":")" + code +
           R"(","jaskpot":"5010000","enterMoney":"10000",)" +
           (withTotal ? R"("totalMoney":")" + std::string(win ? "6000000" : "985000") + R"(",)" : "") +
           R"("isWin":")" + (win ? "1" : "0") + R"("}]})";
}

class ScratchLayerTest : public SlotSceneTest {
protected:
    void SetUp() override {
        SlotSceneTest::SetUp();
        ZQMData::getInstance()->money = 1000000;
        // Stores the chips as they are when the notice arrives, so both the number of posts and
        // the value at each can be checked later.
        ZQNotification::add(observer.get(), [this](engine::Ref*) { posts.push_back(ZQMData::getInstance()->money); },
                            "N_SETMONEY");
    }
    void TearDown() override {
        // The handler captures this, so it has to be removed before the fixture is destroyed.
        ZQNotification::removeAll(observer.get());
        // The factory is static and may hold a lambda with references to a test's locals, which
        // are gone once the test ends.
        LobbyScreens::setFactory(LobbyScreens::Screen::Moneyless, nullptr);
        SlotSceneTest::TearDown();
    }
    // A null reply leaves the data request open, for tests that look at the waiting panel or
    // choose the answer themselves.
    ScratchLayer* open(const char* panelReply = kPanel) {
        ScratchLayer* p = ScratchLayer::create(nullptr);
        root->addChild(p, 4);
        runFrames(1);
        if (panelReply) respond("bigType=0", panelReply);
        return p;
    }
    void respond(const std::string& bodyPart, const std::string& body) {
        // Goes from the newest request back and takes the first open one that matches, because
        // earlier panels and cards in the same test have sent the same body parts. The test i-- >
        // 0 compares before it decrements, so an empty list ends the unsigned loop at once.
        for (size_t i = http->count(); i-- > 0;)
            if (http->at(i).exchange.body.find(bodyPart) != std::string::npos && !http->at(i).finished) {
                ASSERT_TRUE(http->respond(i, 200, body));
                break;
            }
        runFrames(1);
    }
    // Picks the request as respond does, but ends it as a transport failure with no reply body.
    void fail(const std::string& bodyPart) {
        for (size_t i = http->count(); i-- > 0;)
            if (http->at(i).exchange.body.find(bodyPart) != std::string::npos && !http->at(i).finished) {
                ASSERT_TRUE(http->fail(i, "refused"));
                break;
            }
        runFrames(1);
    }
    // Looks at direct children only: a dialog on a card is not found from the panel, which is how
    // the tests tell who raised it.
    template <class T>
    T* childOf(engine::Node* parent) const {
        for (engine::Node* c : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    // Compares the pointer without following it, so it can be asked after the panel has been
    // removed.
    bool onStage(ScratchLayer* p) const { return childOf<ScratchLayer>(root) == p && p; }
    std::string label(engine::Node* in, const char* name) {
        auto* l = dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(in, name));
        return l ? l->getString() : "<none>";
    }
    csDialog* dialogIn(engine::Node* n) const { return n ? childOf<csDialog>(n) : nullptr; }
    // An empty reply leaves the purchase open, so that the caller can answer or fail it.
    ScratchCard* buy(ScratchLayer* p, const std::string& reply) {
        InputSimulator::tapAt(InputSimulator::centreOf(p->getBuyButton()));
        runFrames(1);
        ScratchCard* card = childOf<ScratchCard>(p);
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value and don't compile in
        // a function that returns one.
        EXPECT_NE(card, nullptr);
        if (!reply.empty()) respond("bigType=1", reply);
        // The drags aim at fixed screen positions, so the card must have stopped sliding before
        // anyone scratches it.
        advance(0.7);  // slid in
        return card;
    }
    // Drags over the whole cover, row by row (no tap: every drag is long).
    void scratchAll() {
        // 22 rows from 195 to 405, 10 px apart, each 440 px long in 30 steps of just under 15 px.
        // A scratch reaches 15 px each way, so no gap is left between steps or rows.
        for (float y = 195; y <= 405; y += 10) {
            InputSimulator::drag({140, y}, {580, y}, 30);
            runFrames(1);
        }
    }
    // Belongs to no tree, so this reference is what keeps it alive as the key under which the
    // handler is registered and removed.
    engine::RefPtr<engine::Node> observer{engine::Node::create()};
    std::vector<int> posts;  // the chips at each "N_SETMONEY"
};

TEST_F(ScratchLayerTest, ThePanelShowsTheServersData) {
    // The reply is held back so that the busy node and the request can be checked first.
    ScratchLayer* p = open(nullptr);
    ASSERT_NE(p->getChildByTag(ScratchLayer::kBusyTag), nullptr);
    ASSERT_GE(http->count(), 1u);
    EXPECT_EQ(http->at(0).exchange.body,
              "userCode=100234&md5=" + ZQMData::getInstance()->md5key() + "&bigType=0");
    respond("bigType=0", kPanel);
    EXPECT_EQ(p->getChildByTag(ScratchLayer::kBusyTag), nullptr);
    engine::Node* l = p->getLayout();
    // Both jackpots are shown with thousands separators, while the price stays as sent.
    EXPECT_EQ(label(l, "lbl_Progressive"), "5,000,000");
    EXPECT_EQ(label(l, "albl_WinningNumber"), "48213");
    EXPECT_EQ(label(l, "lbl_Cost"), "10000");
    EXPECT_EQ(label(l, "lbl_lastWinName"), "Ann");
    EXPECT_EQ(label(l, "lbl_lastJaskPot"), "4,200,000");
    // The shared data keeps price and jackpot as the server's plain text, without separators.
    EXPECT_EQ(ZQMData::getInstance()->scratchPrice, "10000");
    EXPECT_EQ(ZQMData::getInstance()->scratchJackpot, "5000000");
    ASSERT_NE(p->getHead(), nullptr);
    EXPECT_TRUE(slottest::shows(p->getHead(), "head/head_7.png")) << p->getHead()->getShownFile();
}

TEST_F(ScratchLayerTest, AnUnsafeLastWinnerHeadShowsTheStockHead) {
    // Taken before the panel opens, so the count below would also show a request made for the head
    // picture.
    const size_t before = http->count();
    ScratchLayer* p = open(R"({"code":"0001","msg":"","param":[{"lastTouxiangCode":"../x"}]})");
    EXPECT_TRUE(slottest::shows(p->getHead(), NetSprite::kStockPicture)) << p->getHead()->getShownFile();
    EXPECT_EQ(http->count(), before + 1);  // the panel's request only
}

TEST_F(ScratchLayerTest, PanelFailuresShowADialogWhoseOkClosesThePanel) {
    struct Case {
        const char* name;
        const char* body;  // null: transport failure
        int type;
    };
    // No reply and a refusing reply give different dialog types but the same tag, and in both
    // cases OK closes the panel.
    const Case cases[] = {{"transport", nullptr, DialogConnectionLost},
                          {"refused", R"({"code":"0007","msg":"Closed today","param":[]})", DialogTips}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchLayer* p = open(nullptr);
        if (c.body) respond("bigType=0", c.body);
        else fail("bigType=0");
        csDialog* d = dialogIn(p);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getType(), c.type);
        EXPECT_EQ(d->getTag(), ScratchModel::kFailedTag);
        EXPECT_EQ(d->getLocalZOrder(), ScratchLayer::kDialogZ);
        if (c.type == DialogTips) {
            EXPECT_EQ(label(d, "txt_content"), "Closed today");
        }
        InputSimulator::tapAt(InputSimulator::centreOf(d->safeGetChildByName("btn_ok")));
        runFrames(1);
        EXPECT_FALSE(onStage(p));
    }
}

TEST_F(ScratchLayerTest, ALostCardDeductsThePriceAtOnceShowsTheBalanceAtTheResultAndTheFinishedDialog) {
    for (bool withTotal : {true, false}) {
        SCOPED_TRACE(withTotal ? "totalMoney" : "no totalMoney");
        // Set again for each round, since the first leaves the result's balance behind and the
        // expected 990000 starts from 1000000.
        ZQMData::getInstance()->money = 1000000;
        posts.clear();
        ScratchLayer* p = open();
        ScratchCard* card = buy(p, cardReply(false, withTotal));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getLocalZOrder(), ScratchLayer::kCardZ);
        EXPECT_EQ(card->getPosition(), engine::Vec2(0, ScratchLayer::kCardY));
        ASSERT_EQ(posts.size(), 1u);
        // 1000000 less the price of 10000, posted once when the purchase is answered, before any
        // scratching.
        EXPECT_EQ(posts[0], 990000);
        EXPECT_FALSE(p->getBuyButton()->isEnabled());
        EXPECT_EQ(card->getCodeLabel()->getString(), "73519");
        // Above zero, so the code label already had a size when the grid took it over; with zero
        // the first scratch would end the card.
        EXPECT_GT(card->getGrid().threshold, 0);
        scratchAll();
        EXPECT_TRUE(card->getGrid().over);
        // The grid is finished but the balance is not posted yet; the result follows within the
        // next 0.6 s.
        EXPECT_EQ(posts.size(), 1u);
        advance(0.6);
        ASSERT_EQ(posts.size(), 2u);
        // Without "totalMoney" the balance after the price stands and is posted a second time.
        EXPECT_EQ(posts[1], withTotal ? 985000 : 990000);
        csDialog* d = dialogIn(card);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getType(), DialogScratchFinish);
        EXPECT_EQ(d->getTag(), ScratchModel::kFailedTag);
        // The dialog is a child of a card placed at kCardY, yet its origin has to lie at the
        // screen's origin.
        EXPECT_EQ(d->convertToWorldSpace({0, 0}), engine::Vec2(0, 0));
        InputSimulator::tapAt(InputSimulator::centreOf(d->safeGetChildByName("btn_ok")));
        runFrames(1);
        EXPECT_EQ(childOf<ScratchCard>(p), nullptr);
        EXPECT_TRUE(p->getBuyButton()->isEnabled());
        EXPECT_TRUE(onStage(p));
        // OK on the finished dialog removes the card without a third post.
        EXPECT_EQ(posts.size(), 2u);
        // The panel has to leave before the next round, as onStage looks at the first ScratchLayer
        // under root.
        p->closeBtn(nullptr);
        runFrames(1);
    }
}

TEST_F(ScratchLayerTest, TheResultShowsTheServersBalanceNotTheDeductedChips) {
    ZQMData::getInstance()->money = 1000000;
    ScratchLayer* p = open();
    // The server's balance differs from chips − price: the result shows the server's.
    buy(p, R"({"code":"0001","msg":"","param":[{"winCode":"73519","totalMoney":"777000","isWin":"0"}]})");
    // The reply with 777000 is already in, but the chips shown are still 1000000 less 10000; the
    // server's figure appears only with the result.
    EXPECT_EQ(posts.back(), 990000);
    scratchAll();
    advance(0.6);
    EXPECT_EQ(posts.back(), 777000);
}

TEST_F(ScratchLayerTest, AWinCountsTheJackpotAndATouchAfterTheCountClosesThePanel) {
    ScratchLayer* p = open();
    ScratchCard* card = buy(p, cardReply(true));
    scratchAll();
    advance(0.6);
    auto* effects = dynamic_cast<ScratchEffects*>(card->getChildByTag(ScratchCard::kEffectsTag));
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->getLocalZOrder(), ScratchCard::kEffectsZ);
    EXPECT_EQ(posts.back(), 6000000);
    const size_t before = posts.size();
    // A tap while the jackpot is still counting leaves the panel open.
    InputSimulator::tapAt({360, 640});
    runFrames(1);
    EXPECT_TRUE(onStage(p));
    // At most 400 steps of 0.05 s, 20 virtual seconds, so a count that doesn't end fails the next
    // line instead of hanging the test.
    for (int i = 0; i < 400 && !effects->isDone(); ++i) advance(0.05);
    ASSERT_TRUE(effects->isDone());
    InputSimulator::tapAt({360, 640});
    runFrames(1);
    EXPECT_FALSE(onStage(p));
    // Closing after a win posts once more, with the balance that is already shown.
    ASSERT_EQ(posts.size(), before + 1);
    EXPECT_EQ(posts.back(), 6000000);
}

TEST_F(ScratchLayerTest, ScratchingOnlyOutsideTheCodeNeverEndsTheCard) {
    ScratchLayer* p = open();
    ScratchCard* card = buy(p, cardReply(false));
    const size_t before = posts.size();
    for (int i = 0; i < 5; ++i) {
        // Rows near the lower and upper edge of the cover, inside the 195 to 405 that scratchAll
        // spans and clear of the code between them.
        InputSimulator::drag({140, 205}, {580, 205}, 30);
        InputSimulator::drag({140, 395}, {580, 395}, 30);
        runFrames(1);
    }
    advance(1.0);
    EXPECT_FALSE(card->getGrid().over);
    EXPECT_EQ(dialogIn(card), nullptr);
    EXPECT_EQ(posts.size(), before);
    // Dots were drawn, so the drags did reach the card; without this check, drags that missed it
    // would pass as well.
    EXPECT_GT(card->getDots()->getPrimitives().size(), 0u);
}

TEST_F(ScratchLayerTest, ACardWithoutItsCodeEndsAtTheFirstScratch) {
    ScratchLayer* p = open();
    // The reply has no "winCode", so the code label stays empty and covers no points.
    ScratchCard* card = buy(p, R"({"code":"0001","msg":"","param":[{"totalMoney":"990000","isWin":"0"}]})");
    EXPECT_EQ(card->getGrid().threshold, 0);
    // A drag of 40 px is enough: with no covered points and a threshold of 0, the first scratch
    // already meets the limit.
    InputSimulator::drag({300, 300}, {340, 300}, 2);
    runFrames(1);
    EXPECT_TRUE(card->getGrid().over);
    advance(0.6);
    ASSERT_NE(dialogIn(card), nullptr);
}

TEST_F(ScratchLayerTest, CardFailuresLeaveTheChipsAndTheRefusalOpensTheOffer) {
    struct Case {
        const char* name;
        const char* body;  // null: transport
        int tag;
    };
    // A reply with the good code but no "param" is handled as a refusal; only the transport
    // failure gets the other tag and brings no offer.
    const Case cases[] = {{"refused", R"({"code":"0002","msg":"Not enough chips","param":[]})", ScratchModel::kRefusedTag},
                          {"no param", R"({"code":"0001","msg":""})", ScratchModel::kRefusedTag},
                          {"transport", nullptr, ScratchModel::kFailedTag}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Node* offered = nullptr;
        // Notes the offer it makes, so the test can see whether, where and at which depth it was
        // added.
        LobbyScreens::setFactory(LobbyScreens::Screen::Moneyless, [&offered](const LobbyScreens::Args& a) {
            EXPECT_EQ(a.number, 0);
            offered = engine::Node::create();
            return offered;
        });
        posts.clear();
        ZQMData::getInstance()->money = 1000000;
        ScratchLayer* p = open();
        ScratchCard* card = buy(p, "");
        if (c.body) respond("bigType=1", c.body);
        else fail("bigType=1");
        csDialog* d = dialogIn(card);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getTag(), c.tag);
        EXPECT_EQ(d->getLocalZOrder(), ScratchCard::kDialogZ);
        InputSimulator::tapAt(InputSimulator::centreOf(d->safeGetChildByName("btn_ok")));
        runFrames(1);
        EXPECT_EQ(childOf<ScratchCard>(p), nullptr);
        EXPECT_TRUE(onStage(p));
        EXPECT_TRUE(p->getBuyButton()->isEnabled());
        // The price comes off only with a paid card, so a failure leaves the chips as they were
        // and posts nothing.
        EXPECT_EQ(ZQMData::getInstance()->money, 1000000);
        EXPECT_TRUE(posts.empty());
        if (c.tag == ScratchModel::kRefusedTag) {
            ASSERT_NE(offered, nullptr);
            // The offer hangs on root and not on the panel, so it must be taken off by hand here
            // before the next round.
            EXPECT_EQ(offered->getParent(), root);
            EXPECT_EQ(offered->getLocalZOrder(), ScratchCard::kMoneylessZ);
            offered->removeFromParent();
        } else {
            EXPECT_EQ(offered, nullptr);
        }
        p->closeBtn(nullptr);
        runFrames(1);
    }
}

TEST_F(ScratchLayerTest, WithoutTheOfferARefusedCardIsStillRemoved) {
    // An offer that could not be made: the panel stays usable for the next card.
    LobbyScreens::setFactory(LobbyScreens::Screen::Moneyless,
                             [](const LobbyScreens::Args&) -> engine::Node* { return nullptr; });
    ScratchLayer* p = open();
    // The second purchase works only if the first refusal removed its card and enabled the button
    // again.
    for (int i = 0; i < 2; ++i) {
        ScratchCard* card = buy(p, R"({"code":"0002","msg":"Not enough chips","param":[]})");
        csDialog* d = dialogIn(card);
        ASSERT_NE(d, nullptr);
        InputSimulator::tapAt(InputSimulator::centreOf(d->safeGetChildByName("btn_ok")));
        runFrames(1);
        EXPECT_EQ(childOf<ScratchCard>(p), nullptr);
        EXPECT_TRUE(onStage(p));
    }
}

TEST_F(ScratchLayerTest, TapsAboveOrBelowThePanelAndTheBackKeyCloseIt) {
    struct Case {
        const char* name;
        engine::Vec2 from, to;
        bool closes;
    };
    // Heights 801 and 364 lie outside the panel and 700 inside. The last row starts outside but
    // moves 101 px, so it is a drag and not a tap.
    const Case cases[] = {{"tap at 801", {360, 801}, {360, 801}, true},
                          {"tap at 364", {360, 364}, {360, 364}, true},
                          {"tap at 700", {360, 700}, {360, 700}, false},
                          {"drag from 801", {360, 801}, {360, 700}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchLayer* p = open();
        // Press, move and release are sent one by one, so the same lines serve taps, where both
        // points are equal, and drags.
        InputSimulator::press(c.from);
        InputSimulator::move(c.to);
        InputSimulator::release(c.to);
        runFrames(1);
        EXPECT_EQ(onStage(p), !c.closes);
        if (onStage(p)) p->closeBtn(nullptr);
        runFrames(1);
    }
    // Counted before the panel opens: it adds one key listener and has to take it away when the
    // back key closes it.
    const size_t keys = root->getKeyListenerCount();
    ScratchLayer* p = open();
    EXPECT_EQ(root->getKeyListenerCount(), keys + 1);
    InputSimulator::pressKey(engine::KeyCode::Back);
    InputSimulator::releaseKey(engine::KeyCode::Back);
    runFrames(1);
    EXPECT_FALSE(onStage(p));
    EXPECT_EQ(root->getKeyListenerCount(), keys);
}

TEST_F(ScratchLayerTest, ClosingOverAPaidUnscratchedCardPostsTheServersBalance) {
    ScratchLayer* p = open();
    buy(p, cardReply(false));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], 990000);
    EXPECT_EQ(ZQMData::getInstance()->money, 985000);  // held, not shown yet
    // No result was reached that could show the held balance, so closing has to post it, or the
    // display would stay at 990000.
    p->closeBtn(nullptr);
    runFrames(1);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1], 985000);
}

} // namespace
