// One frame of a full Multi table, the busiest screen of the game: six seats,
// two balances rolling, a like and a gift in flight, the win counter counting.
#include <filesystem>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/net/ScriptedWebSocketTransport.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebSocket.h"
#include "engine/core/Director.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/wsController.h"
#include "game/slot/Customs_Wall.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScene.h"
#include "game/slot/SlotUserPel.h"
#include "game/slot/ZQAnimation.h"

namespace {

namespace fs = std::filesystem;

// Seat p gets user code 100234 + p and a balance of 100000 * (p + 1), so seat 2 is user 100236
// with 300000 and seat 4 holds 500000. The score steps in the benchmark start from these same two
// balances. Seats are joined by a comma put before each one but the first, which keeps the array
// valid JSON.
std::string roomState() {
    std::string seats;
    for (int p = 0; p < 6; ++p) {
        if (p) seats += ",";
        seats += R"({"seatsize":)" + std::to_string(p) + R"(,"userName":"p)" + std::to_string(p) +
                 R"(","userCode":")" + std::to_string(100234 + p) + R"(","totalmoney":)" +
                 std::to_string(100000 * (p + 1)) + R"(,"telphoneSum":12,"touxiangCode":")" + std::to_string(p + 1) +
                 R"(","totalLevelValue":1000,"empiricValue":300,"vipLevel":0,"isFriend":0})";
    }
    return R"({"WebType":"gameOpen","code":"0001","msg":"","param":{"totalMoney":100000,"lineNum":25,"level":5,)"
           R"("empiricValue":340,"totalLevelValue":1000,"telphoneSum":12,"betNum":[{"Value":100}],"seatsize":0,)"
           R"("tablesize":103,"resultStr":[)" +
           seats + R"(],"pujaskNum":900,"freeCount":0,"goldCards":[],"isHaveProp":0}})";
}

// The clock and the random seed are fixed before the engine is reset, so that runs can be compared
// with each other.
void BM_FullMultiTableFrame(benchmark::State& state) {
    engine::Clock::useManualTime(1767225600000LL);
    engine::Random::seed(1);
    std::string dir = (fs::temp_directory_path() / "slot-bench-XXXXXX").string();
    // mkdtemp fills in the six X's in place, so they must end the string here; the slash can only
    // be added afterwards.
    if (!mkdtemp(dir.data())) return state.SkipWithError("no temporary folder");
    dir += "/";
    engine::Engine::resetForTest(SLOT_ASSET_ROOT, dir);
    auto socket = engine::ScriptedWebSocketTransport::make();
    // Both scripted transports go in before the login below, so that it runs against them and not
    // a real network.
    engine::WebSocket::setTransport(socket);
    engine::HttpClient::getInstance()->setTransport(engine::ScriptedHttpTransport::make());
    GameScene* root = GameScene::create();
    engine::Director::getInstance()->runWithScene(root);
    // This is the code roomState() gives seat 0, which makes that seat the player's own.
    ZQMData::getInstance()->userCode = "100234";
    wsController::getInstance()->wsLogin("100234/1/-1/0/abc", nullptr);
    socket->accept(0);
    engine::Engine::runFrame(0.025f);
    rapidjson::Document doc;
    doc.Parse(roomState().c_str());
    SlotScene* scene = SlotScene::create(1, doc, ZQMData::Multi);
    root->showScreen(scene, GameScene::ModeSlot, false);
    engine::Engine::runFrame(0.025f);
    Customs_Wall* wall = scene->getSlot()->getWall();
    ZQAnimation* counter = scene->getSlot()->getWinCounter();
    if (!wall || !counter) return state.SkipWithError("no wall or win counter");
    int round = 0;
    // Every second (40 frames) the table gets new balances, a like, a gift and a count.
    auto arm = [&] {
        ++round;
        // The amounts change with the round, so no round repeats the last: round 1 passes 307919
        // here and 495901 for seat 4.
        wall->getSeats()[2]->setMoney(300000 + round * 7919, 4, 4);
        wall->getSeats()[4]->setMoney(500000 - round * 4099, 4, 4);
        wall->showlikesAni(wall->getSeats()[3].get(), wall->getSeats()[5].get());
        wall->ShowGiveGift(wall->getSeats()[1].get(), wall->getSeats()[5].get(), "rose", "0", "");
        counter->ShowGetChips(100, 250000, 250000 + round, nullptr);
    };
    // Armed once ahead of the loop so that the first timed frames are already busy.
    arm();
    // What a frame visits: every node of the running scene.
    std::function<int(engine::Node*)> count = [&](engine::Node* n) {
        int c = 1;
        for (engine::Node* child : n->getChildren()) c += count(child);
        return c;
    };
    // Counted once, after the first arm() and before timing; the figure does not follow nodes that
    // come and go later.
    state.counters["nodes"] = count(root);
    int frame = 0;
    for (auto _ : state) {
        // Frames 40, 80 and so on start a new round, 40 * 0.025 s being one second. Arming happens
        // with the timer paused, so only runFrame() is measured.
        if (++frame % 40 == 0) {
            state.PauseTiming();
            arm();
            state.ResumeTiming();
        }
        engine::Engine::runFrame(0.025f);
    }
    // The engine is shut down before its folder is deleted. The error_code form of remove_all
    // reports a failure without throwing.
    engine::Engine::shutdown();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_FullMultiTableFrame)->Unit(benchmark::kMicrosecond);

} // namespace
