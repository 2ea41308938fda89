// Driver rasters on a started windowed device: every kind of raster becomes
// a DirectDraw surface that locks, reads back, cuts into sub-rasters and is
// released again without a block left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "coretest.h"
#include "d3dchain.h"
#include "d3dmachine.h"
#include "d3dwin32.h"

namespace {

using kztest::DebugCapture;

// The runtime's allocator, counting the blocks it hands out.
long liveBlocks = 0;
// A failed allocation hands out nothing, so it must not be counted.
void *countedMalloc(size_t size) {
    void *block = std::malloc(size);
    if (block != nullptr) ++liveBlocks;
    return block;
}
// Freeing null is allowed and does nothing, so it must leave the count alone.
void countedFree(void *block) {
    if (block != nullptr) --liveBlocks;
    std::free(block);
}
// Resizing keeps one block one block, even when it moves. Starting from null is a plain allocation
// and adds one.
void *countedRealloc(void *block, size_t size) {
    void *moved = std::realloc(block, size);
    if (block == nullptr && moved != nullptr) ++liveBlocks;
    return moved;
}
void *countedCalloc(size_t count, size_t size) {
    void *block = std::calloc(count, size);
    if (block != nullptr) ++liveBlocks;
    return block;
}

// One engine and one device serve the whole suite. Each test compares the count of live blocks
// before and after itself, so it has to destroy all the rasters it creates.
class D3DRasterDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KelzamarRasterTest";
        RegisterClassA(&windowClass);
        window_ = CreateWindowA("KelzamarRasterTest", "Kelzamar", WS_OVERLAPPEDWINDOW, 0, 0, 640,
                                480, nullptr, nullptr, windowClass.hInstance, nullptr);
        memory_ = RwOsMemoryInterface{countedMalloc, countedFree, countedRealloc, countedCalloc};
        // Each step runs only if the ones before it succeeded, and started_ carries the result to
        // SetUp. The window has to exist before the engine is opened on it.
        started_ = window_ != nullptr && RwEngineInit(&memory_);
        RwEngineOpenParams params = {window_};
        started_ = started_ && RwEngineOpen(&params) && RwEngineStart();
        // The engine's raster pool takes its first block with the first raster.
        if (started_) RwRasterDestroy(RwRasterCreate(0, 0, 0, rwRASTERTYPEPLAIN));
    }
    static void TearDownTestSuite() {
        // Stop, close and shutdown undo start, open and init in reverse order, and the window goes
        // last because the engine was opened on it.
        RwEngineStop();
        RwEngineClose();
        RwEngineShutdown();
        DestroyWindow(window_);
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test touches a device
        // that did not start.
        ASSERT_TRUE(started_);
        blocksBefore_ = liveBlocks;
    }
    // This runs even when the body returned early at a failed assertion, so a raster it had not
    // yet destroyed is reported here as a second failure.
    void TearDown() override { EXPECT_EQ(liveBlocks, blocksBefore_) << "blocks left behind"; }

    static HWND window_;
    static RwOsMemoryInterface memory_;
    static bool started_;
    long blocksBefore_ = 0;
};

HWND D3DRasterDeviceTest::window_ = nullptr;
RwOsMemoryInterface D3DRasterDeviceTest::memory_;
bool D3DRasterDeviceTest::started_ = false;

// The pointer is borrowed from the raster: no reference is added, so a caller that wants to
// release it must call AddRef first.
IDirectDrawSurface4 *surfaceOf(RwRaster *raster) { return rwD3DRasterGetExt(raster)->ddSurface; }

TEST_F(D3DRasterDeviceTest, EveryKindOfRasterGetsItsSurface) {
    struct Case {
        const char *what;
        RwInt32 width, height, depth, flags;
        RwInt32 depthAfter;  // 0: the display's
        RwInt32 levels;
    } cases[] = {
        {"camera", 640, 480, 0, rwRASTERTYPECAMERA, 0, 1},
        {"z-buffer", 640, 480, 0, rwRASTERTYPEZBUFFER, d3dZBufferRasterDepth, 1},
        {"normal", 64, 32, 0, rwRASTERTYPEPLAIN, 0, 1},
        {"mip-mapped texture", 256, 64, 0, rwRASTERTYPETEXTURE | rwRASTERMIPMAPPED, 16, 7},
        {"texture 4444", 32, 32, 0, rwRASTERTYPETEXTURE | rwRASTERPIXEL4444, 16, 1},
    };
    // Each raster is destroyed before the next row, which keeps the texture chain empty between
    // rows and lets the chain checks speak for this raster alone.
    for (const Case &c : cases) {
        RwRaster *raster = RwRasterCreate(c.width, c.height, c.depth, c.flags);
        ASSERT_NE(raster, nullptr) << c.what;
        EXPECT_EQ(raster->depth, c.depthAfter != 0 ? c.depthAfter : d3dDisplayRasterDepth)
            << c.what;
        IDirectDrawSurface4 *level = surfaceOf(raster);
        ASSERT_NE(level, nullptr) << c.what;
        const bool texture = (c.flags & rwRASTERTYPEMASK) == rwRASTERTYPETEXTURE;
        // A texture's pitch is known only while it is locked.
        EXPECT_EQ(raster->stride > 0, !texture) << c.what;
        // The walk releases each level it leaves. The first level's reference belongs to the
        // raster, so the walk needs one of its own or the surface would be gone before
        // RwRasterDestroy.
        level->AddRef();
        RwInt32 levels = 0;
        while (level != nullptr) {
            ++levels;
            // The next level is fetched while the current one is still held, since it is reached
            // through it.
            IDirectDrawSurface4 *next = getNextMipmap(level);
            level->Release();
            level = next;
        }
        EXPECT_EQ(levels, c.levels) << c.what;
        EXPECT_EQ(rwD3DRasterGetExt(raster)->d3dTexture != nullptr, texture) << c.what;
        // Textures alone are linked into the driver's chain, and destroying one must unlink it
        // again.
        EXPECT_EQ(_rwD3DChainFirst() != nullptr, texture) << c.what;
        EXPECT_TRUE(RwRasterDestroy(raster)) << c.what;
        EXPECT_EQ(_rwD3DChainFirst(), nullptr) << c.what;
    }
}

TEST_F(D3DRasterDeviceTest, LocksWriteReadAndRefuseModeZero) {
    RwRaster *raster = RwRasterCreate(16, 8, 0, rwRASTERTYPETEXTURE | rwRASTERPIXEL565);
    ASSERT_NE(raster, nullptr);
    {
        DebugCapture capture;
        RwUInt8 *pixels = nullptr;
        // A lock that asks for neither reading nor writing must fail, leave an error message and
        // not hold the surface, or the write lock below could not succeed.
        EXPECT_FALSE(_rwD3DRasterLock(&pixels, raster, 0));
        EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Failed to lock D3D surface"));
    }
    RwUInt8 *written = RwRasterLock(raster, rwRASTERACCESSWRITE);
    ASSERT_NE(written, nullptr);
    // The stride is read while the lock is held, because a texture's pitch is not known before.
    const RwInt32 stride = raster->stride;
    for (RwInt32 y = 0; y < 8; ++y) {
        for (RwInt32 x = 0; x < 16; ++x) {
            // The 128 values are all different and none is zero; the largest is 7 * 977 + 15 * 131
            // + 1 = 8805, so the cast loses nothing. A swapped row, a shifted column or an
            // unwritten zero pixel would therefore show.
            const RwUInt16 value = (RwUInt16)(y * 977 + x * 131 + 1);
            std::memcpy(written + y * stride + 2 * x, &value, sizeof value);
        }
    }
    ASSERT_NE(RwRasterUnlock(raster), nullptr);
    EXPECT_EQ(raster->cpPixels, nullptr);
    const RwUInt8 *read = RwRasterLock(raster, rwRASTERACCESSREAD);
    ASSERT_NE(read, nullptr);
    // Mismatches are added up so that a bad read gives one failure with a count instead of one for
    // each pixel.
    int differing = 0;
    for (RwInt32 y = 0; y < 8; ++y) {
        for (RwInt32 x = 0; x < 16; ++x) {
            RwUInt16 value;
            // The stride is taken from the raster again, since the second lock may report another
            // pitch than the first.
            std::memcpy(&value, read + y * raster->stride + 2 * x, sizeof value);
            differing += value != (RwUInt16)(y * 977 + x * 131 + 1);
        }
    }
    EXPECT_EQ(differing, 0);
    RwRasterUnlock(raster);

    // A texture without a palette has none to lock.
    EXPECT_EQ(RwRasterLockPalette(raster, rwRASTERACCESSREAD), nullptr);
    EXPECT_EQ(raster->palette, nullptr);
    EXPECT_TRUE(RwRasterDestroy(raster));
}

TEST_F(D3DRasterDeviceTest, SubRasterLocksInsideItsParent) {
    RwRaster *parent = RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA);
    ASSERT_NE(parent, nullptr);
    // Zero size and no pixels give the sub-raster no surface of its own; it gets one by being cut
    // from the parent.
    RwRaster *sub = RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA | rwRASTERNOPIXELS);
    ASSERT_NE(sub, nullptr);
    RwRect rect = {10, 5, 20, 20};
    ASSERT_NE(RwRasterSubRaster(sub, parent, &rect), nullptr);
    EXPECT_EQ(surfaceOf(sub), surfaceOf(parent));

    RwUInt8 *whole = RwRasterLock(parent, rwRASTERACCESSREAD);
    ASSERT_NE(whole, nullptr);
    const RwInt32 pitch = parent->stride;
    // Both rasters lock the same surface, so the parent's lock is given back before the sub-raster
    // takes its own. The pitch is saved first, while it is valid.
    RwRasterUnlock(parent);
    RwUInt8 *inside = RwRasterLock(sub, rwRASTERACCESSREAD);
    ASSERT_NE(inside, nullptr);
    // Without a lock held, DirectDraw keeps a system-memory surface where it is.
    EXPECT_EQ(inside, whole + 10 * (parent->depth / 8) + 5 * pitch);
    RwRasterUnlock(sub);

    // The sub-raster goes first and must not release the surface it shares; locking the parent
    // afterwards proves that.
    EXPECT_TRUE(RwRasterDestroy(sub));
    // The parent's surface is still whole.
    ASSERT_NE(RwRasterLock(parent, rwRASTERACCESSREAD), nullptr);
    RwRasterUnlock(parent);
    EXPECT_TRUE(RwRasterDestroy(parent));
}

// The nine levels from 256x256 down to 1x1 add up as 65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 +
// 4 + 1 = 87381 pixels. At two bytes each that is 170k, and the top level alone is 128k. The
// totals hold only while no other texture is on the chain.
TEST_F(D3DRasterDeviceTest, ChainListingCountsTheMipLevels) {
    RwRaster *raster = RwRasterCreate(256, 256, 0, rwRASTERTYPETEXTURE | rwRASTERMIPMAPPED);
    ASSERT_NE(raster, nullptr);
    DebugCapture capture;
    _rwD3DPrintChain();
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE, "Mipmap 256x256"));
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE, "Total pixel count 87381 (approx 170k)"));
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE, "Toplevel pixel count 65536 (approx 128k)"));
    EXPECT_TRUE(RwRasterDestroy(raster));
}

// The size is valid for the format choice, so create gets as far as the surface and fails there.
// By then it has allocated the format record and must give it back.
TEST_F(D3DRasterDeviceTest, FailedSurfacesLeaveNoFormatRecord) {
    struct Case {
        const char *what;
        RwInt32 flags;
    } cases[] = {
        {"normal", rwRASTERTYPEPLAIN},
        {"camera", rwRASTERTYPECAMERA},
        {"z-buffer", rwRASTERTYPEZBUFFER},
        {"texture", rwRASTERTYPETEXTURE},
    };
    for (const Case &c : cases) {
        // Counting for each row names the raster type that leaks, where the check in TearDown
        // would only tell that something did.
        const long before = liveBlocks;
        DebugCapture capture;
        // No DirectDraw surface is this large.
        EXPECT_EQ(RwRasterCreate(1 << 20, 1 << 20, 0, c.flags), nullptr) << c.what;
        EXPECT_EQ(liveBlocks, before) << c.what;
        if ((c.flags & rwRASTERTYPEMASK) == rwRASTERTYPETEXTURE) {
            EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Failed to create DD Surface for Texture"));
        }
    }
}

}  // namespace
