// Matrix product, normalising, bulk point transforms and the frame
// synchronisation pass.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "benchengine.h"
#include "mathtest.h"

namespace {

void ensureEngine() { kzbench::EnsureEngine(); }

// Turns about the axis (1, 2, 3), then shifts by (4, 5, 6). A local RwMatrix starts with undefined
// contents, so flags and state are cleared before any matrix call reads them.
RwMatrix rotation(RwReal angle) {
    RwMatrix m;
    m.flags = 0;
    m.state = 0;
    const RwV3d axis = {1.0f, 2.0f, 3.0f}, shift = {4.0f, 5.0f, 6.0f};
    RwMatrixRotate(&m, &axis, angle, rwCOMBINEOPREPLACE);
    RwMatrixTranslate(&m, &shift, rwCOMBINEOPAFTER);
    return m;
}

void BM_MatrixMultiply(benchmark::State &state) {
    ensureEngine();
    // Both matrices turn about the same axis, so the product is a net turn of -40 degrees plus a
    // shift, not an identity.
    const RwMatrix a = rotation(30.0f), b = rotation(-70.0f);
    RwMatrix out = a;
    for (auto _ : state) {
        RwMatrixMultiply(&out, &a, &b);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MatrixMultiply);

void BM_V3dNormalize(benchmark::State &state) {
    ensureEngine();
    // The vector starts with length 13. Only x changes between passes, so the input differs while
    // y and z keep the length away from zero.
    RwV3d v = {3.0f, -4.0f, 12.0f}, out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RwV3dNormalize(&out, &v));
        benchmark::DoNotOptimize(out);
        v.x += 1.0f;
    }
}
BENCHMARK(BM_V3dNormalize);

void BM_V3dTransformPoints(benchmark::State &state) {
    ensureEngine();
    const RwInt32 count = (RwInt32)state.range(0);
    std::vector<RwV3d> in((size_t)count), out((size_t)count);
    // A fixed seed gives each run the same points, which keeps timings comparable.
    std::mt19937 random(1);
    std::uniform_real_distribution<RwReal> coordinate(-100.0f, 100.0f);
    for (RwV3d &p : in) p = {coordinate(random), coordinate(random), coordinate(random)};
    const RwMatrix m = rotation(45.0f);
    for (auto _ : state) {
        RwV3dTransformPoints(out.data(), in.data(), count, &m);
        // Makes the compiler treat the output array as read, so the writes into it count as used.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * count);
}
BENCHMARK(BM_V3dTransformPoints)->Arg(1 << 20);

// A hierarchy of 512 frames (each node has up to four children) whose root
// moves every pass, so that every LTM is rebuilt and every object synced.
RwObjectHasFrame *noSync(RwObjectHasFrame *object) { return object; }

void BM_FrameSync512(benchmark::State &state) {
    ensureEngine();
    std::vector<RwFrame *> frames;
    std::vector<RwObjectHasFrame> objects(512);
    const RwV3d axis = {0.0f, 1.0f, 0.0f}, step = {0.5f, 0.0f, 0.0f};
    for (int i = 0; i < 512; i++) {
        RwFrame *frame = RwFrameCreate();
        RwFrameRotate(frame, &axis, 10.0f, rwCOMBINEOPREPLACE);
        RwFrameTranslate(frame, &step, rwCOMBINEOPAFTER);
        // Frame i hangs under frame (i - 1) / 4: frames 1 to 4 under the root, 5 to 8 under frame
        // 1, and 511 under frame 127.
        if (i > 0) RwFrameAddChild(frames[(size_t)(i - 1) / 4], frame);
        objects[(size_t)i] = RwObjectHasFrame{};
        objects[(size_t)i].sync = noSync;
        // The objects vector has its full size from the start, so no object moves in memory while
        // attached to a frame.
        rwObjectHasFrameSetFrame(&objects[(size_t)i], frame);
        frames.push_back(frame);
    }
    // Uses up the dirt left by building the hierarchy, so the first timed pass handles the root's
    // move alone.
    rwFrameSyncDirty();
    for (auto _ : state) {
        RwFrameRotate(frames[0], &axis, 1.0f, rwCOMBINEOPAFTER);
        rwFrameSyncDirty();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * 512);
    // Objects let go of their frames before the hierarchy is destroyed and before the vector frees
    // them.
    for (RwObjectHasFrame &object : objects) rwObjectHasFrameReleaseFrame(&object);
    RwFrameDestroyHierarchy(frames[0]);
}
BENCHMARK(BM_FrameSync512);

}  // namespace
