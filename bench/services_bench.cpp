#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Ref.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/NotificationCenter.h"

namespace {

class Target : public engine::Ref {
public:
    long hits = 0;
};

// One post reaching 100 observers of the same name, each with its own target
// (so each call retains and releases its target), plus observers of another
// name that the post must not touch.
void BM_PostTo100Observers(benchmark::State& state) {
    engine::NotificationCenter centre;
    std::vector<Target*> targets;
    for (int i = 0; i < 100; ++i) {
        auto* t = new Target;
        targets.push_back(t);
        centre.addObserver(t, "N_SETMONEY", [t](engine::Ref*) { ++t->hits; });
        centre.addObserver(t, "N_SETCHIP", [t](engine::Ref*) { ++t->hits; });
    }
    auto* money = new engine::BoxedInt;
    money->init(1000);
    for (auto _ : state) {
        centre.post("N_SETMONEY", money);
        benchmark::ClobberMemory();
    }
    centre.clear();
    money->release();
    long total = 0;
    for (Target* t : targets) {
        total += t->hits;
        t->release();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_PostTo100Observers);

} // namespace
