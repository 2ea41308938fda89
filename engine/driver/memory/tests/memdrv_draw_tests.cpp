// The memory driver's drawing side through the engine: camera updates and
// clears, raster contexts and clears, the render-state store, the
// immediate-mode recorders and the polygon pipe's contexts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "enginetest.h"
#include "rwcamera.h"
#include "rwdrvmemrec.h"
#include "rwpiperec.h"
#include "rwim2d.h"
#include "rwim3d.h"
#include "rwresources.h"

namespace {

using kztest::DriverLog;
using kztest::EngineTest;
using kztest::MemoryEngine;

// Render-state values travel through void pointers; this wraps an integer for passing in and for
// comparing what comes back.
void *word(intptr_t value) { return reinterpret_cast<void *>(value); }

// Base of the drawing tests. Rasters and cameras made through its helpers are remembered and
// released in TearDown, so a test may stop at a failed ASSERT with a scene still open or a context
// still pushed.
class DrawTest : public EngineTest {
protected:
    void TearDown() override {
        // The open scene and the pushed contexts refer to cameras and rasters, so both are closed
        // before any of those are destroyed.
        if (RwCameraGetCurrentCamera() != nullptr) RwCameraEndUpdate(RwCameraGetCurrentCamera());
        while (RwRasterGetCurrentContext() != nullptr) RwRasterPopContext();
        TakeError();
        for (RwCamera *c : cameras_) RwCameraDestroy(c);
        // Newest first, so a window goes before the raster it shows, which the tests create
        // earlier.
        for (auto it = rasters_.rbegin(); it != rasters_.rend(); ++it) RwRasterDestroy(*it);
        if (frame_ != nullptr) RwFrameDestroy(frame_);
        EngineTest::TearDown();
    }
    // Depth 0 lets the driver choose: a camera raster becomes 32-bit 8888 and a depth buffer
    // 16-bit, which is why the tests read them with Pixel32 and Pixel16. A refused raster is
    // returned as null and not remembered.
    RwRaster *Raster(RwInt32 width, RwInt32 height, RwInt32 flags) {
        RwRaster *raster = RwRasterCreate(width, height, 0, flags);
        if (raster != nullptr) rasters_.push_back(raster);
        return raster;
    }
    RwCamera *Camera(RwRaster *frameBuffer, RwRaster *zBuffer) {
        // All cameras of one test share this frame, so TearDown destroys it only after the
        // cameras.
        if (frame_ == nullptr) frame_ = RwFrameCreate();
        RwCamera *camera = RwCameraCreate();
        RwCameraSetFrame(camera, frame_);
        RwCameraSetRaster(camera, frameBuffer);
        RwCameraSetZRaster(camera, zBuffer);
        cameras_.push_back(camera);
        return camera;
    }
    // The pixel at (x, y) of a top-level raster whose pixels are `Pixel`s.
    template <typename Pixel>
    static Pixel PixelAt(RwRaster *raster, RwInt32 x, RwInt32 y) {
        // The lock is refused while the raster is already locked, so the test must not hold one
        // when it reads a pixel.
        RwUInt8 *pixels = RwRasterLock(raster, rwRASTERACCESSREAD);
        Pixel value = 0;
        // Copying bytes avoids reading the byte storage through a pointer of another type.
        std::memcpy(&value, pixels + y * RwRasterGetStride(raster) + x * sizeof(Pixel),
                    sizeof value);
        RwRasterUnlock(raster);
        return value;
    }
    static RwUInt32 Pixel32(RwRaster *raster, RwInt32 x, RwInt32 y) {
        return PixelAt<RwUInt32>(raster, x, y);
    }
    static RwUInt16 Pixel16(RwRaster *raster, RwInt32 x, RwInt32 y) {
        return PixelAt<RwUInt16>(raster, x, y);
    }
    RwFrame *frame_ = nullptr;
    std::vector<RwCamera *> cameras_;
    std::vector<RwRaster *> rasters_;
};

// Follows one frame through clear, begin, end and show, and checks both the order of the device
// calls and their effect on the pixels.
TEST_F(DrawTest, OneFrameGoesThroughTheCameraStandardFunctions) {
    RwRaster *screen = Raster(64, 48, rwRASTERTYPECAMERA);
    RwRaster *depth = Raster(64, 48, rwRASTERTYPEZBUFFER);
    RwCamera *camera = Camera(screen, depth);
    // The log starts after the rasters and the camera exist, so creating them adds no entries to
    // the expected list.
    DriverLog log;
    RwRGBA blue = {0, 0, 255, 255};
    // The clear comes before the scene begins, and needs no open scene.
    ASSERT_EQ(RwCameraClear(camera, &blue, rwCAMERACLEARIMAGE | rwCAMERACLEARZ), camera);
    ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
    EXPECT_EQ(_rwMemDriverGetCameraLog().current, camera);
    ASSERT_EQ(RwCameraEndUpdate(camera), camera);
    ASSERT_EQ(RwCameraShowRaster(camera, nullptr, 0), camera);
    std::vector<RwInt32> standards;
    for (const DriverLog::Call &call : log.Calls()) {
        // Only standard-function calls are compared; entries of other kinds are left out.
        if (call.kind == rwMEMDRIVERSTANDARD) standards.push_back(call.code);
    }
    EXPECT_EQ(standards, (std::vector<RwInt32>{rwSTANDARDCAMERACLEAR, rwSTANDARDCAMERABEGINUPDATE,
                                               rwSTANDARDCAMERAENDUPDATE,
                                               rwSTANDARDRASTERSHOWRASTER}));
    const RwMemDriverCameraLog state = _rwMemDriverGetCameraLog();
    EXPECT_EQ(state.current, nullptr);
    EXPECT_EQ(state.beginCount, 1);
    EXPECT_EQ(state.endCount, 1);
    EXPECT_EQ(state.framesShown, 1);
    // Opaque blue packs as 0xFF << 24 | 0xFF. The last pixel of the 64 by 48 raster shows that the
    // clear reached the far corner.
    EXPECT_EQ(Pixel32(screen, 63, 47), 0xFF0000FFu);
    EXPECT_EQ(Pixel16(depth, 0, 0), 0xFFFFu);
}

TEST_F(DrawTest, ClearingAWindowCameraTouchesOnlyItsRectangle) {
    RwRaster *screen = Raster(16, 16, rwRASTERTYPECAMERA);
    RwRaster *depth = Raster(16, 16, rwRASTERTYPEZBUFFER);
    // Windows start as empty rasters without storage; RwRasterSubRaster then points them at their
    // parent.
    RwRaster *window = Raster(0, 0, rwRASTERTYPECAMERA);
    RwRaster *depthWindow = Raster(0, 0, rwRASTERTYPEZBUFFER);
    // Position (4, 2) and size 8 by 6 cover columns 4 to 11 and rows 2 to 7.
    RwRect rect = {4, 2, 8, 6};
    ASSERT_EQ(RwRasterSubRaster(window, screen, &rect), window);
    ASSERT_EQ(RwRasterSubRaster(depthWindow, depth, &rect), depthWindow);
    RwCamera *camera = Camera(window, depthWindow);
    RwRGBA red = {255, 0, 0, 255};
    ASSERT_EQ(RwCameraClear(camera, &red, rwCAMERACLEARIMAGE | rwCAMERACLEARZ), camera);
    struct Probe {
        RwInt32 x, y;
        bool inside;
    };
    // Two opposite corners of the rectangle, each with its neighbours one pixel outside, so an
    // edge that is off by one shows up.
    const Probe probes[] = {{4, 2, true},   {11, 7, true},  {3, 2, false},
                            {12, 7, false}, {4, 1, false},  {11, 8, false}};
    for (const Probe &p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // Pixels outside keep the 0 of freshly created storage, in the colour raster and the depth
        // buffer alike.
        EXPECT_EQ(Pixel32(screen, p.x, p.y), p.inside ? 0xFFFF0000u : 0u);
        EXPECT_EQ(Pixel16(depth, p.x, p.y), p.inside ? 0xFFFFu : 0u);
    }
    // Neither flag: nothing to clear, and no failure.
    RwRGBA green = {0, 255, 0, 255};
    EXPECT_EQ(RwCameraClear(camera, &green, 0), camera);
    EXPECT_EQ(Pixel32(screen, 4, 2), 0xFFFF0000u);
}

// A standard function that fails must make the engine call return null.
TEST_F(DrawTest, DriverRefusalsReachTheCaller) {
    RwRaster *screen = Raster(8, 8, rwRASTERTYPECAMERA);
    RwCamera *camera = Camera(screen, nullptr);
    // No scene began: the device refuses to end one.
    EXPECT_EQ(RwCameraEndUpdate(camera), nullptr);

    DriverLog log;
    // The mask has one bit for each standard function, at the position of its id.
    _rwMemDriverFailStandards(1u << rwSTANDARDCAMERABEGINUPDATE);
    EXPECT_EQ(RwCameraBeginUpdate(camera), nullptr);
    // The camera is current although the device refused.
    EXPECT_EQ(RwCameraGetCurrentCamera(), camera);
    // Clear and show are now the ones made to fail, while the camera is still current from the
    // refused begin.
    _rwMemDriverFailStandards(1u << rwSTANDARDCAMERACLEAR | 1u << rwSTANDARDRASTERSHOWRASTER);
    RwRGBA black = {0, 0, 0, 255};
    EXPECT_EQ(RwCameraClear(camera, &black, rwCAMERACLEARIMAGE), nullptr);
    EXPECT_EQ(RwCameraShowRaster(camera, nullptr, 0), nullptr);
    // These refusals show only in the return values; no error is raised.
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
}

// A 0 by 0 raster can be created and attached to a camera; the refusal comes when the scene
// begins, and the count of begun scenes stays 0.
TEST_F(DrawTest, FrameBufferWithoutStorageCannotBeRenderedTo) {
    RwRaster *empty = Raster(0, 0, rwRASTERTYPECAMERA);
    RwCamera *camera = Camera(empty, nullptr);
    EXPECT_EQ(RwCameraBeginUpdate(camera), nullptr);
    EXPECT_EQ(_rwMemDriverGetCameraLog().beginCount, 0);
}

// Arena usage counts what was allocated since the last frame was shown: 100 bytes before the show,
// 0 after it, although the entry itself still exists.
TEST_F(DrawTest, ShowingTheRasterAgesTheArena) {
    RwRaster *screen = Raster(8, 8, rwRASTERTYPECAMERA);
    RwCamera *camera = Camera(screen, nullptr);
    struct Owner {
        RwResEntry *entry = nullptr;
    } owner;
    ASSERT_NE(RwResourcesAllocateResEntry(&owner, &owner.entry, 100, nullptr), nullptr);
    EXPECT_EQ(RwResourcesGetArenaUsage(), 100);
    ASSERT_EQ(RwCameraShowRaster(camera, nullptr, 0), camera);
    EXPECT_EQ(RwResourcesGetArenaUsage(), 0);
    // The entry was allocated with the address of a local variable, so it is freed before that
    // variable goes out of scope.
    RwResourcesFreeResEntry(owner.entry);
}

TEST_F(DrawTest, RasterClearsFillTheCurrentContext) {
    RwRaster *screen = Raster(16, 8, rwRASTERTYPECAMERA);
    RwRaster *window = Raster(0, 0, rwRASTERTYPEPLAIN);
    // The window covers columns 8 to 11 and rows 4 and 5 of the screen.
    RwRect rect = {8, 4, 4, 2};
    ASSERT_EQ(RwRasterSubRaster(window, screen, &rect), window);
    ASSERT_EQ(RwRasterPushContext(window), window);
    EXPECT_EQ(_rwMemDriverGetCameraLog().context, window);
    // The value is a ready-made pixel, not a colour: it reads back unchanged below.
    ASSERT_TRUE(RwRasterClear(0x11223344));
    // The rectangle is relative to the window, so it starts at screen pixel (8 + 3, 4 + 1) = (11,
    // 5). That is the window's last pixel, and the only one left after clipping.
    RwRect corner = {3, 1, 5, 5};  // reaches past the window: clipped to it
    ASSERT_TRUE(RwRasterClearRect(&corner, 0x55667788));
    EXPECT_EQ(Pixel32(screen, 8, 4), 0x11223344u);
    EXPECT_EQ(Pixel32(screen, 11, 5), 0x55667788u);
    EXPECT_EQ(Pixel32(screen, 10, 5), 0x11223344u);
    // The next three probes lie just left, right and below the window and must still be 0.
    EXPECT_EQ(Pixel32(screen, 7, 4), 0u);
    EXPECT_EQ(Pixel32(screen, 12, 5), 0u);
    EXPECT_EQ(Pixel32(screen, 11, 6), 0u);
    // Popping back to the empty raster leaves no target.
    EXPECT_EQ(RwRasterPopContext(), window);
    EXPECT_EQ(_rwMemDriverGetCameraLog().context, nullptr);
}

// Sets each value and reads the state before and after: an accepted value replaces the old one, a
// refused value leaves it as it was.
TEST_F(DrawTest, RenderStatesKeepTheirRanges) {
    struct Case {
        RwInt32 state;
        intptr_t value;
        bool accepted;
    };
    const Case cases[] = {
        {0, 1, false},
        {17, 1, false},
        {rwRENDERSTATETEXTUREADDRESS, 4, true},
        {rwRENDERSTATETEXTUREADDRESS, 5, false},
        {rwRENDERSTATETEXTUREADDRESS, 0, false},
        {rwRENDERSTATEZTESTENABLE, 2, false},
        {rwRENDERSTATESHADEMODE, 3, false},
        {rwRENDERSTATETEXTUREFILTER, 4, true},
        {rwRENDERSTATETEXTUREFILTER, 7, false},
        {rwRENDERSTATESRCBLEND, 11, true},
        {rwRENDERSTATEDESTBLEND, 12, false},
        {rwRENDERSTATEFOGTYPE, 4, false},
        {rwRENDERSTATEFOGTABLE, 0, false},
        {rwRENDERSTATEBORDERCOLOR, (intptr_t)0xFF102030u, true},
        {rwRENDERSTATEALPHAPRIMITIVEBUFFER, 1, true},
    };
    RwRaster *screen = Raster(8, 8, rwRASTERTYPECAMERA);
    RwCamera *camera = Camera(screen, nullptr);
    ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " value " << c.value);
        void *before = nullptr;
        RwRenderStateGet(c.state, &before);
        EXPECT_EQ(RwRenderStateSet(c.state, word(c.value)) != FALSE, c.accepted);
        void *after = nullptr;
        // Reading depends on the state number alone, so it succeeds after a refused value too.
        // Numbers 0 and 17 lie just outside the range 1 to 16.
        EXPECT_EQ(RwRenderStateGet(c.state, &after) != FALSE, c.state >= 1 && c.state <= 16);
        // For a number out of range both reads leave the pointer null, so the comparison still
        // holds.
        EXPECT_EQ(after, c.accepted ? word(c.value) : before);
    }
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
}

// Fog type and fog table share one setting: giving a table makes the type read as 0, and giving a
// type puts the driver's own table for it in place of the caller's.
TEST_F(DrawTest, FogTableReplacesTheFogType) {
    RwRaster *screen = Raster(8, 8, rwRASTERTYPECAMERA);
    RwCamera *camera = Camera(screen, nullptr);
    ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
    RwUInt8 table[256];
    // A falling table starts at 255, so entry 0 tells the device's copy (255) from the caller's
    // array after it is changed to 7.
    for (int i = 0; i < 256; i++) table[i] = (RwUInt8)(255 - i);
    ASSERT_TRUE(RwRenderStateSet(rwRENDERSTATEFOGTABLE, table));
    table[0] = 7;  // the device keeps its own copy
    void *value = nullptr;
    ASSERT_TRUE(RwRenderStateGet(rwRENDERSTATEFOGTYPE, &value));
    EXPECT_EQ(value, word(0));
    ASSERT_TRUE(RwRenderStateGet(rwRENDERSTATEFOGTABLE, &value));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(static_cast<const RwUInt8 *>(value)[0], 255);
    ASSERT_TRUE(RwRenderStateSet(rwRENDERSTATEFOGTYPE, word(rwFOGTYPEEXPONENTIAL)));
    ASSERT_TRUE(RwRenderStateGet(rwRENDERSTATEFOGTYPE, &value));
    EXPECT_EQ(value, word(rwFOGTYPEEXPONENTIAL));
    ASSERT_TRUE(RwRenderStateGet(rwRENDERSTATEFOGTABLE, &value));
    // The same address is expected, not just equal contents, so the state has to hand out the
    // driver's table itself.
    EXPECT_EQ(value, _rwMemDriverFogTable(rwFOGTYPEEXPONENTIAL));
    const RwUInt8 *linear = _rwMemDriverFogTable(rwFOGTYPELINEAR);
    const RwUInt8 *exponential = _rwMemDriverFogTable(rwFOGTYPEEXPONENTIAL);
    EXPECT_EQ(linear[0], 0);
    EXPECT_EQ(linear[255], 255);
    EXPECT_LT(exponential[1], exponential[100]);
}

// Fills the context stack to its limit, tries one more push, then empties it and tries one more
// pop.
TEST_F(DrawTest, PolygonPipeNestsTenContexts) {
    RwRenderPipeline *pipeline = RwRenderPipelineCreate();
    ASSERT_NE(pipeline, nullptr);
    for (int i = 0; i < rwMAXPIPECONTEXT; i++) {
        // Pushing the same pipeline again still takes a new level, as the growing depth shows.
        ASSERT_EQ(RwRenderPipelinePushContext(pipeline), pipeline);
        EXPECT_EQ(_rwMemDriverGetPipeDepth(), i + 1);
    }
    EXPECT_EQ(RwRenderPipelinePushContext(pipeline), nullptr);
    // The refused push must not change the depth, or the pops below would not balance.
    EXPECT_EQ(_rwMemDriverGetPipeDepth(), rwMAXPIPECONTEXT);
    for (int i = 0; i < rwMAXPIPECONTEXT; i++) {
        ASSERT_EQ(RwRenderPipelinePopContext(), pipeline);
    }
    EXPECT_EQ(_rwMemDriverGetPipeDepth(), 0);
    EXPECT_EQ(RwRenderPipelinePopContext(), nullptr);
    RwRenderPipelineDestroy(pipeline);
}

TEST_F(DrawTest, Im3DPipelineIsTheDriversAndRecordsFromTheTransformedSet) {
    RwRenderPipeline *im3d = RwIm3DGetRenderPipeline();
    ASSERT_NE(im3d, nullptr);
    // A pipeline whose instance stage is still the null one would mean the driver had not set up
    // its own.
    EXPECT_NE(im3d->fpInstance, _rwPipeNULLInstance);
    const RwDevice &device = RWSRCGLOBAL(device);
    EXPECT_NE(device.fpIm3DRenderLine, nullptr);
    EXPECT_NE(device.fpIm3DRenderIndexedPrimitive, nullptr);

    RwRaster *screen = Raster(8, 8, rwRASTERTYPECAMERA);
    RwCamera *camera = Camera(screen, nullptr);
    ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
    RwIm3DVertex vertices[2] = {};
    _rwMemDriverClearPrimitives();
    // The render calls below draw from the vertices handed over here, until RwIm3DEnd.
    ASSERT_EQ(RwIm3DTransform(vertices, 2, nullptr, 0), vertices);
    // Too few vertices for triangles: nothing drawn, no failure.
    EXPECT_TRUE(RwIm3DRenderPrimitive(rwIMPRIMTRIFAN));
    // Two vertices are enough for a polyline, so this is the only call that gets logged. Type 0 is
    // refused outright, unlike the fan that is merely too short.
    EXPECT_TRUE(RwIm3DRenderPrimitive(rwIMPRIMPOLYLINE));
    EXPECT_FALSE(RwIm3DRenderPrimitive(0));
    ASSERT_EQ(_rwMemDriverGetPrimitiveCount(), 1);
    EXPECT_EQ(_rwMemDriverGetPrimitive(0)->primType, rwIMPRIMPOLYLINE);
    EXPECT_EQ(_rwMemDriverGetPrimitive(0)->numVertices, 2);
    EXPECT_TRUE(RwIm3DEnd());
}

// Draws one 3D and one 2D primitive, changes everything they were drawn from, and then checks that
// the log still holds the values of the moment of drawing.
TEST_F(DrawTest, LoggedPrimitivesKeepWhatTheyWereDrawnFrom) {
    RwRaster *screen = Raster(8, 8, rwRASTERTYPECAMERA);
    RwCamera *camera = Camera(screen, nullptr);
    ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
    _rwMemDriverClearPrimitives();

    RwIm3DVertex vertices[3] = {};
    // Each vertex has its index as x, so a copied vertex can be recognised by its position.
    for (int i = 0; i < 3; i++) vertices[i].objVertex = {(RwReal)i, 1.0f, 2.0f};
    RwMatrix matrix;
    RwMatrixSetIdentity(&matrix);
    matrix.pos = {5.0f, 6.0f, 7.0f};
    RwUInt16 indices[3] = {2, 0, 1};
    ASSERT_TRUE(RwRenderStateSet(rwRENDERSTATESRCBLEND, word(rwBLENDONE)));
    ASSERT_EQ(RwIm3DTransform(vertices, 3, &matrix, rwIM3DVERTEXUV), vertices);
    ASSERT_TRUE(RwIm3DRenderIndexedPrimitive(rwIMPRIMTRILIST, indices, 3));
    ASSERT_TRUE(RwIm3DEnd());
    // The caller's arrays change afterwards; the log keeps its copies.
    vertices[0].objVertex.x = 99.0f;
    indices[0] = 0;
    matrix.pos.x = 0.0f;

    RwIm2DVertex screenVertices[2] = {};
    screenVertices[1].x = 4.0f;
    // The source blend changes between the two draws, so each log entry must hold its own snapshot
    // of the render states.
    ASSERT_TRUE(RwRenderStateSet(rwRENDERSTATESRCBLEND, word(rwBLENDZERO)));
    ASSERT_TRUE(RwIm2DRenderLine(screenVertices, 2, 0, 1));

    ASSERT_EQ(_rwMemDriverGetPrimitiveCount(), 2);
    const RwMemDriverPrimitiveData *im3d = _rwMemDriverGetPrimitiveData(0);
    ASSERT_NE(im3d, nullptr);
    ASSERT_EQ(im3d->numVertices, 3);
    // Only the vertex array of the primitive's own kind is set; the other is null, here and for
    // the 2D line below.
    EXPECT_EQ(im3d->vertices2D, nullptr);
    EXPECT_EQ(im3d->vertices3D[0].objVertex.x, 0.0f);
    EXPECT_EQ(im3d->vertices3D[2].objVertex.x, 2.0f);
    ASSERT_EQ(im3d->numIndices, 3);
    EXPECT_EQ(im3d->indices[0], 2);
    EXPECT_TRUE(im3d->hasMatrix);
    EXPECT_EQ(im3d->matrix.pos.x, 5.0f);
    EXPECT_EQ(im3d->flags, (RwUInt32)rwIM3DVERTEXUV);
    EXPECT_EQ(im3d->renderStates[rwRENDERSTATESRCBLEND], word(rwBLENDONE));

    const RwMemDriverPrimitiveData *im2d = _rwMemDriverGetPrimitiveData(1);
    ASSERT_NE(im2d, nullptr);
    EXPECT_EQ(im2d->vertices3D, nullptr);
    ASSERT_EQ(im2d->numVertices, 2);
    EXPECT_EQ(im2d->vertices2D[1].x, 4.0f);
    // The line was drawn straight from two vertices, so it has no index list.
    EXPECT_EQ(im2d->indices, nullptr);
    EXPECT_EQ(im2d->renderStates[rwRENDERSTATESRCBLEND], word(rwBLENDZERO));
    // Asking past the last entry gives null.
    EXPECT_EQ(_rwMemDriverGetPrimitiveData(2), nullptr);
}

// Uses MemoryEngine directly instead of the fixture, because the test has to draw between Open and
// Start.
TEST(MemDriverStart, Im2DDrawsNothingUntilTheDeviceStarts) {
    MemoryEngine engine;
    ASSERT_TRUE(engine.Init());
    ASSERT_TRUE(engine.Open());
    _rwMemDriverClearPrimitives();
    RwIm2DVertex vertices[3] = {};
    EXPECT_TRUE(RwIm2DRenderPrimitive(rwIMPRIMTRILIST, vertices, 3));
    // Before start even an unknown primitive type is "drawn".
    EXPECT_TRUE(RwIm2DRenderPrimitive(9, vertices, 3));
    EXPECT_EQ(_rwMemDriverGetPrimitiveCount(), 0);
    ASSERT_TRUE(engine.Start());
    EXPECT_TRUE(RwIm2DRenderPrimitive(rwIMPRIMTRILIST, vertices, 3));
    // Once the device has started, the same unknown type is refused, and only the valid triangle
    // list is added to the log.
    EXPECT_FALSE(RwIm2DRenderPrimitive(9, vertices, 3));
    EXPECT_EQ(_rwMemDriverGetPrimitiveCount(), 1);
    engine.Down();
}

}  // namespace
