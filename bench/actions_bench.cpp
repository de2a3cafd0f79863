#include <benchmark/benchmark.h>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

// Times one frame of a running scene of `state.range(0)` nodes, each running
// the action that `make` gives for its index.
template <class MakeAction>
void frameWith(benchmark::State& state, MakeAction make) {
    const int nodes = static_cast<int>(state.range(0));
    engine::Director::reset();
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    for (int i = 0; i < nodes; ++i) {
        engine::Node* n = engine::Node::create();
        n->setPosition(static_cast<float>(i % 720), static_cast<float>(i / 720));
        scene->addChild(n);
        n->runAction(make());
    }
    director->mainLoop(0.025f);  // actions start on the first frame after being added
    for (auto _ : state) director->mainLoop(0.025f);
    state.SetItemsProcessed(state.iterations() * nodes);
    engine::Director::reset();
}

// Each node runs a looping back-and-forth move (a loop over a sequence of two
// relative moves), the shape of the game's idle wobbles and pulses.
void BM_FrameWithLoopingActions(benchmark::State& state) {
    frameWith(state, [] {
        auto* there = engine::Move::by(0.5f, {10, 0});
        return engine::Loop::create(engine::Sequence::create({there, there->reverse()}));
    });
}
BENCHMARK(BM_FrameWithLoopingActions)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A single rotate loop per node, for the cost of the manager and the visit alone.
void BM_FrameWithSimpleLoops(benchmark::State& state) {
    frameWith(state, [] { return engine::Loop::create(engine::Rotate::by(1.0f, 360)); });
}
BENCHMARK(BM_FrameWithSimpleLoops)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One frame with no action running: the scheduler and the visit of
// `state.range(0)` nodes, flat under the scene (range(1) == 0) or in groups of
// range(1) children under one parent each.
void BM_FrameVisit(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0)), group = static_cast<int>(state.range(1));
    engine::Director::reset();
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    engine::Node* parent = scene;
    for (int i = 0; i < nodes; ++i) {
        if (group > 0 && i % group == 0) {
            parent = engine::Node::create();
            scene->addChild(parent);
        }
        parent->addChild(engine::Node::create());
    }
    director->mainLoop(0.025f);
    for (auto _ : state) director->mainLoop(0.025f);
    state.SetItemsProcessed(state.iterations() * nodes);
    engine::Director::reset();
}
BENCHMARK(BM_FrameVisit)->Args({10000, 0})->Args({10000, 100})->Unit(benchmark::kMicrosecond);

} // namespace
