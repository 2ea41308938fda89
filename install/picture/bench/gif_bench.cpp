// LZW decoding of large still images, in megapixels a second, against
// giflib on the same data:
//   GifStill/<image>/ours     SetupGifDecodeStill into the picture
//   GifStill/<image>/giflib   DGifSlurp from memory
// Images: "smooth" (a gradient with light noise: long strings) and "noisy"
// (every pixel random: short strings, frequent clear codes).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gif_builder.h"
#include "gif_oracle_test_util.h"
#include "setup_picture.h"

namespace {

const uint32_t kWidth = 1024, kHeight = 768;

struct Image {
    std::string name;
    giftest::Bytes gif;
    std::vector<uint32_t> indices;
};

// The generator starts from a fixed seed, so both decoders and all runs see the same pixels.
Image makeImage(const char *name, bool noisy) {
    Image im;
    im.name = name;
    giftest::Bytes pixels;
    uint32_t s = 2024;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            s = s * 1664525u + 1013904223u;
            // Noisy pixels are the generator's top eight bits. Smooth ones rise by 1 every 5
            // columns and 7 rows, with 1 added when the top two bits are zero, about a quarter of
            // the time: x 10, y 14 gives 4 or 5.
            const uint32_t v = noisy ? (s >> 24) : ((x / 5 + y / 7) + ((s >> 30) == 0 ? 1 : 0)) & 0xFF;
            pixels.push_back((uint8_t)v);
        }
    }
    giftest::Builder b;
    b.header(kWidth, kHeight).descriptor(0, 0, kWidth, kHeight).data(8, giftest::packCodes(giftest::lzwCodes(pixels, 8, false)));
    b.trailer();
    im.gif = b.out;
    im.indices.assign(pixels.begin(), pixels.end());
    return im;
}

// Benchmarks keep pointers into this vector, so it must live on and never be resized.
const std::vector<Image> &images() {
    static const std::vector<Image> v = {makeImage("smooth", false), makeImage("noisy", true)};
    return v;
}

bool decodeOurs(const Image &im) {
    return SetupGifDecodeStill(im.gif.data(), im.gif.size()) == 1;
}

bool decodeGiflib(const Image &im) {
    return giforacle::decode(im.gif).ok;
}

void decodeStill(benchmark::State &state, const Image *im, bool (*decode)(const Image &)) {
    // Checked once outside the timed loop: giflib has to return the very pixels that were encoded.
    if (!decodeOurs(*im) || giforacle::decode(im->gif).frames.at(0).indices != im->indices) {
        state.SkipWithError("image does not decode");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(decode(*im));
    // One iteration counts as 1024 * 768 / 1e6, about 0.79 megapixels; kIsRate divides by the
    // time.
    state.counters["MPix/s"] = benchmark::Counter((double)kWidth * kHeight * (double)state.iterations() / 1e6,
                                                  benchmark::Counter::kIsRate);
    // The last decoded picture is still held in SetupPicture.
    SetupPictureFree();
}

// Initialising this constant registers the benchmarks before main runs.
const int kRegistered = [] {
    for (const Image &im : images()) {
        benchmark::RegisterBenchmark(("GifStill/" + im.name + "/ours").c_str(), decodeStill, &im, decodeOurs)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("GifStill/" + im.name + "/giflib").c_str(), decodeStill, &im, decodeGiflib)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

}  // namespace
