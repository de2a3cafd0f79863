// The props list at a table on a scripted room socket: the rows, the use
// request and its answers, and the lobby's effects node.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/economy/PropLayer.h"
#include "game/economy/ZQProps.h"
#include "game/framework/ZQNotification.h"
#include "game/lobby/LobbyScreens.h"
#include "game/slot/ZQAnimation.h"
#include "game/ui/csDialog.h"
#include "tests/game/slot/SlotSpinSupport.h"

namespace {

using namespace slottest;

// Owned and spent props are mixed on purpose: types 4, 5, 0, 1, 2 have 0, 1, 2, 0, 3 left.
// Grouping gives 5, 0, 2, 4, 1, which differs from both the server's order and the order by type.
const char* kList = R"({"WebType":"CheckPropList","code":"0001","msg":"","param":{"propList":[
    {"propType":4,"propName":"Jackpot multiplier","surplusNum":0,"isopen":0},
    {"propType":5,"propName":"Free-spin multiplier","surplusNum":1,"isopen":0},
    {"propType":0,"propName":"Chips bonus","surplusNum":2,"isopen":0},
    {"propType":1,"propName":"Experience bonus","surplusNum":0,"isopen":0},
    {"propType":2,"propName":"Jackpot chance","surplusNum":3,"isopen":0}]}})";

// The tests share one course: open() brings up the layer at a table, answer() feeds it the
// server's replies, and find() tells whether it is still there.
class PropLayerTest : public SlotSpinTest {
protected:
    // The layer has no rows until a list is answered. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value; tests that go on to use the pointer can
    // assert it themselves.
    PropLayer* open() {
        slot = table();
        advance(0.3);
        slot->showPropLayer();
        PropLayer* layer = find();
        EXPECT_NE(layer, nullptr);
        return layer;
    }
    // Looks among the level's direct children afresh on each call. After a close the tests ask
    // here instead of touching the old pointer, which may be dead.
    PropLayer* find() const {
        for (engine::Node* c : slot->getChildren())
            if (auto* p = dynamic_cast<PropLayer*>(c)) return p;
        return nullptr;
    }
    // Gives whole frames in the order sent, so a test can compare the exact JSON and not just the
    // count.
    std::vector<std::string> sentOf(const std::string& type) const {
        std::vector<std::string> out;
        for (const auto& f : socket->at(conn).sent)
            if (f.find("\"" + type + "\"") != std::string::npos) out.push_back(f);
        return out;
    }
    // A row is a holder with its content in a child tagged kRowTag. The holder keeps its place in
    // the list while the content slides, so the named parts are sought below the content.
    static engine::Node* part(engine::Widget* row, const char* name) {
        return SlotFunction::seekNodeByName(row->getChildByTag(PropLayer::kRowTag), name);
    }
    static engine::Widget* button(engine::Widget* row) { return dynamic_cast<engine::Widget*>(part(row, "btn")); }
};

TEST_F(PropLayerTest, TheListAsksOnceAndShowsTheRowsInGroupOrderSlidingIn) {
    PropLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), Slot::kPropLayerZ);
    // Opening the layer sends the request by itself, once and without parameters.
    EXPECT_EQ(sentOf("CheckPropList"), std::vector<std::string>{R"({"WebType":"CheckPropList"})"});
    answer(kList);
    const auto rows = layer->getList()->getItems();
    ASSERT_EQ(rows.size(), 5u);
    std::vector<std::string> names;
    for (auto* r : rows) {
        auto* t = dynamic_cast<engine::Text*>(part(r, "txt_name"));
        names.push_back(t ? t->getString() : "?");
    }
    // Owned (5, 0, 2 in the server's order), then the rest (4, 1).
    EXPECT_EQ(names, (std::vector<std::string>{"Free-spin multiplier", "Chips bonus", "Jackpot chance",
                                               "Jackpot multiplier", "Experience bonus"}));
    const float width = layer->getList()->getContentSize().width;
    for (size_t j = 0; j < rows.size(); ++j) {
        // Row 0 has no delay and may already have moved when the answer returns, so only the later
        // rows are sure to wait one list width to the right.
        if (j > 0) {
            EXPECT_FLOAT_EQ(rows[j]->getChildByTag(PropLayer::kRowTag)->getPositionX(), width) << j;
        }
        EXPECT_NE(part(rows[j], "ICON_NODE")->getChildrenCount(), 0u) << j;
    }
    EXPECT_TRUE(button(rows[0])->isEnabled());
    EXPECT_TRUE(button(rows[2])->isBright());
    // Row 3 holds type 4 with none left, so its button is both dull and disabled.
    EXPECT_FALSE(button(rows[3])->isBright());
    EXPECT_FALSE(button(rows[3])->isEnabled());
    // Row j starts at 0.25 j s and takes 0.3 s.
    std::vector<double> started(rows.size(), -1), arrived(rows.size(), -1);
    // 70 frames of 0.025 s make 1.75 s. The last of the five rows starts at 4 x 0.25 = 1.0 s and
    // arrives at 1.3 s, so each slide fits in.
    for (int f = 0; f <= 70; ++f) {
        for (size_t j = 0; j < rows.size(); ++j) {
            const float x = rows[j]->getChildByTag(PropLayer::kRowTag)->getPositionX();
            // The value -1 stands for not seen yet, so only the first frame off the starting place
            // is kept.
            if (started[j] < 0 && x < width) started[j] = f * 0.025;
            if (arrived[j] < 0 && x == 0) arrived[j] = f * 0.025;
        }
        runFrames(1);
    }
    for (size_t j = 0; j < rows.size(); ++j) {
        // Movement shows one frame after the start: row 2 is due at 0.5 + 0.025 = 0.525 s. The
        // tolerance is a little over one frame.
        EXPECT_NEAR(started[j], 0.25 * j + 0.025, 0.03) << j;
        // The clock started at the first visible movement, one frame into the slide, so 0.275 s of
        // the 0.3 s are left.
        EXPECT_NEAR(arrived[j] - started[j], 0.3 - 0.025, 0.03) << j;
    }
}

// Type 0 is second in the reply but has "isopen" 1, so it moves to the top, where the picture
// takes the place of its button.
TEST_F(PropLayerTest, APropInUseComesFirstWithItsPictureAndLocksTheOthers) {
    PropLayer* layer = open();
    answer(R"({"WebType":"CheckPropList","code":"0001","msg":"","param":{"propList":[
        {"propType":5,"propName":"F","surplusNum":1,"isopen":0},{"propType":0,"propName":"C","surplusNum":2,"isopen":1}]}})");
    const auto rows = layer->getList()->getItems();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(part(rows[0], "img_GProps_btn")->isVisible());
    EXPECT_FALSE(button(rows[0])->isVisible());
    EXPECT_FALSE(part(rows[1], "img_GProps_btn")->isVisible());
    // Bright and enabled are separate: this prop is owned, so its button keeps the bright look,
    // yet it cannot be pressed while another prop is in use.
    EXPECT_TRUE(button(rows[1])->isBright());
    EXPECT_FALSE(button(rows[1])->isEnabled());
}

TEST_F(PropLayerTest, AUseSendsOneRequestAndItsSuccessPostsTheTypeAndCloses) {
    PropLayer* layer = open();
    answer(kList);
    std::vector<int> icons;
    // Only a key for the listener; the reference keeps its address valid until removeAll.
    engine::RefPtr<engine::Node> probe(engine::Node::create());
    ZQNotification::add(
        probe.get(),
        [&](engine::Ref* o) {
            if (auto* b = dynamic_cast<engine::BoxedInt*>(o)) icons.push_back(b->getValue());
        },
        "N_SETPROPICON");
    // The handler is called directly with the prop's type as its second argument, so the test
    // needs no row to have arrived.
    layer->OpenCallBack(nullptr, 0);
    layer->OpenCallBack(nullptr, 5);  // pending: sends nothing
    EXPECT_EQ(sentOf("OpenProp"), std::vector<std::string>{R"({"WebType":"OpenProp","prizeNumber":0})"});
    EXPECT_TRUE(layer->isUsePending());
    answer(R"({"WebType":"OpenProp","code":"0001","msg":"","param":{"propType":0}})");
    // The posted type is the one in the answer's "propType".
    EXPECT_EQ(icons, std::vector<int>{0});
    EXPECT_EQ(find(), nullptr);
    // A late answer reaches nothing.
    answer(R"({"WebType":"OpenProp","code":"0001","msg":"","param":{"propType":0}})");
    EXPECT_EQ(icons, std::vector<int>{0});
    ZQNotification::removeAll(probe.get());
}

// The first reply has no "param" at all, the second has a text that is no integer. Both fall back
// to type 5, the one given to OpenCallBack.
TEST_F(PropLayerTest, ASuccessWithoutAnIntegerTypePostsTheTypeAsked) {
    for (const char* reply : {R"({"WebType":"OpenProp","code":"0001","msg":""})",
                              R"({"WebType":"OpenProp","code":"0001","msg":"","param":{"propType":"x"}})"}) {
        PropLayer* layer = open();
        // Starts at -1, so a post that never comes cannot pass for the expected 5.
        int posted = -1;
        engine::RefPtr<engine::Node> probe(engine::Node::create());
        ZQNotification::add(
            probe.get(),
            [&](engine::Ref* o) {
                if (auto* b = dynamic_cast<engine::BoxedInt*>(o)) posted = b->getValue();
            },
            "N_SETPROPICON");
        layer->OpenCallBack(nullptr, 5);
        answer(reply);
        EXPECT_EQ(posted, 5) << reply;
        ZQNotification::removeAll(probe.get());
        // The next round calls open(), and with it table(), again, so this round's level and
        // connection are finished with first.
        slot->MSG_ToCustoms(nullptr);
        advance(0.5);
        newSocketTransport();
    }
}

// Any outcome but success must leave the layer usable: it stays open with its rows, the pending
// mark is cleared, and the message sits in a dialog on the layer itself.
TEST_F(PropLayerTest, ARefusalShowsTheMessageAndItsOkRemovesTheDialog) {
    PropLayer* layer = open();
    answer(kList);
    layer->OpenCallBack(nullptr, 2);
    answer(R"({"WebType":"OpenProp","code":"0002","msg":"A prop is already in use","param":{}})");
    ASSERT_EQ(find(), layer);
    csDialog* dialog = nullptr;
    for (engine::Node* c : layer->getChildren())
        if (auto* d = dynamic_cast<csDialog*>(c)) dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(layer->isUsePending());
    EXPECT_EQ(layer->getList()->getItems().size(), 5u);
    ASSERT_TRUE(InputSimulator::tap("btn_ok"));
    runFrames(1);
    for (engine::Node* c : layer->getChildren()) EXPECT_EQ(dynamic_cast<csDialog*>(c), nullptr);
    // The buttons work again.
    layer->OpenCallBack(nullptr, 2);
    // The refused request and the new one. The second could go out only because the refusal ended
    // the pending state.
    EXPECT_EQ(sentOf("OpenProp").size(), 2u);
}

TEST_F(PropLayerTest, TheCloseButtonRemovesTheLayerAndItLeavesTheRegistry) {
    PropLayer* layer = open();
    // A "propList" that is no array counts as an empty list, and the layer stays open.
    answer(R"({"WebType":"CheckPropList","code":"0001","msg":"","param":{"propList":"none"}})");
    EXPECT_TRUE(layer->getList()->getItems().empty());
    ASSERT_TRUE(InputSimulator::tap("btn_close"));
    runFrames(1);
    EXPECT_EQ(find(), nullptr);
    // Nothing is checked after this: the test passes if an answer to a removed layer is simply
    // dropped and the next frames run.
    answer(kList);  // nobody listens
    advance(0.1);
}

TEST_F(PropLayerTest, PropIconsExistForTheirTypesOnly) {
    engine::LogCapture log;
    EXPECT_EQ(ZQProps::create(7), nullptr);
    EXPECT_EQ(ZQProps::create(-1), nullptr);
    // Checked before the loop below, since building the real icons may write to the log. The empty
    // log shows that types outside the range are turned away before any load is tried.
    EXPECT_TRUE(log.text().empty());  // nothing was loaded
    for (int t = 0; t <= 5; ++t) EXPECT_NE(ZQProps::create(t), nullptr) << t;
    EXPECT_EQ(ZQProps::name(0), "Chips bonus");
}

TEST_F(PropLayerTest, TheLobbysEffectsNodeIsAZQAnimation) {
    engine::Node* node = LobbyScreens::create(LobbyScreens::Screen::ZQAnimation);
    // The factory returns a plain node, so the cast proves that this screen is built as the class
    // with behaviour and not as a bare layout.
    auto* fx = dynamic_cast<ZQAnimation*>(node);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->isBonusShown());
}

} // namespace
