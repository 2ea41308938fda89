// Loading a model from a memory stream, as the game does for every model it
// opens, and cloning it, as the game does for every object it places; both
// at the size of the test model and of a model of many triangles.
#include <benchmark/benchmark.h>

#include "worldbenchengine.h"

#include "scenetest.h"

namespace {

void quietHandler(RwDebugType, const RwChar *) {}

// The model files the benchmarks read, made once on the shared engine.
struct Scene {
    std::string small;
    std::string large;
    Scene() {
        kzbench::EnsureWorldEngine();
        RwDebugSetHandler(quietHandler);
        RpClump *model = kztest::MakeModel(nullptr);
        small = kztest::WriteClump(model);
        RpClumpDestroy(model);
        RpClump *big = RpClumpCreate();
        RpClumpSetFrame(big, RwFrameCreate());
        for (int i = 0; i < 4; ++i) {
            RpGeometry *geometry =
                kztest::MakeStrip(2000, 3000, rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED);
            RpAtomic *atomic = RpAtomicCreate();
            RpAtomicSetGeometry(atomic, geometry, 0);
            RpAtomicSetFrame(atomic, RpClumpGetFrame(big));
            RpClumpAddAtomic(big, atomic);
            RpGeometryDestroy(geometry);
        }
        large = kztest::WriteClump(big);
        RpClumpDestroy(big);
    }
};

Scene &scene() {
    static Scene once;
    return once;
}

const std::string &model(const benchmark::State &state) {
    return state.range(0) == 0 ? scene().small : scene().large;
}

void BM_ClumpLoad(benchmark::State &state) {
    const std::string &bytes = model(state);
    for (auto _ : state) {
        RpClump *clump = kztest::ReadClump(bytes);
        benchmark::DoNotOptimize(clump);
        RpClumpDestroy(clump);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_ClumpLoad)->Arg(0)->Arg(1);

void BM_ClumpClone(benchmark::State &state) {
    RpClump *clump = kztest::ReadClump(model(state));
    for (auto _ : state) {
        RpClump *clone = RpClumpClone(clump);
        benchmark::DoNotOptimize(clone);
        RpClumpDestroy(clone);
    }
    RpClumpDestroy(clump);
}
BENCHMARK(BM_ClumpClone)->Arg(0)->Arg(1);

}  // namespace

// The one main of the world plugin's benchmark program.
