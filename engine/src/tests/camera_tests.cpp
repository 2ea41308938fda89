// Cameras: defaults, parameter checks, the depth mapping, cloning, plugins
// and the update bracket as the engine side runs it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "camtest.h"
#include "rwim2d.h"

namespace {

using kztest::CameraTest;
using kztest::DebugCapture;

// A raster record as the driver would fill it, for the camera's size checks;
// a sub-raster names its top-level raster as parent.
RwRaster fakeRaster(RwInt32 width, RwInt32 height, RwUInt8 type, RwRaster *parent = nullptr) {
    RwRaster raster;
    // Zeroing first gives every field not set below a known value instead of stack garbage.
    std::memset(&raster, 0, sizeof raster);
    raster.width = width;
    raster.height = height;
    raster.cType = type;
    raster.parent = parent;
    return raster;
}

// Pins the values a camera has before any setter runs. Other tests here build on them, such as the
// far plane at 10 and the near plane at 0.05.
TEST_F(CameraTest, NewCameraHasTheDefaults) {
    RwCamera *camera = RwCameraCreate();
    ASSERT_NE(camera, nullptr);
    cameras_.push_back(camera);
    EXPECT_EQ(camera->object.object.type, rwCAMERA);
    EXPECT_EQ(RwCameraGetProjection(camera), rwPERSPECTIVE);
    EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(camera), 0.05f);
    EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(camera), 10.0f);
    EXPECT_FLOAT_EQ(RwCameraGetFogDistance(camera), 5.0f);
    EXPECT_EQ(RwCameraGetViewWindow(camera)->x, 1.0f);
    EXPECT_EQ(RwCameraGetViewWindow(camera)->y, 1.0f);
    EXPECT_EQ(camera->recipViewWindow.x, 1.0f);
    EXPECT_EQ(RwCameraGetViewOffset(camera)->x, 0.0f);
    EXPECT_EQ(RwCameraGetViewOffset(camera)->y, 0.0f);
    // The state is a count of changes, so creation itself must not count as one.
    EXPECT_EQ(RwCameraGetState(camera), 0);
    EXPECT_EQ(RwCameraGetFrame(camera), nullptr);
    EXPECT_EQ(RwCameraGetRaster(camera), nullptr);
    EXPECT_EQ(RwCameraGetZRaster(camera), nullptr);
    // The default hooks must be in place on a new camera, since RwCameraBeginUpdate and plugins
    // rely on finding them.
    EXPECT_EQ(camera->beginUpdate, rwCameraBeginUpdate);
    EXPECT_EQ(camera->endUpdate, rwCameraEndUpdate);
    EXPECT_EQ(camera->object.sync, rwCameraSync);
    EXPECT_EQ(RwCameraGetViewMatrix(camera)->flags, 0u);
    EXPECT_TRUE(RwCameraValidatePlugins(camera));
}

// These texts must match the library's debug messages, because the test below searches the
// captured output for them.
const char *const negativeClip = "Negative positioned clip planes are invalid";
const char *const nearBeyondFar = "Near clip plane is beyond far clip plane";
const char *const badProjection = "Invalid projection type specified";
const char *const badWindow = "Invalid view window dimensions supplied";
const char *const nullPointer = "NULL pointer passed to library routine";

TEST_F(CameraTest, RefusedParametersLeaveTheCameraAsItWas) {
    RwCamera *camera = MakeCameraOnFrame();
    // Cleans the frame first. Otherwise the dirty check in expectRefused could not tell a refused
    // setter's flag from one left by the set-up.
    rwFrameSyncDirty();
    // One snapshot serves all the cases: each refusal must leave the camera untouched, so the next
    // case starts from the same values. The byte compare also covers derived fields such as zScale
    // and recipViewWindow.
    const RwCamera before = *camera;
    auto expectRefused = [&](RwCamera *result, RwInt32 error, const char *text,
                             const DebugCapture &capture) {
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(TakeError().errorCode, error);
        EXPECT_TRUE(capture.Contains(rwDEBUGERROR, text));
        EXPECT_EQ(std::memcmp(&before, camera, sizeof before), 0);
        EXPECT_FALSE(RwFrameDirty(frame_));
    };

    struct ClipCase {
        RwCamera *(*set)(RwCamera *, RwReal);
        RwReal value;
        RwInt32 error;
        const char *text;
    };
    // The limits are exclusive. Zero is refused with the negative plane error, and a near plane of
    // 10 or a far plane of 0.05 is refused because it equals the default on the other side.
    const ClipCase clipCases[] = {
        {RwCameraSetNearClipPlane, 0.0f, E_RW_NEGCLIPPLANE, negativeClip},
        {RwCameraSetNearClipPlane, -1.0f, E_RW_NEGCLIPPLANE, negativeClip},
        {RwCameraSetNearClipPlane, 10.0f, E_RW_BADPARAM, nearBeyondFar},
        {RwCameraSetFarClipPlane, 0.0f, E_RW_NEGCLIPPLANE, negativeClip},
        {RwCameraSetFarClipPlane, 0.05f, E_RW_BADPARAM, nearBeyondFar},
    };
    for (const ClipCase &c : clipCases) {
        SCOPED_TRACE(testing::Message() << "clip plane " << c.value);
        // The capture must exist before the setter runs, and each case gets its own, so that a
        // message from an earlier case cannot satisfy this one.
        DebugCapture capture;
        expectRefused(c.set(camera, c.value), c.error, c.text, capture);
    }
    // Neither 0 nor 3 is a valid projection type.
    for (RwInt32 projection : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "projection " << projection);
        DebugCapture capture;
        expectRefused(RwCameraSetProjection(camera, projection), E_RW_BADPARAM, badProjection,
                      capture);
    }
    struct WindowCase {
        RwCamera *(*set)(RwCamera *, const RwV2d *);
        const RwV2d *value;
        RwInt32 error;
        const char *text;
    };
    // One zero component is enough for a refusal, as the camera also keeps the reciprocal of each.
    // Negative components are valid, as the setter test below shows with -0.5.
    const RwV2d zeroY = {0.5f, 0.0f};
    const RwV2d zeroX = {0.0f, 0.5f};
    const WindowCase windowCases[] = {
        {RwCameraSetViewWindow, &zeroY, E_RW_BADWINDOW, badWindow},
        {RwCameraSetViewWindow, &zeroX, E_RW_BADWINDOW, badWindow},
        {RwCameraSetViewWindow, nullptr, E_RW_NULLP, nullPointer},
        {RwCameraSetViewOffset, nullptr, E_RW_NULLP, nullPointer},
    };
    for (const WindowCase &c : windowCases) {
        // The loop variable refers into the array, so the pointer difference is the index of the
        // case.
        SCOPED_TRACE(testing::Message() << "window case " << (&c - windowCases));
        DebugCapture capture;
        expectRefused(c.set(camera, c.value), c.error, c.text, capture);
    }
}

// Each plane is checked against the other's current value, so moving both outwards past the old
// far plane means setting the far one first.
TEST_F(CameraTest, ClipPlanesMoveInTheRightOrder) {
    RwCamera *camera = MakeCameraOnFrame();
    EXPECT_EQ(RwCameraSetNearClipPlane(camera, 20), nullptr);  // far is still 10
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    ASSERT_EQ(RwCameraSetFarClipPlane(camera, 100), camera);
    ASSERT_EQ(RwCameraSetNearClipPlane(camera, 20), camera);
    ASSERT_EQ(RwCameraSetNearClipPlane(camera, 1), camera);
    EXPECT_EQ(RwCameraGetNearClipPlane(camera), 1.0f);
    EXPECT_EQ(RwCameraGetFarClipPlane(camera), 100.0f);
    // Three setters succeeded. The refused first call added nothing to the count.
    EXPECT_EQ(RwCameraGetState(camera), 3);
}

TEST_F(CameraTest, SettersCountChangesAndFlagTheFrameWhereTheViewDepends) {
    RwCamera *camera = MakeCameraOnFrame();
    RwRaster frameBuffer = fakeRaster(64, 64, rwRASTERTYPECAMERA);
    RwRaster zBuffer = fakeRaster(64, 64, rwRASTERTYPEZBUFFER);
    const RwV2d window = {-0.5f, 0.375f};
    const RwV2d offset = {0.25f, 0.5f};
    struct Case {
        const char *what;
        RwCamera *result;
        bool flagsFrame;
    };
    // Starts from a clean frame and reads the count afterwards, because synchronising may itself
    // raise it.
    rwFrameSyncDirty();
    RwInt32 state = RwCameraGetState(camera);
    // The setter runs while the arguments are evaluated, so the body already sees its effect. Each
    // accepted call must raise the count by exactly one, and must dirty the frame only if the view
    // volume depends on the value.
    auto check = [&](const char *what, RwCamera *result, bool flagsFrame) {
        SCOPED_TRACE(what);
        EXPECT_EQ(result, camera);
        EXPECT_EQ(RwCameraGetState(camera), ++state);
        EXPECT_EQ(RwFrameDirty(frame_) != FALSE, flagsFrame);
        // Clears the flag for the next setter. Synchronising a dirty frame also updates the camera
        // and its count, so the expected count is read afresh.
        rwFrameSyncDirty();
        state = RwCameraGetState(camera);
    };
    check("raster", RwCameraSetRaster(camera, &frameBuffer), false);
    check("z raster", RwCameraSetZRaster(camera, &zBuffer), false);
    // A negative fog distance is accepted, unlike a negative clip plane.
    check("fog", RwCameraSetFogDistance(camera, -3), false);
    check("window", RwCameraSetViewWindow(camera, &window), true);
    check("offset", RwCameraSetViewOffset(camera, &offset), true);
    check("projection", RwCameraSetProjection(camera, rwPARALLEL), true);
    check("near", RwCameraSetNearClipPlane(camera, 0.5f), true);
    check("far", RwCameraSetFarClipPlane(camera, 50), true);
    EXPECT_EQ(RwCameraGetRaster(camera), &frameBuffer);
    EXPECT_EQ(RwCameraGetZRaster(camera), &zBuffer);
    EXPECT_EQ(RwCameraGetFogDistance(camera), -3.0f);
    // 1 / -0.5 is exactly -2, so an exact compare will do; 1 / 0.375 has no exact binary value and
    // needs the tolerant one on the next line.
    EXPECT_EQ(camera->recipViewWindow.x, -2.0f);
    EXPECT_FLOAT_EQ(camera->recipViewWindow.y, 1.0f / 0.375f);
    EXPECT_EQ(RwCameraGetViewOffset(camera)->y, 0.5f);
}

// Checks zScale and zShift through what they do: a depth on the near or far plane must land just
// inside the device's depth range.
TEST_F(CameraTest, DepthMappingTakesTheClipPlanesToTheInsetScreenRange) {
    RwCamera *camera = MakeCameraOnFrame();
    struct Case {
        RwReal nearZ, farZ;
        RwInt32 projection;
    };
    const Case cases[] = {{0.0f, 1.0f, rwPERSPECTIVE},
                          {0.0f, 0.9999f, rwPERSPECTIVE},
                          {0.0f, 0.9999f, rwPARALLEL},
                          {0.25f, 0.75f, rwPARALLEL}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.nearZ << ".." << c.farZ << " projection "
                                        << c.projection);
        // The range is written straight into the device record. The setters below must then run
        // again, since the scale and shift are worked out from the range when a camera parameter
        // is set.
        RWSRCGLOBAL(device).zBufferNear = c.nearZ;
        RWSRCGLOBAL(device).zBufferFar = c.farZ;
        ASSERT_NE(RwCameraSetProjection(camera, c.projection), nullptr);
        ASSERT_NE(RwCameraSetFarClipPlane(camera, 10), nullptr);
        ASSERT_NE(RwCameraSetNearClipPlane(camera, 1), nullptr);
        // Each end is pulled in by a ten-thousandth, and the near end uses the far end already
        // pulled in. For the range 0 to 1 this gives 0.9999 for the far end and 0.00009999 for the
        // near end.
        const RwReal farInset = c.farZ + (c.nearZ - c.farZ) * 0.0001f;
        const RwReal nearInset = c.nearZ + (farInset - c.nearZ) * 0.0001f;
        auto screenZ = [&](RwReal depth) {
            // Screen depth is linear in the distance for a parallel projection and in its
            // reciprocal for perspective. With planes at 1 and 10 and the range 0 to 1,
            // perspective needs a scale of about -1.11089 and a shift of about 1.11099: distance 1
            // gives 0.0001 and distance 10 gives 0.9999.
            const RwReal z = c.projection == rwPARALLEL ? depth : 1.0f / depth;
            return camera->zScale * z + camera->zShift;
        };
        EXPECT_NEAR(screenZ(1), nearInset, 1e-6f);
        EXPECT_NEAR(screenZ(10), farInset, 1e-6f);
        // A second, looser bound that does not use the inset formula: the result stays within a
        // ten-thousandth of the range from the device's own limits. For 0.25 to 0.75 that is
        // 0.00005, plus rounding.
        EXPECT_NEAR(screenZ(1), c.nearZ, 1e-4f * (c.farZ - c.nearZ) + 1e-6f);
        EXPECT_NEAR(screenZ(10), c.farZ, 1e-4f * (c.farZ - c.nearZ) + 1e-6f);
    }
}

TEST_F(CameraTest, CloneSharesFrameAndRastersAndCopiesParameters) {
    RwCamera *camera = MakeCameraOnFrame();
    RwRaster frameBuffer = fakeRaster(64, 64, rwRASTERTYPECAMERA);
    const RwV2d window = {2, 3};
    RwCameraSetRaster(camera, &frameBuffer);
    RwCameraSetViewWindow(camera, &window);
    RwCameraSetProjection(camera, rwPARALLEL);
    RwCameraSetFarClipPlane(camera, 40);
    // Read before cloning, because the clone call raises the source's own count by one.
    const RwInt32 state = RwCameraGetState(camera);
    RwCamera *clone = RwCameraClone(camera);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(RwCameraGetState(camera), state + 1);
    EXPECT_EQ(RwCameraGetFrame(clone), frame_);
    EXPECT_EQ(RwCameraGetRaster(clone), &frameBuffer);
    EXPECT_EQ(RwCameraGetViewWindow(clone)->y, 3.0f);
    EXPECT_EQ(RwCameraGetProjection(clone), rwPARALLEL);
    EXPECT_EQ(RwCameraGetFarClipPlane(clone), 40.0f);
    // The derived depth mapping must match too, or the clone would draw with other depths until
    // its next setter call.
    EXPECT_EQ(clone->zScale, camera->zScale);
    EXPECT_EQ(clone->zShift, camera->zShift);
    // Destroying the clone must detach only the clone, leaving the frame and raster it shared with
    // the source.
    EXPECT_TRUE(RwCameraDestroy(clone));
    EXPECT_EQ(RwCameraGetFrame(camera), frame_);
    EXPECT_EQ(RwCameraGetRaster(camera), &frameBuffer);
    // The source still hangs on the frame and is synced.
    const RwInt32 before = RwCameraGetState(camera);
    // Marks the frame for synchronising again, so the source's count rises by one only if the
    // source is still attached to it.
    RwFrameUpdateObjects(frame_);
    rwFrameSyncDirty();
    EXPECT_EQ(RwCameraGetState(camera), before + 1);
}

TEST_F(CameraTest, BeginUpdateChecksTheRasters) {
    RwCamera *camera = MakeCameraOnFrame();
    RwRaster screen = fakeRaster(640, 480, rwRASTERTYPECAMERA);
    // A raster that is its own parent is a top-level one.
    screen.parent = &screen;
    // A 320 by 200 part of the 640 by 480 screen. It goes with the full-size depth raster because
    // the sizes compared are those of the top-level parents, not of the window itself.
    RwRaster window = fakeRaster(320, 200, rwRASTERTYPECAMERA, &screen);
    RwRaster fullDepth = fakeRaster(640, 480, rwRASTERTYPEZBUFFER);
    fullDepth.parent = &fullDepth;
    RwRaster smallDepth = fakeRaster(320, 240, rwRASTERTYPEZBUFFER);
    smallDepth.parent = &smallDepth;
    struct Case {
        const char *what;
        RwRaster *frameBuffer;
        RwRaster *zBuffer;
        RwInt32 error;  // E_RW_NOERROR when the update begins
    };
    const Case cases[] = {
        {"no frame buffer", nullptr, nullptr, E_RW_NOFRAMEBUFFER},
        {"no depth raster", &screen, nullptr, E_RW_NOERROR},
        {"smaller depth raster", &screen, &smallDepth, E_RW_FRAMEBUFFERMISMATCH},
        {"window onto an equal surface", &window, &fullDepth, E_RW_NOERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both rasters are set in every case, null included, so nothing carries over from the case
        // before.
        RwCameraSetRaster(camera, c.frameBuffer);
        RwCameraSetZRaster(camera, c.zBuffer);
        RwCamera *result = RwCameraBeginUpdate(camera);
        EXPECT_EQ(TakeError().errorCode, c.error);
        if (c.error == E_RW_NOERROR) {
            EXPECT_EQ(result, camera);
            EXPECT_EQ(RwCameraGetCurrentCamera(), camera);
            EXPECT_EQ(RwCameraEndUpdate(camera), camera);
        } else {
            EXPECT_EQ(result, nullptr);
        }
        // Holds on both paths: an ended update clears the current camera, and a refused one must
        // never have set it.
        EXPECT_EQ(RwCameraGetCurrentCamera(), nullptr);
    }
    // Calls the default hook directly. It reports a missing camera with its own error, while the
    // public RwCameraBeginUpdate reports a null pointer.
    EXPECT_EQ(rwCameraBeginUpdate(nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOCAMERA);
}

TEST_F(CameraTest, BeginUpdateSynchronisesTheFrame) {
    RwCamera *camera = MakeCameraOnFrame();
    RwRaster screen = fakeRaster(64, 64, rwRASTERTYPECAMERA);
    screen.parent = &screen;
    RwCameraSetRaster(camera, &screen);
    RwV3d move = {0, 0, -5};
    // Leaves the frame dirty on purpose; beginning the update has to synchronise it without a
    // separate call.
    RwFrameTranslate(frame_, &move, rwCOMBINEOPREPLACE);
    ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
    EXPECT_FALSE(RwFrameDirty(frame_));
    // The first corner lies on the near plane, 0.05 in front of a camera at z = -5 that looks
    // along positive z: -5 + 0.05 = -4.95.
    EXPECT_NEAR(camera->frustumCorners[0].z, -4.95f, 1e-6f);
    RwCameraEndUpdate(camera);
}

TEST_F(CameraTest, CameraLeftCurrentIsForgottenWhenTheModuleCloses) {
    RwCamera *camera = MakeCameraOnFrame();
    RwRaster screen = fakeRaster(64, 64, rwRASTERTYPECAMERA);
    screen.parent = &screen;
    RwCameraSetRaster(camera, &screen);
    ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
    // The engine stops in mid-update; the camera dies with its module.
    cameras_.clear();
    // The fixture's camera list and frame pointer are dropped before the stop, so that tear-down
    // does not destroy objects that went with the old engine.
    frame_ = nullptr;
    engine_.Stop();
    ASSERT_TRUE(engine_.Start());
    // After the restart, the pointer to the old camera must not come back as the current one.
    EXPECT_EQ(RwCameraGetCurrentCamera(), nullptr);
    // This render state needs a current camera, so the refusal confirms from another module that
    // none is set.
    EXPECT_FALSE(RwRenderStateSet(rwRENDERSTATEZTESTENABLE, nullptr));
    EXPECT_EQ(TakeError().errorCode, E_RW_NOCAMERA);
}

// The two calls differ on a missing frame buffer: showing returns null without raising an error,
// while clearing raises one.
TEST_F(CameraTest, ShowRasterWithoutAFrameBufferFailsQuietly) {
    RwCamera *camera = MakeCameraOnFrame();
    EXPECT_EQ(RwCameraShowRaster(camera, nullptr, 0), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    RwRGBA black = {0, 0, 0, 255};
    EXPECT_EQ(RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOFRAMEBUFFER);
}

// Per-camera plugin data, as the world plugin and the driver keep it.
struct PluginLog {
    int constructed = 0;
    int destroyed = 0;
    int copied = 0;
};
// Global because the plugin callbacks are plain functions that receive no pointer to the test.
PluginLog pluginLog;

// Runs for each new camera, with the offset locating this plugin's data inside the object. It
// stores 7 when the default begin hook is already installed and -1 otherwise, which lets the test
// check that order afterwards.
void *countConstruct(void *object, RwInt32 offset, RwInt32) {
    pluginLog.constructed++;
    // Constructors see the default hooks and may replace them.
    RwCamera *camera = static_cast<RwCamera *>(object);
    *reinterpret_cast<RwInt32 *>((RwUInt8 *)object + offset) =
        camera->beginUpdate == rwCameraBeginUpdate ? 7 : -1;
    return object;
}
void *countDestruct(void *object, RwInt32, RwInt32) {
    pluginLog.destroyed++;
    return object;
}
// Copies just this plugin's four bytes from the same offset in both cameras.
void *countCopy(void *dst, const void *src, RwInt32 offset, RwInt32) {
    pluginLog.copied++;
    std::memcpy((RwUInt8 *)dst + offset, (const RwUInt8 *)src + offset, sizeof(RwInt32));
    return dst;
}

class CameraPluginTest : public CameraTest {
protected:
    void RegisterModules(kztest::TestEngine &engine) override {
        // The log outlives a single test, so it is reset before each engine start.
        pluginLog = PluginLog();
        // Registration has to come before the engine opens the camera module, as it is refused
        // afterwards.
        offset_ = RwCameraRegisterPlugin((RwInt32)sizeof(RwInt32), 0x7F01, countConstruct,
                                         countDestruct, countCopy);
        CameraTest::RegisterModules(engine);
    }
    // Starts at -1, the value a failed registration returns, so a missing registration fails the
    // offset check.
    RwInt32 offset_ = -1;
};

TEST_F(CameraPluginTest, PluginDataIsConstructedCopiedAndDestroyed) {
    // Plugin data lies behind the camera's own fields, so its offset cannot be smaller than the
    // camera structure.
    ASSERT_GE(offset_, (RwInt32)sizeof(RwCamera));
    EXPECT_EQ(RwCameraGetPluginOffset(0x7F01), offset_);
    RwCamera *camera = MakeCameraOnFrame();
    EXPECT_EQ(*(RwInt32 *)((RwUInt8 *)camera + offset_), 7);
    RwCamera *clone = RwCameraClone(camera);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(pluginLog.copied, 1);
    EXPECT_TRUE(RwCameraValidatePlugins(clone));
    RwCameraDestroy(clone);
    // The clone is constructed like any camera before its data is copied, which makes two
    // constructions. Only the clone has been destroyed so far.
    EXPECT_EQ(pluginLog.constructed, 2);
    EXPECT_EQ(pluginLog.destroyed, 1);

    // Registration is refused while the module is open.
    EXPECT_EQ(RwCameraRegisterPlugin(4, 0x7F02, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGININIT);
}

TEST_F(CameraTest, RegistrationRefusesANegativeSize) {
    // The module must be closed first, or the call would be refused for being late and the size
    // check would not be what is tested.
    engine_.Stop();
    DebugCapture capture;
    EXPECT_EQ(RwCameraRegisterPlugin(-1, 0x7F03, nullptr, nullptr, nullptr), -1);
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Invalid data block size specified"));
}

TEST_F(CameraTest, OperationsNeedTheModuleAndACamera) {
    EXPECT_EQ(RwCameraGetFrame(nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    // A getter that returns a number answers 0 for a null camera, so the raised error is what
    // marks the failure.
    EXPECT_EQ(RwCameraGetNearClipPlane(nullptr), 0.0f);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RwCameraBeginUpdate(nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    // With the module closed, creating a camera and asking for the current one must both answer
    // null.
    engine_.Stop();
    EXPECT_EQ(RwCameraCreate(), nullptr);
    EXPECT_EQ(RwCameraGetCurrentCamera(), nullptr);
}

}  // namespace
