// Worlds at the size of a court: a camera's sync and a world render over a
// 300-sector world with 100 atomics placed in it, as every frame of the
// game does, and re-tying 100 atomics that move every frame.
#include <benchmark/benchmark.h>

#include "worldbenchengine.h"

#include "worldobjtest.h"

namespace {

void quietHandler(RwDebugType, const RwChar *) {}

void *countAtomic(void *object) {
    static RpAtomicPipeRecord record;
    record.atomic = (RpAtomic *)object;
    return &record;
}

void *sectorEntry(void *object) {
    RpWorldSector *sector = (RpWorldSector *)object;
    if (sector->repEntry == nullptr) RwResourcesAllocateResEntry(sector, &sector->repEntry, 0, nullptr);
    return sector->repEntry;
}

void ignoreLight(void *, const RpLight *, const RwMatrix *, RwReal, const RwSurfaceProperties *) {}

// On the shared engine: a world of 20 x 15 sectors over 60 x 45
// units with 100 small atomics spread over it, and a camera above one end
// that sees most of it.
struct Court {
    RpWorld *world = nullptr;
    RwCamera *camera = nullptr;
    std::vector<RpClump *> clumps;

    Court() {
        kzbench::EnsureWorldEngine();
        RwDebugSetHandler(quietHandler);
        RpAtomicGetRenderPipeline()->fpInstance = countAtomic;
        RpAtomicGetRenderPipeline()->fpApplyLight = reinterpret_cast<RwPipeApplyLightFn>(
            reinterpret_cast<void (*)(void)>(ignoreLight));
        RpWorldGetRenderPipeline()->fpInstance = sectorEntry;
        RpWorldGetRenderPipeline()->fpApplyLight = RpAtomicGetRenderPipeline()->fpApplyLight;
        const RwInt32 cells[3] = {20, 1, 15};
        world = kztest::MakeGridWorld({0, 0, 0}, {60, 4, 45}, cells);
        const RwV3d &origin = world->worldOrigin;
        for (int i = 0; i < 100; ++i) {
            const RwV3d at = {origin.x + 3.0f + (RwReal)(i % 10) * 5.7f, origin.y + 1.0f,
                              origin.z + 2.0f + (RwReal)(i / 10) * 4.3f};
            RpClump *clump = RpClumpCreateSpace(&at, 0.8f);
            RpWorldAddClump(world, clump);
            clumps.push_back(clump);
        }
        RpLight *ambient = RpLightCreate(rpLIGHTAMBIENT);
        RpWorldAddLight(world, ambient);
        camera = RwCameraCreate();
        RwFrame *frame = RwFrameCreate();
        RwMatrix *matrix = RwFrameGetMatrix(frame);
        matrix->right = {1, 0, 0};
        matrix->up = {0, 0.8f, 0.6f};
        matrix->at = {0, -0.6f, 0.8f};
        matrix->pos = {origin.x + 30.0f, origin.y + 25.0f, origin.z - 10.0f};
        RwMatrixUpdate(matrix);
        RwCameraSetFrame(camera, frame);
        RwCameraSetRaster(camera, RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA));
        RwCameraSetFarClipPlane(camera, 200.0f);
        RpWorldAddCamera(world, camera);
        rwFrameSyncDirty();
    }
};

Court &court() {
    static Court once;
    return once;
}

void BM_WorldCameraSyncAndRender(benchmark::State &state) {
    Court &c = court();
    RwFrame *frame = RwCameraGetFrame(c.camera);
    for (auto _ : state) {
        RwFrameUpdateObjects(frame);
        RwCameraBeginUpdate(c.camera);
        RpWorldRender(c.world);
        RwCameraEndUpdate(c.camera);
    }
    state.counters["sectors"] = (double)kztest::FrustumSectors(c.camera).size();
}
BENCHMARK(BM_WorldCameraSyncAndRender);

void BM_WorldRetieMovingAtomics(benchmark::State &state) {
    Court &c = court();
    RwReal step = 0.5f;
    for (auto _ : state) {
        const RwV3d shift = {step, 0.0f, 0.0f};
        for (RpClump *clump : c.clumps) RwFrameTranslate(RpClumpGetFrame(clump), &shift, rwCOMBINEOPAFTER);
        rwFrameSyncDirty();
        step = -step;
    }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)c.clumps.size());
}
BENCHMARK(BM_WorldRetieMovingAtomics);

}  // namespace
