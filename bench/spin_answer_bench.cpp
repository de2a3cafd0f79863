#include <string>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include "engine/core/JsonReader.h"
#include "game/slot/SpinState.h"

namespace {

// A winning "gameEnd" as the server sends it: a 15-cell view, three win
// lines, the level, experience, jackpot and gold-card members.
const std::string& answerText() {
    static const std::string text = [] {
        std::string view;
        for (int i = 0; i < 15; ++i) view += (i ? "," : "") + std::string("{\"cardId\":") + std::to_string(1 + i % 9) + "}";
        return std::string(R"({"WebType":"gameEnd","code":"0001","msg":"","param":{"totalMoney":1234500,"getMoney":4200,)") +
               R"("viewSet":[)" + view + "]," +
               R"("viewLine":[{"lineNo":1,"areaArray":"0,1,2"},{"lineNo":4,"areaArray":"5,6,7,8"},)" +
               R"({"lineNo":9,"areaArray":"10,11,12,13,14"}],)" +
               R"("level":12,"empiricValue":3400,"totalLevelValue":9000,"telphoneSum":0,"pujaskNum":880000,)" +
               R"("isGuess":0,"goldCards":[{"cardId":3},{"cardId":7}],"freeCount":0,"currentFree":0}})";
    }();
    return text;
}

SpinState table() {
    SpinState s;
    s.bets = {100};
    s.lineCount = 20;
    s.maxLines = 25;
    return s;
}

// The floor: RapidJSON's own parse of the same bytes into a fresh document.
void BM_SpinAnswerBareParse(benchmark::State& state) {
    const std::string& text = answerText();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.IsObject());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SpinAnswerBareParse);

// The engine's capped parse alone (depth count, size and NUL checks).
void BM_SpinAnswerCappedParse(benchmark::State& state) {
    const std::string& text = answerText();
    for (auto _ : state) {
        rapidjson::Document doc;
        benchmark::DoNotOptimize(engine::parseJson(doc, "socket frame", text, engine::kMaxSocketFrameBytes));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SpinAnswerCappedParse);

// What the table does with each answer: the capped parse, then the answer
// read and applied to the spin state (and kept as the stored reply).
void BM_SpinAnswerParseAndApply(benchmark::State& state) {
    const std::string& text = answerText();
    SpinState s = table();
    for (auto _ : state) {
        int deduction = 0;
        s.begin(1000000, deduction);
        s.prepareRequest();
        rapidjson::Document doc;
        engine::parseJson(doc, "socket frame", text, engine::kMaxSocketFrameBytes);
        SpinState::Effects fx;
        benchmark::DoNotOptimize(s.onAnswer("gameEnd", doc, 1000000, "normal", fx));
        s.spinAllowed = true;
    }
    if (!s.resultOk || s.win != 4200) state.SkipWithError("the answer was not applied");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answerText().size()));
}
BENCHMARK(BM_SpinAnswerParseAndApply);

} // namespace
