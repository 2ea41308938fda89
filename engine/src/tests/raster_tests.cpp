// Rasters on the memory driver: creation, sub-rasters and their rectangle
// checks, the raster context stack, getters and plugin registration.
#include <gtest/gtest.h>

#include <vector>

#include "coretest.h"
#include "enginetest.h"
#include "rwraster.h"

namespace {

using kztest::DebugCapture;
using kztest::EngineTest;

// Cuts windows out of camera rasters, pushes rasters as drawing targets and checks the answers of
// the getters. Make records each raster it gets, and Window supplies an empty one that
// RwRasterSubRaster can turn into a view of another raster's pixels. Failures are judged by the
// returned value together with the error code, which is taken before the next call can raise
// another. TearDown empties the context stack first and then destroys the rasters, newest first.
class RasterTest : public EngineTest {
protected:
    void TearDown() override {
        while (RwRasterGetCurrentContext() != nullptr) RwRasterPopContext();
        // The loop above ends by asking an empty stack for its context, which raises an error of
        // its own; it is dropped here.
        TakeError();
        // Goes backwards so that windows, which the tests make after the raster they cut, are
        // destroyed before it.
        for (auto it = rasters_.rbegin(); it != rasters_.rend(); ++it) RwRasterDestroy(*it);
        EngineTest::TearDown();
    }
    // A refused creation returns null and is not recorded, so TearDown never destroys a null
    // raster.
    RwRaster *Make(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags) {
        RwRaster *raster = RwRasterCreate(width, height, depth, flags);
        if (raster != nullptr) rasters_.push_back(raster);
        return raster;
    }
    // A raster with no pixels of its own, ready to be cut.
    RwRaster *Window() { return Make(0, 0, 0, rwRASTERTYPEPLAIN); }
    std::vector<RwRaster *> rasters_;
};

TEST_F(RasterTest, EmptyRasterBecomesAWindowOnlyInsideTheCameraRaster) {
    RwRaster *screen = Make(640, 480, 0, rwRASTERTYPECAMERA);
    RwRaster *window = Window();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->cCreateFlags & rwRASTERNOPIXELS, 0);
    // A raster that has not been cut is its own parent.
    EXPECT_EQ(RwRasterGetParent(window), window);
    // State 0 says there are no pixels to work with; the cut below changes it to 1.
    EXPECT_EQ(RwRasterGetState(window), 0);

    RwRect whole = {0, 0, 640, 480};
    EXPECT_EQ(RwRasterSubRaster(window, screen, &whole), window);
    EXPECT_EQ(RwRasterGetParent(window), screen);
    EXPECT_EQ(RwRasterGetWidth(window), 640);
    EXPECT_EQ(RwRasterGetHeight(window), 480);
    // Depth, stride and type come from the parent, because the window shares its pixels and rows.
    EXPECT_EQ(RwRasterGetDepth(window), RwRasterGetDepth(screen));
    EXPECT_EQ(RwRasterGetStride(window), RwRasterGetStride(screen));
    EXPECT_EQ(window->cType, rwRASTERTYPECAMERA);
    EXPECT_EQ(RwRasterGetState(window), 1);

    // Starting at 1 with the full width ends at 641, one column too far.
    RwRect shifted = {1, 0, 640, 480};
    DebugCapture capture;
    EXPECT_EQ(RwRasterSubRaster(window, screen, &shifted), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_RASTERRECT);
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Rectangle is not totally within Raster"));
    // A refused cut leaves the window with the area it had before.
    EXPECT_EQ(RwRasterGetState(window), 1);
}

TEST_F(RasterTest, RectanglesMustLieInsideAndHaveNoNegativeSize) {
    RwRaster *screen = Make(64, 32, 0, rwRASTERTYPECAMERA);
    RwRaster *window = Window();
    struct Case {
        RwRect rect;
        bool accepted;
    };
    // The corner must lie inside even for an empty rectangle: x = 64 is refused at width 0, while
    // 63 + 1 = 64 just fits. {20, 10, -20, -10} would end at 0, in range, but negative sizes are
    // refused as such. In the last case 1 + 0x7FFFFFFF does not fit in 32 bits, so a plain sum
    // could not be trusted to catch it.
    const Case cases[] = {
        {{0, 0, 0, 0}, true},        {{63, 31, 1, 1}, true},      {{10, 5, 0, 7}, true},
        {{0, 0, -1, 10}, false},     {{0, 0, 10, -1}, false},     {{20, 10, -20, -10}, false},
        {{-1, 0, 4, 4}, false},      {{0, -1, 4, 4}, false},      {{64, 0, 0, 0}, false},
        {{0, 32, 0, 0}, false},      {{60, 0, 5, 1}, false},      {{0, 30, 1, 3}, false},
        {{1, 1, 0x7FFFFFFF, 1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "rect " << c.rect.x << "," << c.rect.y << " "
                                        << c.rect.w << "x" << c.rect.h);
        // A writable copy, as the table is const. The same window is cut again for each case,
        // which is allowed.
        RwRect rect = c.rect;
        RwRaster *result = RwRasterSubRaster(window, screen, &rect);
        EXPECT_EQ(result != nullptr, c.accepted);
        EXPECT_EQ(TakeError().errorCode,
                  c.accepted ? (RwInt32)E_RW_NOERROR : (RwInt32)E_RW_RASTERRECT);
        if (c.accepted) {
            EXPECT_EQ(RwRasterGetWidth(window), c.rect.w);
            EXPECT_EQ(RwRasterGetHeight(window), c.rect.h);
        }
    }
}

TEST_F(RasterTest, NestedWindowsCountOffsetsFromTheTopLevelRaster) {
    RwRaster *screen = Make(640, 480, 0, rwRASTERTYPECAMERA);
    RwRaster *outer = Window();
    RwRaster *inner = Window();
    RwRect outerRect = {100, 50, 200, 100};
    RwRect innerRect = {10, 20, 30, 40};
    ASSERT_EQ(RwRasterSubRaster(outer, screen, &outerRect), outer);
    ASSERT_EQ(RwRasterSubRaster(inner, outer, &innerRect), inner);
    // Offsets add up through the nesting: 100 + 10 = 110 across and 50 + 20 = 70 down.
    EXPECT_EQ(inner->offsetX, 110);
    EXPECT_EQ(inner->offsetY, 70);
    // The parent is the raster that owns the pixels, not the window in between.
    EXPECT_EQ(RwRasterGetParent(inner), screen);
    // The inner window is checked against the outer one, not the screen.
    RwRect beyondOuter = {190, 0, 20, 10};
    EXPECT_EQ(RwRasterSubRaster(inner, outer, &beyondOuter), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_RASTERRECT);

    // Locking the window gives the pixel at its offset in the screen.
    RwUInt8 *top = RwRasterLock(screen, rwRASTERACCESSREAD);
    ASSERT_NE(top, nullptr);
    const RwInt32 stride = RwRasterGetStride(screen);
    // The address is kept only for comparison; the lock is given back before the window takes its
    // own.
    RwRasterUnlock(screen);
    ASSERT_EQ(RwRasterSubRaster(inner, outer, &innerRect), inner);
    // 70 whole rows of the screen plus 110 pixels of 4 bytes each. Rows are counted with the
    // screen's stride, since the window has no rows of its own.
    EXPECT_EQ(RwRasterLock(inner, rwRASTERACCESSWRITE), top + 70 * stride + 110 * 4);
    RwRasterUnlock(inner);
}

TEST_F(RasterTest, RasterWithPixelsOfItsOwnIsNeverCut) {
    RwRaster *screen = Make(64, 64, 0, rwRASTERTYPECAMERA);
    RwRaster *texture = Make(8, 8, 0, rwRASTERTYPETEXTURE);
    RwRect rect = {0, 0, 8, 8};
    // Refused without an error code, so null is the only sign. The raster keeps its own pixels and
    // stays its own parent.
    EXPECT_EQ(RwRasterSubRaster(texture, screen, &rect), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    EXPECT_EQ(RwRasterGetParent(texture), texture);
}

TEST_F(RasterTest, NinePushesFitTheContextStack) {
    RwRaster *target = Make(16, 16, 0, rwRASTERTYPECAMERA);
    // Asking for the context of an empty stack is itself an error, not just a null answer.
    EXPECT_EQ(RwRasterGetCurrentContext(), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_RASTERSTACKEMPTY);
    // One place of the stack stays unused, so the usable depth is one less than its size.
    for (int i = 0; i < rwRASTERCONTEXTSTACKSIZE - 1; i++) {
        ASSERT_EQ(RwRasterPushContext(target), target) << "push " << i;
    }
    RwRaster *other = Make(16, 16, 0, rwRASTERTYPECAMERA);
    // A full stack refuses even a valid raster, and the current context stays as it was.
    EXPECT_EQ(RwRasterPushContext(other), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_RASTERSTACK);
    EXPECT_EQ(RwRasterGetCurrentContext(), target);
    for (int i = 0; i < rwRASTERCONTEXTSTACKSIZE - 1; i++) {
        ASSERT_EQ(RwRasterPopContext(), target) << "pop " << i;
    }
    EXPECT_EQ(RwRasterPopContext(), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_RASTERSTACKEMPTY);
}

TEST_F(RasterTest, RefusedPushLeavesTheStackAsItWas) {
    RwRaster *target = Make(16, 16, 0, rwRASTERTYPECAMERA);
    RwRaster *window = Window();  // no storage: the driver refuses it
    ASSERT_EQ(RwRasterPushContext(target), target);
    EXPECT_EQ(RwRasterPushContext(window), nullptr);
    EXPECT_EQ(RwRasterGetCurrentContext(), target);
}

TEST_F(RasterTest, DrawingNeedsAPushedContextAndIgnoresTheDriver) {
    RwRaster *target = Make(16, 16, 0, rwRASTERTYPECAMERA);
    RwRect rect = {0, 0, 4, 4};
    // Clearing and rendering both check for a pushed context first, and each raises the error
    // anew.
    EXPECT_FALSE(RwRasterClear(0));
    EXPECT_EQ(TakeError().errorCode, E_RW_RASTERSTACKEMPTY);
    EXPECT_FALSE(RwRasterClearRect(&rect, 0));
    EXPECT_EQ(TakeError().errorCode, E_RW_RASTERSTACKEMPTY);
    EXPECT_EQ(RwRasterRender(target, 0, 0), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_RASTERSTACKEMPTY);
    EXPECT_EQ(RwRasterRenderScaled(target, &rect), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_RASTERSTACKEMPTY);

    ASSERT_EQ(RwRasterPushContext(target), target);
    kztest::DriverLog log;
    // One bit for each driver function, so only the two clears are made to fail.
    _rwMemDriverFailStandards(1u << rwSTANDARDRASTERCLEAR | 1u << rwSTANDARDRASTERCLEARRECT);
    // Returns true although the driver refuses, so the result tells the caller that a context was
    // there, not that anything was cleared.
    EXPECT_TRUE(RwRasterClear(0x12345678));
    EXPECT_TRUE(RwRasterClearRect(&rect, 0x12345678));
    EXPECT_EQ(RwRasterRenderFast(target, 1, 2), target);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
}

TEST_F(RasterTest, FormatIsThePixelFormatByteShiftedIntoPlace) {
    struct Case {
        RwInt32 flags;
        RwInt32 format;
    };
    // The raster type in the low bits does not show in the format. A format byte of 0x05 becomes
    // 0x0500, and the 8-bit palette adds 0x2000 to give 0x2500.
    const Case cases[] = {
        {rwRASTERTYPETEXTURE | rwRASTERPIXEL8888, 0x0500},
        {rwRASTERTYPETEXTURE | rwRASTERPIXEL565, 0x0200},
        {rwRASTERTYPECAMERA | rwRASTERPIXEL1555, 0x0100},
        {rwRASTERTYPETEXTURE | rwRASTERPALETTE8 | rwRASTERPIXEL8888, 0x2500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        RwRaster *raster = Make(4, 4, 0, c.flags);
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(RwRasterGetFormat(raster), c.format);
    }
}

TEST_F(RasterTest, GettersAnswerTheirFailureValues) {
    // The numeric getters answer -1 for a null raster, which cannot be a real size.
    EXPECT_EQ(RwRasterGetWidth(nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RwRasterGetHeight(nullptr), -1);
    EXPECT_EQ(RwRasterGetStride(nullptr), -1);
    EXPECT_EQ(RwRasterGetDepth(nullptr), -1);
    EXPECT_EQ(RwRasterGetFormat(nullptr), -1);
    // The state getter answers 0, the same as for a raster without pixels, so only the error code
    // could tell a null apart.
    EXPECT_EQ(RwRasterGetState(nullptr), 0);
    EXPECT_EQ(RwRasterGetParent(nullptr), nullptr);
    EXPECT_FALSE(RwRasterDestroy(nullptr));
    EXPECT_EQ(RwRasterSubRaster(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

TEST_F(RasterTest, RefusedCreateLeavesNoRecord) {
    // Type 3 is no raster type the driver makes.
    EXPECT_EQ(Make(4, 4, 0, 3), nullptr);
    TakeError();
    RwRaster *next = Make(4, 4, 0, rwRASTERTYPETEXTURE);
    ASSERT_NE(next, nullptr);
    // The refused attempt must not disturb the raster made next, whose plugin guards have to be
    // intact.
    EXPECT_TRUE(RwRasterValidatePlugins(next));
}

TEST_F(RasterTest, PluginsRegisterOnlyWhileTheModuleIsClosed) {
    DebugCapture capture;
    // The fixture has already opened the engine, so the size of a raster is settled and no plugin
    // may enlarge it.
    EXPECT_EQ(RwRasterRegisterPlugin(4, 0x7F10, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGININIT);
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Plugin has already been initialised"));
    // Plugin data lies behind the raster structure, so the driver's offset cannot be smaller than
    // that structure.
    EXPECT_GE(RwRasterGetPluginOffset(rwID_MEMDRIVER), (RwInt32)sizeof(RwRaster));
    // The refused registration has left no trace: its id is still unknown.
    EXPECT_EQ(RwRasterGetPluginOffset(0x7F10), -1);
}

TEST(RasterModuleClosed, PluginOffsetIsRefused) {
    kztest::MemoryEngine engine;
    // The engine is initialised but not taken any further, so the raster module has not been
    // opened when the offset is asked for.
    ASSERT_TRUE(engine.Init());
    DebugCapture capture;
    EXPECT_EQ(RwRasterGetPluginOffset(rwID_MEMDRIVER), -1);
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Plugin not initialised"));
}

}  // namespace
