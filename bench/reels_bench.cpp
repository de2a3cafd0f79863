#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/lobby/smallSlot.h"

namespace {

// One engine frame of the adventure tile's reels with all five columns
// spinning: the scheduler runs each column's update over its four sprites.
void BM_SmallSlotFrameAllColumnsSpinning(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "reels-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    engine::Engine::resetForTest(SLOT_ASSET_ROOT, dir + "/");
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    smallSlot* reels = smallSlot::create();
    if (!reels) {
        state.SkipWithError("no reels (assets missing)");
    } else {
        reels->setContentSize({200, 160});
        scene->addChild(reels);
        for (int c = 0; c < smallSlot::kColumns; ++c) reels->start(c);
        for (auto _ : state) {
            // Keep every column mid-spin: a column near its end starts over.
            for (int c = 0; c < smallSlot::kColumns; ++c)
                if (reels->column(c).remaining <= 0.1f) reels->start(c);
            engine::Engine::runFrame(0.025f);
            benchmark::DoNotOptimize(reels->column(4).sprites[0]->getPositionY());
        }
    }
    engine::Engine::shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SmallSlotFrameAllColumnsSpinning);

} // namespace
