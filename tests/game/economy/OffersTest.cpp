// The offers at a table on a scripted room socket: the prop offer's exits and
// texts, the out-of-chips and limited-package popups, and the queue's steps.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/services/BoxedString.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/Text.h"
#include "game/economy/Act_Props_Buy.h"
#include "game/economy/Moneyless.h"
#include "game/framework/ZQNotification.h"
#include "tests/game/economy/EconomyTestSupport.h"
#include "tests/game/slot/SlotSpinSupport.h"
#include "tests/support/TestHost.h"

namespace {

using namespace slottest;

// The default offer of these tests. Type 5 starts with its select mark shown, so closing it
// untouched sends "SetOpenProp" with 5, while type 4 sends nothing until its mark is tapped on.
const char* kOffer5 =
    R"({"adProp":5,"goldMoney":1234567,"huaFeiNum":10,"vipIntegral":2500,"money":"4.99","payCode":"prop_offer_5"})";

using economytest::Watch;

// The fixture adds two observers to the slot test: a count of the step ends posted as
// N_SLOTFINISHCALLBACK, and a host that records platform calls such as "OtherPay". Together with
// the frames sent on the socket they show what an offer did after its node is gone.
class OffersTest : public SlotSpinTest {
protected:
    void SetUp() override {
        SlotSpinTest::SetUp();
        host = std::make_unique<TestHost>();
        // The lambda holds this fixture's pointer, so it is registered under the address of
        // counter, and TearDown can drop it by that key.
        ZQNotification::add(&counter, [this](engine::Ref*) { ++finished; }, "N_SLOTFINISHCALLBACK");
    }
    void TearDown() override {
        // The reverse of SetUp: the listener goes first, so a step end posted while the base class
        // takes the scene down no longer calls the lambda.
        ZQNotification::removeAll(&counter);
        host.reset();
        SlotSpinTest::TearDown();
    }
    // Puts the offer on the root rather than in the level. When create gives null nothing is added
    // and the null is passed on, which the test without a layout relies on.
    Act_Props_Buy* offer(const char* json = kOffer5) {
        rapidjson::Document d = parse(json);
        Act_Props_Buy* o = Act_Props_Buy::create(d);
        if (o) root->addChild(o, Act_Props_Buy::kZ, Act_Props_Buy::kTag);
        return o;
    }
    // The type is searched with its quotes on, so asking for "OpenProp" does not also match
    // "SetOpenProp" or "OtherOpenProp". The result covers the connection's whole record so far,
    // not just the last step.
    std::vector<std::string> sentOf(const std::string& type) const {
        std::vector<std::string> out;
        for (const auto& f : socket->at(conn).sent)
            if (f.find("\"" + type + "\"") != std::string::npos) out.push_back(f);
        return out;
    }
    // Seeks the button only below the given node, so a button of the same name elsewhere is not
    // hit. The tap goes to the place where the button is now, so a sliding popup has to come to
    // rest first.
    static void click(engine::Node* root, const char* name) {
        InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(root, name)));
    }
    // A missing node and a node that is no Text both give "?", so the comparison fails readably
    // instead of dereferencing null.
    static std::string text(engine::Node* root, const char* name) {
        auto* t = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(root, name));
        return t ? t->getString() : "?";
    }
    // Serves only as the key under which the listener is added and removed.
    Watch counter;
    int finished = 0;
    std::unique_ptr<TestHost> host;
};

TEST_F(OffersTest, PropOfferTextsAndTheHouseReader) {
    table();
    Act_Props_Buy* o = offer();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(text(o, "txt_chips"), "1,234,567");
    EXPECT_EQ(text(o, "txt_pts"), "2,500 pts.");
    EXPECT_EQ(text(o, "txt_coins"), "10");
    EXPECT_EQ(text(o, "txt_need"), "$4.99");
    // A text holding an integer counts as one.
    rapidjson::Document d = parse(R"({"adProp":"4","goldMoney":"20"})");
    EXPECT_EQ(AdPropOffer::read(d).adProp, 4);
    EXPECT_EQ(AdPropOffer::read(d).goldMoney, 20);
}

// Every way out posts one step end; the select mark decides "SetOpenProp".
TEST_F(OffersTest, PropOfferExits) {
    table();
    // The act is what the player does; setProp lists the exact "SetOpenProp" frames that this one
    // case must add.
    struct Case {
        const char* name;
        const char* json;
        std::function<void(Act_Props_Buy*)> act;
        std::vector<std::string> setProp;
    };
    // It also carries no chips, points or price, and the offer must still be built from it.
    const char* hidden = R"({"adProp":4,"payCode":"p4"})";  // type 4's mark starts hidden
    const Case cases[] = {
        {"left alone", hidden, [this](Act_Props_Buy*) { advance(10.1); }, {}},
        {"toggled on then closed", hidden,
         [](Act_Props_Buy* o) {
             click(o, "btn_select");
             click(o, "close_btn");
         },
         {R"({"WebType":"SetOpenProp","prizeNumber":4})"}},
        {"toggled twice", hidden,
         [](Act_Props_Buy* o) {
             // The second tap takes the mark back to hidden, so the close sends no "SetOpenProp":
             // the state at closing counts, not the fact that it was touched.
             click(o, "btn_select");
             click(o, "btn_select");
             click(o, "close_btn");
         },
         {}},
        {"shown at start, closed", kOffer5, [](Act_Props_Buy* o) { click(o, "close_btn"); },
         {R"({"WebType":"SetOpenProp","prizeNumber":5})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        socket->at(conn);
        // The socket's record grows over the cases, so only frames past this count belong to the
        // present one. The last case starts with 1, left by "toggled on then closed", and must add
        // a second frame.
        const size_t before = sentOf("SetOpenProp").size();
        finished = 0;
        Act_Props_Buy* o = offer(c.json);
        ASSERT_NE(o, nullptr);
        // With this 0.1 s, the case that is left alone gives the offer 10.2 s in all to close by
        // itself.
        advance(0.1);
        c.act(o);
        runFrames(2);
        EXPECT_EQ(root->getChildByTag(Act_Props_Buy::kTag), nullptr);
        EXPECT_EQ(finished, 1);
        auto sent = sentOf("SetOpenProp");
        EXPECT_EQ(std::vector<std::string>(sent.begin() + before, sent.end()), c.setProp);
    }
}

// Buying does not end the step. The offer stays open with no time limit until N_PAYFINISHED
// arrives, and only then sends its frames, leaves and posts the step end.
TEST_F(OffersTest, PropOfferAfterBuyWaitsForTheVerifiedPurchase) {
    table();
    Act_Props_Buy* o = offer();
    ASSERT_NE(o, nullptr);
    click(o, "btn_buy");
    auto buys = host->callsTo("OtherPay");
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0].text(2), "prop_offer_5");
    // The offer's type travels beside the product code, so the purchase can be tied to the offer
    // it came from.
    EXPECT_EQ(root->purchaseExtra, "&AdProp=5");
    // Taken while the offer is open, to prove below that closing it gives back exactly one key
    // listener.
    const size_t keys = root->getKeyListenerCount();
    EXPECT_GE(keys, 1u);
    // Longer than the 10.2 s within which an untouched offer closes in PropOfferExits, so a timer
    // still running would show here.
    advance(11);  // no auto-close once bought
    ASSERT_EQ(root->getChildByTag(Act_Props_Buy::kTag), o);
    EXPECT_EQ(finished, 0);
    // A verified purchase: "OtherOpenProp", the mark's "SetOpenProp", one step end.
    ZQNotification::post("N_PAYFINISHED", engine::BoxedString::create("{}"));
    runFrames(1);
    EXPECT_EQ(root->getChildByTag(Act_Props_Buy::kTag), nullptr);
    EXPECT_EQ(sentOf("OtherOpenProp"), std::vector<std::string>{R"({"WebType":"OtherOpenProp"})"});
    // Type 5's mark was shown and never tapped, so the purchase sends it just as a plain close
    // does.
    EXPECT_EQ(sentOf("SetOpenProp").size(), 1u);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(root->getKeyListenerCount(), keys - 1);
}

TEST_F(OffersTest, LeavingTheLevelWithTheOfferOpenPostsOnce) {
    slot = table();
    rapidjson::Document d = parse(kOffer5);
    // Added to the level itself, not through offer(), so that it goes down with the level without
    // its close button being tapped.
    slot->addChild(Act_Props_Buy::create(d), Act_Props_Buy::kZ, Act_Props_Buy::kTag);
    runFrames(1);
    root->switchToMain(0);
    runFrames(2);
    // Being removed from outside must still end the step, and only once.
    EXPECT_EQ(finished, 1);
}

// Type 3 and a reply without "adProp" both give null. No step end is posted then, so whoever asked
// for the offer has to let the queue go on itself.
TEST_F(OffersTest, PropOfferWithoutALayoutGivesNullAndPostsNothing) {
    table();
    engine::LogCapture log;
    EXPECT_EQ(offer(R"({"adProp":3})"), nullptr);
    EXPECT_EQ(offer(R"({"money":"1"})"), nullptr);
    runFrames(1);
    EXPECT_EQ(finished, 0);
}

// The queue's steps: the offer at z 8 and tag 135, the limited package at
// tag 178; an offer that cannot be built lets the spin end all the same.
TEST_F(OffersTest, SpinsShowTheOffersAndTheQueueGoesOn) {
    // The extra text is spliced in before the closing brace of the spin's answer, hence its
    // leading comma. Tag -1 means that no popup is expected.
    struct Case {
        const char* name;
        std::string extra;
        int tag;
    } cases[] = {
        {"prop offer", std::string(R"(,"AdPropList":)") + kOffer5, Act_Props_Buy::kTag},
        {"limited package", R"(,"Limited_package":1)", 178},
        {"prop type 0 without its layout", R"(,"AdPropList":{"adProp":0})", -1},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh table. The first uses the SetUp that the framework ran, and the
        // framework's own TearDown closes the last, so the calls stay paired.
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        // Placed in front, this folder is searched before the usual data. The case stands last, so
        // no other case of this test runs with it.
        if (c.tag == -1) engine::FileUtils::instance().addSearchPath(SLOT_TEST_DATA "/economy/no_offer", engine::FileUtils::Position::Front);
        slot = table();
        tapSpin();
        advance(0.5);
        answer(gameEnd("0001", R"({"totalMoney":122500,"getMoney":0,"viewSet":)" + view(15, 0) + c.extra + "}"));
        settle(4);
        if (c.tag >= 0) {
            engine::Node* shown = slot->getChildByTag(c.tag);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->getLocalZOrder(), 8);
            EXPECT_FALSE(slot->isSpinButtonEnabled());  // the queue waits for it
            ASSERT_TRUE(SlotFunction::seekNodeByName(shown, c.tag == 178 ? "btn_close" : "close_btn"));
            advance(0.7);
            click(shown, c.tag == 178 ? "btn_close" : "close_btn");
            settle(2);
        }
        // Reached in all three cases, with or without a popup: the queue is at its end and the
        // player can spin again.
        EXPECT_EQ(slot->getQueue().current(), "TypeFinish");
        EXPECT_TRUE(slot->isSpinButtonEnabled());
    }
}

// Kind 1 in a level posts one step end whichever way it goes; kind 0 never.
TEST_F(OffersTest, MoneylessExits) {
    slot = table();
    advance(0.3);
    // Two different codes, so that the purchase at the end proves which one kind 0 uses.
    ZQMData::getInstance()->discountProductCode = "limited_499";
    ZQMData::getInstance()->noMoneyProductCode = "nomoney_199";
    struct Case {
        const char* name;
        int kind;
        std::function<void(Moneyless*)> act;
        int posts;
    };
    const Case cases[] = {
        {"kind 1 closed", 1, [this](Moneyless* m) { click(m, "btn_close"); advance(0.5); }, 1},
        {"kind 1 verified", 1, [](Moneyless*) { ZQNotification::post("N_PAYFINISHED", engine::BoxedString::create("{}")); }, 1},
        {"kind 0 closed", 0, [this](Moneyless* m) { click(m, "btn_close"); advance(0.5); }, 0},
        {"kind 0 verified", 0, [](Moneyless*) { ZQNotification::post("N_PAYFINISHED", engine::BoxedString::create("{}")); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        finished = 0;
        Moneyless* m = Moneyless::create(c.kind);
        ASSERT_NE(m, nullptr);
        // Kind 0 gets the in-level mark too, so its missing step end comes from the kind and not
        // from where it was opened.
        m->setType(true);
        slot->addChild(m, 8, 178);
        // The slide has to finish before the close button is tapped; the layout then rests at the
        // origin.
        advance(Moneyless::kSlideIn);
        EXPECT_EQ(m->getLayout()->getPosition(), engine::Vec2(0, 0));
        c.act(m);
        runFrames(1);
        EXPECT_EQ(slot->getChildByTag(178), nullptr);
        EXPECT_EQ(finished, c.posts);
    }
    // Buying hands the kind's product to the store.
    Moneyless* m = Moneyless::create(0);
    slot->addChild(m, 8);
    advance(Moneyless::kSlideIn);
    click(m, "btn_getit");
    // One call in the whole test: neither closing a popup nor a posted N_PAYFINISHED goes to the
    // store.
    ASSERT_EQ(host->callsTo("OtherPay").size(), 1u);
    EXPECT_EQ(host->callsTo("OtherPay")[0].text(2), "nomoney_199");
    // The prop offer puts its own type here, such as 5; this popup sends -1.
    EXPECT_EQ(root->purchaseExtra, "&AdProp=-1");
}

// Both popups listen for the same notification and leave on it, so the first one's reaction must
// not keep the post from reaching the second.
TEST_F(OffersTest, TwoOpenOffersCloseOnOneVerifiedPurchase) {
    slot = table();
    Moneyless* a = Moneyless::create(0);
    Moneyless* b = Moneyless::create(1);
    slot->addChild(a, 8);
    slot->addChild(b, 8);
    ZQNotification::post("N_PAYFINISHED", engine::BoxedString::create("{}"));
    runFrames(1);
    for (engine::Node* c : slot->getChildren()) EXPECT_EQ(dynamic_cast<Moneyless*>(c), nullptr);
}

// The popup hangs on the root and setType is not called, so "more" posts N_JUMPTO with the tab's
// button name and closes the popup.
TEST_F(OffersTest, MoreOutsideALevelSwitchesTheLobbyTab) {
    slot = table();
    std::vector<std::string> jumps;
    Watch watcher;
    ZQNotification::add(&watcher, [&](engine::Ref* o) {
        if (auto* s = dynamic_cast<engine::BoxedString*>(o)) jumps.push_back(s->getValue());
    }, "N_JUMPTO");
    Moneyless* m = Moneyless::create(0);
    root->addChild(m, 8);
    advance(Moneyless::kSlideIn);
    click(m, "btn_more");
    runFrames(1);
    EXPECT_EQ(jumps, std::vector<std::string>{"btn_sale"});
    for (engine::Node* c : root->getChildren()) EXPECT_EQ(dynamic_cast<Moneyless*>(c), nullptr);
    // The lambda refers to the local jumps, so it must be gone before this function returns.
    ZQNotification::removeAll(&watcher);
}

TEST_F(OffersTest, MoreInALevelLeavesTheLevelFromItsOwnClick) {
    slot = table();
    Moneyless* m = Moneyless::create(0);
    m->setType(true);
    slot->addChild(m, 8);
    advance(Moneyless::kSlideIn);
    // The click takes the level off the stage, and slot is still read afterwards. Without this
    // reference the pointer could dangle by then.
    engine::RefPtr<Slot> held(slot);
    // The popup is a child of the level that its own button handler is leaving, so both must last
    // until that handler returns.
    click(m, "btn_more");
    runFrames(2);
    // The table is gone from the stage, the lobby's tab 1 asked for.
    EXPECT_EQ(slot->getScene(), nullptr);
    EXPECT_EQ(root->getCurrentScreen(), nullptr);
    EXPECT_EQ(root->getLobbyTab(), 1);
}

} // namespace
