// One frame of a headless match between two computer players (game and
// engine on the memory driver, every match model loaded, effects live),
// beside one turn of the library's frame pump without a match.
#include <benchmark/benchmark.h>

#include <chrono>

#include "matchtest.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whole matches, each from its own start; only the match loop's frames are
// timed (from one frame's input poll to the next), not the set-up and the
// tear-down around them.
void BM_MatchFrame_ours(benchmark::State &state)
{
    matchtest::StartMatchProgram();
    matchtest::PrepareMatches();
    static int index = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        int court = matchtest::PrepareComputerMatch(index++);
        Clock::time_point last{};
        bool started = false;
        double spent = 0.0;
        matchtest::PlayMatch(court, [&] {
            Clock::time_point now = Clock::now();
            if (started) {
                spent += std::chrono::duration<double>(now - last).count();
                frames++;
            }
            started = true;
            last = now;
            matchtest::LeaveWonMatch();
        });
        state.SetIterationTime(spent);
    }
    state.SetItemsProcessed(frames);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MatchFrame_ours)->Name("MatchFrame/computers/ours")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PumpTurn_reference(benchmark::State &state)
{
    matchtest::StartMatchProgram();
    for (auto _ : state)
        benchmark::DoNotOptimize(RsFramePump());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_PumpTurn_reference)->Name("MatchFrame/computers/reference");

}  // namespace
