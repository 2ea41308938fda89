// Inflate and CRC-32 throughput of the engine against zlib on the same
// data, deflated once by zlib at its default level.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "method_encoders.h"
#include "unzip_methods.h"

namespace {

// Set 0: the program file followed by 8 MB of generated text; set 1: the
// program file alone (machine code and tables, harder to decode).
const Bytes &plainData(int set = 0) {
    static const Bytes exe = [] {
        Bytes d;
        if (FILE *f = std::fopen("/proc/self/exe", "rb")) {
            uint8_t buf[65536];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && d.size() < (8u << 20))
                d.insert(d.end(), buf, buf + n);
            std::fclose(f);
        }
        return d;
    }();
    static const Bytes mixed = [] {
        Bytes d = exe;
        Bytes text = TextData(8u << 20, 77);
        d.insert(d.end(), text.begin(), text.end());
        return d;
    }();
    return set == 0 ? mixed : exe;
}

const Bytes &packedData(int set) {
    static const Bytes packed[2] = {ZlibDeflateRaw(plainData(0), 6), ZlibDeflateRaw(plainData(1), 6)};
    return packed[set];
}

struct CopySink {
    uint8_t *dst;
    size_t pos;
};

int copyWrite(void *user, const uint8_t *data, size_t count) {
    auto *s = static_cast<CopySink *>(user);
    std::memcpy(s->dst + s->pos, data, count);
    s->pos += count;
    return 0;
}

void BM_InflateOurs(benchmark::State &state) {
    const int set = static_cast<int>(state.range(0));
    const Bytes &packed = packedData(set);
    Bytes out(plainData(set).size());
    auto work = std::make_unique<UnzipMethodWork>();
    for (auto _ : state) {
        UnzipInput in;
        UnzipInputFromMemory(&in, packed.data(), packed.size());
        CopySink cs{out.data(), 0};
        UnzipSink sink{copyWrite, &cs};
        if (UnzipInflate(&in, &sink, work.get()) != 0 || cs.pos != out.size()) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_InflateOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_InflateZlib(benchmark::State &state) {
    const int set = static_cast<int>(state.range(0));
    const Bytes &packed = packedData(set);
    Bytes out(plainData(set).size());
    for (auto _ : state) {
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = const_cast<Bytef *>(packed.data());
        z.avail_in = static_cast<uInt>(packed.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("zlib failed");
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_InflateZlib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Crc32Ours(benchmark::State &state) {
    const Bytes &data = plainData();
    for (auto _ : state) benchmark::DoNotOptimize(UnzipCrcUpdate(0xFFFFFFFFu, data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Crc32Ours)->Unit(benchmark::kMillisecond);

void BM_Crc32Zlib(benchmark::State &state) {
    const Bytes &data = plainData();
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Crc32Zlib)->Unit(benchmark::kMillisecond);

}  // namespace

