// Driver rasters on memory levels for the texture tests: a raster record
// with the driver's extension after it, its format record and a chain of
// memory levels standing for its surface.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "coretest.h"
#include "d3dlevel.h"

namespace kztest {

// Gives the texture tests images and rasters whose pixels lie in memory that a test can read and
// write directly. LevelRaster ties a raster record, its extension and a format record to a chain
// of memory levels laid out by one of the pixel formats below. The driver finds the extension
// through d3dRasterExtOffset and works on the surface through the installed surface operations, so
// LevelTest sets both before a test body runs and puts them back afterwards. TestImage supplies
// true-colour or palettised images with their own storage.
const RwD3DPixelFormat kFormat565 = {0, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
const RwD3DPixelFormat kFormat1555 = {rwD3DPFALPHAPIXELS, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
const RwD3DPixelFormat kFormat4444 = {rwD3DPFALPHAPIXELS, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
const RwD3DPixelFormat kFormat888 = {0, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0};
const RwD3DPixelFormat kFormat8888 = {rwD3DPFALPHAPIXELS, 0, 32, 0xFF0000, 0xFF00, 0xFF,
                                      0xFF000000};
const RwD3DPixelFormat kFormatPal8 = {0x20, 0, 8, 0, 0, 0, 0};

// The extension has to sit in the same record as the raster: LevelTest publishes its offset here
// as d3dRasterExtOffset, which leads from an RwRaster pointer to the extension.
struct LevelRasterRecord {
    RwRaster raster;
    RwD3DRasterExt ext;
};

// One raster on memory levels. The levels are `width` x `height` down,
// `levels` of them; the raster is mip-mapped when `levels` is above 1.
class LevelRaster {
public:
    // `formatByte` becomes cPixelFormat, with 0x80 added for a mip-mapped raster: 0x02 with three
    // levels gives 0x82, with one level 0x02.
    LevelRaster(RwInt32 width, RwInt32 height, const RwD3DPixelFormat &format, RwInt32 levels = 1,
                RwUInt8 formatByte = 0) {
        record_ = LevelRasterRecord{};
        format_ = RwD3DRasterFormat{1, 32, format};
        top_ = _rwD3DMemoryLevelsCreate(width, height, (RwInt32)format.bitCount, levels, FALSE);
        EXPECT_NE(top_, nullptr);
        RwRaster &r = record_.raster;
        // In RenderWare a raster that is its own parent is a whole raster, not a part of another.
        r.parent = &r;
        r.width = width;
        r.height = height;
        r.depth = (RwInt32)format.bitCount;
        r.cType = rwRASTERTYPETEXTURE;
        r.cPixelFormat = (RwUInt8)(formatByte | (levels > 1 ? 0x80 : 0));
        record_.ext.ddSurface = rwD3DMemorySurface(top_);
        // The extension points into this object, which must stay in place while the raster is in
        // use.
        record_.ext.rasFormat = &format_;
    }
    ~LevelRaster() { _rwD3DMemoryLevelsDestroy(top_); }
    // A copy would destroy the same levels twice, and its extension would still point at the first
    // object's format.
    LevelRaster(const LevelRaster &) = delete;
    LevelRaster &operator=(const LevelRaster &) = delete;

    RwRaster *raster() { return &record_.raster; }
    RwD3DRasterExt *ext() { return &record_.ext; }
    // Walks down from the top level. An index past the end gives nullptr, and pixel() and
    // setPixel() use the result directly, so they need an index below the level count.
    RwD3DMemoryLevel *level(int index) {
        RwD3DMemoryLevel *l = top_;
        for (int i = 0; i < index && l != nullptr; ++i) l = l->next;
        return l;
    }
    // Pixel (x, y) of level `index`.
    RwUInt32 pixel(int index, RwInt32 x, RwInt32 y) {
        RwD3DMemoryLevel *l = level(index);
        return _rwD3DLoadPixel(l->level.pixels + (ptrdiff_t)y * l->level.pitch +
                                   (ptrdiff_t)x * l->bytesPerPixel,
                               l->bytesPerPixel);
    }
    void setPixel(int index, RwInt32 x, RwInt32 y, RwUInt32 value) {
        RwD3DMemoryLevel *l = level(index);
        _rwD3DStorePixel(l->level.pixels + (ptrdiff_t)y * l->level.pitch +
                             (ptrdiff_t)x * l->bytesPerPixel,
                         l->bytesPerPixel, value);
    }
    // Fills every byte of every level with `byte`.
    void fill(RwUInt8 byte) {
        for (RwD3DMemoryLevel *l = top_; l != nullptr; l = l->next) {
            // Pitch times height also covers any padding at the row ends.
            std::memset(l->level.pixels, byte, (size_t)l->level.pitch * (size_t)l->level.height);
        }
    }

private:
    LevelRasterRecord record_;
    RwD3DRasterFormat format_;
    RwD3DMemoryLevel *top_ = nullptr;
};

// A 32-bit image that owns its pixels.
struct TestImage {
    std::vector<RwRGBA> pixels;
    std::vector<RwUInt8> indices;
    std::vector<RwRGBA> palette;
    RwImage image;

    static TestImage TrueColour(RwInt32 width, RwInt32 height, RwRGBA colour) {
        TestImage t;
        t.pixels.assign((size_t)width * (size_t)height, colour);
        // The stride is 4 * width because the rows are packed with no padding.
        t.image = RwImage{0, width, height, 32, 4 * width, (RwUInt8 *)t.pixels.data(), nullptr, 0};
        return t;
    }
    static TestImage Palettised(RwInt32 width, RwInt32 height, RwUInt8 index) {
        TestImage t;
        t.indices.assign((size_t)width * (size_t)height, index);
        // A full 256 entries, so that each possible index byte has a colour.
        t.palette.assign(256, RwRGBA{0, 0, 0, 255});
        t.image = RwImage{0, width, height, 8, width, t.indices.data(), t.palette.data(), 0};
        return t;
    }
    // For true-colour images only: a palettised one leaves `pixels` empty.
    RwRGBA &at(RwInt32 x, RwInt32 y) { return pixels[(size_t)y * (size_t)image.width + (size_t)x]; }
    TestImage() = default;
    TestImage(TestImage &&other) noexcept { *this = std::move(other); }
    TestImage &operator=(TestImage &&other) noexcept {
        pixels = std::move(other.pixels);
        indices = std::move(other.indices);
        palette = std::move(other.palette);
        // The record is copied as it is, then its pointers are set again from the vectors this
        // object now owns.
        image = other.image;
        if (!pixels.empty()) image.cpPixels = (RwUInt8 *)pixels.data();
        if (!indices.empty()) image.cpPixels = indices.data();
        image.palette = palette.empty() ? nullptr : palette.data();
        return *this;
    }
};

// Fixture: the core with errors, the driver's raster extension where
// LevelRaster puts it, and the memory binding.
class LevelTest : public CoreTest {
protected:
    void SetUp() override {
        // The core comes up first and goes down last, with the driver's globals changed only in
        // between.
        CoreTest::SetUp();
        savedOffset_ = d3dRasterExtOffset;
        d3dRasterExtOffset = (RwInt32)offsetof(LevelRasterRecord, ext);
        savedOps_ = _rwD3DSetSurfaceOps(&_rwD3DMemorySurfaceOps);
    }
    void TearDown() override {
        _rwD3DSetSurfaceOps(savedOps_);
        d3dRasterExtOffset = savedOffset_;
        CoreTest::TearDown();
    }
    RwInt32 savedOffset_ = -1;
    const RwD3DSurfaceOps *savedOps_ = nullptr;
};

}  // namespace kztest
