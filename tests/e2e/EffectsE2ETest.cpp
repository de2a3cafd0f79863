// The table's win and feature effects end to end, over the room socket against
// the local test server: a jackpot, a big win with five of a kind, a mega win,
// free spins under the free-spin prop, and the vampire table's moon and fire.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Clock.h"
#include "engine/input/InputSimulator.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "game/economy/PropLayer.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/RedMoon.h"
#include "game/slot/Slot.h"
#include "game/slot/ZQAnimation.h"
#include "game/ui/ZQLbl.h"
#include "testserver/PropHandlers.h"
#include "testserver/SpinHandlers.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

using engine::InputSimulator;
using testserver::PropHandlers;
using testserver::SpinHandlers;
using Kind = SpinHandlers::Result::Kind;

class EffectsE2E : public TableE2E {
protected:
    EffectsE2E() : TableE2E("e2e-effects") {}
    void SetUp() override {
        TableE2E::SetUp();
        user = ZQMData::getInstance()->userCode;
        observer = engine::Node::create();
        ZQNotification::add(
            observer.get(),
            [this](engine::Ref*) { fires.push_back(engine::AudioEngine::instance().callsTo("playEffect").size()); },
            "N_SLOTPANELFIRE");
    }
    void TearDown() override {
        ZQNotification::removeAll(observer.get());
        TableE2E::TearDown();
    }
    void installMore() override {
        spins = SpinHandlers::install(server);
        props = PropHandlers::install(server);
        spins->setPropInUse([p = props](const std::string& u) { return p->inUse(u); });
    }

    Slot* join(int level) {
        root->swithToGameLoad(level, "-1", ZQMData::Multi);
        EXPECT_TRUE(pumpUntil([this] { return table() != nullptr; }, 10));
        frames(20);  // the entry animation
        return table();
    }
    bool until(const std::function<bool()>& done, double realSeconds = 20) { return pumpUntil(done, realSeconds); }
    void frames(int n) { runFrames(n); }
    // Virtual seconds: every frame moves the engine's clock by its interval.
    static double now() { return static_cast<double>(engine::Clock::nowMillis()) / 1000.0; }
    static bool atRest(Slot* slot) {
        return slot->isSpinAllowed() && slot->isSpinButtonEnabled() && !slot->getSpin().outstanding &&
               slot->getQueue().current() == "TypeFinish";
    }
    void tapSpin(Slot* slot) {
        InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
        frames(1);
    }
    // Plays one spin to its end, noting each step with the virtual time it began.
    void play(Slot* slot, double realSeconds = 30) {
        steps.clear();
        tapSpin(slot);
        std::string last = slot->getQueue().current();
        ASSERT_TRUE(until(
            [&] {
                const std::string& cur = slot->getQueue().current();
                if (cur != last && !cur.empty()) steps.emplace_back(cur, now());
                last = cur;
                return !slot->getSpin().outstanding && atRest(slot) && !steps.empty();
            },
            realSeconds));
    }
    double startOf(const std::string& name) const {
        for (const auto& s : steps)
            if (s.first == name) return s.second;
        return -1;
    }
    int money() const { return ZQMData::getInstance()->money; }
    size_t requests(const char* type) const {
        size_t n = 0;
        for (const auto& f : server.frames())
            if (f.text.find(std::string("\"") + type + "\"") != std::string::npos) ++n;
        return n;
    }
    static std::string text(engine::Node* n) {
        auto* t = dynamic_cast<engine::LabelWidget*>(n);
        return t ? t->getString() : "<none>";
    }
    PropLayer* propLayer(Slot* slot) const {
        for (engine::Node* c : slot->getChildren())
            if (auto* p = dynamic_cast<PropLayer*>(c)) return p;
        return nullptr;
    }
    long long serverMoney() const { return server.balance(user); }

    std::shared_ptr<SpinHandlers> spins;
    std::shared_ptr<PropHandlers> props;
    std::string user;
    engine::RefPtr<engine::Node> observer;
    std::vector<size_t> fires;  // effects played before each "N_SLOTPANELFIRE"
    std::vector<std::pair<std::string, double>> steps;
};

TEST_F(EffectsE2E, JackpotBigFiveMegaAndPropFreeSpinsThenTheVampireTable) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    ZQAnimation* fx = slot->getWinCounter();
    ASSERT_NE(fx, nullptr);

    // A jackpot: its layout counts to the jackpot, the step ends 3.0 s after it starts.
    spins->push({Kind::Jackpot});
    engine::Node* value = nullptr;
    std::string shownAtEnd;
    steps.clear();
    tapSpin(slot);
    ASSERT_TRUE(until([&] {
        if (!value && slot->getQueue().current() == "Jackpotwin")
            value = SlotFunction::seekNodeByName(fx, "txt_value");
        return value != nullptr;
    }));
    const double jackpotStart = now();
    engine::RefPtr<engine::Node> keep(value);
    ASSERT_TRUE(until([&] {
        if (auto* t = dynamic_cast<engine::LabelWidget*>(value)) shownAtEnd = t->getString();
        return slot->getQueue().current() != "Jackpotwin";
    }));
    // Its count runs to the jackpot in 3 s in whole steps per frame, so the
    // layout may go one frame before the last step shows.
    EXPECT_EQ(value->getValueSlot().asIntKeyMap().at(ZQLblCore::kTarget).asInt(), SpinHandlers::kJackpot);
    EXPECT_NEAR(std::stoll(shownAtEnd), SpinHandlers::kJackpot, SpinHandlers::kJackpot / 120.0 + 1);
    EXPECT_NEAR(now() - jackpotStart, 3.0, 0.03);  // the step's end empties the current step
    ASSERT_TRUE(until([&] { return atRest(slot); }));
    EXPECT_EQ(money(), serverMoney());

    // A big win with five of a kind: the banner, the count-up, the announcement.
    spins->push({Kind::FiveOfAKind});
    play(slot);
    ASSERT_GT(startOf("TypeFiveLine"), 0);
    EXPECT_LT(startOf("TypeFiveLine"), startOf("TypeGoldShow"));
    EXPECT_LT(startOf("TypeGoldShow"), startOf("TypeBigWin"));
    EXPECT_EQ(slot->getEffectsRun(), (std::vector<std::string>{"TypeFiveLine", "TypeBigWin"}));
    EXPECT_EQ(money(), serverMoney());

    // A mega win: nothing under the announcement takes a touch until it ends.
    engine::Button* probe = engine::Button::create("SlotTable/btn_guess.png");
    probe->setPosition({360, 150});
    int probed = 0;
    probe->addClickEventListener([&probed](engine::Ref*) { ++probed; });
    slot->addChild(probe, Slot::kBreakZ - 1);
    spins->push({Kind::MegaWin});
    tapSpin(slot);
    ASSERT_TRUE(until([&] { return slot->getChildByName(Slot::kBreakName) != nullptr; }));
    InputSimulator::tapAt(InputSimulator::centreOf(probe));
    frames(1);
    EXPECT_EQ(probed, 0);
    ASSERT_TRUE(until([&] { return slot->getChildByName(Slot::kBreakName) == nullptr; }));
    InputSimulator::tapAt(InputSimulator::centreOf(probe));
    frames(1);
    EXPECT_EQ(probed, 1);
    probe->removeFromParent();
    ASSERT_TRUE(until([&] { return atRest(slot); }));
    EXPECT_EQ(money(), serverMoney());

    // Free spins while the free-spin prop is in use: the banner's number becomes
    // "propNewNum" and that many spins play without debit.
    slot->showPropLayer();
    PropLayer* layer = propLayer(slot);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(until([&] { return layer->getList()->getItems().size() == 3; }));
    frames(60);  // the rows slide in
    engine::Widget* use = nullptr;
    for (engine::Widget* row : layer->getList()->getItems())
        if (SlotFunction::seekNodeByName(row, "Props_5"))
            use = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(row, "btn"));
    ASSERT_NE(use, nullptr);
    InputSimulator::tapAt(InputSimulator::centreOf(use));
    ASSERT_TRUE(until([&] { return propLayer(slot) == nullptr; }));
    ASSERT_EQ(props->inUse(user), SpinHandlers::kFreeSpinProp);
    spins->push({Kind::FreeSpins});
    spins->push({Kind::FreeRetrigger});  // the first free spin awards 3 more, doubled too
    const size_t before = requests("gameStart");
    tapSpin(slot);
    engine::RefPtr<engine::Node> banner;
    ASSERT_TRUE(until([&] {
        if (!banner) banner = fx->getChildByName("FreeLayer");
        return banner && banner->getName().empty();  // "TypeFreeMulBack" after the prop's step
    }));
    EXPECT_EQ(text(SlotFunction::seekNodeByName(banner.get(), "txt_free")), "6");
    ASSERT_TRUE(until([&] { return slot->isFreeMode(); }));
    const int atAward = money();
    int lowest = atAward;
    ASSERT_TRUE(until(
        [&] {
            lowest = std::min(lowest, money());
            return requests("gameStart") == before + 1 + 6 + 6 && atRest(slot) && !slot->isFreeMode();
        },
        40));
    EXPECT_GE(lowest, atAward);
    EXPECT_EQ(spins->freeSpins(user), 0);
    EXPECT_EQ(money(), serverMoney());

    // The vampire table: the moon moves, and a big win lights the fire before
    // the announcement plays.
    InputSimulator::backKey();
    ASSERT_TRUE(pumpUntil([this] { return inLobby(); }, 10));
    Slot* vampire = join(9);
    ASSERT_NE(vampire, nullptr);
    engine::Node* panel = SlotFunction::seekNodeByName(vampire, "pel_redmoon");
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->getChildrenCount(), 1u);
    auto* moon = dynamic_cast<RedMoon*>(panel->getChildren()[0]);
    ASSERT_NE(moon, nullptr);
    ASSERT_NE(moon->getMoon(), nullptr);
    const engine::Vec2 was = moon->getMoon()->getPosition();
    frames(40);
    EXPECT_NE(moon->getMoon()->getPosition(), was);
    fires.clear();
    spins->push({Kind::BigWin});
    play(vampire);
    ASSERT_FALSE(fires.empty());
    ASSERT_GT(startOf("TypeBigWin"), 0);
    // The announcement's sound comes after the fire.
    const auto calls = engine::AudioEngine::instance().callsTo("playEffect");
    size_t announced = calls.size();
    for (size_t i = fires[0]; i < calls.size() && announced == calls.size(); ++i)
        if (calls[i].file == "music/effic_29.wav") announced = i;
    EXPECT_LT(announced, calls.size());
    EXPECT_EQ(money(), serverMoney());
}

} // namespace
