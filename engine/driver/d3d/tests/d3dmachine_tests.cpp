// Device entries, video modes, texture-format preferences, the colour-key
// measure and viewport numbers, over fake drivers and renderers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "coretest.h"
#include "d3dmachine.h"
#include "d3dconvert.h"
#include "d3ddds.h"

namespace {

using kztest::DebugCapture;
using kztest::FailingMemory;

// Tests the choices the driver makes while setting up a device, feeding them offers made by the
// tests and reading the results back from the driver's globals. Drivers and renderers are tables
// of callbacks that answer from a context struct and count the calls made on it, while subsystem
// and close requests go through the device's own fpSystem. The entry counts, mode list and format
// list outlive a test, so D3DCapsTest resets or frees them around each one. The colour-key
// thresholds are not reset, which is why those tests take care over the bit counts they use.
RwBool machineRequest(RwInt32 code, void *out = nullptr, void *inOut = nullptr, RwInt32 in = 0) {
    return _rwDeviceGetHandle()->fpSystem(code, out, inOut, in);
}

// Runs each test on a started engine with FailingMemory as its allocator, so that a test can make
// an allocation fail. The engine and the driver are given the same interface, which lives in the
// fixture and so outlasts both uses.
class D3DCapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        memory_ = FailingMemory::Interface();
        FailingMemory::FailAt(0);
        ASSERT_TRUE(RwEngineInit(&memory_));
        d3dMemoryFuncs = &memory_;
        d3dNumSubSystems = 0;
        d3dCurSubSystem = 0;
    }
    void TearDown() override {
        // Both lists are released while d3dMemoryFuncs is still set and the engine is still
        // running. Clearing the pointer first would take away the interface they are freed
        // through.
        _rwD3DFreeModeList();
        _rwD3DTextureFormatsClose();
        d3dNumSubSystems = 0;
        d3dCurSubSystem = 0;
        d3dMemoryFuncs = nullptr;
        FailingMemory::FailAt(0);
        EXPECT_TRUE(RwEngineShutdown());
    }
    RwOsMemoryInterface memory_;
};

// ---- Entries ----------------------------------------------------------------------

struct FakeDriver {
    // The answers the driver gives: whether it can be opened, and which of the two renderers it
    // has.
    bool opens;
    bool software;
    bool hardware;
    // Counts the closes, so a test can see that each successful open is matched once and a refused
    // one not at all.
    int closed = 0;
};

// Names in the order the entries were filled. It outlives a test, so each test that reads it
// clears it first.
std::vector<std::string> filledNames;

// The callbacks are, in order: open the driver, ask whether it has a renderer, fill an entry, and
// close the driver.
const RwD3DDriverProbe fakeProbe = {
    [](void *driver) -> RwBool { return ((FakeDriver *)driver)->opens; },
    [](void *driver, RwBool hardware) -> RwBool {
        const FakeDriver *d = (FakeDriver *)driver;
        return hardware ? d->hardware : d->software;
    },
    [](void *, RwBool, RwInt32 index, const RwChar *name) {
        // Entries must be filled in order and without gaps, so the index has to equal the number
        // of names gathered since the last clear.
        EXPECT_EQ(index, (RwInt32)filledNames.size());
        filledNames.push_back(name);
    },
    [](void *driver) { ++((FakeDriver *)driver)->closed; },
};

// One open serves both renderers, hence a single close for two entries. Software takes entry 0 and
// hardware entry 1, so choosing the last entry makes hardware current.
TEST_F(D3DCapsTest, OneDriverWithBothRenderersGivesSoftwareThenHardwareWithHardwareCurrent) {
    filledNames.clear();
    FakeDriver driver{true, true, true};
    DebugCapture capture;
    _rwD3DEnumDriverWith(&fakeProbe, &driver, "Display", "disp.drv");
    ASSERT_EQ(d3dNumSubSystems, 2);
    EXPECT_EQ(filledNames[0], "Display (disp.drv) S/W");
    EXPECT_EQ(filledNames[1], "Display (disp.drv) H/W");
    EXPECT_EQ(driver.closed, 1);
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE, "lpDriverDesc [Display]"));
    ASSERT_TRUE(_rwD3DChooseLastSubSystem());
    EXPECT_EQ(d3dCurSubSystem, 1);
}

TEST_F(D3DCapsTest, EntriesStopAtTenAndSkippedDriversAddNothing) {
    filledNames.clear();
    FakeDriver refused{false, true, true};
    FakeDriver none{true, false, false};
    _rwD3DEnumDriverWith(&fakeProbe, &refused, "A", "");
    _rwD3DEnumDriverWith(&fakeProbe, &none, "B", "");
    EXPECT_EQ(d3dNumSubSystems, 0);
    // A driver that did not open must not be closed.
    EXPECT_EQ(refused.closed, 0);
    EXPECT_FALSE(_rwD3DChooseLastSubSystem());

    FakeDriver drivers[6] = {{true, true, true}, {true, true, true}, {true, true, true},
                             {true, true, true}, {true, true, true}, {true, true, true}};
    for (RwInt32 i = 0; i < 6; ++i) {
        _rwD3DEnumDriverWith(&fakeProbe, &drivers[i], "D", nullptr);
        // Two entries for each driver give 2, 4, 6, 8 and 10 after the first five; the sixth
        // leaves the count at 10.
        EXPECT_EQ(d3dNumSubSystems, i < 5 ? 2 * (i + 1) : 10) << i;
    }
    EXPECT_EQ(filledNames.size(), 10u);
    EXPECT_EQ(drivers[5].closed, 0) << "the sixth driver is not even opened";

    // With 9 entries even a driver of one renderer is left out.
    filledNames.clear();
    // A driver is considered only while there is room for two entries. This one has just a
    // software renderer and would fit as the tenth, yet the count stays at 9.
    d3dNumSubSystems = 9;
    FakeDriver one{true, true, false};
    _rwD3DEnumDriverWith(&fakeProbe, &one, "E", nullptr);
    EXPECT_EQ(d3dNumSubSystems, 9);
}

TEST_F(D3DCapsTest, EntryNamesFollowTheDriverNameAndAreCut) {
    // Longer than a whole name, so it forces the cut whether it comes as the description or as the
    // driver name. In the last case "Card (" takes 6 of the 79 characters and 73 x's follow, which
    // leaves no room for the closing bracket or the H/W ending.
    const std::string long90(90, 'x');
    struct Case {
        const char *description;
        const char *driverName;
        RwBool hardware;
        std::string expected;
    } cases[] = {
        {"Primary", "display", FALSE, "Primary (display) S/W"},
        {"Primary", "display", TRUE, "Primary (display) H/W"},
        {"Primary", "", FALSE, "Primary S/W"},
        {"Primary", nullptr, TRUE, "Primary H/W"},
        {long90.c_str(), "d", FALSE, long90.substr(0, 79)},
        {"Card", long90.c_str(), TRUE, ("Card (" + long90).substr(0, 79)},
    };
    for (const Case &c : cases) {
        RwChar name[rwSUBSYSTEMNAMESIZE + 8];
        // The buffer has 8 characters beyond the limit, filled with a known letter, so a write
        // past the limit shows up as a change.
        std::memset(name, 'Z', sizeof name);
        _rwD3DSubSystemName(name, c.description, c.driverName, c.hardware);
        EXPECT_EQ(std::string(name), c.expected);
        EXPECT_EQ(name[rwSUBSYSTEMNAMESIZE], 'Z') << "nothing past the 80 characters";
    }
}

// Goes through the offers as an enumeration would, keeping the best so far. `taken` tells "nothing
// yet" apart from a real choice; with no offer accepted the result is 0.
RwUInt32 chooseZBuffer(std::initializer_list<RwUInt32> offered) {
    RwBool taken = FALSE;
    RwUInt32 bits = 0;
    for (RwUInt32 b : offered) {
        if (_rwD3DZBufferFormatBetter(taken, bits, b)) {
            taken = TRUE;
            bits = b;
        }
    }
    return bits;
}

TEST_F(D3DCapsTest, ZBufferChoiceTakesTheSmallestOfSixteenBitsOrMore) {
    // The first offer is taken whatever it is, so 8 is held at first. 24 replaces it for reaching
    // 16 bits, 16 replaces 24 for being smaller, and 32 changes nothing.
    EXPECT_EQ(chooseZBuffer({8, 24, 16, 32}), 16u);
    // With nothing of 16 bits or more on offer, the first one stays: 15 does not replace 8.
    EXPECT_EQ(chooseZBuffer({8, 15}), 8u);
    EXPECT_EQ(chooseZBuffer({32, 24}), 24u);
    EXPECT_EQ(chooseZBuffer({24, 8}), 24u);
}

// ---- Video modes ------------------------------------------------------------------

RwD3DPixelFormat rgb(RwUInt32 bits) {
    // Sets only the flags and the bit count; the channel masks stay zero, so it suits the mode
    // filter but not pixel conversion.
    RwD3DPixelFormat format = {};
    format.flags = rwD3DPFRGB;
    format.bitCount = bits;
    return format;
}

TEST_F(D3DCapsTest, ModeFilterKeepsWhatTheRendererAndVideoMemoryAllow) {
    // An exclusive mode is charged for three buffers: 800 x 600 x 2 bytes x 3 is 2,880,000 and
    // fits in 4,194,304, while 1024 x 768 x 4 x 3 is 9,437,184 and does not. A mode with flags 0
    // skips the memory test but not the depth test. For 65536 x 65536 at 16 bits the product is 6
    // times 2 to the 32nd, which would come out as 0 in 32 bits and seem to fit.
    const RwUInt32 memory = 4194304;
    const RwUInt32 depths = rwD3DBD16 | rwD3DBD32;
    RwD3DPixelFormat palettised = rgb(8);
    palettised.flags |= rwD3DPFPALETTEINDEXED8;
    struct Offer {
        RwD3DPixelFormat format;
        RwInt32 width, height, flags;
        RwBool listed;
    } offers[] = {
        {rgb(32), 1920, 1200, 0, TRUE},                      // the desktop, whatever its size
        {rgb(16), 800, 600, rwVIDEOMODEEXCLUSIVE, TRUE},     // 2,880,000 bytes
        {rgb(32), 1024, 768, rwVIDEOMODEEXCLUSIVE, FALSE},   // 9,437,184 bytes
        {rgb(24), 640, 480, rwVIDEOMODEEXCLUSIVE, FALSE},    // depth not rendered
        {rgb(24), 640, 480, 0, FALSE},
        {palettised, 640, 480, rwVIDEOMODEEXCLUSIVE, FALSE},
        {rgb(15), 320, 200, 0, FALSE},
        {RwD3DPixelFormat{}, 320, 200, 0, FALSE},            // not RGB
        {rgb(16), 65536, 65536, rwVIDEOMODEEXCLUSIVE, FALSE},  // would wrap 32 bits
    };
    RwInt32 listed = 0;
    for (const Offer &o : offers) {
        EXPECT_EQ(rwD3DTestModeAndAddToList(&o.format, o.width, o.height, o.flags, depths, memory),
                  o.listed)
            << o.width << "x" << o.height << "x" << o.format.bitCount;
        listed += o.listed ? 1 : 0;
    }
    ASSERT_EQ(d3dNumVideoModes, listed);
    EXPECT_EQ(d3dVideoModes[0].width, 1920);
    EXPECT_EQ(d3dVideoModes[0].flags, 0);
    EXPECT_EQ(d3dVideoModes[1].depth, 16);
    EXPECT_EQ(d3dVideoModes[1].flags, rwVIDEOMODEEXCLUSIVE);

    // A failed allocation refuses the mode and keeps the list.
    FailingMemory::FailAt(1);
    const RwD3DPixelFormat format = rgb(16);
    EXPECT_FALSE(rwD3DTestModeAndAddToList(&format, 640, 480, 0, depths, memory));
    FailingMemory::FailAt(0);
    EXPECT_EQ(d3dNumVideoModes, listed);
    EXPECT_EQ(d3dVideoModes[1].width, 800);

    // The current entry is a pointer into the mode array, so freeing the list has to clear it
    // together with the index.
    _rwD3DSelectFirstMode();
    EXPECT_EQ(d3dCurVideoModeEntry, &d3dVideoModes[0]);
    _rwD3DFreeModeList();
    EXPECT_EQ(d3dNumVideoModes, 0);
    EXPECT_EQ(d3dCurVideoMode, -1);
    EXPECT_EQ(d3dCurVideoModeEntry, nullptr);
}

TEST_F(D3DCapsTest, SubSystemRequestsRefuseAnIndexOutOfRange) {
    const RwD3DPixelFormat format = rgb(16);
    // With flags 0 the mode is listed even though the video memory given is 0.
    ASSERT_TRUE(rwD3DTestModeAndAddToList(&format, 640, 480, 0, rwD3DBD16, 0));
    _rwD3DSelectFirstMode();
    d3dNumSubSystems = 2;
    // The valid indices are 0 and 1, so these are the nearest wrong ones on either side. Each
    // request has to refuse before it changes anything: the mode list, the current mode and the
    // caller's name buffer are all checked afterwards.
    for (RwInt32 index : {-1, 2}) {
        DebugCapture capture;
        EXPECT_FALSE(machineRequest(rwDEVICESYSTEMSETSUBSYSTEM, nullptr, nullptr, index)) << index;
        EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Invalid Subsystem number")) << index;
        EXPECT_EQ(d3dNumVideoModes, 1) << "the mode list stays";
        EXPECT_EQ(d3dCurVideoMode, 0);

        RwChar name[rwSUBSYSTEMNAMESIZE] = "untouched";
        capture.Clear();
        EXPECT_FALSE(machineRequest(rwDEVICESYSTEMGETSUBSYSTEMINFO, name, nullptr, index)) << index;
        EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Invalid subsystem number")) << index;
        EXPECT_STREQ(name, "untouched");
    }
    // Close frees the modes and keeps the entries.
    EXPECT_TRUE(machineRequest(rwDEVICESYSTEMCLOSE));
    EXPECT_EQ(d3dNumVideoModes, 0);
    EXPECT_EQ(d3dCurVideoMode, -1);
    EXPECT_EQ(d3dNumSubSystems, 2);
}

// ---- Texture formats ----------------------------------------------------------------

// Lists a device's formats as the enumeration does, in the order given.
void listFormats(std::initializer_list<RwInt32> codes) {
    // Opening again drops the list of an earlier call, so a test may call this more than once.
    ASSERT_TRUE(_rwD3DTextureFormatsOpen());
    for (RwInt32 code : codes) {
        RwD3DTextureFormat *node = newFormatinList();
        ASSERT_NE(node, nullptr);
        // The code must be set before the node is classified, since classifying files the node by
        // it.
        node->code = code;
        // Marks the description with the high byte of the code, 0x26 for 0x2600, so that a copied
        // description can be traced to its node.
        node->surfaceDesc[0] = (RwUInt8)(code >> 8);
        _rwD3DTextureFormatClassify(node);
    }
}

// With 0x200, 0x100 and 0x300 all listed, each kind gets its own format; with a single 16-bit
// format all three fall back on it. The last case shows masked textures taking 0x200 although
// 0x300 is there, with both flags on.
TEST_F(D3DCapsTest, PreferredFormatsFollowBlendingAndColourKeys) {
    struct Case {
        std::initializer_list<RwInt32> codes;
        RwBool modulateAlpha, transparency;
        RwInt32 translucent, masked, opaque, palettisedOpaque;
    } cases[] = {
        {{0x200, 0x100, 0x300}, TRUE, FALSE, 0x300, 0x100, 0x200, 0x200},
        {{0x200}, FALSE, TRUE, 0x200, 0x200, 0x200, 0x200},
        {{0x100, 0x300}, FALSE, FALSE, 0x100, 0x100, 0x100, 0x100},
        {{0x300, 0x2600}, FALSE, TRUE, 0x300, 0x300, 0x300, 0x2600},
        {{0x200, 0x300}, TRUE, TRUE, 0x300, 0x200, 0x200, 0x200},
    };
    for (const Case &c : cases) {
        listFormats(c.codes);
        ASSERT_TRUE(_rwD3DChoosePreferredFormats(c.modulateAlpha, c.transparency));
        const RwD3DFormatSlots &s = d3dFormatSlots;
        EXPECT_EQ(s.trueColour[rwD3DTRANSLUCENT]->code, c.translucent);
        EXPECT_EQ(s.trueColour[rwD3DMASKED]->code, c.masked);
        EXPECT_EQ(s.trueColour[rwD3DOPAQUE]->code, c.opaque);
        // Only opaque palettised textures may use a palettised format, as 0x2600 in the fourth
        // case. The other two kinds share the true-colour node itself, so the pointers are
        // compared and not just the codes.
        EXPECT_EQ(s.palettised[rwD3DTRANSLUCENT], s.trueColour[rwD3DTRANSLUCENT]);
        EXPECT_EQ(s.palettised[rwD3DMASKED], s.trueColour[rwD3DMASKED]);
        EXPECT_EQ(s.palettised[rwD3DOPAQUE]->code, c.palettisedOpaque);
        _rwD3DTextureFormatsClose();
    }
}

TEST_F(D3DCapsTest, NoSixteenBitFormatFailsTheChoice) {
    // Neither 32-bit nor palettised formats can stand in for a 16-bit one. The 32-bit preference
    // is still filled in although the choice as a whole fails.
    listFormats({0x500, 0x600, 0x2600});
    DebugCapture capture;
    EXPECT_FALSE(_rwD3DChoosePreferredFormats(TRUE, TRUE));
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Unable to find any suitable texture formats"));
    EXPECT_EQ(d3dFormatSlots.preferred16, nullptr);
    EXPECT_EQ(d3dFormatSlots.preferred32->code, 0x500);
}

TEST_F(D3DCapsTest, AlphaPalettesCopyThePalettisedNodesAndKeepEveryNode) {
    listFormats({0x200, 0x4600, 0x2600, 0x500, 0x31545844});
    EXPECT_EQ(d3dFormatSlots.formatPal8->paletteCaps, 0x44u);
    EXPECT_EQ(d3dFormatSlots.formatPal4->paletteCaps, 0x41u);
    EXPECT_EQ(d3dFormatSlots.format565->paletteCaps, 0u);
    // Adds a copy of each palettised node under a new code, 0x2500 from 0x2600 and 0x4500 from
    // 0x4600, with 0x400 added to its caps: 0x44 becomes 0x444 and 0x41 becomes 0x441.
    _rwD3DAddAlphaPaletteFormats();

    std::vector<RwInt32> codes;
    for (RwD3DTextureFormat *node = d3dTextureFormats; node != nullptr; node = node->next) {
        codes.push_back(node->code);
    }
    // New nodes go to the head, so the list reads newest first: the two copies, then the five
    // listed formats in reverse order.
    EXPECT_EQ(codes, (std::vector<RwInt32>{0x2500, 0x4500, 0x31545844, 0x500, 0x2600, 0x4600,
                                           0x200}));
    RwD3DTextureFormat *alpha8 = _rwD3DFindTextureFormat(0x2500);
    ASSERT_NE(alpha8, nullptr);
    EXPECT_EQ(alpha8->paletteCaps, 0x444u);
    EXPECT_EQ(alpha8->surfaceDesc[0], 0x26) << "the description is the 8-bit node's";
    EXPECT_EQ(_rwD3DFindTextureFormat(0x4500)->paletteCaps, 0x441u);
    // A code that was never listed finds nothing.
    EXPECT_EQ(_rwD3DFindTextureFormat(0x700), nullptr);
}

// Lists formats with their DirectDraw descriptions, in the order given.
void listPixelFormats(std::initializer_list<RwD3DPixelFormat> formats) {
    // Unlike listFormats(), the code is worked out from the pixel format, so two different layouts
    // can end up with the same code.
    ASSERT_TRUE(_rwD3DTextureFormatsOpen());
    for (const RwD3DPixelFormat &format : formats) {
        RwD3DTextureFormat *node = newFormatinList();
        ASSERT_NE(node, nullptr);
        RwD3DSurfaceDesc desc = {};
        desc.size = 124;
        desc.pixelFormatSize = 32;
        desc.pixelFormat = format;
        _rwD3DSurfaceDescEncode(&desc, node->surfaceDesc);
        node->code = _rwD3DpixelFormatToRwFormat(&format);
        _rwD3DTextureFormatClassify(node);
    }
}

// Where several nodes share a code, the search prefers the one whose layout matches
// d3dDisplayPixelFormat and otherwise returns the newest. Both 32-bit layouts get code 0x900, and
// the red mask tells which one was found.
TEST_F(D3DCapsTest, ACodeOfSeveralFormatsFindsTheOneLaidOutAsTheDisplay) {
    // Wine lists both 32-bit layouts without alpha; both are "other 32-bit".
    const RwD3DPixelFormat rgb = {0, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
    const RwD3DPixelFormat bgr = {0, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0};
    const RwD3DPixelFormat r565 = {0, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
    const RwD3DPixelFormat saved = d3dDisplayPixelFormat;
    // The nodes hold the stored description, which the memory binding reads.
    const RwD3DTextureOps *savedOps = _rwD3DSetTextureOps(&_rwD3DMemoryTextureOps);
    struct Case {
        const char *what;
        RwD3DPixelFormat display;
        bool rgbFirst;
        RwUInt32 redMask;
    } cases[] = {
        {"display X8R8G8B8, listed last", rgb, true, 0xFF0000},
        {"display X8R8G8B8, listed first", rgb, false, 0xFF0000},
        {"display X8B8G8R8", bgr, true, 0xFF},
        {"no 32-bit display: the newest", r565, true, 0xFF},
    };
    for (const Case &c : cases) {
        d3dDisplayPixelFormat = c.display;
        // Listing rgb before bgr leaves bgr nearer the head, so "listed last" in the first case
        // speaks of the place in the finished list. The newest node there is bgr, and only a match
        // with the display can give 0xFF0000.
        if (c.rgbFirst) {
            listPixelFormats({r565, rgb, bgr});
        } else {
            listPixelFormats({r565, bgr, rgb});
        }
        RwD3DTextureFormat *found = _rwD3DFindTextureFormat(0x900);
        ASSERT_NE(found, nullptr) << c.what;
        RwD3DSurfaceDesc desc;
        _rwD3DSurfaceDescDecode(found->surfaceDesc, &desc);
        EXPECT_EQ(desc.pixelFormat.redMask, c.redMask) << c.what;
        // A code held by one node is found whatever the display's format is.
        EXPECT_EQ(_rwD3DFindTextureFormat(0x200)->code, 0x200) << c.what;
        _rwD3DTextureFormatsClose();
    }
    d3dDisplayPixelFormat = saved;
    _rwD3DSetTextureOps(savedOps);
}

TEST_F(D3DCapsTest, FormatListSurvivesAnOpenAfterAnOpenAndBlocksOfFive) {
    // Seven nodes need more than one block of five, so the list has to run across a block
    // boundary.
    listFormats({0x100, 0x200, 0x300, 0x500, 0x600, 0x700, 0x800});
    // The second open must discard the first list and clear the slots as well, or format1555 would
    // still point at a node that is gone.
    listFormats({0x200});
    EXPECT_EQ(d3dTextureFormats->code, 0x200);
    EXPECT_EQ(d3dTextureFormats->next, nullptr);
    EXPECT_EQ(d3dFormatSlots.format1555, nullptr);
}

// ---- Colour-key measure -------------------------------------------------------------

// A renderer that keys away every texel whose channel lies below `limit`.
struct FakeRenderer {
    // Limits for red, green and blue, in the channel's own 5, 6 and 5 bits.
    RwUInt32 limit[3];
    bool failFill;
    RwUInt32 pixel = 0;
    int draws = 0;
};

const RwD3DColorKeyProbe fakeKeyProbe = {
    [](void *context, RwUInt32 pixel) -> RwBool {
        FakeRenderer *r = (FakeRenderer *)context;
        // Keeps the pixel for the draw callback, which is handed only the context.
        r->pixel = pixel;
        return !r->failFill;
    },
    [](void *context) -> RwBool {
        FakeRenderer *r = (FakeRenderer *)context;
        ++r->draws;
        RwUInt8 red, green, blue, alpha;
        // No format is passed here, so the converter must already be set to the format being
        // measured.
        D3DUnconvertPixel(&red, &green, &blue, &alpha, r->pixel);
        // Work in the channel's own bits, as a renderer compares.
        return (red >> 3) >= r->limit[0] || (green >> 2) >= r->limit[1] ||
               (blue >> 3) >= r->limit[2];
    },
};

TEST_F(D3DCapsTest, ColourKeyMeasureRaisesTheThresholdsOnlyWhenEveryChannelIsDrawn) {
    RwD3DPixelFormat format565 = {0, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
    // A renderer that keys exactly: every first texel is drawn, and the
    // thresholds, never lower than where they start, stay as they are.
    FakeRenderer exact{{1, 1, 1}, false};
    // Each channel is tried from 1 upwards and the first value drawn is its result. All three
    // succeed at once, giving 3 draws and a result of 1 each.
    RwUInt8 found[3] = {0, 0, 0};
    EXPECT_TRUE(_rwD3DMeasureColorKeyWith(&fakeKeyProbe, &exact, &format565, found));
    EXPECT_EQ(exact.draws, 3);
    EXPECT_EQ(found[0], 1);
    EXPECT_EQ(found[1], 1);
    EXPECT_EQ(found[2], 1);
    EXPECT_EQ(_rwD3DColorKeyThreshold(0, 5), (RwUInt32)rwD3DTHRESHOLDSTART);

    // A renderer that keys away everything: 32 draws of red and nothing set.
    FakeRenderer never{{99, 99, 99}, false};
    RwUInt8 none[3] = {7, 7, 7};
    EXPECT_FALSE(_rwD3DMeasureColorKeyWith(&fakeKeyProbe, &never, &format565, none));
    EXPECT_EQ(never.draws, 32);
    EXPECT_EQ(none[0], 7);

    // A fill that fails ends the measure before anything is drawn.
    FakeRenderer failing{{1, 1, 1}, true};
    EXPECT_FALSE(_rwD3DMeasureColorKeyWith(&fakeKeyProbe, &failing, &format565, none));
    EXPECT_EQ(failing.draws, 0);
}

TEST_F(D3DCapsTest, ColourKeyMeasureTakesTheFirstValueDrawnPerChannel) {
    // Thresholds only rise, so a format of bit counts no other test raises.
    RwD3DPixelFormat format = {0, 0, 32, 0x7F0000, 0x7F00, 0x7F, 0};  // 7 bits each
    struct Keyed {
        // An odd limit would be met one step late: 11 reads back as 10, so the first value drawn
        // would be 12.
        RwUInt32 at[3];  // first value drawn per channel (even: 7 bits keep no bit 0)
        int calls = 0;
        RwUInt8 colour[3] = {0, 0, 0};
    } keyed{{12, 10, 20}};
    const RwD3DColorKeyProbe probe = {
        [](void *context, RwUInt32 pixel) -> RwBool {
            Keyed *k = (Keyed *)context;
            RwUInt8 alpha;
            D3DUnconvertPixel(&k->colour[0], &k->colour[1], &k->colour[2], &alpha, pixel);
            return TRUE;
        },
        [](void *context) -> RwBool {
            Keyed *k = (Keyed *)context;
            ++k->calls;
            for (int c = 0; c < 3; ++c) {
                if (k->colour[c] >= k->at[c]) return TRUE;
            }
            return FALSE;
        },
    };
    // Below 8 the converter lifts the colour to (8, 8, 8), which this
    // renderer keys away too.
    RwUInt8 found[3] = {0, 0, 0};
    // Limits below or at 8 would be met by the lifted colour, so all three lie above it. Red is
    // then keyed away from 1 to 11 and drawn at 12.
    EXPECT_TRUE(_rwD3DMeasureColorKeyWith(&probe, &keyed, &format, found));
    EXPECT_EQ(found[0], 12);
    EXPECT_EQ(found[1], 10);
    EXPECT_EQ(found[2], 20);
    // One draw for each value tried, the drawn one included: 12, 10 and 20 make 42.
    EXPECT_EQ(keyed.calls, 12 + 10 + 20);
    // The arguments are the channel and its bit count. Each measured value was above the old
    // threshold for 7 bits and has replaced it.
    EXPECT_EQ(_rwD3DColorKeyThreshold(0, 7), 12u);
    EXPECT_EQ(_rwD3DColorKeyThreshold(1, 7), 10u);
    EXPECT_EQ(_rwD3DColorKeyThreshold(2, 7), 20u);
}

// The clip height is twice the height over the width, and clipY is half of that: 1280 x 720 gives
// 1440 / 1280 = 1.125 and 0.5625. The expected values are exact in binary, so they are compared
// without a tolerance.
TEST_F(D3DCapsTest, ViewportClipFollowsTheAspect) {
    struct Case {
        RwInt32 width, height;
        RwReal clipHeight, clipY;
    } cases[] = {{640, 480, 1.5f, 0.75f}, {800, 600, 1.5f, 0.75f}, {100, 100, 2.0f, 1.0f},
                 {1280, 720, 1.125f, 0.5625f}};
    for (const Case &c : cases) {
        RwReal clipHeight = 0, clipY = 0;
        _rwD3DViewportClip(c.width, c.height, &clipHeight, &clipY);
        EXPECT_EQ(clipHeight, c.clipHeight) << c.width;
        EXPECT_EQ(clipY, c.clipY) << c.width;
    }
}

}  // namespace
