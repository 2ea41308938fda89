// Render states, immediate-mode 2D and immediate-mode 3D on the memory
// driver: what reaches the device and what is refused before it.
#include <gtest/gtest.h>

#include <vector>

#include "enginetest.h"
#include "rwcamera.h"
#include "rwdrvmemrec.h"
#include "rwpiperec.h"
#include "rwim2d.h"
#include "rwim3d.h"

namespace {

using kztest::EngineTest;

// Render state values travel as void pointers, even when they are plain numbers or flags. This
// makes such a value for a set call and for comparing what a get call returned.
void *word(intptr_t value) { return reinterpret_cast<void *>(value); }

// Counts the calls that reach the device's render-state set function.
int deviceSets = 0;
// It must hold the device's own function before countingSet is installed, since countingSet passes
// each call on through it.
RwRenderStateSetFunction realSet = nullptr;
RwBool countingSet(RwInt32 state, void *value) {
    deviceSets++;
    return realSet(state, value);
}

// An engine with a camera on a frame, drawing into a small frame buffer.
class ImmediateTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        frame_ = RwFrameCreate();
        raster_ = RwRasterCreate(32, 32, 0, rwRASTERTYPECAMERA);
        camera_ = RwCameraCreate();
        ASSERT_NE(camera_, nullptr);
        RwCameraSetFrame(camera_, frame_);
        RwCameraSetRaster(camera_, raster_);
        // The driver's record is emptied last, so counts start at 0 and primitive 0 is the first
        // one a test draws.
        _rwMemDriverClearPrimitives();
    }
    void TearDown() override {
        // A test stopped by a failed ASSERT may leave its update open; it is ended while the
        // camera still exists.
        if (RwCameraGetCurrentCamera() != nullptr) RwCameraEndUpdate(camera_);
        // Transforms left open are ended one by one. The loop stops because RwIm3DEnd returns
        // FALSE once nothing is left to end.
        while (RwIm3DEnd()) {
        }
        // The camera goes first because it still refers to the raster and the frame.
        RwCameraDestroy(camera_);
        RwRasterDestroy(raster_);
        RwFrameDestroy(frame_);
        EngineTest::TearDown();
    }
    // Reads the number of pipelines on the engine's context stack from the pipeline module's
    // globals. The offset is looked up at each call, so the engine must be running.
    static RwInt32 Depth() {
        return RWENGINEGLOBALS(rwPipeGlobals, RwEngineGetPluginOffset(rwID_PIPEMODULE))->pipeDepth;
    }
    RwFrame *frame_ = nullptr;
    RwRaster *raster_ = nullptr;
    RwCamera *camera_ = nullptr;
    RwIm3DVertex vertices_[8] = {};
};

TEST_F(ImmediateTest, RenderStatesNeedACameraUpdateToBeSet) {
    realSet = RWSRCGLOBAL(device).fpRenderStateSet;
    RWSRCGLOBAL(device).fpRenderStateSet = countingSet;
    deviceSets = 0;
    // Outside a camera update the call is refused before the device function is reached, hence the
    // count of 0.
    EXPECT_FALSE(RwRenderStateSet(rwRENDERSTATEZTESTENABLE, word(FALSE)));
    EXPECT_EQ(TakeError().errorCode, E_RW_NOCAMERA);
    EXPECT_EQ(deviceSets, 0);
    void *value = nullptr;
    // Reading needs no camera update. The value is still TRUE, so the refused call changed
    // nothing.
    EXPECT_TRUE(RwRenderStateGet(rwRENDERSTATEZTESTENABLE, &value));
    EXPECT_EQ(value, word(TRUE));

    ASSERT_EQ(RwCameraBeginUpdate(camera_), camera_);
    // The pipelines' set-up for the camera turns depth test and writes on.
    EXPECT_EQ(deviceSets, 2);
    EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATEZTESTENABLE, word(FALSE)));
    EXPECT_EQ(deviceSets, 3);
    EXPECT_TRUE(RwRenderStateGet(rwRENDERSTATEZTESTENABLE, &value));
    EXPECT_EQ(value, word(FALSE));
    ASSERT_EQ(RwCameraEndUpdate(camera_), camera_);
    // Ending the update closes the way to the device again, and the count stays at 3.
    EXPECT_FALSE(RwRenderStateSet(rwRENDERSTATEZTESTENABLE, word(TRUE)));
    EXPECT_EQ(deviceSets, 3);
}

TEST_F(ImmediateTest, Im2DCallsReachTheDeviceOnlyWithValidVertices) {
    RwIm2DVertex vertices[4] = {};
    // Two triangles that share the edge between vertices 1 and 2; the highest index, 3, is the
    // last of the four vertices.
    RwUInt16 good[] = {0, 1, 2, 2, 1, 3};
    // Index 4 is one past the last vertex, the smallest index that must be refused.
    RwUInt16 bad[] = {0, 1, 4};
    // No camera update is open here: unlike setting render states, these calls are accepted
    // without one.
    EXPECT_TRUE(RwIm2DRenderLine(vertices, 4, 0, 3));
    EXPECT_TRUE(RwIm2DRenderTriangle(vertices, 4, 0, 1, 2));
    EXPECT_TRUE(RwIm2DRenderPrimitive(rwIMPRIMTRISTRIP, vertices, 4));
    EXPECT_TRUE(RwIm2DRenderIndexedPrimitive(rwIMPRIMTRILIST, vertices, 4, good, 6));
    EXPECT_EQ(_rwMemDriverGetPrimitiveCount(), 4);
    // Refused before the device: vertex numbers and indices out of range,
    // arrays missing while their counts are not 0.
    EXPECT_FALSE(RwIm2DRenderLine(vertices, 4, 0, 4));
    EXPECT_FALSE(RwIm2DRenderTriangle(vertices, 4, -1, 1, 2));
    EXPECT_FALSE(RwIm2DRenderPrimitive(rwIMPRIMTRILIST, nullptr, 3));
    EXPECT_FALSE(RwIm2DRenderIndexedPrimitive(rwIMPRIMTRILIST, vertices, 4, bad, 3));
    EXPECT_FALSE(RwIm2DRenderIndexedPrimitive(rwIMPRIMTRILIST, vertices, 4, nullptr, 3));
    // Refused by the device: an unknown primitive type.
    EXPECT_FALSE(RwIm2DRenderPrimitive(6, vertices, 4));
    // None of the six refused calls left a record, including the one that got as far as the
    // device.
    EXPECT_EQ(_rwMemDriverGetPrimitiveCount(), 4);
    // Records are numbered from 0 in drawing order, so 3 is the indexed call.
    const RwMemDriverPrimitive *indexed = _rwMemDriverGetPrimitive(3);
    ASSERT_NE(indexed, nullptr);
    // The source tells the two interfaces apart: 2 for these calls, 3 for those made through
    // RwIm3D.
    EXPECT_EQ(indexed->source, 2);
    EXPECT_EQ(indexed->primType, rwIMPRIMTRILIST);
    EXPECT_EQ(indexed->numIndices, 6);
}

TEST_F(ImmediateTest, TransformKeepsThePipelineCurrentUntilTheEnd) {
    ASSERT_EQ(RwCameraBeginUpdate(camera_), camera_);
    RwMatrix *matrix = RwMatrixCreate();
    // On success the transform returns the vertex array it was given; null means refusal.
    EXPECT_EQ(RwIm3DTransform(vertices_, 8, matrix, rwIM3DVERTEXUV), vertices_);
    EXPECT_EQ(Depth(), 1);
    EXPECT_EQ(rwRenderPipelineGetCurrent(), RwIm3DGetRenderPipeline());
    const RwMemDriverTransform *seen = _rwMemDriverGetLastTransform();
    EXPECT_EQ(seen->numVertices, 8);
    EXPECT_EQ(seen->flags, (RwUInt32)rwIM3DVERTEXUV);
    // The driver sees the caller's own matrix and not a copy, so the matrix is destroyed only
    // after RwIm3DEnd.
    EXPECT_EQ(seen->matrix, matrix);
    EXPECT_EQ(seen->camera, camera_);

    // The highest index is 7, which just fits the eight vertices transformed above.
    RwUInt16 indices[] = {0, 1, 2, 5, 6, 7};
    EXPECT_TRUE(RwIm3DRenderIndexedPrimitive(rwIMPRIMTRILIST, indices, 6));
    EXPECT_TRUE(RwIm3DRenderLine(0, 7));
    EXPECT_FALSE(RwIm3DRenderTriangle(0, 1, 8));  // beyond the transformed set
    EXPECT_FALSE(RwIm3DRenderIndexedPrimitive(rwIMPRIMTRILIST, nullptr, 3));
    // Only the indexed list and the line were recorded; the two refused calls left nothing.
    EXPECT_EQ(_rwMemDriverGetPrimitiveCount(), 2);
    EXPECT_EQ(_rwMemDriverGetPrimitive(0)->source, 3);

    EXPECT_TRUE(RwIm3DEnd());
    EXPECT_EQ(Depth(), 0);
    // With no transform open the call fails instead of popping a pipeline that belongs to someone
    // else. The loop in TearDown relies on this.
    EXPECT_FALSE(RwIm3DEnd());
    RwMatrixDestroy(matrix);
}

TEST_F(ImmediateTest, ShadeModeDecidesHowClippedVerticesAreColoured) {
    ASSERT_EQ(RwCameraBeginUpdate(camera_), camera_);
    ASSERT_NE(RwIm3DTransform(vertices_, 3, nullptr, 0), nullptr);
    // The mode changes between two draws of one transform, which shows that it is looked up at
    // each draw and not fixed by RwIm3DTransform.
    ASSERT_TRUE(RwRenderStateSet(rwRENDERSTATESHADEMODE, word(rwSHADEMODEFLAT)));
    EXPECT_TRUE(RwIm3DRenderTriangle(0, 1, 2));
    ASSERT_TRUE(RwRenderStateSet(rwRENDERSTATESHADEMODE, word(rwSHADEMODEGOURAUD)));
    EXPECT_TRUE(RwIm3DRenderPrimitive(rwIMPRIMTRILIST));
    ASSERT_EQ(_rwMemDriverGetPrimitiveCount(), 2);
    EXPECT_FALSE(_rwMemDriverGetPrimitive(0)->smooth);
    EXPECT_TRUE(_rwMemDriverGetPrimitive(1)->smooth);
    EXPECT_TRUE(RwIm3DEnd());
}

TEST_F(ImmediateTest, VertexCountsMustFitSixteenBitIndices) {
    ASSERT_EQ(RwCameraBeginUpdate(camera_), camera_);
    struct Case {
        RwInt32 count;
        bool accepted;
    };
    // With 65536 vertices the numbers run from 0 to 65535, all that a 16-bit index can hold; one
    // more would need index 65536. A count of 0 is valid and still opens a transform that has to
    // be ended.
    const Case cases[] = {
        {-1, false}, {0, true}, {65536, true}, {65537, false}, {INT32_MAX, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count);
        // The array is only handed on, never read, by the memory driver.
        void *result = RwIm3DTransform(vertices_, c.count, nullptr, 0);
        EXPECT_EQ(result != nullptr, c.accepted);
        EXPECT_EQ(TakeError().errorCode,
                  c.accepted ? (RwInt32)E_RW_NOERROR : (RwInt32)E_RW_P2_TOOMANYVERTS);
        // A refused count must leave no pipeline on the stack, as the caller will not call
        // RwIm3DEnd for it.
        EXPECT_EQ(Depth(), c.accepted ? 1 : 0);
        if (c.accepted) {
            // Without this the depth would carry over into the next case.
            EXPECT_TRUE(RwIm3DEnd());
        }
    }
}

TEST_F(ImmediateTest, TransformOnAFullStackLeavesItAsItWas) {
    ASSERT_EQ(RwCameraBeginUpdate(camera_), camera_);
    RwRenderPipeline *other = RwRenderPipelineCreate();
    // With nine pipelines below it the transform takes the last place and
    // runs there.
    for (int i = 0; i < rwMAXPIPECONTEXT - 1; i++) {
        // The same pipeline may be pushed again and again; each push takes a place of its own.
        ASSERT_EQ(RwRenderPipelinePushContext(other), other);
    }
    EXPECT_EQ(RwIm3DTransform(vertices_, 3, nullptr, 0), vertices_);
    EXPECT_EQ(Depth(), rwMAXPIPECONTEXT);
    // Depth() reads the engine's globals, while this is the depth the driver has recorded, so the
    // two are checked against each other.
    EXPECT_EQ(_rwMemDriverGetPipeDepth(), rwMAXPIPECONTEXT);
    // A second transform finds no room: refused, nothing left to end.
    EXPECT_EQ(RwIm3DTransform(vertices_, 3, nullptr, 0), nullptr);
    EXPECT_EQ(Depth(), rwMAXPIPECONTEXT);
    EXPECT_EQ(_rwMemDriverGetPipeDepth(), rwMAXPIPECONTEXT);
    // This ends the first transform. Had the refused one left a trace, the depth would not drop to
    // exactly one below the limit.
    EXPECT_TRUE(RwIm3DEnd());
    EXPECT_EQ(Depth(), rwMAXPIPECONTEXT - 1);
    // The pushed contexts are removed before the pipeline they point to is destroyed.
    while (RwRenderPipelinePopContext() != nullptr) {
    }
    EXPECT_EQ(_rwMemDriverGetPipeDepth(), 0);
    RwRenderPipelineDestroy(other);
}

TEST_F(ImmediateTest, TransformNeedsVertices) {
    // The count is not 0, so the missing array alone is the reason for the refusal.
    EXPECT_EQ(RwIm3DTransform(nullptr, 3, nullptr, 0), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(Depth(), 0);
}

}  // namespace
