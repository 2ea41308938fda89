// The driver on the machine's display: the engine opens on a real window,
// lists the display drivers and their modes, starts and stops in a window
// and in full screen, and measures the renderer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "coretest.h"
#include "d3dconvert.h"
#include "d3dmachine.h"
#include "d3dwin32.h"

namespace {

// Drives the Direct3D driver through the engine's calls on a real display and reads the driver's
// globals to see what each call left behind. The fixture shares one window across the suite and
// gives each case a freshly opened engine; a case starts the device itself where it needs one.
// startRequest sends requests straight to the device's system function. The full-screen cases pick
// a mode with fullScreenMode, skip or fail according to fullScreenRequired, and finish in
// expectFullScreenGone, which shows that a windowed start still works.
RwBool startRequest(RwInt32 code, void *out = nullptr, void *inOut = nullptr, RwInt32 in = 0) {
    return _rwDeviceGetHandle()->fpSystem(code, out, inOut, in);
}

// The length is tested first because the unsigned subtraction would wrap for a text shorter than
// the ending, and compare throws for a start position beyond the text.
bool endsWith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// SetUp and TearDown take the engine through init, open, close and shutdown around each case.
// TearDown makes no stop call, so a case that starts the engine has to stop it itself.
class D3DDisplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KelzamarDriverTest";
        RegisterClassA(&windowClass);
        window_ = CreateWindowA("KelzamarDriverTest", "Kelzamar", WS_OVERLAPPEDWINDOW, 0, 0, 640,
                                480, nullptr, nullptr, windowClass.hInstance, nullptr);
        ShowWindow(window_, SW_SHOW);
    }
    static void TearDownTestSuite() {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(RwEngineInit(nullptr));
        RwEngineOpenParams params = {window_};
        ASSERT_TRUE(RwEngineOpen(&params));
    }
    void TearDown() override {
        EXPECT_TRUE(RwEngineClose());
        EXPECT_TRUE(RwEngineShutdown());
    }
    static HWND window_;
};

HWND D3DDisplayTest::window_ = nullptr;

TEST_F(D3DDisplayTest, OpenListsTheDriversRenderersAndTheDesktopMode) {
    const RwInt32 count = RwEngineGetNumSubSystems();
    ASSERT_GE(count, 1);
    ASSERT_LE(count, rwD3DMAXSUBSYSTEMS);
    for (RwInt32 i = 0; i < count; ++i) {
        RwSubSystemInfo info;
        ASSERT_NE(RwEngineGetSubSystemInfo(&info, i), nullptr);
        const std::string name = info.name;
        std::printf("sub-system %d: %s\n", (int)i, name.c_str());
        EXPECT_TRUE(endsWith(name, " H/W") || endsWith(name, " S/W")) << name;
    }
    // With no selection made by the test, the last sub-system in the list is the current one after
    // an open.
    EXPECT_EQ(RwEngineGetCurrentSubSystem(), count - 1);

    const RwInt32 modes = RwEngineGetNumVideoModes();
    ASSERT_GE(modes, 1);
    RwVideoMode mode;
    ASSERT_NE(RwEngineGetVideoModeInfo(&mode, 0), nullptr);
    // Entry 0 is the desktop used from a window, so it carries no exclusive flag and has the
    // screen's size. The entries from 1 on must be full-screen ones.
    EXPECT_EQ(mode.flags, 0);
    EXPECT_EQ(mode.width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(mode.height, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(RwEngineGetCurrentVideoMode(), 0);
    std::printf("%d modes; desktop %dx%dx%d\n", (int)modes, (int)mode.width, (int)mode.height,
                (int)mode.depth);
    for (RwInt32 i = 1; i < modes; ++i) {
        ASSERT_NE(RwEngineGetVideoModeInfo(&mode, i), nullptr);
        EXPECT_EQ(mode.flags, rwVIDEOMODEEXCLUSIVE);
        std::printf("  full screen %dx%dx%d\n", (int)mode.width, (int)mode.height, (int)mode.depth);
    }

    // Choosing the current entry again rebuilds the same list.
    ASSERT_TRUE(RwEngineSetSubSystem(count - 1));
    EXPECT_EQ(RwEngineGetNumVideoModes(), modes);
}

TEST_F(D3DDisplayTest, WindowedStartsAndStopsTenTimes) {
    // Focus changes are accepted only between start and stop; the same call is tried again after
    // the last round.
    EXPECT_FALSE(RwEngineSetFocus(TRUE)) << "focus before start";
    // Each round expects the same globals as the first, so state that a stop fails to clear shows
    // up in a later start.
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(RwEngineStart()) << round;
        EXPECT_NE(d3dDirectDraw4, nullptr);
        EXPECT_EQ(curCamExt, nullptr);
        EXPECT_TRUE(RwEngineSetFocus(TRUE)) << round;
        EXPECT_TRUE(RwEngineSetFocus(FALSE)) << round;
        // Choosing a mode is refused while the device runs, even for the mode already in use.
        EXPECT_FALSE(startRequest(rwDEVICESYSTEMUSEMODE, nullptr, nullptr, 0)) << round;
        EXPECT_EQ(RwEngineGetCurrentVideoMode(), 0);
        // This has to be an ASSERT, since the printing below dereferences the slot.
        ASSERT_NE(d3dFormatSlots.preferred16, nullptr) << round;
        // The free texture memory is unsigned: Wine's passes 2^31 bytes.
        RwUInt32 textureMemory = 0;
        RwUInt32 largestTexture = 0;
        EXPECT_TRUE(startRequest(rwDEVICESYSTEMGETTEXMEMSIZE, &textureMemory)) << round;
        EXPECT_TRUE(startRequest(rwDEVICESYSTEMGETMAXTEXTURESIZE, &largestTexture)) << round;
        EXPECT_GT(textureMemory, 0u) << round;
        EXPECT_GT(largestTexture, 0u) << round;
        if (round == 0) {
            std::printf("texture formats:");
            for (RwD3DTextureFormat *node = d3dTextureFormats; node != nullptr;
                 node = node->next) {
                std::printf(" 0x%X", (unsigned)node->code);
            }
            std::printf("\npreferred 16-bit 0x%X; display format 0x%X depth %d; z 0x%X depth %d\n",
                        (unsigned)d3dFormatSlots.preferred16->code,
                        (unsigned)d3dDisplayRasterFormat, (int)d3dDisplayRasterDepth,
                        (unsigned)d3dZBufferRasterFormat, (int)d3dZBufferRasterDepth);
            // The threshold calls take a channel index (0 red, 1 green, 2 blue) and that channel's
            // bit count, hence 5, 6 and 5 for a 565 pixel.
            std::printf("texture memory %u, largest texture %u, colour-key thresholds 565: %u %u %u\n",
                        (unsigned)textureMemory, (unsigned)largestTexture,
                        (unsigned)_rwD3DColorKeyThreshold(0, 5),
                        (unsigned)_rwD3DColorKeyThreshold(1, 6),
                        (unsigned)_rwD3DColorKeyThreshold(2, 5));
        }
        ASSERT_TRUE(RwEngineStop()) << round;
        EXPECT_EQ(d3dDirectDraw4, nullptr);
        EXPECT_EQ(d3dDirect3D3, nullptr);
        EXPECT_EQ(formatFreeList, nullptr);
    }
    EXPECT_FALSE(RwEngineSetFocus(TRUE)) << "focus after stop";
}

TEST_F(D3DDisplayTest, StopAfterAFailedCapabilityStepAnswersTrue) {
    // The switch stays on until it is turned off, so it is cleared before the second start, which
    // must succeed on the same open engine.
    _rwD3DFailCapabilityStep(TRUE);
    EXPECT_FALSE(RwEngineStart());
    _rwD3DFailCapabilityStep(FALSE);
    EXPECT_EQ(d3dDirectDraw4, nullptr);
    EXPECT_EQ(d3dPrimarySurface, nullptr);
    EXPECT_EQ(d3dClipper, nullptr);
    // The engine did not start, so the stop request goes straight to the device. It must answer
    // true although the failed start has already cleared its objects.
    EXPECT_TRUE(startRequest(rwDEVICESYSTEMSTOP));
    ASSERT_TRUE(RwEngineStart());
    EXPECT_TRUE(RwEngineStop());
}

// The 640 x 480 mode at the desktop's depth, or -1.
RwInt32 fullScreenMode(RwInt32 *depth) {
    const RwInt32 modes = RwEngineGetNumVideoModes();
    RwVideoMode desktop;
    // On this path depth is left unwritten; both callers set it to 0 beforehand.
    if (RwEngineGetVideoModeInfo(&desktop, 0) == nullptr) return -1;
    *depth = desktop.depth;
    // The search begins at 1 because entry 0 is the windowed desktop, which could itself be 640 x
    // 480. On a 32-bit desktop a 640 x 480 x 16 entry is passed over.
    for (RwInt32 i = 1; i < modes; ++i) {
        RwVideoMode mode;
        RwEngineGetVideoModeInfo(&mode, i);
        if (mode.width == 640 && mode.height == 480 && mode.depth == desktop.depth) return i;
    }
    return -1;
}

// Full screen needs display modes that only a virtual desktop offers: the
// run inside one sets KZ_FULLSCREEN_REQUIRED, and there both cases must
// run; elsewhere a display without the mode skips them.
bool fullScreenRequired() { return std::getenv("KZ_FULLSCREEN_REQUIRED") != nullptr; }

// After a full-screen run, stopped or refused, nothing of it is left and a
// windowed start works.
void expectFullScreenGone() {
    // These checks come before the windowed start below, which fills d3dDirectDraw4 again.
    EXPECT_EQ(d3dDirectDraw4, nullptr);
    EXPECT_FALSE(d3dDisplayModeSet);
    EXPECT_FALSE(d3dExclusiveLevel);
    EXPECT_EQ(d3dFullScreenCameraExt.device, nullptr);
    // A failed ASSERT returns only from this helper, not from the test, so both callers make it
    // their last call.
    ASSERT_TRUE(RwEngineSetVideoMode(0));
    ASSERT_TRUE(RwEngineStart()) << "windowed after full screen";
    EXPECT_TRUE(RwEngineStop());
}

TEST_F(D3DDisplayTest, FullScreenStartsFlipsAndStops) {
    RwInt32 depth = 0;
    const RwInt32 chosen = fullScreenMode(&depth);
    // A missing mode skips the case on an ordinary display, but falls through to the failing
    // ASSERT when the environment variable demands full screen.
    if (chosen < 0 && !fullScreenRequired()) GTEST_SKIP() << "no 640x480 mode at the desktop's depth";
    ASSERT_GE(chosen, 0) << "no 640x480 mode at the desktop's depth";
    ASSERT_TRUE(RwEngineSetVideoMode(chosen));
    const bool started = RwEngineStart();
    if (!started && !fullScreenRequired()) GTEST_SKIP() << "full screen refused outside a virtual desktop";
    ASSERT_TRUE(started) << "full screen 640x480x" << depth;
    EXPECT_TRUE(d3dExclusiveLevel);
    EXPECT_TRUE(d3dDisplayModeSet);
    EXPECT_NE(d3dFullScreenCameraExt.device, nullptr);
    EXPECT_EQ(d3dPrimaryDesc.dwWidth, 640u);
    // Camera and z-buffer rasters share the flipping chain's surfaces.
    RwRaster *camera = RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA);
    RwRaster *zBuffer = RwRasterCreate(640, 480, 0, rwRASTERTYPEZBUFFER);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(zBuffer, nullptr);
    EXPECT_EQ(rwD3DRasterGetExt(camera)->ddSurface, d3dFullScreenCameraExt.renderSurface);
    EXPECT_EQ(rwD3DRasterGetExt(zBuffer)->ddSurface, d3dFullScreenCameraExt.zSurface);
    EXPECT_EQ(camera->depth, depth);
    // Showing the camera's raster flips the chain; the chain flips again.
    {
        // The capture lives only for this block, so the error count covers the show call and
        // nothing later.
        kztest::DebugCapture capture;
        EXPECT_NE(RwRasterShowRaster(camera, window_, 0), nullptr);
        EXPECT_EQ(capture.Count(rwDEBUGERROR), 0u);
    }
    // DDFLIP_WAIT makes DirectDraw retry while the previous flip is still pending, instead of
    // returning DDERR_WASSTILLDRAWING.
    EXPECT_EQ(d3dPrimarySurface->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_TRUE(RwRasterDestroy(zBuffer));
    EXPECT_TRUE(RwRasterDestroy(camera));
    // Only the rasters' references went: the chain still locks.
    DDSURFACEDESC2 locked;
    ASSERT_TRUE(D3DLockSurfaceForRead(d3dFullScreenCameraExt.renderSurface, &locked));
    EXPECT_TRUE(D3DUnlockSurface(d3dFullScreenCameraExt.renderSurface));
    // Losing focus gives up the display mode and regaining it sets the mode again, as the flag
    // shows. The engine stays started throughout, so one stop still ends the run.
    EXPECT_TRUE(RwEngineSetFocus(FALSE));
    EXPECT_FALSE(d3dDisplayModeSet);
    EXPECT_TRUE(RwEngineSetFocus(TRUE));
    EXPECT_TRUE(d3dDisplayModeSet);
    EXPECT_TRUE(RwEngineSetFocus(TRUE)) << "a second gain changes nothing";
    EXPECT_TRUE(RwEngineStop());
    expectFullScreenGone();
}

TEST_F(D3DDisplayTest, FullScreenRefusedLeavesNothingBehind) {
    RwInt32 depth = 0;
    const RwInt32 chosen = fullScreenMode(&depth);
    if (chosen < 0 && !fullScreenRequired()) GTEST_SKIP() << "no 640x480 mode at the desktop's depth";
    ASSERT_GE(chosen, 0) << "no 640x480 mode at the desktop's depth";
    ASSERT_TRUE(RwEngineSetVideoMode(chosen));
    // A flipping chain that cannot be made after the mode was set refuses
    // the start.
    _rwD3DFailCapabilityStep(TRUE);
    EXPECT_FALSE(RwEngineStart());
    // The switch is cleared before expectFullScreenGone, whose windowed start would otherwise be
    // refused too.
    _rwD3DFailCapabilityStep(FALSE);
    expectFullScreenGone();
}

}  // namespace
