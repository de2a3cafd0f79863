#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <rapidjson/document.h>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/net/ScriptedWebSocketTransport.h"
#include "engine/net/WebSocket.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/wsController.h"
#include "game/slot/PaylineGeometry.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScene.h"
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

const char* kRoom = R"({"WebType":"gameOpen","code":"0001","msg":"","param":{"totalMoney":125000,"lineNum":25,)"
                    R"("level":5,"empiricValue":340,"totalLevelValue":1000,"telphoneSum":12,)"
                    R"("betNum":[{"Value":100}],"seatsize":6,"tablesize":103,"resultStr":[],"pujaskNum":900,)"
                    R"("freeCount":0,"goldCards":[],"isHaveProp":0}})";

std::string answer() {
    std::string view = "[";
    for (int i = 0; i < 15; ++i) view += (i ? "," : "") + std::string("{\"cardId\":") + std::to_string(1 + i % 10) + "}";
    return R"({"WebType":"gameEnd","code":"0001","msg":"","param":{"totalMoney":130000,"getMoney":10000,"viewSet":)" +
           view + R"(],"viewLine":[{"lineNo":4,"areaArray":"10,6,2"},{"lineNo":1,"areaArray":"5,6,7,8,9"},)" +
           R"({"lineNo":2,"areaArray":"10,11,12,13"}]}})";
}

// One frame of the "normal" table while three win lines cycle and the counter counts.
void BM_NormalTableFrameWithWinLines(benchmark::State& state) {
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "slot-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    engine::Engine::resetForTest(SLOT_ASSET_ROOT, dir + "/");
    auto socket = engine::ScriptedWebSocketTransport::make();
    engine::WebSocket::setTransport(socket);
    GameScene* root = GameScene::create();
    engine::Director::getInstance()->runWithScene(root);
    ZQMData::getInstance()->userCode = "100234";
    wsController::getInstance()->wsLogin("100234/1/-1/0/abc", nullptr);
    const size_t conn = socket->count() - 1;
    socket->accept(conn);
    rapidjson::Document room;
    room.Parse(kRoom);
    SlotScene* scene = SlotScene::create(1, room, ZQMData::Multi);
    root->showScreen(scene, GameScene::ModeSlot, false);
    for (int i = 0; i < 20; ++i) engine::Engine::runFrame(0.025f);
    Slot* slot = scene->getSlot();
    slot->Start(nullptr);
    for (int i = 0; i < 30; ++i) engine::Engine::runFrame(0.025f);
    socket->message(conn, answer());
    for (int i = 0; i < 400 && slot->getQueue().current() != "TypeGoldShow"; ++i) engine::Engine::runFrame(0.025f);
    if (slot->getQueue().current() != "TypeGoldShow") state.SkipWithError("the win display did not start");
    ZQAnimation* counter = slot->getWinCounter();
    for (auto _ : state) {
        if (!counter->isCounting()) counter->ShowGetChips(2500, 10000, 10000, [] {});
        engine::Engine::runFrame(0.025f);
    }
    engine::Engine::shutdown();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_NormalTableFrameWithWinLines)->Unit(benchmark::kMicrosecond);

} // namespace
