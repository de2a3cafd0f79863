// Win lines, the win counter and the props list end to end: guest login, the
// "normal" room, spins on the room socket against the in-process test server,
// then the props list over the same socket and the chips bonus it switches on.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/scene/Label.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/ListView.h"
#include "game/economy/PropLayer.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/DrawLines.h"
#include "game/slot/PaylineGeometry.h"
#include "game/slot/Slot.h"
#include "game/slot/ZQAnimation.h"
#include "game/ui/csDialog.h"
#include "testserver/PropHandlers.h"
#include "testserver/SpinHandlers.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

using engine::InputSimulator;
using testserver::PropHandlers;
using testserver::SpinHandlers;
using Kind = SpinHandlers::Result::Kind;

class WinLinesE2E : public TableE2E {
protected:
    WinLinesE2E() : TableE2E("e2e-winlines") {}
    void installMore() override {
        spins = SpinHandlers::install(server);
        props = PropHandlers::install(server);
        spins->setChipsBonus([p = props](const std::string& user) { return p->inUse(user) == 0; });
    }
    void SetUp() override {
        TableE2E::SetUp();
        user = ZQMData::getInstance()->userCode;
        engine::Ref* me = probe.get();
        ZQNotification::add(me, [this](engine::Ref*) { ++setMoney; }, "N_SETMONEY");
        ZQNotification::add(
            me,
            [this](engine::Ref* o) {
                if (auto* b = dynamic_cast<engine::BoxedInt*>(o)) propIcons.push_back(b->getValue());
            },
            "N_SETPROPICON");
    }
    void TearDown() override {
        ZQNotification::removeAll(probe.get());
        TableE2E::TearDown();
    }
    size_t requests(const char* type) const {
        size_t n = 0;
        for (const auto& f : server.frames())
            if (f.text.find(std::string("\"") + type + "\"") != std::string::npos) ++n;
        return n;
    }
    void tapSpin(Slot* slot) {
        InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(slot, "btn_start")));
        runFrames(1);
    }
    // The line drawn now, by the colour of its first segment (lines 1, 2, 4).
    static int drawnLine(Slot* slot) {
        const auto& p = slot->getDrawLines()->getPrimitives();
        if (p.empty()) return 0;
        for (int n : {1, 2, 4}) {
            const auto c = PaylineGeometry::colour(n);
            if (p.front().fill.r == c.r / 255.0f && p.front().fill.g == c.g / 255.0f && p.front().fill.b == c.b / 255.0f)
                return n;
        }
        return -1;
    }
    static std::string counter(Slot* slot) {
        engine::Label* l = slot->getWinCounter()->getChiplbl();
        return l ? l->getString() : "<none>";
    }
    PropLayer* propLayer(Slot* slot) const {
        for (engine::Node* c : slot->getChildren())
            if (auto* p = dynamic_cast<PropLayer*>(c)) return p;
        return nullptr;
    }

    std::shared_ptr<SpinHandlers> spins;
    std::shared_ptr<PropHandlers> props;
    std::string user;
    int setMoney = 0;
    std::vector<int> propIcons;
    engine::RefPtr<engine::Node> probe{engine::Node::create()};
};

TEST_F(WinLinesE2E, LinesCounterFlightAndTheChipsBonusProp) {
    Slot* slot = join(1);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->getDrawLines(), nullptr);

    // Three lines, drawn one at a time in sort order while the win counts.
    spins->push({Kind::ThreeLines});
    tapSpin(slot);
    ASSERT_TRUE(pumpUntil([&] { return slot->getQueue().current() == "TypeGoldShow"; }, 10));
    const int win = slot->getSpin().win;
    EXPECT_EQ(win, 2500 * 4);
    const float d = slot->getWinCounter()->getCountSeconds();
    std::vector<int> order;
    int frames = 0;
    while (slot->getQueue().current() == "TypeGoldShow" && frames < 400) {
        const int line = drawnLine(slot);
        if (order.empty() || order.back() != line) order.push_back(line);
        runFrames(1);
        ++frames;
    }
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 3), (std::vector<int>{1, 2, 4}));
    EXPECT_NEAR(frames * 0.025, d + 0.1, 0.06);
    EXPECT_EQ(counter(slot), std::to_string(win));
    ASSERT_TRUE(pumpUntil([&] { return slot->isSpinButtonEnabled() && slot->getQueue().current() == "TypeFinish"; }));
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));

    // The next spin flies the counter: "N_SETMONEY" 0.7 s after the request; the stack goes.
    spins->push({Kind::Loss});
    const size_t sent = requests("gameStart");
    tapSpin(slot);
    for (int i = 0; i < 40 && !slot->getSpin().outstanding; ++i) runFrames(1);
    ASSERT_TRUE(slot->getSpin().outstanding);
    setMoney = 0;
    EXPECT_EQ(slot->getWinCounter()->getChiplbl(), nullptr);
    EXPECT_EQ(slot->getWinCounter()->getChildByName(ZQAnimation::kChipStackName), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return requests("gameStart") == sent + 1; }));
    ASSERT_TRUE(pumpUntil([&] { return slot->isSpinButtonEnabled() && slot->getQueue().current() == "TypeFinish"; }));
    EXPECT_GE(setMoney, 1);
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));

    // The props list: the account's props; using type 0 switches the icon and closes the list.
    slot->showPropLayer();
    PropLayer* layer = propLayer(slot);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return layer->getList()->getItems().size() == 3; }));
    advance(1.5);  // the rows slide in
    // Held: the answer may close the list (and free the button) within the next frame.
    engine::RefPtr<engine::Widget> use(dynamic_cast<engine::Widget*>(
        SlotFunction::seekNodeByName(layer->getList()->getItems()[0]->getChildByTag(PropLayer::kRowTag), "btn")));
    ASSERT_NE(use.get(), nullptr);
    ASSERT_TRUE(use->isEnabled());
    const engine::Vec2 at = InputSimulator::centreOf(use.get());
    InputSimulator::tapAt(at);
    runFrames(1);
    if (use->isRunning()) InputSimulator::tapAt(at);  // pending: nothing more
    ASSERT_TRUE(pumpUntil([&] { return !propIcons.empty(); }));
    EXPECT_EQ(propIcons, std::vector<int>{0});
    EXPECT_EQ(propLayer(slot), nullptr);
    EXPECT_EQ(props->inUse(user), 0);
    EXPECT_EQ(requests("OpenProp"), 1u);
    EXPECT_EQ(props->frames().back(), R"({"WebType":"OpenProp","prizeNumber":0})");

    // The next win carries "propType" 0: "TypePropsChips" counts to "propNewNum".
    spins->push({Kind::ThreeCells});
    tapSpin(slot);
    ASSERT_TRUE(pumpUntil([&] { return slot->getQueue().current() == "TypePropsChips"; }, 10));
    ASSERT_TRUE(pumpUntil([&] { return slot->getQueue().current() != "TypePropsChips"; }, 10));
    EXPECT_EQ(counter(slot), "10000");  // twice the win of 5000
    ASSERT_TRUE(pumpUntil([&] { return slot->isSpinButtonEnabled() && slot->getQueue().current() == "TypeFinish"; }));
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));

    // A new list shows type 0 first with its in-use picture; a refused use shows the dialog.
    slot->showPropLayer();
    layer = propLayer(slot);
    ASSERT_TRUE(pumpUntil([&] { return layer->getList()->getItems().size() == 3; }));
    engine::Node* first = layer->getList()->getItems()[0]->getChildByTag(PropLayer::kRowTag);
    EXPECT_TRUE(SlotFunction::seekNodeByName(first, "img_GProps_btn")->isVisible());
    server.setMessageFault("OpenProp", testserver::Fault::replyCode("0002", "You have no such prop"));
    layer->OpenCallBack(nullptr, 5);
    csDialog* dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (engine::Node* c : layer->getChildren())
            if (auto* d = dynamic_cast<csDialog*>(c)) dialog = d;
        return dialog != nullptr;
    }));
    ASSERT_TRUE(InputSimulator::tap("btn_ok"));
    runFrames(1);
    for (engine::Node* c : layer->getChildren()) EXPECT_EQ(dynamic_cast<csDialog*>(c), nullptr);
    EXPECT_EQ(propLayer(slot), layer);
}

} // namespace
