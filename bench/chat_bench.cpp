#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <rapidjson/document.h>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/scene/Node.h"
#include "game/framework/GameScene.h"
#include "game/social/ChatPanel.h"

namespace {

// One "effects_Chat" reaching a table chat whose history holds 1,000 lines:
// the bar, the history and the list's reload with the follow decision. The
// history is never trimmed, so each iteration adds a line; the run is held to
// 200 iterations (1,000 to 1,200 lines).
void BM_ChatLineIntoAThousandLineHistory(benchmark::State& state) {
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "slot-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    engine::Engine::resetForTest(SLOT_ASSET_ROOT, dir + "/");
    GameScene* root = GameScene::create();
    engine::Director::getInstance()->runWithScene(root);
    engine::Node* table = engine::Node::create();
    root->addChild(table);
    ChatPanel* chat = ChatPanel::create({720, 60});
    if (!chat) {
        state.SkipWithError("no chat panel");
        return;
    }
    chat->onLoadListNeed(table, 7, {0, 1280}, {0, 1});
    table->addChild(chat);
    engine::Engine::runFrame(0.025f);
    const std::string line =
        R"({"WebType":"effects_Chat","code":"0001","param":{"sendUserName":"Bob","spendMessage":"good luck everyone"}})";
    auto deliver = [&] {
        rapidjson::Document doc;
        doc.Parse(line.c_str(), line.size());
        chat->onWSMessage("effects_Chat", doc);
    };
    for (int i = 0; i < 1000; ++i) deliver();
    if (chat->getHistory().size() != 1000) state.SkipWithError("the history does not hold 1,000 lines");
    for (auto _ : state) deliver();
    state.counters["lines"] = static_cast<double>(chat->getHistory().size());
    engine::Engine::shutdown();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_ChatLineIntoAThousandLineHistory)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace
