// Fifty flipbook effects that change frame on every step (each change
// destroys the object and clones the next model), beside the engine's own
// clone and destroy of the same model fifty times.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "gametest.h"
#include "gwheadless.h"
#include "match.h"
#include "matchlater.h"

namespace {

void quietHandler(RwDebugType, const RwChar *) {}

// The program started headless once in a scratch folder with a blank world
// and the sample clump as every frame of the flash flipbook.
GWModelId ensureWorld()
{
    static GWModelId model = -1;
    if (model >= 0)
        return model;
    if (!GWHeadlessStart(nullptr, nullptr))
        std::abort();
    RwDebugSetHandler(quietHandler);
    static gametest::ScratchFolder folder;
    folder.Write("models/blank.bsp", gametest::WorldFileBytes());
    folder.Write("models/sample.dff", gametest::ClumpFileBytes());
    DataCourtDefaults();
    AssetFreeCourt();
    model = GWModelLoad("models\\sample.dff");
    if (model < 0)
        std::abort();
    MdlFlashB[0] = MdlFlashB[1] = model;
    return model;
}

void BM_Flipbooks_ours(benchmark::State &state)
{
    ensureWorld();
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
}
BENCHMARK(BM_Flipbooks_ours)->Name("Flipbook/fifty/ours");

void BM_CloneDestroy_reference(benchmark::State &state)
{
    GWModelId model = ensureWorld();
    RpClump *clump = GWModelTable[model].clump;
    for (auto _ : state) {
        for (int i = 0; i < 50; i++) {
            RpClump *clone = RpClumpClone(clump);
            benchmark::DoNotOptimize(clone);
            RpClumpDestroy(clone);
        }
    }
}
BENCHMARK(BM_CloneDestroy_reference)->Name("Flipbook/fifty/reference");

}  // namespace
