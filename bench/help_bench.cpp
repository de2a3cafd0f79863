/*
 * Measures how long the largest pay table page takes to create, choosing the level from the help
 * file at run time. Starting the engine, scanning the file, selecting the level and loading the
 * card frames all happen before the timed loop. The panel count and chosen level are reported as
 * counters beside the time.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <rapidjson/document.h>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/framework/GameScene.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/slot/csGameHelp.h"

namespace {

// Building the pay table of the level whose "cardArray" is the longest in the
// shipped "help.json": the page, one panel per symbol with its symbol and pay
// lines, and the grid. Each iteration builds it and lets it go.
void BM_PayTableBuild(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "slot-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    engine::Engine::resetForTest(SLOT_ASSET_ROOT, dir + "/");
    GameScene* root = GameScene::create();
    engine::Director::getInstance()->runWithScene(root);

    rapidjson::Document help;
    const std::string text = SlotFunction::readByFile(csGameHelp::kHelpFile);
    // A failed parse leaves the document null, so the IsObject test below fails and level stays 0.
    help.Parse(text.data(), text.size());
    int level = 0;
    size_t longest = 0;
    if (help.IsObject() && help.HasMember("Multi") && help["Multi"].IsArray()) {
        const auto& levels = help["Multi"];
        for (rapidjson::SizeType i = 0; i < levels.Size(); ++i) {
            const auto& e = levels[i];
            // The type tests come before the lookups, which RapidJSON allows only on objects. The
            // strict comparison keeps the first of equal lengths and passes over empty arrays:
            // sizes 8, 11, 11 give level 2.
            if (e.IsObject() && e.HasMember("cardArray") && e["cardArray"].IsArray() && e["cardArray"].Size() > longest) {
                longest = e["cardArray"].Size();
                level = static_cast<int>(i) + 1;
            }
        }
    }
    if (level == 0) {
        state.SkipWithError("help.json has no Multi pay table");
        return;
    }
    ZQMData::getInstance()->setCurrentLevels(level, ZQMData::Multi);
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(JsonData::getInstance()->getCardFile());
    size_t panels = 0;
    for (auto _ : state) {
        csGameHelp* page = csGameHelp::create(level, ZQMData::Multi);
        if (!page) {
            state.SkipWithError("no pay table");
            // SkipWithError does not leave a loop already running, so the break does; the cleanup
            // after it still runs.
            break;
        }
        page->retain();
        panels = page->getPanelCount();
        page->release();
    }
    state.counters["panels"] = static_cast<double>(panels);
    state.counters["level"] = level;
    engine::Engine::shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_PayTableBuild)->Unit(benchmark::kMicrosecond);

} // namespace
