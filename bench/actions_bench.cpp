#include <benchmark/benchmark.h>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

// One frame of a running scene whose 10,000 nodes each run a looping back-and-forth
// move (a loop over a sequence of two relative moves), the shape of the game's idle
// wobbles and pulses.
void BM_FrameWithLoopingActions(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    engine::Director::reset();
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    for (int i = 0; i < nodes; ++i) {
        engine::Node* n = engine::Node::create();
        n->setPosition(static_cast<float>(i % 720), static_cast<float>(i / 720));
        scene->addChild(n);
        auto* there = engine::Move::by(0.5f, {10, 0});
        n->runAction(engine::Loop::create(engine::Sequence::create({there, there->reverse()})));
    }
    director->mainLoop(0.025f);  // actions start on the first frame after being added
    for (auto _ : state) director->mainLoop(0.025f);
    state.SetItemsProcessed(state.iterations() * nodes);
    engine::Director::reset();
}
BENCHMARK(BM_FrameWithLoopingActions)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same scene with a single rotate loop per node, for the cost of the manager
// and the visit alone.
void BM_FrameWithSimpleLoops(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    engine::Director::reset();
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    for (int i = 0; i < nodes; ++i) {
        engine::Node* n = engine::Node::create();
        scene->addChild(n);
        n->runAction(engine::Loop::create(engine::Rotate::by(1.0f, 360)));
    }
    director->mainLoop(0.025f);
    for (auto _ : state) director->mainLoop(0.025f);
    state.SetItemsProcessed(state.iterations() * nodes);
    engine::Director::reset();
}
BENCHMARK(BM_FrameWithSimpleLoops)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
