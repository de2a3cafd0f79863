#include <benchmark/benchmark.h>

#include <string>

#include "bench/TableBench.h"
#include "engine/core/Engine.h"
#include "engine/services/BoxedBool.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/PaylineGeometry.h"
#include "game/slot/Card.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotMachine.h"
#include "game/slot/ZQAnimation.h"

namespace {

// The segments of every win line (three winning cells) and every preview.
void BM_PaylineGeometryAllLines(benchmark::State& state) {
    size_t n = 0;
    for (auto _ : state) {
        for (int line = 1; line <= PaylineGeometry::kLines; ++line) {
            auto s = PaylineGeometry::lineSegments(line, 3, {35, 520}, {650, 390}, 20);
            auto p = PaylineGeometry::previewPoints(line);
            n += s.size() + p.size();
            benchmark::DoNotOptimize(s.data());
            benchmark::DoNotOptimize(p.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * PaylineGeometry::kLines);
}
BENCHMARK(BM_PaylineGeometryAllLines)->Unit(benchmark::kMicrosecond);

std::string answer() {
    std::string view = "[";
    for (int i = 0; i < 15; ++i) view += (i ? "," : "") + std::string("{\"cardId\":") + std::to_string(1 + i % 10) + "}";
    return R"({"WebType":"gameEnd","code":"0001","msg":"","param":{"totalMoney":130000,"getMoney":10000,"viewSet":)" +
           view + R"(],"viewLine":[{"lineNo":4,"areaArray":"10,6,2"},{"lineNo":1,"areaArray":"5,6,7,8,9"},)" +
           R"({"lineNo":2,"areaArray":"10,11,12,13"}]}})";
}

// One frame of the "normal" table while three win lines cycle and the counter counts.
void BM_NormalTableFrameWithWinLines(benchmark::State& state) {
    TableBench bench;
    Slot* slot = bench.open(1);
    if (!slot) {
        state.SkipWithError("the table did not build");
        return;
    }
    slot->Start(nullptr);
    TableBench::frames(30);
    bench.socket->message(bench.conn, answer());
    for (int i = 0; i < 400 && slot->getQueue().current() != "TypeGoldShow"; ++i) engine::Engine::runFrame(0.025f);
    if (slot->getQueue().current() != "TypeGoldShow") state.SkipWithError("the win display did not start");
    ZQAnimation* counter = slot->getWinCounter();
    for (auto _ : state) {
        if (!counter->isCounting()) counter->ShowGetChips(2500, 10000, 10000, [] {});
        TableBench::frames(1);
    }
}
BENCHMARK(BM_NormalTableFrameWithWinLines)->Unit(benchmark::kMicrosecond);

// One frame of a "vampire" table in the fall of a pop cascade: all 20 symbol
// nodes dropping into their rows, the jackpot label rolling and the win
// particles running. Each fall starts again from a cell above once it lands.
void BM_VampireTableFrameInAPopFall(benchmark::State& state) {
    TableBench bench;
    Slot* slot = bench.open(9);
    if (!slot) {
        state.SkipWithError("the table did not build");
        return;
    }
    SlotMachine* machine = slot->getMachine();
    ZQNotification::post("N_SLOTJACKPOTEFFECT", engine::BoxedBool::create(true));
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 24 == 0) {
            for (int p = 0; p < ReelModel::kCells; ++p) {
                Card* card = machine->getCardByPos(p);
                card->stopAllActions();
                card->setPositionY(machine->getPosByRowNub(ReelModel::rowOf(p) + 1));
            }
            slot->dropCards();
        }
        TableBench::frames(1);
    }
}
BENCHMARK(BM_VampireTableFrameInAPopFall)->Unit(benchmark::kMicrosecond);

} // namespace
