// One flipbook frame change: an object of a 500-triangle model destroyed
// and created again through the object table (clone, placement at the
// world's origin, world add and remove), beside RpClumpClone and
// RpClumpDestroy of the same clump, the floor any object table pays.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "gwheadless.h"
#include "scenetest.h"

namespace {

constexpr RwInt32 triangles = 500;

void quietHandler(RwDebugType, const RwChar *) {}

// The program started headless once, with the model in the table.
GWModelId ensureModel() {
    static GWModelId model = -1;
    if (model >= 0) return model;
    if (!GWHeadlessStart(nullptr, nullptr)) std::abort();
    RwDebugSetHandler(quietHandler);
    RpGeometry *geometry = kztest::MakeStrip(triangles + 2, triangles, rpGEOMETRYNORMALS);
    RpClump *clump = RpClumpCreate();
    RwFrame *frame = RwFrameCreate();
    RpAtomic *atomic = RpAtomicCreate();
    if (geometry == nullptr || clump == nullptr || frame == nullptr || atomic == nullptr) std::abort();
    RpClumpSetFrame(clump, frame);
    RpAtomicSetFrame(atomic, frame);
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpGeometryDestroy(geometry);
    RpClumpAddAtomic(clump, atomic);
    GWModelTable[0].clump = clump;
    model = 0;
    return model;
}

void BM_FlipbookFrame_ours(benchmark::State &state) {
    GWModelId model = ensureModel();
    GWObjId object = GWObjCreate(model);
    for (auto _ : state) {
        GWObjDestroy(object);
        object = GWObjCreate(model);
        benchmark::DoNotOptimize(object);
    }
    state.SetItemsProcessed((int64_t)state.iterations());
    GWObjDestroy(object);
}
BENCHMARK(BM_FlipbookFrame_ours)->Name("ObjCycle/500tri/ours");

void BM_FlipbookFrame_clone(benchmark::State &state) {
    RpClump *source = GWModelGetClump(ensureModel());
    RpClump *clone = RpClumpClone(source);
    for (auto _ : state) {
        RpClumpDestroy(clone);
        clone = RpClumpClone(source);
        benchmark::DoNotOptimize(clone);
    }
    state.SetItemsProcessed((int64_t)state.iterations());
    RpClumpDestroy(clone);
}
BENCHMARK(BM_FlipbookFrame_clone)->Name("ObjCycle/500tri/clone");

}  // namespace
