// Frames on a started windowed device: each camera's device, its sharing
// among cameras of one raster, the clear colour, the processor state of an
// update, and translucent frames that Direct3D takes without complaint.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "coretest.h"
#include "d3dcamera.h"
#include "d3dfpu.h"
#include "d3dim2d.h"
#include "d3drecord.h"
#include "d3dwin32.h"

namespace {

// Collects the driver's debug output while keepDebugText is installed. It is a global because the
// callback is a plain function with no user pointer.
std::string debugText;
void keepDebugText(const RwChar *text) { debugText += text; }

// Opens one window and starts the engine on it once for the whole suite. The tests therefore share
// the driver's state, and each must destroy the cameras and rasters it makes.
class D3DCameraDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KelzamarCameraTest";
        RegisterClassA(&windowClass);
        window_ = CreateWindowA("KelzamarCameraTest", "Kelzamar", WS_OVERLAPPEDWINDOW, 0, 0, 640,
                                480, nullptr, nullptr, windowClass.hInstance, nullptr);
        ShowWindow(window_, SW_SHOW);
        RwEngineOpenParams params = {window_};
        // The steps depend on one another in this order, and the first failure skips the rest and
        // leaves started_ false.
        started_ = window_ != nullptr && RwEngineInit(nullptr) && RwEngineOpen(&params) &&
                   RwEngineStart();
    }
    static void TearDownTestSuite() {
        // Undoes the start in reverse order. The window goes last because the engine was opened on
        // it.
        RwEngineStop();
        RwEngineClose();
        RwEngineShutdown();
        DestroyWindow(window_);
    }
    // A failed engine start makes every test fail here instead of running without a device.
    void SetUp() override { ASSERT_TRUE(started_); }

    // A camera on `frame` and `z` with a frame of its own.
    static RwCamera *MakeCamera(RwRaster *frame, RwRaster *z) {
        RwCamera *camera = RwCameraCreate();
        if (camera == nullptr) return nullptr;
        RwCameraSetFrame(camera, RwFrameCreate());
        RwCameraSetRaster(camera, frame);
        RwCameraSetZRaster(camera, z);
        return camera;
    }
    // Frees the camera and the frame MakeCamera gave it. The rasters stay with the caller, who
    // destroys them separately.
    static void DestroyCamera(RwCamera *camera) {
        // The frame is reachable only through the camera, so its pointer is taken before it is
        // detached.
        RwFrame *frame = (RwFrame *)camera->object.object.parent;
        RwCameraSetFrame(camera, nullptr);
        RwFrameDestroy(frame);
        RwCameraDestroy(camera);
    }
    static rwD3DCameraExt *Ext(RwCamera *camera) {
        // The driver's camera data lies inside the camera's own memory block, d3dCameraExtOffset
        // bytes from its start.
        return (rwD3DCameraExt *)((RwUInt8 *)camera + d3dCameraExtOffset);
    }
    // Runs one whole frame: clear, begin, end and show. The chain stops at the first step that
    // returns null, so a false result means a later step may not have run.
    static bool Frame(RwCamera *camera, RwRGBA colour) {
        // The z-buffer is cleared only when the camera has one.
        const RwInt32 mode = rwCAMERACLEARIMAGE | (camera->zBuffer != nullptr ? rwCAMERACLEARZ : 0);
        return RwCameraClear(camera, &colour, mode) != nullptr &&
               RwCameraBeginUpdate(camera) != nullptr && RwCameraEndUpdate(camera) != nullptr &&
               RwCameraShowRaster(camera, window_, 0) != nullptr;
    }

    static HWND window_;
    static bool started_;
};

HWND D3DCameraDeviceTest::window_ = nullptr;
bool D3DCameraDeviceTest::started_ = false;

TEST_F(D3DCameraDeviceTest, ClearingTwiceWithTheSameColourSendsTheMaterialOnce) {
    RwRaster *frame = RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA);
    RwRaster *z = RwRasterCreate(64, 64, 0, rwRASTERTYPEZBUFFER);
    RwCamera *camera = MakeCamera(frame, z);
    ASSERT_NE(camera, nullptr);
    RwRGBA red = {255, 0, 0, 255};
    RwRGBA blue = {0, 0, 255, 255};
    // The counter runs on across tests, so only differences from this value count.
    const RwUInt32 before = d3dBackgroundSends;
    ASSERT_NE(RwCameraClear(camera, &red, rwCAMERACLEARIMAGE), nullptr);
    ASSERT_NE(RwCameraClear(camera, &red, rwCAMERACLEARIMAGE), nullptr);
    EXPECT_EQ(d3dBackgroundSends - before, 1u);
    ASSERT_NE(RwCameraClear(camera, &blue, rwCAMERACLEARIMAGE), nullptr);
    EXPECT_EQ(d3dBackgroundSends - before, 2u);
    // Mode 0 clears nothing and answers TRUE.
    ASSERT_NE(RwCameraClear(camera, &red, 0), nullptr);
    // Red differs from the last colour sent, blue, so a clear that ignored mode 0 would raise the
    // count to 3.
    EXPECT_EQ(d3dBackgroundSends - before, 2u);
    EXPECT_NE(RwCameraBeginUpdate(camera), nullptr);
    EXPECT_NE(RwCameraEndUpdate(camera), nullptr);
    DestroyCamera(camera);
    RwRasterDestroy(z);
    RwRasterDestroy(frame);
}

TEST_F(D3DCameraDeviceTest, NewZRasterMakesANewDeviceWithTheStartState) {
    RwRaster *frame = RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA);
    RwRaster *z1 = RwRasterCreate(64, 64, 0, rwRASTERTYPEZBUFFER);
    RwRaster *z2 = RwRasterCreate(64, 64, 0, rwRASTERTYPEZBUFFER);
    RwCamera *camera = MakeCamera(frame, z1);
    ASSERT_NE(camera, nullptr);
    RwRGBA grey = {50, 50, 50, 255};
    kztest::D3DRecorder recorder(true, true);
    ASSERT_TRUE(Frame(camera, grey));
    // Counts one render-state line that is sent when a device gets its start state. The recorder
    // keeps its whole log, so the count is a running total over the frames: 1, still 1, then 2.
    auto startStates = [&]() {
        int count = 0;
        for (const std::string &line : recorder.Lines()) count += line == "RS 23 4";
        return count;
    };
    EXPECT_EQ(startStates(), 1);
    IDirectDrawSurface4 *firstZ = Ext(camera)->zSurface;
    ASSERT_TRUE(Frame(camera, grey));
    EXPECT_EQ(startStates(), 1) << "the same rasters keep their device";

    RwCameraSetZRaster(camera, z2);
    ASSERT_TRUE(Frame(camera, grey));
    EXPECT_EQ(startStates(), 2);
    // Both z rasters are alive at this point, so their surfaces cannot share an address and the
    // comparison is meaningful.
    EXPECT_NE(Ext(camera)->zSurface, firstZ);
    EXPECT_EQ(Ext(camera)->zSurface, rwD3DRasterGetExt(z2)->ddSurface);
    DestroyCamera(camera);
    RwRasterDestroy(z1);
    RwRasterDestroy(z2);
    RwRasterDestroy(frame);
}

TEST_F(D3DCameraDeviceTest, UpdateRunsInSinglePrecisionRoundingDown) {
    RwRaster *frame = RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA);
    RwCamera *camera = MakeCamera(frame, nullptr);
    ASSERT_NE(camera, nullptr);
    // The caller's control word is kept because the end of the update must bring back exactly this
    // value.
    const RwUInt16 caller = _rwD3DFPUControlWord();
    ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
    const RwUInt16 inUpdate = _rwD3DFPUControlWord();
    ASSERT_NE(RwCameraEndUpdate(camera), nullptr);
    // The mask keeps the x87 precision bits (8 and 9) and rounding bits (10 and 11). 0x0400 means
    // precision 00, single, and rounding 01, down.
    EXPECT_EQ(inUpdate & 0x0F00, 0x0400) << std::hex << inUpdate;
    EXPECT_EQ(_rwD3DFPUControlWord(), caller);
    DestroyCamera(camera);
    RwRasterDestroy(frame);
}

TEST_F(D3DCameraDeviceTest, TwoCamerasOnOneRasterShareOneDevice) {
    RwRaster *frame = RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA);
    RwCamera *first = MakeCamera(frame, nullptr);
    RwCamera *second = MakeCamera(frame, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    RwRGBA green = {0, 255, 0, 255};
    ASSERT_TRUE(Frame(first, green));
    ASSERT_TRUE(Frame(second, green));
    // The second camera takes over the device made for the first one's frame.
    EXPECT_EQ(Ext(second)->device, Ext(first)->device);
    EXPECT_EQ(rwD3DRasterGetExt(frame)->cameraLink, Ext(first));
    // The raster points at one camera extension, and the others follow through next.
    EXPECT_EQ(Ext(first)->next, Ext(second));

    DestroyCamera(first);
    EXPECT_EQ(rwD3DRasterGetExt(frame)->cameraLink, Ext(second));
    // The list is a ring: the only camera left points at itself, not at null.
    EXPECT_EQ(Ext(second)->next, Ext(second));
    // The shared device has to outlive the camera it was first made for.
    EXPECT_TRUE(Frame(second, green));

    // The raster goes; the camera renders again on a new one.
    RwRasterDestroy(frame);
    // Destroying the raster clears the camera's link to it, so the camera keeps no dangling
    // pointer and can be given a new raster.
    EXPECT_EQ(Ext(second)->ownerRaster, nullptr);
    RwRaster *another = RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA);
    RwCameraSetRaster(second, another);
    EXPECT_TRUE(Frame(second, green));
    EXPECT_EQ(rwD3DRasterGetExt(another)->cameraLink, Ext(second));
    DestroyCamera(second);
    RwRasterDestroy(another);
}

TEST_F(D3DCameraDeviceTest, HundredTranslucentTrianglesDrawWithoutAnErrorReport) {
    RwRaster *frame = RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA);
    RwRaster *z = RwRasterCreate(640, 480, 0, rwRASTERTYPEZBUFFER);
    RwCamera *camera = MakeCamera(frame, z);
    ASSERT_NE(camera, nullptr);
    debugText.clear();
    // The earlier callback is put back before the checks, so later tests do not write into
    // debugText.
    RwD3DDebugOutputFn previous = _rwD3DSetDebugOutput(keepDebugText);
    RwRGBA black = {0, 0, 0, 255};
    ASSERT_NE(RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ), nullptr);
    ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, (void *)1);
    RwRenderStateSet(rwRENDERSTATEALPHAPRIMITIVEBUFFER, (void *)1);
    // A fixed seed gives the same hundred triangles on each run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(0.0f, 600.0f), depth(0.0f, 0.99f);
    for (int i = 0; i < 100; ++i) {
        // Corners start within 600 x 450 and the legs are 40 pixels long, so a triangle can reach
        // x 640, or y 490, just past the bottom of the 480 rows.
        const RwReal x = place(random), y = place(random) * 0.75f, zed = depth(random);
        // The top byte 0x80 in each colour is about half alpha, which makes the triangles
        // translucent.
        RwIm2DVertex v[3] = {{x, y, zed, 1.0f, 0x80FF8040u, 0, 0, 0},
                             {x + 40, y, zed, 1.0f, 0x8040FF80u, 0, 0, 0},
                             {x, y + 40, zed, 1.0f, 0x808040FFu, 0, 0, 0}};
        ASSERT_TRUE(RwIm2DRenderPrimitive(rwIMPRIMTRILIST, v, 3));
    }
    // The output stays captured through the end of the update and the show, since primitives that
    // were held back may be drawn, and complained about, only then.
    EXPECT_NE(RwCameraEndUpdate(camera), nullptr);
    EXPECT_NE(RwCameraShowRaster(camera, window_, 0), nullptr);
    _rwD3DSetDebugOutput(previous);
    EXPECT_EQ(debugText, "");
    DestroyCamera(camera);
    RwRasterDestroy(z);
    RwRasterDestroy(frame);
}

}  // namespace
