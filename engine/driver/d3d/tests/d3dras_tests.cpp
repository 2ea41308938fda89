// Driver rasters without surfaces: the format choice, create's start,
// destroy's camera bookkeeping, sub-rasters, mip-map counts, palette words
// and lock addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "coretest.h"
#include "d3dmachine.h"
#include "d3dras.h"

namespace {

using kztest::DebugCapture;
using kztest::FailingMemory;

// A raster record with the driver's extension right after it.
struct TestRaster {
    RwRaster raster;
    RwD3DRasterExt ext;
};

// Starts the engine's memory on an interface whose allocations can be made to fail, then fills in
// by hand the driver globals that raster creation reads. No DirectDraw device is started, so the
// tests stay with the code that runs before and after a surface exists.
class D3DRasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        memory_ = FailingMemory::Interface();
        // An argument of 0 lets allocations through; the starved case further down passes 1 to
        // make the next one fail.
        FailingMemory::FailAt(0);
        ASSERT_TRUE(RwEngineInit(&memory_));
        savedOffset_ = d3dRasterExtOffset;
        // The driver finds its extension at this byte offset from the raster, so the offset of ext
        // makes any TestRaster on the stack usable. TearDown puts the old value back.
        d3dRasterExtOffset = (RwInt32)offsetof(TestRaster, ext);
        d3dDisplayRasterFormat = 0x500;
        d3dDisplayRasterDepth = 32;
        d3dZBufferRasterFormat = 0x700;
        d3dZBufferRasterDepth = 16;
        // A device with 565, 4444, 8888 and 8-bit palettised textures.
        ASSERT_TRUE(_rwD3DTextureFormatsOpen());
        // What is absent matters too: with no 0x100, no 4-bit palette and no 24-bit code in the
        // list, the format test can expect those requests to be refused.
        for (RwInt32 code : {0x200, 0x300, 0x500, 0x2600}) {
            RwD3DTextureFormat *node = newFormatinList();
            ASSERT_NE(node, nullptr);
            node->code = code;
            _rwD3DTextureFormatClassify(node);
        }
        // The choice has to follow the classification, since it picks from the listed formats. It
        // settles what a bare depth means: 16 gives 0x200 although 0x300 is listed as well, 32
        // gives 0x500 and 8 gives 0x2600.
        ASSERT_TRUE(_rwD3DChoosePreferredFormats(TRUE, TRUE));
    }
    void TearDown() override {
        // The format list goes first, while the engine whose memory it came from is still running.
        _rwD3DTextureFormatsClose();
        d3dRasterExtOffset = savedOffset_;
        d3dDisplayRasterFormat = d3dDisplayRasterDepth = 0;
        d3dZBufferRasterFormat = d3dZBufferRasterDepth = 0;
        FailingMemory::FailAt(0);
        EXPECT_TRUE(RwEngineShutdown());
    }
    // The text of the error the last call raised ("" for none).
    static std::string ErrorText(const DebugCapture &capture) {
        // The first error in the capture is the one returned, so a capture must be opened freshly
        // for each call under test.
        for (const kztest::CapturedMessage &m : capture.Messages()) {
            if (m.type == rwDEBUGERROR) return m.text;
        }
        return "";
    }
    RwOsMemoryInterface memory_;
    RwInt32 savedOffset_ = -1;
};

// The low three bits of the flags pick the type: 0 normal, 1 z-buffer, 2 camera, 4 texture. The
// first two kinds of row must agree with the display or z-buffer globals, while textures are
// matched against the format list by code or, without a code, by depth.
TEST_F(D3DRasterTest, FormatChoiceRefusesWhatTheDeviceCannotMake) {
    struct Case {
        const char *what;
        RwInt32 depth;
        RwInt32 flags;
        const char *error;  // part of the error's text; "" when accepted
        RwInt32 depthAfter = 0;
        // The stored byte is the format code shifted down by eight bits, with the mip-map flag
        // kept: 0x300 with 0x8000 becomes 0x83.
        RwUInt8 formatByte = 0;
    } cases[] = {
        {"type 3", 0, 3, "Unrecognised raster format"},
        {"type 5", 0, 5, "Unrecognised raster format"},
        {"type 6", 0, 6, "Unrecognised raster format"},
        {"type 7", 0, 7, "Unrecognised raster format"},
        {"mip-mapped normal", 0, 0 | 0x8000, "Unrecognised raster format"},
        {"mip-mapped camera", 0, 2 | 0x8000, "Unrecognised raster format"},
        {"normal of another format", 0, 0 | 0x200, "Unrecognised raster format"},
        {"camera of another depth", 16, 2, "Invalid Raster depth"},
        {"z-buffer of another depth", 24, 1, "Invalid Raster depth"},
        {"normal by default", 0, 0, "", 32, 0x05},
        {"camera of the display's format", 32, 2 | 0x500, "", 32, 0x05},
        {"z-buffer by default", 0, 1, "", 16, 0x07},
        {"texture PAL8 with PAL4", 0, 4 | 0x6000, "Unrecognised raster format"},
        {"texture PAL8 of depth 16", 16, 4 | 0x2000, "Invalid Raster depth"},
        {"texture PAL4 the device lacks", 0, 4 | 0x4000, "Unrecognised raster format"},
        {"texture PAL8", 0, 4 | 0x2000, "", 8, 0x26},
        {"texture of a code the list lacks", 0, 4 | 0x100, "Unrecognised raster format"},
        {"texture 565 of depth 32", 32, 4 | 0x200, "Invalid Raster depth"},
        {"texture 4444 mip-mapped", 0, 4 | 0x300 | 0x8000, "", 16, 0x83},
        {"texture by depth 0", 0, 4, "", 16, 0x02},
        {"texture by depth 32", 32, 4, "", 32, 0x05},
        {"texture by depth 8", 8, 4, "", 8, 0x26},
        {"texture by depth 24 the device lacks", 24, 4, "Invalid Raster depth"},
        {"texture by depth 4 the device lacks", 4, 4, "Invalid Raster depth"},
        {"texture by depth 12", 12, 4, "Invalid Raster depth"},
        {"texture automatic mip-map flag dropped", 0, 4 | 0x1000, "", 16, 0x02},
    };
    for (const Case &c : cases) {
        TestRaster r = {};
        r.raster.depth = c.depth;
        DebugCapture capture;
        // The extra 0x80 travels with each request to show that the flags are taken apart
        // correctly: 0x8384 splits into type 4, create flags 0x80 and format byte 0x83.
        const RwBool accepted = _rwD3DGetRasterFormat(nullptr, &r.raster, c.flags | 0x80);
        const std::string text = ErrorText(capture);
        EXPECT_EQ(accepted, c.error[0] == '\0') << c.what;
        if (c.error[0] == '\0') {
            EXPECT_EQ(text, "") << c.what;
        } else {
            EXPECT_NE(text.find(c.error), std::string::npos) << c.what << ": " << text;
        }
        // Type and create flags are checked outside the accepted branch because they are filled in
        // even when the format is refused.
        EXPECT_EQ(r.raster.cType, c.flags & 7) << c.what;
        EXPECT_EQ(r.raster.cCreateFlags, 0x80) << c.what;
        if (accepted) {
            EXPECT_EQ(r.raster.depth, c.depthAfter) << c.what;
            EXPECT_EQ(r.raster.cPixelFormat, c.formatByte) << c.what;
        }
    }
}

TEST_F(D3DRasterTest, ZeroSizedRastersOfEveryTypeGetNoPixelsAndDepthSixteen) {
    // Normal and camera rasters take the display's depth, so it is set to 16 here to let one
    // expected value serve all four types.
    d3dDisplayRasterDepth = 16;
    d3dDisplayRasterFormat = 0x200;
    for (RwInt32 type : {0, 1, 2, 4}) {
        for (RwInt32 extraFlags : {0x00, 0x08}) {
            TestRaster r = {};
            // One zero side is enough to count as zero-sized: the z-buffer has no width, the other
            // types have a width of 64 but no height.
            r.raster.width = type == 1 ? 0 : 64;
            r.raster.stride = 99;
            // The stride of 99 and the 0xA5 bytes are junk that create has to overwrite; with
            // zeroed memory the null checks below would pass even if it touched nothing.
            std::memset(&r.ext, 0xA5, sizeof r.ext);
            ASSERT_EQ(_rwD3DRasterCreateBegin(&r.raster, type | extraFlags), rwD3DCREATEDONE)
                << type;
            EXPECT_EQ(r.raster.cCreateFlags, rwRASTERNOPIXELS) << type;
            EXPECT_EQ(r.raster.depth, 16) << type;
            EXPECT_EQ(r.raster.stride, 0) << type;
            EXPECT_EQ(r.ext.ddSurface, nullptr) << type;
            EXPECT_EQ(r.ext.cameraLink, nullptr) << type;
            ASSERT_NE(r.ext.rasFormat, nullptr);
            EXPECT_EQ(r.ext.rasFormat->refCount, 1);
            // The raster holds the one reference to its format record, so destroy must drop it and
            // clear the pointer.
            _rwD3DRasterDestroyCommon(&r.raster);
            EXPECT_EQ(r.ext.rasFormat, nullptr);
        }
    }
    // A sized raster goes on to its surface; a missing record fails create.
    TestRaster sized = {};
    sized.raster.width = sized.raster.height = 8;
    EXPECT_EQ(_rwD3DRasterCreateBegin(&sized.raster, 4), rwD3DCREATESURFACE);
    _rwD3DRasterDestroyCommon(&sized.raster);
    TestRaster starved = {};
    DebugCapture capture;
    // The first allocation in create is the format record, so failing it must end create with an
    // error instead of going on to the surface.
    FailingMemory::FailAt(1);
    EXPECT_EQ(_rwD3DRasterCreateBegin(&starved.raster, 4), rwD3DCREATEFAILED);
    FailingMemory::FailAt(0);
    EXPECT_NE(ErrorText(capture).find("Unable to allocate 36 bytes"), std::string::npos);
}

TEST_F(D3DRasterTest, DestroyLeavesNoCameraNamingTheRaster) {
    TestRaster r = {};
    r.raster.width = r.raster.height = 0;
    ASSERT_EQ(_rwD3DRasterCreateBegin(&r.raster, 2), rwD3DCREATEDONE);
    rwD3DCameraExt cameras[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The links form a ring, 0 to 1 to 2 and back to 0, so a walk has to stop where it began
        // and not at a null link.
        cameras[i].next = &cameras[(i + 1) % 3];
        cameras[i].ownerRaster = &r.ext;
    }
    // The raster may enter the ring at any camera; starting at the second shows that the walk also
    // reaches the one before it.
    r.ext.cameraLink = &cameras[1];
    _rwD3DRasterDestroyCommon(&r.raster);
    for (const rwD3DCameraExt &camera : cameras) EXPECT_EQ(camera.ownerRaster, nullptr);
    EXPECT_EQ(r.ext.cameraLink, nullptr);
    EXPECT_EQ(cameras[0].next, &cameras[1]) << "the ring itself stays";

    // A lone camera (a ring of one) and a raster without cameras.
    rwD3DCameraExt lone = {};
    lone.next = &lone;
    lone.ownerRaster = &r.ext;
    r.ext.cameraLink = &lone;
    _rwD3DRasterForgetCameras(&r.ext);
    EXPECT_EQ(lone.ownerRaster, nullptr);
    // By now the raster has no cameras left, and the call must cope with the empty link.
    _rwD3DRasterForgetCameras(&r.ext);
}

TEST_F(D3DRasterTest, SubRasterSharesSurfaceAndFormatRecord) {
    TestRaster parent = {};
    parent.raster.width = parent.raster.height = 0;
    ASSERT_EQ(_rwD3DRasterCreateBegin(&parent.raster, 4 | 0x300), rwD3DCREATEDONE);
    // The test merely compares this address, to see that the sub-raster takes over its parent's
    // surface.
    parent.ext.ddSurface = (IDirectDrawSurface4 *)&parent;
    parent.raster.stride = 128;
    TestRaster sub = {};
    // Created on its own, the sub-raster would have format byte 0x02 from the default texture
    // format. Ending with 0x03 below shows that the parent's 0x300 replaced it.
    ASSERT_EQ(_rwD3DRasterCreateBegin(&sub.raster, 4), rwD3DCREATEDONE);
    rwD3DCameraExt camera = {};
    sub.ext.cameraLink = &camera;

    EXPECT_TRUE(_rwD3DRasterSubRaster(&sub.raster, &parent.raster, 0));
    EXPECT_EQ(sub.ext.rasFormat, parent.ext.rasFormat);
    // Both rasters now name one record, so its count is 2. Destroying the sub-raster brings it
    // back to 1, and the record has to last until the parent goes.
    EXPECT_EQ(parent.ext.rasFormat->refCount, 2);
    EXPECT_EQ(sub.ext.ddSurface, parent.ext.ddSurface);
    EXPECT_EQ(sub.ext.cameraLink, nullptr);
    EXPECT_EQ(sub.raster.stride, 128);
    EXPECT_EQ(sub.raster.cPixelFormat, 0x03);

    sub.ext.ddSurface = nullptr;  // the surface is borrowed: nothing to release
    _rwD3DRasterDestroyCommon(&sub.raster);
    EXPECT_EQ(parent.ext.rasFormat->refCount, 1);
    _rwD3DRasterDestroyCommon(&parent.raster);
}

// The counts equal the highest set bit of the smaller side plus one: 64 is bit 6 and gives 7
// levels, 60 has its top bit at 5 and gives 6. A side of zero has bit -1 and so gives no levels.
TEST_F(D3DRasterTest, MipLevelsRunDownToOneInTheSmallerSide) {
    struct Case {
        RwInt32 width, height, levels;
    } cases[] = {{256, 64, 7}, {64, 256, 7}, {1, 1, 1}, {256, 256, 9}, {100, 60, 6}, {0, 8, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(_rwD3DMipLevelCount(c.width, c.height), c.levels) << c.width << "x" << c.height;
    }
    EXPECT_EQ(rwD3DFindMSB(0), -1);
    EXPECT_EQ(rwD3DFindMSB(0x80000000u), 31);
}

TEST_F(D3DRasterTest, PaletteWordsRoundTrip) {
    const RwD3DPaletteEntry entry = {0x12, 0x34, 0x56, 0x78};
    // The fourth byte of the entry lands on top of the word and the other three follow in order.
    EXPECT_EQ(_rwD3DPaletteWord(entry), 0x78123456u);
    for (RwUInt32 word : {0x78123456u, 0u, 0xFFFFFFFFu, 0x00FF0080u}) {
        EXPECT_EQ(_rwD3DPaletteWord(_rwD3DPaletteEntry(word)), word);
    }
}

// The format byte decides the size, 256 entries for 0x26 and 16 for 0x46, but a raster without a
// palette object has none whatever its format says.
TEST_F(D3DRasterTest, PaletteEntriesNeedAPalettisedRasterWithAPalette) {
    struct Case {
        RwUInt8 formatByte;
        bool palette;
        RwInt32 entries;
    } cases[] = {{0x26, true, 256}, {0x46, true, 16}, {0x02, true, 0}, {0x26, false, 0}};
    for (const Case &c : cases) {
        TestRaster r = {};
        r.raster.cPixelFormat = c.formatByte;
        r.ext.ddPalette = c.palette ? (IDirectDrawPalette *)&r : nullptr;
        EXPECT_EQ(_rwD3DRasterPaletteEntries(&r.raster), c.entries) << (int)c.formatByte;
    }
}

TEST_F(D3DRasterTest, LockedPixelsStartAtTheSubRasterOffsets) {
    std::vector<RwUInt8> surface(64 * 64 * 4);
    TestRaster r = {};
    r.raster.depth = 16;
    r.raster.offsetX = 5;
    r.raster.offsetY = 3;
    // The offset is counted in bytes: 5 pixels of 2 bytes make 10, plus 3 rows of 256. At 24 bits
    // the same 5 pixels take 15 bytes.
    EXPECT_EQ(_rwD3DLockedPixels(surface.data(), 256, &r.raster), surface.data() + 10 + 3 * 256);
    r.raster.depth = 24;
    EXPECT_EQ(_rwD3DLockedPixels(surface.data(), 256, &r.raster), surface.data() + 15 + 3 * 256);
}

}  // namespace
