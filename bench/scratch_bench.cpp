#include <benchmark/benchmark.h>

#include "engine/core/Ref.h"
#include "engine/scene/DrawNode.h"
#include "game/slot/bonus/ScratchGrid.h"

namespace {

// The 400 x 200 cover with a 200 x 80 code.
ScratchGrid freshCard() {
    ScratchGrid g = ScratchGrid::fromCover(engine::Rect(160, 400, 400, 200));
    g.setCodeArea(engine::Rect(257, 454, 200, 80));
    return g;
}

// A finger's 200 moves over a fresh card: the removal and the code count per
// move, on the 400 x 200 cover with a 200 x 80 code.
void BM_ScratchGridTwoHundredMoves(benchmark::State& state) {
    const ScratchGrid fresh = freshCard();
    for (auto _ : state) {
        ScratchGrid grid = fresh;
        int finished = 0;
        for (int move = 0; move < 200; ++move) {
            const float x = 160.0f + float((move * 37) % 400);
            const float y = 400.0f + float((move * 13) % 200);
            finished += grid.scratch(engine::Vec2(x, y)) == ScratchGrid::Scratch::Finished;
        }
        benchmark::DoNotOptimize(finished);
        benchmark::DoNotOptimize(grid.points.size());
    }
}
BENCHMARK(BM_ScratchGridTwoHundredMoves);

// The same moves as the card makes them: each one also draws its dot into the
// stencil, which keeps every dot of the card.
void BM_ScratchCardTwoHundredMovesWithDots(benchmark::State& state) {
    const ScratchGrid fresh = freshCard();
    for (auto _ : state) {
        ScratchGrid grid = fresh;
        engine::RefPtr<engine::DrawNode> dots(engine::DrawNode::create());
        for (int move = 0; move < 200; ++move) {
            const engine::Vec2 at(160.0f + float((move * 37) % 400), 400.0f + float((move * 13) % 200));
            if (grid.scratch(at) != ScratchGrid::Scratch::Ignored) dots->drawDot(at, 15, engine::Color4F(1, 1, 1, 1));
        }
        benchmark::DoNotOptimize(dots->getPrimitives().size());
        dots.reset();
        engine::AutoreleasePool::instance().drain();  // the card's node goes as a frame would free it
    }
}
BENCHMARK(BM_ScratchCardTwoHundredMovesWithDots);

} // namespace
