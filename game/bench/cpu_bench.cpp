// The computer opponent's choice for both players (value map, target over
// every cell with its path, shot sums and aim), beside one whole frame of
// play run headless the way the match loop runs it: players, heat, both
// computer players, ball, grid, animation switch, set pieces, camera and
// the frame pump.
#include <benchmark/benchmark.h>

#include <cstring>

#include "matchtest.h"

namespace {

// The program started headless, a court's defaults, two players at their
// ends and a grid with pickups on both halves; set again at every start of
// a benchmark, since the others of the program change them.
void setUpPlay() {
    matchtest::StartMatchProgram();
    DataCourtDefaults();
    std::memset(PlayerRecord, 0, sizeof PlayerRecord);
    for (int p = 0; p < 2; p++) {
        PlayerRecordType &r = PlayerRecord[p];
        r.nearEnd = p == 0 ? 1 : 0;
        r.modelObj = r.shadowObj = r.faceSprite = r.light = -1;
        r.pos[2] = p == 0 ? 30.0f : -30.0f;
        r.direction = 4;
        r.shotPowerBase = r.shotPower = 1.0f;
        for (float &s : r.baseSpeed) s = 30.0f;
        for (int w = 0; w < PLAYERCPUWEIGHTS; w++) r.cpuWeights[w] = static_cast<RwUInt8>(10 + 7 * w);
        r.cpuBase = 5;
    }
    PlayerControl(3);
    FrameTime = 0.01f;
    FrameRate = 100.0f;
    Ball = BallState{};
    Ball.object = Ball.shadow = Ball.aimer = -1;
    Ball.inPlay = 1;
    Ball.y = 3.0f;
    Ball.z = 10.0f;
    Ball.landZ = 20.0f;
    Ball.timeToLand = 0.5f;
    GridResetPending = 1;
    GridUpdate();
    GridPaused = 1;
    for (int c = 0; c < GRIDCOLUMNS; c += 2)
        for (int r = 1; r < GRIDROWS; r += 3) GridCells[c][r].kind = static_cast<uint8_t>(1 + (c + r) % 4);
    CpuControlled[0] = CpuControlled[1] = 1;
}

void BM_CpuChooseTarget_ours(benchmark::State &state) {
    setUpPlay();
    for (auto _ : state) {
        CpuChooseTarget(0);
        CpuChooseTarget(1);
        benchmark::DoNotOptimize(CpuTarget);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CpuChooseTarget_ours)->Name("CpuFrame/choice/ours");

void BM_MatchFrame_reference(benchmark::State &state) {
    setUpPlay();
    for (auto _ : state) {
        PlayerControl(1);
        CpuHeatDiffuse();
        CpuUpdate(0);
        CpuUpdate(1);
        CpuHeatClear();
        BallControl(2);
        GridUpdate();
        PlayerAnimate(-1, 0);
        CourtNetWobble(2);
        CourtFrameAnim(1);
        MatchCamUpdate();
        RsFramePump();
        // Keep the rally going where the frame left it.
        Ball.inPlay = 1;
        Ball.y = 3.0f;
        benchmark::DoNotOptimize(Ball);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_MatchFrame_reference)->Name("CpuFrame/wholeframe/reference");

}  // namespace
