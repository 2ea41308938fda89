// Writing to a memory stream in chunk-header-sized pieces, where the
// block grows by 512 bytes at a time, against large pieces that grow it
// once per write.
#include <benchmark/benchmark.h>

#include <vector>

#include "streamtest.h"

namespace {

// The stream module open in an instance of its own while a benchmark runs;
// the instance current before is made current again afterwards, so that the
// other benchmarks of this program keep theirs (no module can register
// while their instances are open).
class StreamInstance {
public:
    StreamInstance() {
        if (_rwEngineCurrent == nullptr) kztest::CoreInit();
        previous_ = _rwEngineCurrent;
        memory_.resize((size_t)(rwENGINEINSTANCEBASESIZE + rwSTREAMGLOBALSSIZE + 7) / 8);
        instance_ = (RwEngineInstance *)(void *)memory_.data();
        *instance_ = *previous_;
        _rwEngineCurrent = instance_;
        open_ = _rwStreamModuleOpen(instance_, rwENGINEINSTANCEBASESIZE, rwSTREAMGLOBALSSIZE) !=
                nullptr;
    }
    ~StreamInstance() {
        if (open_) _rwStreamModuleClose(instance_, rwENGINEINSTANCEBASESIZE, rwSTREAMGLOBALSSIZE);
        _rwEngineCurrent = previous_;
    }
    bool Open() const { return open_; }

private:
    std::vector<RwUInt64> memory_;  // 8-byte aligned
    RwEngineInstance *previous_ = nullptr;
    RwEngineInstance *instance_ = nullptr;
    bool open_ = false;
};

const RwUInt32 megabyte = 1 << 20;

// One megabyte written in pieces of state.range(0) bytes, block handed back
// and freed.
void BM_MemoryStreamWrite(benchmark::State &state) {
    StreamInstance streams;
    if (!streams.Open()) {
        state.SkipWithError("the stream module did not open");
        return;
    }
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
