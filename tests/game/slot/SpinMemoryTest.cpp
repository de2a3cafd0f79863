// A long stay at a table: the memory the game holds must not grow with the
// number of spins (each answer used to be copied into one document whose pool
// only grew).
#include <malloc.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "game/framework/SlotFunction.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScene.h"
#include "game/slot/ZQAnimation.h"
#include "tests/game/slot/SlotTestSupport.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SLOT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SLOT_ASAN 1
#endif
#ifdef SLOT_ASAN
// The sanitizer's own count of the bytes it handed out and has not got back.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using engine::InputSimulator;

// Bytes the process has allocated and not freed, as the allocator counts them
// (operator new and RapidJSON's pools both end in malloc).
size_t heapInUse() {
#ifdef SLOT_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

std::string answer(int n) {
    std::string view = "[";
    for (int i = 0; i < 15; ++i) view += (i ? "," : "") + std::string("{\"cardId\":") + std::to_string(1 + (n + i) % 9) + "}";
    view += "]";
    return R"({"WebType":"gameEnd","code":"0001","msg":"","param":{"totalMoney":)" + std::to_string(125000 + n) +
           R"(,"getMoney":)" + std::to_string(n % 3 ? 0 : 200) + R"(,"viewSet":)" + view +
           R"(,"viewLine":[{"lineNo":1,"areaArray":"5,6,7"}],"level":3,"pujaskNum":)" + std::to_string(5000 + n) + "}}";
}

class SpinMemoryTest : public SlotSceneTest {
protected:
    void spin(int n) {
        engine::Vec2 at = InputSimulator::centreOf(SlotFunction::seekNodeByName(root, "btn_start"));
        InputSimulator::press(at);
        runFrames(1);
        InputSimulator::release(at);
        advance(0.6);  // the request goes out after the reels start
        socket->message(conn, answer(n));
        advance(2.5);  // the reels stop and the queue gives the button back
        // A win counts up before the button comes back.
        for (int i = 0; i < 40 && !(slot->isSpinAllowed() && slot->isSpinButtonEnabled()); ++i) advance(0.25);
        ASSERT_TRUE(slot->isSpinAllowed() && slot->isSpinButtonEnabled()) << "spin " << n;
        ASSERT_FALSE(slot->getWinCounter()->isCounting()) << "spin " << n;
        ASSERT_EQ(ZQMData::getInstance()->money, 125000 + n) << "spin " << n << " was not applied";
    }
    Slot* slot = nullptr;
    size_t conn = 0;
};

TEST_F(SpinMemoryTest, TwoThousandSpinsHoldNoMoreThanOneHundred) {
    ASSERT_TRUE(wsController::getInstance()->wsLogin("100234/1/-1/0/abc", nullptr));
    conn = socket->count() - 1;
    socket->accept(conn);
    rapidjson::Document doc = parse(roomState());
    SlotScene* scene = SlotScene::create(1, doc, ZQMData::Multi);
    root->showScreen(scene, GameScene::ModeSlot, false);
    runFrames(2);
    slot = scene->getSlot();
    ASSERT_NE(slot, nullptr);

    int n = 0;
    for (; n < 100; ++n) ASSERT_NO_FATAL_FAILURE(spin(n));
    const size_t sentAfter100 = socket->at(conn).sent.size();
    const size_t storedAfter100 = const_cast<rapidjson::Document&>(slot->getSpin().storedReply).GetAllocator().Size();
    const size_t heapAfter100 = heapInUse();
    for (; n < 2100; ++n) ASSERT_NO_FATAL_FAILURE(spin(n));
    const size_t heapAfter2100 = heapInUse();

    // The stored answer holds one answer's pool, not the sum of them.
    EXPECT_LE(const_cast<rapidjson::Document&>(slot->getSpin().storedReply).GetAllocator().Size(), storedAfter100 + 256);
    // Each spin grows the transport's record of sent frames by one (a test
    // record), nothing else: 1.2 kB per spin used to stay behind.
    const size_t records = (socket->at(conn).sent.size() - sentAfter100) * 128;
    EXPECT_LE(heapAfter2100, heapAfter100 + records + 64 * 1024)
        << "after 100 spins " << heapAfter100 << " bytes, after 2100 " << heapAfter2100;
}

} // namespace
