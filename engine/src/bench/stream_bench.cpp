// Writing to a memory stream in chunk-header-sized pieces against large
// pieces, and the cost of small pieces as the total grows: the block at
// least doubles when it grows, so the time per byte stays flat (the
// complexity fit is linear).
#include <benchmark/benchmark.h>

#include <vector>

#include "benchengine.h"

namespace {

const RwUInt32 megabyte = 1 << 20;

// `total` bytes written in pieces of `piece` bytes, block handed back and
// freed.
void writeInPieces(RwUInt32 total, RwUInt32 piece, const std::vector<RwUInt8> &bytes) {
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    for (RwUInt32 written = 0; written < total; written += piece) {
        RwStreamWrite(stream, bytes.data(), piece);
    }
    RwMemoryBlock block;
    RwStreamClose(stream, &block);
    benchmark::DoNotOptimize(block.start);
    RwFree(block.start);
}

// One megabyte in pieces of state.range(0) bytes.
void BM_MemoryStreamWrite(benchmark::State &state) {
    kzbench::EnsureEngine();
    const RwUInt32 piece = (RwUInt32)state.range(0);
    std::vector<RwUInt8> bytes(piece, 0x5A);
    for (auto _ : state) writeInPieces(megabyte, piece, bytes);
    state.SetBytesProcessed((int64_t)state.iterations() * megabyte);
}

BENCHMARK(BM_MemoryStreamWrite)->Arg(12)->Arg(4096)->Unit(benchmark::kMillisecond);

// state.range(0) bytes in 12-byte pieces.
void BM_MemoryStreamWriteGrowing(benchmark::State &state) {
    kzbench::EnsureEngine();
    const RwUInt32 total = (RwUInt32)state.range(0);
    std::vector<RwUInt8> bytes(12, 0x5A);
    for (auto _ : state) writeInPieces(total, 12, bytes);
    state.SetComplexityN(total);
    state.SetBytesProcessed((int64_t)state.iterations() * total);
}

BENCHMARK(BM_MemoryStreamWriteGrowing)
    ->RangeMultiplier(4)
    ->Range(256 << 10, 16 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
