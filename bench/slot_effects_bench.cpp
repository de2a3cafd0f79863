#include <benchmark/benchmark.h>

#include "bench/TableBench.h"
#include "game/framework/SlotFunction.h"
#include "game/slot/RedMoon.h"
#include "game/slot/ZQAnimation.h"

namespace {

// One frame of the "vampire" table while its moon rises, the free-spin light
// frame runs its four emitters and the jackpot plays over a counting win: the
// most the table's effects run at once. 100 frames (2.5 s) stay inside all of
// them; each repetition builds the table anew.
void BM_VampireTableFrameWithEffects(benchmark::State& state) {
    TableBench bench;
    Slot* slot = bench.open(9, {"LevelVampire/vampire_moon.plist", "effect/win_effect.plist"});
    if (!slot || !slot->getWinCounter()) {
        state.SkipWithError("the vampire table did not build");
        return;
    }
    ZQAnimation* fx = slot->getWinCounter();
    fx->ShowGetChips(2500, 2500 * 30, 2500 * 30, [] {});
    fx->ShowLightEj(SlotFunction::seekNodeByName(slot, "pel_light"));
    fx->JackPotEffect(2500000);
    TableBench::frames(1);
    engine::Node* moonPanel = SlotFunction::seekNodeByName(slot, "pel_redmoon");
    auto* moon = moonPanel && moonPanel->getChildrenCount() == 1 ? dynamic_cast<RedMoon*>(moonPanel->getChildren()[0]) : nullptr;
    if (!moon || !moon->getMoon() || !fx->getLightNode() || !fx->getChildByName("JackpotAni") || !fx->isCounting()) {
        state.SkipWithError("an effect is missing");
        return;
    }
    for (auto _ : state) TableBench::frames(1);
}
BENCHMARK(BM_VampireTableFrameWithEffects)->Iterations(100)->Repetitions(5)->Unit(benchmark::kMicrosecond);

} // namespace
