// A room frame nested far past the reader's depth cap, end to end: the table
// treats it as a frame that is not JSON (socket error 2, the left-table
// dialog), stays usable, and its OK rejoins and spins once the server is fixed.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/InputSimulator.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/wsController.h"
#include "game/slot/Slot.h"
#include "testserver/SpinHandlers.h"
#include "tests/e2e/TableE2ESupport.h"

namespace {

using engine::InputSimulator;
using testserver::Fault;

class DeepJsonE2E : public TableE2E {
protected:
    DeepJsonE2E() : TableE2E("e2e-deep-json") {}
    void installMore() override { spins = testserver::SpinHandlers::install(server); }
    void tap(engine::Node* parent, const char* name) {
        InputSimulator::tapAt(InputSimulator::centreOf(SlotFunction::seekNodeByName(parent, name)));
        runFrames(1);
    }
    bool atRest(Slot* slot) const {
        return slot->isSpinAllowed() && slot->isSpinButtonEnabled() && !slot->getSpin().outstanding &&
               slot->getQueue().current() == "TypeFinish";
    }
    std::shared_ptr<testserver::SpinHandlers> spins;
};

TEST_F(DeepJsonE2E, ADeepSpinAnswerOpensTheLeftTableDialogAndOkRejoins) {
    const std::string user = ZQMData::getInstance()->userCode;
    root->swithToGameLoad(1, "-1", ZQMData::Multi);
    ASSERT_TRUE(pumpUntil([this] { return table() != nullptr; }, 10));
    advance(0.5);
    Slot* slot = table();

    Fault deep = Fault::of(Fault::Kind::DeepJson);
    deep.times = 1;
    server.setMessageFault("gameStart", deep);
    engine::LogCapture log;
    tap(slot, "btn_start");
    ASSERT_TRUE(pumpUntil([&] { return slot->getChildByTag(Slot::kLeftTableTag) != nullptr; }, 20));
    EXPECT_TRUE(log.contains("JSON from socket frame refused: nested deeper than the cap of 64 levels"));
    EXPECT_EQ(wsController::getInstance()->getSocket(), nullptr);

    tap(slot->getChildByTag(Slot::kLeftTableTag), "btn_ok");
    ASSERT_TRUE(pumpUntil([&] { return table() != nullptr && table() != slot; }, 10));
    Slot* again = table();
    advance(0.5);
    tap(again, "btn_start");
    ASSERT_TRUE(pumpUntil([&] { return atRest(again) && again->getSpin().resultOk; }, 10));
    EXPECT_EQ(ZQMData::getInstance()->money, server.balance(user));
}

} // namespace
