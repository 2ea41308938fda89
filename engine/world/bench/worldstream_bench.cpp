// Loading a world as the game does when a court is chosen: a world of
// 20,000 polygons read from a memory stream, its meshes taken from the
// file or built by the unlock, against merely reading the file's bytes.
#include <benchmark/benchmark.h>

#include "worldbenchengine.h"

#include "worldstreamtest.h"

namespace {

void quietHandler(RwDebugType, const RwChar *) {}

// 200 sectors of 10 x 10 quads: 20,000 polygons.
const RwInt32 rowSectors = 200;
const RwInt32 patchSide = 10;

// The world file with and without its sectors' mesh data, made once on the
// shared engine.
struct Court {
    std::string withMeshes;
    std::string withoutMeshes;
    Court() {
        kzbench::EnsureWorldEngine();
        RwDebugSetHandler(quietHandler);
        RpWorld *world = kztest::MakeRowWorld(rowSectors, patchSide);
        withMeshes = kztest::WriteWorld(world);
        // A locked world has no meshes to store; the reader's unlock builds
        // them.
        rpWorldLock(world);
        withoutMeshes = kztest::WriteWorld(world);
        RpWorldDestroy(world);
    }
};

Court &court() {
    static Court once;
    return once;
}

const std::string &worldFile(const benchmark::State &state) {
    return state.range(0) == 0 ? court().withMeshes : court().withoutMeshes;
}

void BM_WorldRead(benchmark::State &state) {
    const std::string &bytes = worldFile(state);
    for (auto _ : state) {
        RpWorld *world = kztest::ReadWorld(bytes);
        if (world == nullptr) {
            state.SkipWithError("the world did not read");
            break;
        }
        benchmark::DoNotOptimize(world);
        RpWorldDestroy(world);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_WorldRead)->ArgName("unlockBuildsMeshes")->Arg(0)->Arg(1);

// The floor under BM_WorldRead: the same bytes copied out of a memory
// stream.
void BM_WorldFileBytes(benchmark::State &state) {
    const std::string &bytes = worldFile(state);
    std::string buffer(bytes.size(), '\0');
    for (auto _ : state) {
        RwMemoryBlock block = {(RwUInt8 *)bytes.data(), (RwUInt32)bytes.size()};
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
        benchmark::DoNotOptimize(RwStreamRead(stream, buffer.data(), (RwUInt32)buffer.size()));
        RwStreamClose(stream, nullptr);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_WorldFileBytes)->ArgName("unlockBuildsMeshes")->Arg(0)->Arg(1);

}  // namespace

