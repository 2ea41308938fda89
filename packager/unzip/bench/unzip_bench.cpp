// Inflate and CRC-32 throughput of the engine against zlib on the same
// data: this program's own file (real machine code and tables) followed by
// generated text, deflated once by zlib at its default level.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "method_encoders.h"
#include "unzip_methods.h"

namespace {

const Bytes &plainData() {
    static const Bytes data = [] {
        Bytes d;
        if (FILE *f = std::fopen("/proc/self/exe", "rb")) {
            uint8_t buf[65536];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && d.size() < (8u << 20))
                d.insert(d.end(), buf, buf + n);
            std::fclose(f);
        }
        Bytes text = TextData(8u << 20, 77);
        d.insert(d.end(), text.begin(), text.end());
        return d;
    }();
    return data;
}

const Bytes &packedData() {
    static const Bytes packed = ZlibDeflateRaw(plainData(), 6);
    return packed;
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
    const Bytes &packed = packedData();
    Bytes out(plainData().size());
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
BENCHMARK(BM_InflateOurs)->Unit(benchmark::kMillisecond);

void BM_InflateZlib(benchmark::State &state) {
    const Bytes &packed = packedData();
    Bytes out(plainData().size());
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
BENCHMARK(BM_InflateZlib)->Unit(benchmark::kMillisecond);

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

BENCHMARK_MAIN();
