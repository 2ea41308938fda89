// Writing to a memory stream in chunk-header-sized pieces, where the
// block grows by 512 bytes at a time, against large pieces that grow it
// once per write.
#include <benchmark/benchmark.h>

#include <vector>

#include "benchengine.h"

namespace {

const RwUInt32 megabyte = 1 << 20;

// One megabyte written in pieces of state.range(0) bytes, block handed back
// and freed.
void BM_MemoryStreamWrite(benchmark::State &state) {
    kzbench::EnsureEngine();
    const RwUInt32 piece = (RwUInt32)state.range(0);
    std::vector<RwUInt8> bytes(piece, 0x5A);
    for (auto _ : state) {
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        for (RwUInt32 written = 0; written < megabyte; written += piece) {
            RwStreamWrite(stream, bytes.data(), piece);
        }
        RwMemoryBlock block;
        RwStreamClose(stream, &block);
        benchmark::DoNotOptimize(block.start);
        RwFree(block.start);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * megabyte);
}

BENCHMARK(BM_MemoryStreamWrite)->Arg(12)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
