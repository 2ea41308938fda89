// The polygon pipe's module, contexts, set-up tables and growth, on the
// memory driver.
#include <gtest/gtest.h>

#include "coretest.h"
#include "pipetest.h"

namespace {

using kztest::DebugCapture;
using kztest::EngineTest;
using kztest::FailingMemory;
using kztest::FailingMemoryScope;
using kztest::PipePoint;
using kztest::PipeTest;
using kztest::RecordingDevice;

// Exercises the pipe's internal entry points without drawing a scene: pushing and popping
// contexts, the function tables filled at set-up, array growth and index submission. Contexts
// share one pair of vertex arrays, and a push or pop moves _rwPipeState.current and the vertex
// pointers to the right part of them. FailingMemoryScope makes a chosen allocation fail while it
// is in scope, so tests can check that a refused growth leaves sizes and counts as they were. The
// immediate-mode tests at the end use a fixture with a camera and check what a transform leaves in
// the current context.
class PolyPipeTest : public EngineTest {
protected:
    // A failed ASSERT leaves a test early with contexts still pushed, so they are popped here,
    // before the engine they belong to goes down.
    void TearDown() override {
        while (_rwPipeState.contextDepth > 0) rwPolyPipePopContext();
        EngineTest::TearDown();
    }
};

TEST_F(PolyPipeTest, ContextsNestTenDeepAndRefuseBeyond) {
    RwRenderPipeline *pipeline = RwIm3DGetRenderPipeline();
    DebugCapture debug;
    for (int i = 0; i < rwMAXPIPECONTEXT; i++) ASSERT_TRUE(rwPolyPipePushContext(pipeline));
    EXPECT_FALSE(rwPolyPipePushContext(pipeline));
    // The captured text is the asserted expression itself, so rewording the assertion in the pipe
    // means changing this string too.
    EXPECT_TRUE(debug.Contains(rwDEBUGASSERT, "_rwPipeState.contextDepth < rwMAXPIPECONTEXT"));
    // A refused push must not move the depth or the current context; otherwise the pops below
    // would not balance.
    EXPECT_EQ(_rwPipeState.contextDepth, rwMAXPIPECONTEXT);
    EXPECT_EQ(_rwPipeState.current, &_rwPipeState.contexts[rwMAXPIPECONTEXT - 1]);
    EXPECT_FALSE(rwPolyPipePushContext(nullptr));
    for (int i = 0; i < rwMAXPIPECONTEXT; i++) ASSERT_TRUE(rwPolyPipePopContext());
    // Popping the last context leaves no current one and no vertex pointer, so later code cannot
    // write through stale ones.
    EXPECT_EQ(_rwPipeState.current, nullptr);
    EXPECT_EQ(_rwPipeState.devVerts, nullptr);
    debug.Clear();
    EXPECT_FALSE(rwPolyPipePopContext());
    EXPECT_TRUE(debug.Contains(rwDEBUGASSERT, "_rwPipeState.contextDepth > 0"));
    EXPECT_EQ(_rwPipeState.contextDepth, 0);
}

TEST_F(PolyPipeTest, NestedContextsStartAfterEveryEnclosingVertex) {
    RwRenderPipeline *pipeline = RwIm3DGetRenderPipeline();
    const RwUInt32 counts[] = {5, 7, 3};
    RwUInt32 expectedFirst = 0;
    for (RwUInt32 count : counts) {
        ASSERT_TRUE(rwPolyPipePushContext(pipeline));
        EXPECT_EQ(_rwPipeState.current->firstVertex, expectedFirst);
        // Set by hand, since no transform runs here. The next push reads it to place its first
        // vertex: counts 5, 7 and 3 give starts of 0, 5 and 12.
        _rwPipeState.current->numVertices = count;
        expectedFirst += count;
    }
    // Each context's vertices [first, first + count) lie apart.
    for (int i = 0; i + 1 < 3; i++) {
        const RwPipeContext &inner = _rwPipeState.contexts[i + 1];
        const RwPipeContext &outer = _rwPipeState.contexts[i];
        EXPECT_GE(inner.firstVertex, outer.firstVertex + outer.numVertices);
    }
    ASSERT_TRUE(_rwResizePipe(10));
    // The third context starts at 5 + 7 = 12. After a resize both pointers must be worked out
    // again from the arrays, which may have moved.
    EXPECT_EQ(_rwPipeState.pipeVerts, _rwPipeState.pipeVertexArray + 12);
    EXPECT_EQ(_rwPipeState.devVerts, _rwPipeState.devVertexArray + 12);
    ASSERT_TRUE(rwPolyPipePopContext());
    // Popping goes back to the second context, which starts after the first one's 5 vertices.
    EXPECT_EQ(_rwPipeState.pipeVerts, _rwPipeState.pipeVertexArray + 5);
}

TEST_F(PolyPipeTest, SetUpTablesNameThePipesFunctions) {
    const RwCorePipeInterface *pipe = rwGetCorePipeInterface();
    EXPECT_EQ(pipe->attachGenericPipe, attachGenericPipe);
    EXPECT_EQ(pipe->initGenericPipeForCamera, initGenericPipeForCamera);
    EXPECT_EQ(pipe->initGenericPipeForRenderState, initGenericPipeForRenderState);
    EXPECT_EQ(pipe->initGenericIm3DPipe, initGenericIm3DPipe);
    EXPECT_EQ(pipe->terminator, nullptr);

    // Request 9 of the memory driver hands the pipeline to the pipe.
    RwRenderPipeline *created = RwRenderPipelineCreate();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->fpTransform, _rwD3DPipeTransform);
    EXPECT_EQ(created->fpInstance, _rwPipeNULLInstance);
    RwRenderPipelineDestroy(created);

    const RwRenderPipeline *im3d = RwIm3DGetRenderPipeline();
    EXPECT_EQ(im3d->fpInstance, rwImmediateModeInstance);
    EXPECT_EQ(im3d->fpTransform, _rwD3DPipeTransform);
    EXPECT_EQ(im3d->fpPreLight, rwImmediateModePreLight);
    EXPECT_EQ(im3d->fpPostLight, rwImmediateModePostLight);
    // The render stage does nothing here: immediate-mode drawing goes through the device functions
    // checked below, called after the transform.
    EXPECT_EQ(im3d->fpRender, rwPipeNULLRender);
    DebugCapture debug;
    EXPECT_FALSE(initGenericIm3DPipe(nullptr));
    EXPECT_TRUE(debug.Contains(rwDEBUGASSERT, "pipe"));

    const RwDevice &device = RWSRCGLOBAL(device);
    EXPECT_EQ(device.fpIm3DRenderLine, _rwIm3DRenderLine);
    EXPECT_EQ(device.fpIm3DRenderTriangle, _rwIm3DRenderTriangle);
    EXPECT_EQ(device.fpIm3DRenderPrimitive, _rwIm3DRenderPrimitive);
    EXPECT_EQ(device.fpIm3DRenderIndexedPrimitive, _rwIm3DRenderIndexedPrimitive);
    EXPECT_EQ(_rwPipeState.im3DBlock->stride, sizeof(RwIm3DVertex));
    EXPECT_EQ(_rwPipeState.gouraud, 1);
}

TEST_F(PolyPipeTest, CameraSetUpRefusesWhatIsNotACamera) {
    DebugCapture debug;
    initGenericPipeForCamera(nullptr);
    EXPECT_TRUE(debug.Contains(rwDEBUGASSERT, "camera"));
    // Zeroed, so its object type is 0 and not the 4 that the assertion asks for. The near plane of
    // 7 is a marker that would show up in the pipe's state if the set-up went on after the
    // assertion.
    RwCamera notACamera = {};
    notACamera.nearPlane = 7.0f;
    debug.Clear();
    initGenericPipeForCamera(&notACamera);
    // This is the type check after macro expansion, so the string depends on the exact parentheses
    // and cast in the macro.
    EXPECT_TRUE(debug.Contains(rwDEBUGASSERT, "(((const RwObject *)(camera))->type)==(4)"));
    EXPECT_NE(_rwPipeState.nearPlane, 7.0f);
}

TEST_F(PolyPipeTest, RenderStateFiveChoosesFlatOrInterpolatedClipColours) {
    initGenericPipeForRenderState(rwRENDERSTATESHADEMODE, reinterpret_cast<void *>(1));
    EXPECT_EQ(_rwPipeState.gouraud, 0);
    // Value 2 would set gouraud to 1 if it were taken for a shade mode. Still seeing 0 shows that
    // the state's number is checked before its value.
    initGenericPipeForRenderState(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void *>(2));
    EXPECT_EQ(_rwPipeState.gouraud, 0);
    initGenericPipeForRenderState(rwRENDERSTATESHADEMODE, reinterpret_cast<void *>(2));
    EXPECT_EQ(_rwPipeState.gouraud, 1);
}

TEST_F(PolyPipeTest, GrowthThatFailsKeepsWhatWasThere) {
    ASSERT_TRUE(rwPolyPipePushContext(RwIm3DGetRenderPipeline()));
    ASSERT_TRUE(_rwResizePipe(8));
    // Growth makes more than one allocation. Failing the second matters most: one has already
    // succeeded by then, and the capacity must still say 8.
    for (long failAt = 1; failAt <= 2; failAt++) {
        FailingMemoryScope failing(failAt);
        EXPECT_FALSE(_rwResizePipe(100));
        EXPECT_EQ(_rwPipeState.capacity, 8);
    }
    RwPipeIndexBuffer &buffer = _rwPipeState.triangles;
    {
        FailingMemoryScope failing(1);
        EXPECT_FALSE(_rwResizePipeIndexBuffer(&buffer, 50));
        // The capacity the buffer had before the call, so a refused growth changes nothing.
        EXPECT_EQ(buffer.capacity, 1);
    }
    {
        FailingMemoryScope failing(1);
        EXPECT_FALSE(_rwResizeVertexTagTable(64));
        EXPECT_EQ(_rwPipeState.vertexTagsSize, 0);
    }
    ASSERT_TRUE(_rwResizeVertexTagTable(33));
    // The tag table gets exactly the size asked for, without the spare room that the index buffers
    // take.
    EXPECT_EQ(_rwPipeState.vertexTagsSize, 33);
}

TEST_F(PolyPipeTest, SubmitsDropWhatTheBuffersCannotHold) {
    ASSERT_TRUE(rwPolyPipePushContext(RwIm3DGetRenderPipeline()));
    // Starts both index counts from zero, which the checks after the failed submits rely on.
    _rwResetIndexedPrim();
    {
        FailingMemoryScope failing(1);
        EXPECT_FALSE(_rwSubmitIndexedTriangle(0, 1, 2));
    }
    {
        FailingMemoryScope failing(1);
        EXPECT_FALSE(_rwSubmitIndexedLine(0, 1));
    }
    // A submit that cannot grow its buffer adds no indices at all, so no partial primitive is left
    // behind.
    EXPECT_EQ(_rwPipeState.triangles.count, 0);
    EXPECT_EQ(_rwPipeState.lines.count, 0);
    EXPECT_TRUE(_rwSubmitIndexedTriangle(0, 1, 2));
    EXPECT_TRUE(_rwSubmitIndexedLine(3, 4));
    EXPECT_EQ(_rwPipeState.triangles.count, 3);
    // Three indices were needed, but growth leaves room for more: 66 holds 22 whole triangles, and
    // the 64 below holds 32 whole lines.
    EXPECT_EQ(_rwPipeState.triangles.capacity, 66);
    EXPECT_EQ(_rwPipeState.lines.capacity, 64);
}

TEST(PolyPipeOpen, EveryFailingAllocationLeavesNothingBehind) {
    // Each allocation of the pipe's open fails in turn; the engine must not
    // start, and what the open had allocated is freed again (the leak
    // checker of the native build sees any block left).
    kztest::MemoryEngine engine;
    ASSERT_TRUE(engine.Init());
    ASSERT_TRUE(engine.Open());
    // Keeps the pointers of the state that exists now, because the loop overwrites the global. It
    // is put back before Start, so the engine runs on and later frees its own blocks.
    rwPipeState saved = _rwPipeState;
    for (long failAt = 1; failAt <= 4; failAt++) {
        FailingMemoryScope failing(failAt);
        // Begins each round from an empty state, so the null checks below cannot be answered by
        // pointers left from the round before.
        _rwPipeState = rwPipeState{};
        EXPECT_EQ(_rwPolyPipeOpen(&engine, 0, 0), nullptr) << failAt;
        EXPECT_EQ(_rwPipeState.triangles.indices, nullptr);
        EXPECT_EQ(_rwPipeState.lines.indices, nullptr);
        EXPECT_EQ(_rwPipeState.im3DBlock, nullptr);
    }
    _rwPipeState = saved;
    ASSERT_TRUE(engine.Start());
    engine.Down();
}

// ---- Immediate-mode instance stage -------------------------------------------

class Im3DInstanceTest : public PipeTest {};

TEST_F(Im3DInstanceTest, ARefusedGrowthTransformsAndDrawsNothing) {
    std::vector<PipePoint> points(400, PipePoint{0.5f, 0.5f, 2.0f});
    {
        FailingMemoryScope failing(1);
        Transform(points);
    }
    EXPECT_EQ(_rwPipeState.current->numVertices, 0u);
    // With no vertices in the context even number 0 is out of range, so naming vertices fails,
    // while drawing the whole set succeeds with nothing to draw.
    EXPECT_FALSE(RwIm3DRenderTriangle(0, 1, 2));
    EXPECT_TRUE(RwIm3DRenderPrimitive(rwIMPRIMTRILIST));
    EXPECT_TRUE(RecordingDevice::draws.empty());
    ASSERT_TRUE(Transform(points));
    // 400 vertices were needed; growth leaves at least 100 spare, so a little clipping afterwards
    // need not allocate.
    EXPECT_GE(_rwPipeState.capacity, 500);
}

TEST_F(Im3DInstanceTest, TheBlockPointsAtTheArrayAndTheViewMatrix) {
    ASSERT_TRUE(Transform({{0.1f, 0.2f, 3.0f}, {0.3f, 0.1f, 4.0f}}, rwIM3DVERTEXUV));
    const repEntry *block = _rwPipeState.current->block;
    ASSERT_EQ(block, _rwPipeState.im3DBlock);
    // The block points into the caller's array instead of holding a copy, so the array must stay
    // alive and unmoved while the block is in use.
    EXPECT_EQ(block->vertices, (RwUInt8 *)vertices_.data());
    EXPECT_EQ(block->numVertices, 2u);
    EXPECT_EQ(block->cameraMatrix, &camera_->viewMatrix);
    EXPECT_EQ(_rwPipeState.current->overload, _rwCamDevUVFromInst);

    // With an object matrix the block takes its product with the view.
    RwMatrix *object = RwMatrixCreate();
    const RwV3d shift = {0.0f, 0.0f, 5.0f};
    RwMatrixTranslate(object, &shift, rwCOMBINEOPREPLACE);
    // The first transform has to be closed before another one is started.
    End();
    vertices_[0].objVertex = {0.1f, 0.2f, 3.0f};
    ASSERT_NE(RwIm3DTransform(vertices_.data(), 1, object, 0), nullptr);
    // RwIm3DTransform was called directly, past the fixture's helper, so the fixture's flag is set
    // by hand.
    transformed_ = true;
    EXPECT_EQ(_rwPipeState.current->block->cameraMatrix, _rwPipeState.im3DMatrix);
    // Depth 3 moved by the object matrix's 5 gives 8, which shows that the product was used and
    // not the view matrix alone.
    EXPECT_EQ(_rwPipeState.pipeVerts[0].z, 8.0f);
    EXPECT_EQ(_rwPipeState.current->overload, _rwCamDevNULLFromInst);
    RwMatrixDestroy(object);
}

}  // namespace
