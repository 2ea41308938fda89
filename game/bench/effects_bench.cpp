// Fifty flipbook effects that change frame on every step (each change
// destroys the object and clones the next model), beside the engine's own
// clone and destroy of the same model fifty times.
#include <benchmark/benchmark.h>

#include "matchtest.h"

namespace {

void BM_Flipbooks_ours(benchmark::State &state)
{
    matchtest::StartMatchProgram();
    EffectInit();
    // 1 / 30 s a step passes the 0.03 s interval: a new frame every step.
    FrameRate = 30;
    FrameTime = 1.0f / 30;
    for (auto _ : state) {
        while (EffectLiveCount() < 50)
            EffectSpawnType13(0, 1, 0);
        EffectUpdateAll();
    }
    EffectFreeAll();
    state.SetItemsProcessed(50 * static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Flipbooks_ours)->Name("Flipbook/fifty/ours");

void BM_CloneDestroy_reference(benchmark::State &state)
{
    matchtest::StartMatchProgram();
    RpClump *clump = GWModelGetClump(MdlFlashB[0]);
    if (clump == nullptr) {
        state.SkipWithError("the flash model did not load");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 50; i++) {
            RpClump *clone = RpClumpClone(clump);
            benchmark::DoNotOptimize(clone);
            RpClumpDestroy(clone);
        }
    }
    state.SetItemsProcessed(50 * static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CloneDestroy_reference)->Name("Flipbook/fifty/reference");

}  // namespace
