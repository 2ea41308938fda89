// Texture upload and software blits over memory levels, each against the
// plainest loop doing the same bytes' worth of work in the same run:
//   Upload/256x256/ours       the image into a 565 mip chain (pixels: the top level's)
//   Upload/256x256/reference  packing the image's pixels into 565 words once
//   Blit/640x480/ours         a masked 320 x 240 -> 640 x 480 stretch, 16-bit
//   Blit/640x480/reference    memcpy of the 640 x 480 16-bit target's bytes
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "coretest.h"
#include "d3dblit.h"
#include "d3dimage.h"
#include "d3dlevel.h"

namespace {

// Five bits of red, six of green and five of blue, with no alpha mask; Upload_reference packs its
// words to this same layout.
const RwD3DPixelFormat format565 = {0, 0, 16, 0xF800, 0x07E0, 0x001F, 0};

// The extension sits in the same block as its raster, so one fixed offset, set in Core, leads from
// any raster here to its driver data.
struct Record {
    RwRaster raster;
    RwD3DRasterExt ext;
};

// A raster on memory levels, for the length of one benchmark.
struct BenchRaster {
    Record record = {};
    RwD3DRasterFormat format = {1, 32, format565};
    RwD3DMemoryLevel *top;
    BenchRaster(RwInt32 width, RwInt32 height, RwInt32 levels) {
        top = _rwD3DMemoryLevelsCreate(width, height, 16, levels, FALSE);
        // A raster with a null parent counts as the engine's empty raster, and
        // _rwD3DSetRasterContext would then clear the target instead of setting it. This pointer
        // and rasFormat point into the object itself, so a BenchRaster must not be copied or
        // moved.
        record.raster.parent = &record.raster;
        record.raster.width = width;
        record.raster.height = height;
        record.raster.depth = 16;
        record.raster.cType = rwRASTERTYPETEXTURE;
        record.raster.cPixelFormat = (RwUInt8)(0x02 | (levels > 1 ? 0x80 : 0));
        record.ext.ddSurface = rwD3DMemorySurface(top);
        record.ext.rasFormat = &format;
    }
    ~BenchRaster() { _rwD3DMemoryLevelsDestroy(top); }
};

// Must be declared before any BenchRaster: locals are destroyed in reverse order, so the levels
// are released before the core shuts down.
struct Core {
    Core() {
        kztest::CoreInit();
        d3dRasterExtOffset = (RwInt32)offsetof(Record, ext);
        _rwD3DSetSurfaceOps(&_rwD3DMemorySurfaceOps);
    }
    ~Core() { kztest::CoreShutdown(); }
};

// The casts wrap modulo 256, so the pattern is the same on every run: pixel 300 gets red 2100 -
// 2048 = 52, green 37 and blue 3900 - 3840 = 60.
std::vector<RwRGBA> testImage(RwInt32 width, RwInt32 height) {
    std::vector<RwRGBA> pixels((size_t)width * (size_t)height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = RwRGBA{(RwUInt8)(i * 7), (RwUInt8)(i >> 3), (RwUInt8)(i * 13), 255};
    }
    return pixels;
}

void Upload_ours(benchmark::State &state) {
    Core core;
    std::vector<RwRGBA> pixels = testImage(256, 256);
    // The stride is 256 pixels of 4 bytes, 1024. The image only borrows the vector's storage, so
    // the vector must outlive the loop.
    RwImage image = {0, 256, 256, 32, 1024, (RwUInt8 *)pixels.data(), nullptr, 0};
    // Nine levels take 256 down to 1: 256, 128, 64, 32, 16, 8, 4, 2, 1.
    BenchRaster raster(256, 256, 9);
    for (auto _ : state) {
        // Without this check a refused upload would be timed as a very fast one.
        if (!_rwD3DRasterSetImage(&raster.record.raster, &image, 0)) state.SkipWithError("refused");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * 256 * 256);
}

void Upload_reference(benchmark::State &state) {
    std::vector<RwRGBA> pixels = testImage(256, 256);
    std::vector<RwUInt16> words(pixels.size());
    for (auto _ : state) {
        for (size_t i = 0; i < pixels.size(); ++i) {
            const RwRGBA &c = pixels[i];
            // Red 255, green 128 and blue 8 become 0xF800 | 0x0400 | 0x0001 = 0xFC01.
            words[i] = (RwUInt16)((c.red >> 3) << 11 | (c.green >> 2) << 5 | c.blue >> 3);
        }
        // Lets the buffer's address escape, so that the clobber below forces the stores to be
        // made.
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * 256 * 256);
}

void Blit_ours(benchmark::State &state) {
    Core core;
    BenchRaster target(640, 480, 1);
    BenchRaster sprite(320, 240, 1);
    // Sized by the pitch, so any row padding is filled too. No word is 0, the value a masked copy
    // leaves out when the display has no alpha.
    std::memset(sprite.top->level.pixels, 0x5A, (size_t)sprite.top->level.pitch * 240);
    _rwD3DSetRasterContext(nullptr, &target.record.raster, 0);
    // Equal to the target's clip, so nothing is cut; at twice the sprite's size, each source pixel
    // covers 2 x 2 target pixels.
    const RwRect rect = {0, 0, 640, 480};
    for (auto _ : state) {
        _rwD3DRasterRenderScaled(&sprite.record.raster, (void *)&rect, 0);
        benchmark::ClobberMemory();
    }
    // The global context still points at the local target raster, which is destroyed when this
    // function returns.
    d3dRasterContext = RwD3DRasterContext{};
    state.SetBytesProcessed((int64_t)state.iterations() * 640 * 480 * 2);
}

void Blit_reference(benchmark::State &state) {
    std::vector<RwUInt8> from(640 * 480 * 2, 0x5A), to(640 * 480 * 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * 640 * 480 * 2);
}

}  // namespace

BENCHMARK(Upload_ours)->Name("Upload/256x256/ours");
BENCHMARK(Upload_reference)->Name("Upload/256x256/reference");
BENCHMARK(Blit_ours)->Name("Blit/640x480/ours");
BENCHMARK(Blit_reference)->Name("Blit/640x480/reference");
