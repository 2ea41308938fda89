// The frustum sphere test, as the world's sector renderer calls it for every
// atomic of every frame, and the resources arena under the allocate-and-use
// churn of instancing.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "benchengine.h"
#include "camtest.h"
#include "rwresources.h"

namespace {

void engine() { kzbench::EnsureEngine(); }

// Spheres spread around a camera looking down +z, so that the test answers
// inside, boundary and outside in about equal shares.
std::vector<RwSphere> sphereCloud(size_t count) {
    std::mt19937 random(7);
    std::uniform_real_distribution<RwReal> lateral(-12, 12);
    std::uniform_real_distribution<RwReal> depth(-2, 14);
    std::uniform_real_distribution<RwReal> radius(0.1f, 2);
    std::vector<RwSphere> spheres(count);
    for (RwSphere &s : spheres) {
        s = RwSphere{{lateral(random), lateral(random), depth(random)}, radius(random)};
    }
    return spheres;
}

void BM_FrustumTestSphere(benchmark::State &state) {
    engine();
    RwFrame *frame = RwFrameCreate();
    RwCamera *camera = RwCameraCreate();
    RwCameraSetFrame(camera, frame);
    if (state.range(0) == rwPARALLEL) {
        RwCameraSetProjection(camera, rwPARALLEL);
    }
    rwFrameSyncDirty();
    const std::vector<RwSphere> spheres = sphereCloud(1024);
    for (auto _ : state) {
        RwInt32 inside = 0;
        for (const RwSphere &s : spheres) {
            inside += RwCameraFrustumTestSphere(camera, &s);
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)spheres.size());
    RwCameraDestroy(camera);
    RwFrameDestroy(frame);
}
BENCHMARK(BM_FrustumTestSphere)->Arg(rwPERSPECTIVE)->Arg(rwPARALLEL);

// A frame's worth of instancing: each owner uses its entry when it still
// has one and allocates it again when the arena discarded it. The arena
// holds about range(0) percent of what the owners need, so discarding and
// re-allocating go on every frame below 100.
void BM_ArenaChurn(benchmark::State &state) {
    engine();
    struct Owner {
        RwResEntry *entry = nullptr;
    };
    const RwInt32 owners = 512;
    const RwInt32 entrySize = 4096;
    std::vector<Owner> scene(owners);
    RwResourcesSetArenaSize((RwInt32)(state.range(0) * owners * entrySize / 100));
    for (auto _ : state) {
        for (Owner &o : scene) {
            if (o.entry != nullptr) {
                RwResourcesUseResEntry(o.entry);
            } else {
                RwResourcesAllocateResEntry(&o, &o.entry, entrySize, nullptr);
            }
        }
        rwResourcesPurge();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * owners);
    RwResourcesEmptyArena();
}
BENCHMARK(BM_ArenaChurn)->Arg(50)->Arg(100)->Arg(200);

}  // namespace
