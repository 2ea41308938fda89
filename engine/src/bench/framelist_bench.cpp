// Reading a frame list chunk that stores one chain as deep as its frame
// count (each frame's parent is the one before it), and writing such a
// chain, and a fan of frames under one root, into a memory stream. The time
// per frame stays flat as the count grows (the complexity fits are linear).
#include <benchmark/benchmark.h>

#include <string>

#include "benchengine.h"
#include "rwchunk.h"
#include "rwframelist.h"
#include "streamtest.h"

namespace {

// The frame list chunk of a chain of `count` frames, each with an empty
// extension chunk.
std::string chainChunk(RwInt32 count) {
    std::string records = kztest::StoredWord((RwUInt32)count);
    for (RwInt32 i = 0; i < count; ++i) {
        const RwUInt32 one = 0x3F800000u;
        const RwUInt32 rows[12] = {one, 0, 0, 0, one, 0, 0, 0, one, one, 0, 0};
        for (RwUInt32 word : rows) records += kztest::StoredWord(word);
        records += kztest::StoredWord((RwUInt32)(i - 1)) + kztest::StoredWord(0);
    }
    std::string inner = kztest::Chunk(rwCHUNK_STRUCT, records);
    for (RwInt32 i = 0; i < count; ++i) inner += kztest::ChunkHeader(rwCHUNK_EXTENSION, 0);
    return kztest::Chunk(rwCHUNK_FRAMELIST, inner);
}

void BM_FrameListReadChain(benchmark::State &state) {
    kzbench::EnsureEngine();
    const RwInt32 count = (RwInt32)state.range(0);
    const std::string bytes = chainChunk(count);
    for (auto _ : state) {
        RwMemoryBlock block = {(RwUInt8 *)bytes.data(), (RwUInt32)bytes.size()};
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
        rwFrameList list;
        if (!RwStreamFindChunk(stream, rwCHUNK_FRAMELIST, nullptr, nullptr) ||
            rwFrameListStreamRead(stream, &list) == nullptr) {
            state.SkipWithError("the chain did not read");
            RwStreamClose(stream, nullptr);
            break;
        }
        RwStreamClose(stream, nullptr);
        state.PauseTiming();
        RwFrameDestroyHierarchy(list.frameArray[0]);
        rwFrameListDeinitialize(&list);
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed((int64_t)state.iterations() * count);
}

BENCHMARK(BM_FrameListReadChain)
    ->RangeMultiplier(2)
    ->Range(1000, 32000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// A frame list of `count` frames, as a chain (`deep`) or all children of
// one root, written to a memory stream and the block freed.
void frameListWrite(benchmark::State &state, bool deep) {
    kzbench::EnsureEngine();
    const RwInt32 count = (RwInt32)state.range(0);
    RwFrame *root = RwFrameCreate();
    RwFrame *last = root;
    for (RwInt32 i = 1; i < count; ++i) {
        RwFrame *frame = RwFrameCreate();
        RwFrameAddChild(deep ? last : root, frame);
        last = frame;
    }
    rwFrameList list;
    if (rwFrameListInitialize(&list, root) == nullptr) {
        state.SkipWithError("the list was not made");
        return;
    }
    for (auto _ : state) {
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        if (rwFrameListStreamWrite(&list, stream) == nullptr) {
            state.SkipWithError("the list was not written");
        }
        RwMemoryBlock block = {nullptr, 0};
        RwStreamClose(stream, &block);
        RwFree(block.start);
    }
    rwFrameListDeinitialize(&list);
    RwFrameDestroyHierarchy(root);
    state.SetComplexityN(count);
    state.SetItemsProcessed((int64_t)state.iterations() * count);
}

void BM_FrameListWriteChain(benchmark::State &state) { frameListWrite(state, true); }
void BM_FrameListWriteFan(benchmark::State &state) { frameListWrite(state, false); }

BENCHMARK(BM_FrameListWriteChain)
    ->RangeMultiplier(2)
    ->Range(1000, 32000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameListWriteFan)
    ->RangeMultiplier(2)
    ->Range(1000, 32000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
