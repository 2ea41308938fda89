// The memory driver: its device record, raster storage and formats,
// locking, pixel packing, and the log and failure hooks the tests use.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "enginetest.h"
#include "memdrv.h"
#include "rwcolour.h"
#include "rwpipeline.h"

namespace {

using kztest::DriverLog;
using kztest::EngineTest;

// Base of the driver tests. It builds raster records by hand and calls the driver through the
// engine's table of standard functions, so the driver's behaviour is seen without the checks of
// the raster module in between.
class MemDriverTest : public EngineTest {
protected:
    void TearDown() override {
        for (RwRaster *r : rasters_) {
            // Records whose creation was refused are in the list too. Their driver block holds
            // null pointers, so destroying them frees no storage, and only the record itself is
            // left to free.
            _rwMemRasterDestroy(nullptr, r, 0);
            RwFree(r);
        }
        // Comes last, because the calls above still need the running engine's memory functions.
        EngineTest::TearDown();
    }
    // A zeroed raster record with room for the driver's block, as the
    // raster module allocates them.
    RwRaster *Record(RwInt32 width, RwInt32 height, RwInt32 depth) {
        // The record ends right after the driver's block, which begins at the plugin offset.
        RwInt32 size = RwRasterGetPluginOffset(rwID_MEMDRIVER) + (RwInt32)sizeof(MemRasterData);
        RwRaster *raster = (RwRaster *)RwCalloc(1, (size_t)size);
        // Naming itself as parent marks the raster as top-level; a test that wants a window
        // changes this afterwards.
        raster->parent = raster;
        raster->width = width;
        raster->height = height;
        raster->depth = depth;
        rasters_.push_back(raster);
        return raster;
    }
    RwBool Standard(RwInt32 id, void *first, void *second, RwInt32 third) {
        // Going through the table, rather than calling the driver's function, lets the log and the
        // failure mask take part.
        return RWSRCGLOBAL(standards)[id](first, second, third);
    }
    RwRaster *Create(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags) {
        RwRaster *raster = Record(width, height, depth);
        // A refused raster comes back as null, but its record stays in the list and is freed in
        // TearDown.
        return Standard(rwSTANDARDRASTERCREATE, nullptr, raster, flags) ? raster : nullptr;
    }

private:
    std::vector<RwRaster *> rasters_;
};

TEST_F(MemDriverTest, DeviceRecord) {
    const RwDevice &device = RWSRCGLOBAL(device);
    EXPECT_EQ(device.gammaCorrection, 1.0f);
    EXPECT_EQ(device.zBufferNear, 0.0f);
    RwReal far = device.zBufferFar;
    // The bits are compared, so the far value has to match exactly and not just to rounding.
    RwUInt32 bits;
    std::memcpy(&bits, &far, sizeof bits);
    EXPECT_EQ(bits, 0x3F7FF972u);
    ASSERT_NE(device.fpIm2DRenderPrimitive, nullptr);
    EXPECT_TRUE(device.fpIm2DRenderPrimitive(3, nullptr, 0));

    void *value = nullptr;
    EXPECT_TRUE(device.fpRenderStateSet(4, (void *)1));
    EXPECT_TRUE(device.fpRenderStateGet(4, &value));
    EXPECT_EQ(value, (void *)1);
    // State numbers run from 1 to 16, so 17 and 0 are refused for setting and reading.
    EXPECT_FALSE(device.fpRenderStateSet(17, nullptr));
    EXPECT_FALSE(device.fpRenderStateGet(0, &value));
}

// Walks through the ways a format is chosen: by depth alone, by format alone, by both in
// agreement, and the combinations that are refused.
TEST_F(MemDriverTest, RasterFormats) {
    struct Case {
        const char *name;
        RwInt32 depth;
        RwInt32 flags;
        bool made;
        RwInt32 madeDepth;
        RwUInt8 format;
        // Five pixels take 20 bytes at 32 bits, 10 rounded up to 12 at 16 bits, 5 rounded up to 8
        // at 8 bits, and 3 rounded up to 4 at 4 bits.
        RwInt32 stride;  // for a width of 5
    } cases[] = {
        {"default camera", 0, rwRASTERTYPECAMERA, true, 32, 0x05, 20},
        {"16-bit by depth", 16, rwRASTERTYPEPLAIN, true, 16, 0x02, 12},
        {"24-bit kept in words", 24, rwRASTERTYPETEXTURE, true, 32, 0x06, 20},
        {"1555 texture", 0, rwRASTERTYPETEXTURE | rwRASTERPIXEL1555, true, 16, 0x01, 12},
        {"4444 texture", 16, rwRASTERTYPETEXTURE | rwRASTERPIXEL4444, true, 16, 0x03, 12},
        {"8-bit palette", 0, rwRASTERTYPETEXTURE | rwRASTERPALETTE8, true, 8, 0x25, 8},
        {"4-bit palette by depth", 4, rwRASTERTYPETEXTURE, true, 4, 0x45, 4},
        {"mipmaps not kept", 0, rwRASTERTYPETEXTURE | rwRASTERPIXEL8888 | rwRASTERMIPMAPPED, true,
         32, 0x05, 20},
        {"depth buffer", 0, rwRASTERTYPEZBUFFER, true, 16, 0x00, 12},
        {"unknown pixel format", 0, rwRASTERTYPETEXTURE | 0x0400, false, 0, 0, 0},
        {"depth against format", 16, rwRASTERTYPETEXTURE | rwRASTERPIXEL8888, false, 0, 0, 0},
        {"16-bit palette entries", 0, rwRASTERTYPETEXTURE | rwRASTERPALETTE8 | rwRASTERPIXEL565,
         false, 0, 0, 0},
        {"odd depth", 12, rwRASTERTYPEPLAIN, false, 0, 0, 0},
        {"type 3", 0, 3, false, 0, 0, 0},
        {"type 5", 0, 5, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RwRaster *raster = Create(5, 3, c.depth, c.flags);
        EXPECT_EQ(raster != nullptr, c.made);
        // Takes away the error that a refused case raised, so it does not carry over into the next
        // one.
        TakeError();
        // Refused cases have nothing more to check; their last three columns are only fillers.
        if (raster == nullptr) continue;
        EXPECT_EQ(raster->depth, c.madeDepth);
        EXPECT_EQ(raster->cPixelFormat, c.format);
        EXPECT_EQ(raster->stride, c.stride);
        EXPECT_EQ(raster->cType, c.flags & rwRASTERTYPEMASK);
        EXPECT_NE(_rwMemRasterData(raster)->pixels, nullptr);
    }
}

// Two ways to have no pixels: an empty size, which also clears the stride, and the flag, which
// keeps the stride of a real raster.
TEST_F(MemDriverTest, RastersWithoutStorage) {
    RwRaster *empty = Create(0, 0, 0, rwRASTERTYPEPLAIN);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->cCreateFlags, rwRASTERNOPIXELS);
    EXPECT_EQ(empty->stride, 0);
    EXPECT_EQ(_rwMemRasterData(empty)->pixels, nullptr);

    RwRaster *noPixels = Create(64, 64, 0, rwRASTERTYPETEXTURE | rwRASTERNOPIXELS);
    ASSERT_NE(noPixels, nullptr);
    // 64 pixels of 32 bits make 256 bytes, although nothing was allocated.
    EXPECT_EQ(noPixels->stride, 256);
    EXPECT_EQ(_rwMemRasterData(noPixels)->pixels, nullptr);
    RwUInt8 *pixels = nullptr;
    EXPECT_FALSE(Standard(rwSTANDARDRASTERLOCK, &pixels, noPixels, rwRASTERACCESSWRITE));
    // Unlocking fails for the same reason as locking: there are no pixels to release.
    EXPECT_FALSE(Standard(rwSTANDARDRASTERUNLOCK, nullptr, noPixels, 0));

    // A byte count beyond 2^31 is refused rather than wrapped.
    EXPECT_EQ(Create(65536, 65536, 32, rwRASTERTYPEPLAIN), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVRASTERSIZE);
    // A negative width is not an empty raster: it passes the test for 0 and is refused by the size
    // check.
    EXPECT_EQ(Create(-4, 4, 32, rwRASTERTYPEPLAIN), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVRASTERSIZE);
}

// Checks that a lock needs an access mode, that it excludes a second lock, and that unlocking
// makes the raster available again.
TEST_F(MemDriverTest, LockingGivesThePixelsOnce) {
    RwRaster *raster = Create(4, 4, 32, rwRASTERTYPECAMERA);
    ASSERT_NE(raster, nullptr);
    RwUInt8 *pixels = nullptr;
    EXPECT_FALSE(Standard(rwSTANDARDRASTERLOCK, &pixels, raster, 0));
    ASSERT_TRUE(Standard(rwSTANDARDRASTERLOCK, &pixels, raster, rwRASTERACCESSREADWRITE));
    EXPECT_EQ(pixels, raster->cpPixels);
    EXPECT_EQ(pixels, _rwMemRasterData(raster)->pixels);
    EXPECT_FALSE(Standard(rwSTANDARDRASTERLOCK, &pixels, raster, rwRASTERACCESSREAD));
    // Four rows of stride 16 fill the whole storage, so any window into it reads 0xAB.
    std::memset(pixels, 0xAB, (size_t)raster->stride * 4);
    ASSERT_TRUE(Standard(rwSTANDARDRASTERUNLOCK, nullptr, raster, 0));
    EXPECT_EQ(raster->cpPixels, nullptr);

    // A window into the raster starts at its offset.
    RwRaster *window = Record(2, 2, 32);
    window->parent = raster;
    window->offsetX = 1;
    window->offsetY = 2;
    ASSERT_TRUE(Standard(rwSTANDARDRASTERLOCK, &pixels, window, rwRASTERACCESSREAD));
    // Two rows of 16 bytes and one pixel of 4 bytes: 36 bytes into the storage.
    EXPECT_EQ(pixels, _rwMemRasterData(raster)->pixels + 2 * raster->stride + 4);
    EXPECT_EQ(pixels[0], 0xAB);
    // This releases the lock held in the parent's block, since the window shares it.
    EXPECT_TRUE(Standard(rwSTANDARDRASTERUNLOCK, nullptr, window, 0));
}

TEST_F(MemDriverTest, PaletteLocking) {
    RwRaster *indexed = Create(8, 8, 0, rwRASTERTYPETEXTURE | rwRASTERPALETTE8);
    RwRaster *direct = Create(8, 8, 0, rwRASTERTYPETEXTURE);
    ASSERT_NE(indexed, nullptr);
    ASSERT_NE(direct, nullptr);
    RwUInt8 *palette = nullptr;
    // A raster with direct colours has no palette to lock, so this is refused.
    EXPECT_FALSE(Standard(rwSTANDARDRASTERLOCKPALETTE, &palette, direct, rwRASTERACCESSWRITE));
    ASSERT_TRUE(Standard(rwSTANDARDRASTERLOCKPALETTE, &palette, indexed, rwRASTERACCESSWRITE));
    EXPECT_EQ(palette, indexed->palette);
    // Byte 1023 is the last of 256 entries of 4 bytes.
    palette[255 * 4 + 3] = 7;  // the last of 256 entries is there
    EXPECT_FALSE(Standard(rwSTANDARDRASTERLOCKPALETTE, &palette, indexed, rwRASTERACCESSWRITE));
    EXPECT_TRUE(Standard(rwSTANDARDRASTERUNLOCKPALETTE, nullptr, indexed, 0));
    EXPECT_EQ(indexed->palette, nullptr);
}

// Packs one colour into each format and unpacks it again. The low bits lost in packing come back
// as repeats of the high ones, so most channels return changed.
TEST_F(MemDriverTest, PixelPacking) {
    const RwRGBA colour = {0xF8, 0x84, 0x18, 0x80};
    struct Case {
        RwInt32 format;
        // In 565 the colour becomes 0x1F << 11 | 0x21 << 5 | 3 = 0xFC23, and its green 0x21 widens
        // back to 0x86. The type and palette bits in two of the formats must make no difference.
        RwUInt32 pixel;
        RwRGBA back;
    } cases[] = {
        {rwRASTERPIXEL1555, 0xFE03, {0xFF, 0x84, 0x18, 0xFF}},
        {rwRASTERPIXEL565, 0xFC23, {0xFF, 0x86, 0x18, 0xFF}},
        {rwRASTERPIXEL4444, 0x8F81, {0xFF, 0x88, 0x11, 0x88}},
        {rwRASTERPIXEL8888, 0x80F88418, {0xF8, 0x84, 0x18, 0x80}},
        {rwRASTERPIXELDEFAULT | rwRASTERTYPETEXTURE, 0x80F88418, {0xF8, 0x84, 0x18, 0x80}},
        {rwRASTERPIXEL888 | rwRASTERPALETTE8, 0x00F88418, {0xF8, 0x84, 0x18, 0xFF}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        RwUInt32 pixel = 0;
        ASSERT_TRUE(Standard(rwSTANDARDRGBTOPIXEL, &pixel, (void *)&colour, c.format));
        EXPECT_EQ(pixel, c.pixel);
        RwRGBA back = {};
        ASSERT_TRUE(Standard(rwSTANDARDPIXELTORGB, &back, &pixel, c.format));
        EXPECT_EQ(std::memcmp(&back, &c.back, sizeof back), 0)
            << (int)back.red << " " << (int)back.green << " " << (int)back.blue << " "
            << (int)back.alpha;
    }
    RwUInt32 untouched = 0x12345678;
    // 0x0400 names no pixel format: the call fails and must not write to the output.
    EXPECT_FALSE(Standard(rwSTANDARDRGBTOPIXEL, &untouched, (void *)&colour, 0x0400));
    EXPECT_EQ(untouched, 0x12345678u);
}

TEST_F(MemDriverTest, StandardsCanBeLoggedAndFailed) {
    DriverLog driver;
    RwRGBA colour = {1, 2, 3, 4};
    RwUInt32 pixel = 0;
    // With this bit set the call reports failure without reaching the packing, so the pixel keeps
    // its 0.
    _rwMemDriverFailStandards(1u << rwSTANDARDRGBTOPIXEL);
    EXPECT_FALSE(Standard(rwSTANDARDRGBTOPIXEL, &pixel, &colour, rwRASTERPIXEL8888));
    EXPECT_EQ(pixel, 0u);
    // An empty mask lets the standard functions work again.
    _rwMemDriverFailStandards(0);
    EXPECT_TRUE(Standard(rwSTANDARDRGBTOPIXEL, &pixel, &colour, rwRASTERPIXEL8888));
    // The failed call is logged as well as the successful one, in order, each with its result.
    ASSERT_EQ(driver.Calls().size(), 2u);
    EXPECT_EQ(driver.Calls()[0].kind, rwMEMDRIVERSTANDARD);
    EXPECT_EQ(driver.Calls()[0].code, rwSTANDARDRGBTOPIXEL);
    EXPECT_FALSE(driver.Calls()[0].result);
    EXPECT_TRUE(driver.Calls()[1].result);
}

// The device accepts the request to initialise a pipeline but sets no stage: the zeroed transform
// pointer is still null afterwards.
TEST_F(MemDriverTest, PipelineRequestLeavesTheStages) {
    RwRenderPipeline pipeline = {};
    EXPECT_TRUE(_rwDeviceSystemRequest(&RWSRCGLOBAL(device), rwDEVICESYSTEMINITPIPELINE, nullptr,
                                       &pipeline, 0));
    EXPECT_EQ(pipeline.fpTransform, nullptr);
    const RwCorePipeInterface *pipe = rwGetCorePipeInterface();
    EXPECT_TRUE(pipe->initGenericIm3DPipe(&pipeline));
    // The pipe interface refuses a null pipeline instead of writing to it.
    EXPECT_FALSE(pipe->initGenericIm3DPipe(nullptr));
    EXPECT_EQ(pipe->terminator, nullptr);
    // A plugin offset that is not negative means that the polygon pipe module is registered with
    // the engine.
    EXPECT_GE(RwEngineGetPluginOffset(rwID_POLYPIPEMODULE), 0);
}

}  // namespace
