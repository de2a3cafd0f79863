#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/net/ScriptedWebSocketTransport.h"
#include "engine/net/WebSocket.h"
#include "engine/services/BoxedBool.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/wsController.h"
#include "game/slot/PaylineGeometry.h"
#include "game/slot/Card.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotMachine.h"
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

// A table of `level` on a scripted room socket, entered and at rest; null when it did not open.
struct BenchTable {
    std::string dir;
    std::shared_ptr<engine::ScriptedWebSocketTransport> socket;
    size_t conn = 0;
    Slot* slot = nullptr;

    BenchTable(int level, const char* roomState) {
        namespace fs = std::filesystem;
        dir = (fs::temp_directory_path() / "slot-bench-XXXXXX").string();
        if (!mkdtemp(dir.data())) {
            dir.clear();
            return;
        }
        engine::Engine::resetForTest(SLOT_ASSET_ROOT, dir + "/");
        socket = engine::ScriptedWebSocketTransport::make();
        engine::WebSocket::setTransport(socket);
        GameScene* root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        ZQMData::getInstance()->userCode = "100234";
        wsController::getInstance()->wsLogin("100234/" + std::to_string(level) + "/-1/0/abc", nullptr);
        conn = socket->count() - 1;
        socket->accept(conn);
        rapidjson::Document room;
        room.Parse(roomState);
        SlotScene* scene = SlotScene::create(level, room, ZQMData::Multi);
        root->showScreen(scene, GameScene::ModeSlot, false);
        frames(20);
        slot = scene->getSlot();
    }
    ~BenchTable() {
        if (dir.empty()) return;
        engine::Engine::shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::runFrame(0.025f);
    }
};

// One frame of the "normal" table while three win lines cycle and the counter counts.
void BM_NormalTableFrameWithWinLines(benchmark::State& state) {
    BenchTable table(1, kRoom);
    Slot* slot = table.slot;
    if (!slot) return state.SkipWithError("no table");
    slot->Start(nullptr);
    BenchTable::frames(30);
    table.socket->message(table.conn, answer());
    for (int i = 0; i < 400 && slot->getQueue().current() != "TypeGoldShow"; ++i) BenchTable::frames(1);
    if (slot->getQueue().current() != "TypeGoldShow") state.SkipWithError("the win display did not start");
    ZQAnimation* counter = slot->getWinCounter();
    for (auto _ : state) {
        if (!counter->isCounting()) counter->ShowGetChips(2500, 10000, 10000, [] {});
        BenchTable::frames(1);
    }
}
BENCHMARK(BM_NormalTableFrameWithWinLines)->Unit(benchmark::kMicrosecond);

// One frame of a "vampire" table in the fall of a pop cascade: all 20 symbol
// nodes dropping into their rows, the jackpot label rolling and the win
// particles running. Each fall starts again from a cell above once it lands.
void BM_VampireTableFrameInAPopFall(benchmark::State& state) {
    BenchTable table(9, kRoom);
    Slot* slot = table.slot;
    if (!slot) return state.SkipWithError("no table");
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
        BenchTable::frames(1);
    }
}
BENCHMARK(BM_VampireTableFrameInAPopFall)->Unit(benchmark::kMicrosecond);

} // namespace
