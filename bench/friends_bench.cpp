/*
 * Times how the friends screen takes in one more page of players, with replies fed from a scripted
 * HTTP transport instead of a network. Setup starts the engine on a temporary folder, installs the
 * transport before the screen exists, then fills the grid page by page. Each pass fakes a bottom
 * bounce, runs a frame, answers the newest waiting request and runs another frame.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "game/social/FriendsLayer.h"

namespace {

// One "onlinePeople.asp" page of 12 players from `first`.
std::string page(int first, bool withFriends) {
    std::string people;
    for (int i = 0; i < 12; ++i) {
        // Codes follow on from page to page: first = 12 gives 200012 to 200023, so pages stepped
        // by 12 share no player.
        const std::string code = std::to_string(200000 + first + i);
        people += (i ? "," : "") + std::string(R"({"userName":"Player )") + code + R"(","touxiangCode":")" +
                  std::to_string(i % 12 + 1) + R"(","VIPLevel":"1","userCode":")" + code + "\"}";
    }
    return R"({"code":"0001","msg":"","param":[{"peopleNum":[)" + people + "]" +
           (withFriends ? R"(,"myFriend":[{"userName":"Bob","touxiangCode":"5","userCode":"100236","vipLevel":"1"}])"
                        : "") +
           "}]}";
}

void answerLast(engine::ScriptedHttpTransport& http, const std::string& body) {
    auto waiting = http.waiting();
    // With no request waiting the body is dropped, but the frame still runs.
    if (!waiting.empty()) http.respond(waiting.back(), 200, body);
    engine::Engine::runFrame(0.025f);
}

// A friends screen holding 120 online cells takes one more "more" reply: 12
// cells, the grid laid out again and the scroll to its bottom started.
void BM_FriendsScreenMorePage(benchmark::State& state) {
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "slot-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    engine::Engine::resetForTest(SLOT_ASSET_ROOT, dir + "/");
    auto http = engine::ScriptedHttpTransport::make();
    engine::HttpClient::getInstance()->setTransport(http);
    GameScene* root = GameScene::create();
    engine::Director::getInstance()->runWithScene(root);
    ZQMData::getInstance()->userCode = "100234";
    FriendsLayer* screen = FriendsLayer::create(0);
    root->addChild(screen);
    engine::Engine::runFrame(0.025f);
    answerLast(*http, page(0, true));
    const int bounce = static_cast<int>(engine::ScrollView::EventType::BounceBottom);
    // Nine pages starting at 12, 24 up to 108 join the first one, making 10 x 12 = 120 cells.
    for (int p = 1; p < 10; ++p) {
        screen->scrollMoveCallback(nullptr, bounce);
        engine::Engine::runFrame(0.025f);
        answerLast(*http, page(p * 12, false));
    }
    engine::Layout* grid = screen->getGrid()->getInnerContainer();
    // After SkipWithError the timed loop runs no iterations, and control still reaches the
    // shutdown and folder removal below.
    if (grid->getChildrenCount() != 120) state.SkipWithError("the grid does not hold 120 cells");
    const std::string more = page(120, false);
    for (auto _ : state) {
        screen->scrollMoveCallback(nullptr, bounce);
        engine::Engine::runFrame(0.025f);
        answerLast(*http, more);
        // Taking the new cells off again, 132 back to 120, is untimed and gives each iteration the
        // same starting grid.
        state.PauseTiming();
        while (grid->getChildrenCount() > 120) grid->removeChild(grid->getChildren().back());
        state.ResumeTiming();
    }
    engine::Engine::shutdown();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_FriendsScreenMorePage)->Unit(benchmark::kMicrosecond);

} // namespace
