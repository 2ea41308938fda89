// Immediate-mode 2D through a recording device: what is held back, how
// the replay sorts, splits and batches, and that it always empties.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "d3ddds.h"
#include "d3dframe.h"
#ifdef _WIN32
#include "d3dwin32.h"
#endif

namespace {

using kztest::D3DCall;
using kztest::D3DFrameTest;
using kztest::DebugCapture;
using kztest::FailingMemoryScope;
using Strings = std::vector<std::string>;

// The default colour has alpha 0x80, so the vertices are half transparent unless a test says
// otherwise.
RwIm2DVertex Vertex(RwReal x, RwReal y, RwReal z, RwUInt32 colour = 0x80FF0000) {
    return RwIm2DVertex{x, y, z, 1.0f, colour, 0, 0.0f, 0.0f};
}

// A triangle of three vertices at depth z, told apart by x.
std::vector<RwIm2DVertex> Triangle(RwReal x, RwReal z) {
    // The three corners share one depth, so a test can reason about the sort order from z alone.
    return {Vertex(x, 0, z), Vertex(x + 1, 0, z), Vertex(x, 1, z)};
}

// The fixture builds on the recording device of D3DFrameTest. A test submits primitives, calls
// replayBufferedAlphaPolys() and then compares what the recorder took down. Draws() gives the
// draws alone, while Lines() also shows texture and render state changes.
class D3DIm2DTest : public D3DFrameTest {
protected:
    void SetUp() override {
        D3DFrameTest::SetUp();
        // Translucent, buffered, z-tested: what the polygon pipe draws
        // alpha geometry in.
        ASSERT_TRUE(Set(rwRENDERSTATEVERTEXALPHAENABLE, 1));
        ASSERT_TRUE(Set(rwRENDERSTATEALPHAPRIMITIVEBUFFER, 1));
        // Whatever the two state changes sent to the device is dropped, so a test's record begins
        // with its own calls.
        recorder_.Clear();
    }
    // Counts the blocks still held back. Zero means that nothing waits for a replay.
    static RwUInt32 Blocks() { return _rwD3DIm2DGetBuffers().blockMgr->numBlocks; }
    // The draws recorded, described.
    Strings Draws() const {
        Strings draws;
        for (const D3DCall &call : recorder_.Calls()) {
            if (call.kind == D3DCall::Draw || call.kind == D3DCall::DrawIndexed) {
                draws.push_back(kztest::Describe(call));
            }
        }
        return draws;
    }
    const D3DCall *Draw(size_t n) const {
        for (const D3DCall &call : recorder_.Calls()) {
            // The order of the conditions matters: n is counted down only when the call is a draw,
            // so other calls do not use up the index. Counting starts at 0.
            if ((call.kind == D3DCall::Draw || call.kind == D3DCall::DrawIndexed) && n-- == 0) {
                return &call;
            }
        }
        // Fewer than n + 1 draws gives null. The tests dereference the result without a check, so
        // they first assert the list from Draws().
        return nullptr;
    }
};

TEST_F(D3DIm2DTest, TranslucentPrimitivesAreHeldBackOnlyWhenBufferedAndZTested) {
    struct Case {
        uintptr_t buffer, zTest, vertexAlpha;
        bool textureAlpha;
        // Holding back takes buffering, the z test and a source of translucency together. Either
        // the vertex alpha state or a raster with alpha will do as that source.
        bool held;
    } cases[] = {
        {1, 1, 1, false, true},  {1, 1, 0, true, true},   {1, 1, 0, false, false},
        {1, 0, 1, false, false}, {0, 1, 1, false, false}, {0, 1, 1, true, false},
    };
    kztest::D3DTestRaster alphaRaster;
    MakeRaster(alphaRaster, true, false);
    std::vector<RwIm2DVertex> tri = Triangle(0, 0.5f);
    RwUInt16 indices[3] = {0, 1, 2};
    for (const Case &c : cases) {
        ASSERT_TRUE(Set(rwRENDERSTATEALPHAPRIMITIVEBUFFER, c.buffer));
        ASSERT_TRUE(Set(rwRENDERSTATEZTESTENABLE, c.zTest));
        ASSERT_TRUE(Set(rwRENDERSTATEVERTEXALPHAENABLE, c.vertexAlpha));
        ASSERT_TRUE(Set(rwRENDERSTATETEXTURERASTER, c.textureAlpha ? (uintptr_t)&alphaRaster : 0));
        // Setting the states may itself reach the device, so the record is cleared just before the
        // four draw calls.
        recorder_.Clear();
        EXPECT_TRUE(rwD3DRenderTriangle(tri.data(), 3, 0, 1, 2));
        EXPECT_TRUE(rwD3DRenderLine(tri.data(), 3, 0, 1));
        EXPECT_TRUE(rwD3DIm2DRenderPrimitive(rwIMPRIMTRILIST, tri.data(), 3));
        EXPECT_TRUE(rwD3DIm2DRenderIndexedPrimitive(rwIMPRIMTRILIST, tri.data(), 3, indices, 3));
        if (c.held) {
            EXPECT_EQ(Draws(), Strings{});
            // Each of the four entry points adds one block of its own, even though they share the
            // same vertices and state.
            EXPECT_EQ(Blocks(), 4u);
            // The replay empties the blocks, so the next case counts from zero again.
            replayBufferedAlphaPolys();
        } else {
            // A description starts with the Direct3D primitive type, 4 for a triangle list and 2
            // for a line list. The vertex count follows and, for the indexed DIP, the index count.
            // The line thus sends 2 indices over all 3 vertices.
            EXPECT_EQ(Draws(), (Strings{"DIP 4 3 3", "DIP 2 3 2", "DP 4 3", "DIP 4 3 3"}));
            EXPECT_EQ(Blocks(), 0u);
        }
    }
}

TEST_F(D3DIm2DTest, ADestroyedBoundRasterIsNeitherAnsweredNorBoundAgain) {
    struct Destroy {
        const char *name;
        RwBool (*destroy)(void *, void *, RwInt32);
    } destroys[] = {
        {"memory raster destroy", _rwD3DMemoryRasterDestroy},
#ifdef _WIN32
        {"Direct3D raster destroy", _rwD3DRasterDestroy},
#endif
    };
    // The back triangle will be drawn with the raster and the front one without, so the replay has
    // to change textures between them.
    std::vector<RwIm2DVertex> front = Triangle(0, 0.2f), back = Triangle(10, 0.8f);
    for (const Destroy &d : destroys) {
        SCOPED_TRACE(d.name);
        // On the heap, so that a bind after the free is caught.
        kztest::D3DTestRaster *bound = new kztest::D3DTestRaster;
        // The raster has alpha, so binding it is compatible with the translucent state the fixture
        // sets up.
        MakeRaster(*bound, true, false);
        bound->raster.cCreateFlags = rwRASTERNOPIXELS;  // no surface of its own to release
        bound->format.refCount = 2;                     // the format outlives the record
        ASSERT_TRUE(Set(rwRENDERSTATETEXTURERASTER, (uintptr_t)&bound->raster));
        ASSERT_TRUE(rwD3DIm2DRenderPrimitive(rwIMPRIMTRILIST, back.data(), 3));
        ASSERT_TRUE(Set(rwRENDERSTATETEXTURERASTER, 0));
        ASSERT_TRUE(rwD3DIm2DRenderPrimitive(rwIMPRIMTRILIST, front.data(), 3));
        // The raster is bound again, so at the destroy it is known in two places: the state of the
        // held back block and the current render state. Both have to forget it.
        ASSERT_TRUE(Set(rwRENDERSTATETEXTURERASTER, (uintptr_t)&bound->raster));
        ASSERT_EQ(Blocks(), 2u);
        EXPECT_TRUE(d.destroy(nullptr, &bound->raster, 0));
        // From here on any use of the raster, through the held block or the current state, touches
        // freed memory.
        delete bound;
        EXPECT_EQ(Get(rwRENDERSTATETEXTURERASTER), 0u);
        recorder_.Clear();
        replayBufferedAlphaPolys();
        // The triangle that used the raster is not dropped; it is still drawn, without a texture.
        EXPECT_EQ(Draws(), (Strings{"DIP 4 3 3", "DIP 4 3 3"}));
        for (const D3DCall &call : recorder_.Calls()) {
            if (call.kind == D3DCall::Texture) {
                // The block saved with the raster must now select no texture.
                EXPECT_EQ(call.texture, nullptr);
            }
        }
        // The replay restores the current state when it ends. This second look shows that the
        // restore does not bring the dead raster back.
        EXPECT_EQ(Get(rwRENDERSTATETEXTURERASTER), 0u);
        EXPECT_EQ(Blocks(), 0u);
    }
}

TEST_F(D3DIm2DTest, TriangleListsAreSplitAndInterleaveByDepth) {
    // Two triangles in one call, another primitive's between them in depth.
    std::vector<RwIm2DVertex> a = Triangle(0, 0.9f);
    std::vector<RwIm2DVertex> a2 = Triangle(10, 0.3f);
    // Both triangles share one vertex array and so one block, with the far one first at 0.9 and
    // the near one at 0.3.
    a.insert(a.end(), a2.begin(), a2.end());
    RwUInt16 aIndices[6] = {0, 1, 2, 3, 4, 5};
    std::vector<RwIm2DVertex> b = Triangle(20, 0.6f);
    RwUInt16 bIndices[3] = {0, 1, 2};
    ASSERT_TRUE(rwD3DIm2DRenderIndexedPrimitive(rwIMPRIMTRILIST, a.data(), 6, aIndices, 6));
    ASSERT_TRUE(rwD3DIm2DRenderIndexedPrimitive(rwIMPRIMTRILIST, b.data(), 3, bIndices, 3));
    replayBufferedAlphaPolys();
    // The split block is drawn twice. Each draw passes all 6 vertices but just the 3 indices of
    // one triangle, with the other block's triangle at 0.6 in between.
    ASSERT_EQ(Draws(), (Strings{"DIP 4 6 3", "DIP 4 3 3", "DIP 4 6 3"}));
    // x is 0 for the first triangle, 10 for the second and 20 for the other block's, so the first
    // index of a draw tells whose triangle it is.
    EXPECT_EQ(Draw(0)->vertices[Draw(0)->indices[0]].x, 0.0f);   // far
    EXPECT_EQ(Draw(1)->vertices[Draw(1)->indices[0]].x, 20.0f);  // middle
    EXPECT_EQ(Draw(2)->vertices[Draw(2)->indices[0]].x, 10.0f);  // near
    EXPECT_EQ(Blocks(), 0u);
}

TEST_F(D3DIm2DTest, NeighboursFromOneBlockGoOutInOneCall) {
    std::vector<RwIm2DVertex> a;
    for (RwReal z : {0.9f, 0.8f, 0.2f}) {
        // The x values come out near 90, 80 and 20, so the triangles differ in position as well as
        // in depth.
        std::vector<RwIm2DVertex> t = Triangle(z * 100, z);
        a.insert(a.end(), t.begin(), t.end());
    }
    RwUInt16 aIndices[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<RwIm2DVertex> b = Triangle(50, 0.5f);
    RwUInt16 bIndices[3] = {0, 1, 2};
    ASSERT_TRUE(rwD3DIm2DRenderIndexedPrimitive(rwIMPRIMTRILIST, a.data(), 9, aIndices, 9));
    ASSERT_TRUE(rwD3DIm2DRenderIndexedPrimitive(rwIMPRIMTRILIST, b.data(), 3, bIndices, 3));
    replayBufferedAlphaPolys();
    // In depth order the triangles are 0.9, 0.8, 0.5 and 0.2. The first two are neighbours from
    // one block and share a call with 6 indices. The one at 0.5 comes from the other block and
    // forces the last into a call of its own.
    ASSERT_EQ(Draws(), (Strings{"DIP 4 9 6", "DIP 4 3 3", "DIP 4 9 3"}));
    EXPECT_EQ(Draw(0)->indices, (std::vector<RwUInt16>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Draw(2)->indices, (std::vector<RwUInt16>{6, 7, 8}));
}

TEST_F(D3DIm2DTest, StripsAndPolylinesAreSplitIntoSortedSegments) {
    // A strip rising in depth, drawn from its far end, and a polyline whose
    // segments fall between its triangles.
    std::vector<RwIm2DVertex> strip, line;
    // The depths run from 0 to 0.4, so the strip's last triangle is the farthest and the draw
    // order is the reverse of the submission order.
    for (int i = 0; i < 5; ++i) strip.push_back(Vertex((RwReal)i, (RwReal)(i % 2), 0.1f * i));
    for (int i = 0; i < 3; ++i) line.push_back(Vertex((RwReal)i, 5, 0.05f + 0.1f * i));
    ASSERT_TRUE(rwD3DIm2DRenderPrimitive(rwIMPRIMTRISTRIP, strip.data(), 5));
    ASSERT_TRUE(rwD3DIm2DRenderPrimitive(rwIMPRIMPOLYLINE, line.data(), 3));
    // Five strip vertices make 3 triangles and three polyline points make 2 segments. Entries are
    // reserved on submission, before the replay sorts anything.
    EXPECT_EQ(_rwD3DIm2DGetBuffers().sortReserved, 3u + 2u);
    replayBufferedAlphaPolys();
    // Once split, the strip goes out as a triangle list, type 4, and the polyline as a line list,
    // type 2. The two farthest triangles are neighbours and share the first call, hence its 6
    // indices.
    ASSERT_EQ(Draws(), (Strings{"DIP 4 5 6", "DIP 2 3 2", "DIP 4 5 3", "DIP 2 3 2"}));
    EXPECT_EQ(Draw(0)->indices, (std::vector<RwUInt16>{2, 3, 4, 1, 2, 3}));
    EXPECT_EQ(Draw(1)->indices, (std::vector<RwUInt16>{1, 2}));
    EXPECT_EQ(Draw(2)->indices, (std::vector<RwUInt16>{0, 1, 2}));
    EXPECT_EQ(Draw(3)->indices, (std::vector<RwUInt16>{0, 1}));
}

TEST_F(D3DIm2DTest, IndexedPrimitiveKeepsOnlyTheVerticesItUses) {
    std::vector<RwIm2DVertex> many;
    // Each x equals its index, so the vertices kept can be recognised later. Dividing by 2000
    // keeps the depths below 0.6.
    for (int i = 0; i < 1200; ++i) many.push_back(Vertex((RwReal)i, 0, (RwReal)i / 2000.0f));
    // Six indices name four different vertices, as 7 and 1100 occur twice. They are far apart, so
    // the block cannot simply keep a range.
    RwUInt16 indices[6] = {1100, 7, 512, 7, 1100, 999};
    ASSERT_TRUE(rwD3DIm2DRenderIndexedPrimitive(rwIMPRIMTRILIST, many.data(), 1200, indices, 6));
    replayBufferedAlphaPolys();
    ASSERT_EQ(Draws(), (Strings{"DIP 4 4 6"}));
    const D3DCall &draw = *Draw(0);
    std::vector<RwReal> kept;
    for (const RwIm2DVertex &v : draw.vertices) kept.push_back(v.x);
    // Vertices are kept in order of first use: 1100 becomes 0, 7 becomes 1, 512 becomes 2 and 999
    // becomes 3. The triangles therefore read 0 1 2 and 1 0 3 after renumbering.
    EXPECT_EQ(kept, (std::vector<RwReal>{1100, 7, 512, 999}));
    // The second triangle is the farther one.
    EXPECT_EQ(draw.indices, (std::vector<RwUInt16>{1, 0, 3, 0, 1, 2}));
}

TEST_F(D3DIm2DTest, BufferedFanIsDrawnAtRecallInItsOwnStateBeforeSortedPrimitives) {
    std::vector<RwIm2DVertex> tri = Triangle(0, 0.9f);
    ASSERT_TRUE(rwD3DIm2DRenderPrimitive(rwIMPRIMTRILIST, tri.data(), 3));
    // A block remembers the state at its submission. The triangle has the blend from before this
    // line and the fan has ONE.
    ASSERT_TRUE(Set(rwRENDERSTATESRCBLEND, rwBLENDONE));
    std::vector<RwIm2DVertex> fan = {Vertex(0, 0, 0.1f), Vertex(1, 0, 0.1f), Vertex(1, 1, 0.1f),
                                     Vertex(0, 1, 0.1f)};
    ASSERT_TRUE(rwD3DIm2DRenderPrimitive(rwIMPRIMTRIFAN, fan.data(), 4));
    // The current state now differs from that of both blocks, so the replay must set the blend
    // twice and then put ZERO back.
    ASSERT_TRUE(Set(rwRENDERSTATESRCBLEND, rwBLENDZERO));
    recorder_.Clear();
    // The fan lies at depth 0.1, in front of the triangle at 0.9, and is still drawn first. It is
    // not split or sorted, which shows in its draw of type 6 with all 4 vertices.
    replayBufferedAlphaPolys();
    const Strings lines = Lines();
    // Fan in blend ONE, then the triangle in SRCALPHA, then back to ZERO.
    const Strings expected = {"TEX null", "RS 19 2", "DIP 6 4 4", "TEX null", "RS 19 5",
                              "DIP 4 3 3", "TEX null", "RS 19 1"};
    EXPECT_EQ(lines, expected);
}

TEST_F(D3DIm2DTest, FrontToBackHintReversesDeferredLinesAndTriangles) {
    // All depths are equal, so the order of the draws can come from nothing but the order of
    // submission and the hint.
    std::vector<RwIm2DVertex> v = {Vertex(1, 0, 0.5f), Vertex(2, 0, 0.5f), Vertex(3, 0, 0.5f)};
    for (RwInt32 frontToBack : {0, 1}) {
        ASSERT_TRUE(_rwD3DHintRenderFront2Back(nullptr, nullptr, frontToBack));
        ASSERT_TRUE(rwD3DRenderTriangle(v.data(), 3, 0, 1, 2));
        ASSERT_TRUE(rwD3DRenderTriangle(v.data(), 3, 1, 2, 0));
        ASSERT_TRUE(rwD3DRenderLine(v.data(), 3, 2, 0));
        recorder_.Clear();
        replayBufferedAlphaPolys();
        Strings order;
        for (const D3DCall &call : recorder_.Calls()) {
            // These single lines and triangles go out as plain draws with their own vertices. The
            // x of the first vertex, 1, 2 or 3, names the call it came from.
            if (call.kind == D3DCall::Draw) {
                order.push_back(kztest::Describe(call) + " from " +
                                std::to_string((int)call.vertices[0].x));
            }
        }
        const Strings forward = {"DP 4 3 from 1", "DP 4 3 from 2", "DP 2 2 from 3"};
        // The hint turns the whole sequence around, the line included, and not just the triangles
        // among themselves.
        const Strings reverse = {"DP 2 2 from 3", "DP 4 3 from 2", "DP 4 3 from 1"};
        EXPECT_EQ(order, frontToBack ? reverse : forward);
    }
}

TEST_F(D3DIm2DTest, TurningZTestOrBufferingOffReplaysFirstWithZStillOn) {
    std::vector<RwIm2DVertex> tri = Triangle(0, 0.5f);
    for (RwInt32 state : {rwRENDERSTATEZTESTENABLE, rwRENDERSTATEALPHAPRIMITIVEBUFFER}) {
        // The round before switched one of the two states off, so both are set again or the
        // triangle would be drawn at once.
        ASSERT_TRUE(Set(rwRENDERSTATEZTESTENABLE, 1));
        ASSERT_TRUE(Set(rwRENDERSTATEALPHAPRIMITIVEBUFFER, 1));
        ASSERT_TRUE(rwD3DRenderTriangle(tri.data(), 3, 0, 1, 2));
        recorder_.Clear();
        // Nothing calls the replay here; the state change itself has to trigger it.
        ASSERT_TRUE(Set(state, 0));
        const Strings lines = Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "TEX null") << state;
        // The draw directly follows the texture, ahead of any render state line. The triangle is
        // thus drawn before the change reaches the device.
        EXPECT_EQ(lines[1], "DP 4 3") << state;
        // After the replay the change does take effect: z is off if the z test was the state
        // turned off, and stays on if it was buffering.
        EXPECT_EQ(d3dRenderStateCache.zEnable, state == rwRENDERSTATEZTESTENABLE ? 0u : 1u);
        EXPECT_EQ(Blocks(), 0u);
    }
}

TEST_F(D3DIm2DTest, ReplayEmptiesWhenTheSortArrayCannotGrow) {
    std::vector<RwIm2DVertex> tri = Triangle(0, 0.5f);
    ASSERT_TRUE(rwD3DIm2DRenderPrimitive(rwIMPRIMTRILIST, tri.data(), 3));
    // This state is set after the triangle was held back, so it differs from the block's. The
    // check at the end can then tell whether the current state survived.
    ASSERT_TRUE(Set(rwRENDERSTATESRCBLEND, rwBLENDONE));
    recorder_.Clear();
    {
        // The first allocation inside the scope fails. The sort array has no room after opening,
        // so the replay's attempt to make room for one entry is the one that meets it.
        FailingMemoryScope failing(1);
        replayBufferedAlphaPolys();
    }
    EXPECT_EQ(Draws(), Strings{});
    // The primitive is lost, but the block and its reservation must go as well, or they would
    // carry over into the next frame.
    EXPECT_EQ(Blocks(), 0u);
    EXPECT_EQ(_rwD3DIm2DGetBuffers().sortReserved, 0u);
    EXPECT_EQ(d3dRenderStateCache.srcBlend, (RwUInt32)rwBLENDONE);
}

TEST_F(D3DIm2DTest, ReplayEmptiesWhenTheIndexBufferCannotGrow) {
    // A first frame of six separate triangles sizes the sort array.
    std::vector<RwIm2DVertex> tri = Triangle(0, 0.5f);
    for (int i = 0; i < 6; ++i) {
        // Six calls make six blocks, so their triangles are never joined and a draw needs 3
        // indices at most. The index buffer keeps its 16 entries while the sort array grows to 6.
        ASSERT_TRUE(rwD3DIm2DRenderPrimitive(rwIMPRIMTRILIST, tri.data(), 3));
    }
    replayBufferedAlphaPolys();
    ASSERT_EQ(_rwD3DIm2DGetBuffers().sortCapacity, 6u);
    ASSERT_EQ(_rwD3DIm2DGetBuffers().indexCapacity, 16u);

    // Six neighbours of one block need 18 indices in one call.
    std::vector<RwIm2DVertex> six;
    for (int i = 0; i < 6; ++i) {
        std::vector<RwIm2DVertex> t = Triangle((RwReal)i, 0.1f * (RwReal)(i + 1));
        six.insert(six.end(), t.begin(), t.end());
    }
    ASSERT_TRUE(rwD3DIm2DRenderPrimitive(rwIMPRIMTRILIST, six.data(), 18));
    ASSERT_TRUE(Set(rwRENDERSTATESRCBLEND, rwBLENDONE));
    recorder_.Clear();
    {
        // The sort array already holds the 6 entries needed, so the first allocation to be tried,
        // and to fail, is the growth of the index buffer from 16 to at least 18.
        FailingMemoryScope failing(1);
        replayBufferedAlphaPolys();
    }
    EXPECT_EQ(Draws(), Strings{});
    EXPECT_EQ(Blocks(), 0u);
    // The failed growth leaves the old capacity in place, so the old buffer still matches what is
    // recorded about it.
    EXPECT_EQ(_rwD3DIm2DGetBuffers().indexCapacity, 16u);
    EXPECT_EQ(d3dRenderStateCache.srcBlend, (RwUInt32)rwBLENDONE);

    // With memory the same frame goes out in one call.
    ASSERT_TRUE(rwD3DIm2DRenderPrimitive(rwIMPRIMTRILIST, six.data(), 18));
    recorder_.Clear();
    replayBufferedAlphaPolys();
    EXPECT_EQ(Draws(), (Strings{"DIP 4 18 18"}));
    EXPECT_EQ(_rwD3DIm2DGetBuffers().indexCapacity, 38u);
}

TEST_F(D3DIm2DTest, TypesOutsideOneToFiveAreRefused) {
    std::vector<RwIm2DVertex> tri = Triangle(0, 0.5f);
    RwUInt16 indices[3] = {0, 1, 2};
    // The values lie just below and just above the valid types, with a negative one that would be
    // a bad table index.
    for (RwInt32 type : {0, 6, -1}) {
        EXPECT_FALSE(rwD3DIm2DRenderPrimitive(type, tri.data(), 3)) << type;
        EXPECT_FALSE(rwD3DIm2DRenderIndexedPrimitive(type, tri.data(), 3, indices, 3)) << type;
    }
    EXPECT_EQ(Blocks(), 0u);
    // With buffering off the calls take the direct path, which has to refuse the same types by
    // itself.
    ASSERT_TRUE(Set(rwRENDERSTATEALPHAPRIMITIVEBUFFER, 0));
    for (RwInt32 type : {0, 6}) EXPECT_FALSE(rwD3DIm2DRenderPrimitive(type, tri.data(), 3));
    EXPECT_EQ(Draws(), Strings{});
}

TEST_F(D3DIm2DTest, WithoutACameraInUpdateNothingIsDrawn) {
    std::vector<RwIm2DVertex> tri = Triangle(0, 0.5f);
    RwUInt16 indices[3] = {0, 1, 2};
    // A null curCamExt is how the drawing functions see that no camera is in its update.
    curCamExt = nullptr;
    DebugCapture capture;
    EXPECT_FALSE(rwD3DRenderLine(tri.data(), 3, 0, 1));
    EXPECT_FALSE(rwD3DRenderTriangle(tri.data(), 3, 0, 1, 2));
    EXPECT_FALSE(rwD3DIm2DRenderPrimitive(rwIMPRIMTRILIST, tri.data(), 3));
    EXPECT_FALSE(rwD3DIm2DRenderIndexedPrimitive(rwIMPRIMTRILIST, tri.data(), 3, indices, 3));
    // One assertion for each of the four calls: they refuse loudly and do not just return FALSE.
    EXPECT_EQ(capture.Count(rwDEBUGASSERT), 4u);
    EXPECT_EQ(Lines(), Strings{});
    EXPECT_EQ(Blocks(), 0u);
}

TEST_F(D3DIm2DTest, OpenInstallsTheDrawingSlotsAndTheLinearFog) {
    EXPECT_EQ(engineDevice_.fpIm2DRenderLine, rwD3DRenderLine);
    EXPECT_EQ(engineDevice_.fpIm2DRenderTriangle, rwD3DRenderTriangle);
    EXPECT_EQ(engineDevice_.fpIm2DRenderPrimitive, rwD3DIm2DRenderPrimitive);
    EXPECT_EQ(engineDevice_.fpIm2DRenderIndexedPrimitive, rwD3DIm2DRenderIndexedPrimitive);
    const RwD3DIm2DBuffers buffers = _rwD3DIm2DGetBuffers();
    EXPECT_EQ(buffers.indexCapacity, 16u);
    // The index buffer exists from the start, while the sort and remap arrays begin empty. The
    // tests of failing memory rely on this, since the first replay then has to allocate the sort
    // array.
    EXPECT_EQ(buffers.sortCapacity, 0u);
    EXPECT_EQ(buffers.remapCapacity, 0u);
    EXPECT_EQ(Get(rwRENDERSTATEFOGTYPE), (uintptr_t)rwFOGTYPELINEAR);
}

TEST_F(D3DIm2DTest, OpenFailsCleanlyWithoutMemory) {
    // The fixture has already opened the driver, so it is closed first to let the open run from
    // the beginning.
    _rwD3DClose();
    // Each round fails a different allocation, the first and then the second, so the second round
    // also has something to undo.
    for (long failAt = 1; failAt <= 2; ++failAt) {
        FailingMemoryScope failing(failAt);
        EXPECT_FALSE(_rwD3DOpen()) << failAt;
    }
    // Opening again shows that the failed attempts left nothing in the way, and it leaves the
    // driver open as the fixture had it.
    ASSERT_TRUE(_rwD3DOpen());
}

// ---- Mended faults ------------------------------------------------------------------

TEST_F(D3DIm2DTest, KeysOfOppositeSignCompareWithoutOverflow) {
    // Keys as signed integers: the difference of these overflows 32 bits.
    const RwInt32 pairs[][2] = {
        {0x7F000000, (RwInt32)0x80000001u},
        {0x7FFFFFFF, -1},
        {1, (RwInt32)0x80000000u},
        {0x3F000000, 0x3E000000},  // 0.5 and 0.125: larger first
    };
    for (const auto &pair : pairs) {
        rwD3DSortEntry first{}, second{};
        // The bits are copied as they are, whatever the type of key. For positive floats the order
        // of the bit patterns as integers is the order of the values: 0x3F000000 is above
        // 0x3E000000 just as 0.5 is above 0.125.
        std::memcpy(&first.key, &pair[0], sizeof(RwInt32));
        std::memcpy(&second.key, &pair[1], sizeof(RwInt32));
        const int forward = comparePrims(&first, &second);
        const int backward = comparePrims(&second, &first);
        EXPECT_LT(forward, 0) << pair[0] << " " << pair[1];  // the larger key first
        // Swapping the arguments must flip the sign. A wrapped subtraction breaks this: 0x7FFFFFFF
        // minus -1 is 2^31, which turns negative in 32 bits.
        EXPECT_GT(backward, 0) << pair[0] << " " << pair[1];
        EXPECT_EQ(comparePrims(&first, &first), 0);
    }
}

TEST_F(D3DIm2DTest, ShortStripsAndFansReserveNothing) {
    struct Case {
        RwInt32 type, count;
        // Lists divide and drop the rest, so 5 vertices give 2 lines or 1 triangle. A polyline
        // gives one less than its vertices, a strip or fan two less, and never below 0. An unknown
        // type gives 0.
        RwUInt32 primitives;
    } cases[] = {
        {rwIMPRIMLINELIST, 5, 2}, {rwIMPRIMPOLYLINE, 0, 0}, {rwIMPRIMPOLYLINE, 1, 0},
        {rwIMPRIMPOLYLINE, 2, 1}, {rwIMPRIMTRILIST, 5, 1},  {rwIMPRIMTRISTRIP, 0, 0},
        {rwIMPRIMTRISTRIP, 1, 0}, {rwIMPRIMTRISTRIP, 2, 0}, {rwIMPRIMTRISTRIP, 3, 1},
        {rwIMPRIMTRIFAN, 2, 0},   {rwIMPRIMTRIFAN, 5, 3},   {6, 9, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(_rwD3DIm2DPrimitiveCount(c.type, c.count), c.primitives)
            << c.type << " " << c.count;
    }

    // A one-vertex strip among other buffered primitives used to shrink the
    // reservation below the entries the others need.
    std::vector<RwIm2DVertex> two = Triangle(0, 0.8f);
    std::vector<RwIm2DVertex> t2 = Triangle(5, 0.2f);
    two.insert(two.end(), t2.begin(), t2.end());
    ASSERT_TRUE(rwD3DIm2DRenderPrimitive(rwIMPRIMTRILIST, two.data(), 6));
    // This strip and the empty polyline below are accepted although they draw nothing. Each must
    // add exactly 0 to the reservation.
    ASSERT_TRUE(rwD3DIm2DRenderPrimitive(rwIMPRIMTRISTRIP, two.data(), 1));
    ASSERT_TRUE(rwD3DIm2DRenderPrimitive(rwIMPRIMPOLYLINE, two.data(), 0));
    // Both entries belong to the triangle list; the two short primitives leave the total alone.
    EXPECT_EQ(_rwD3DIm2DGetBuffers().sortReserved, 2u);
    DebugCapture capture;
    replayBufferedAlphaPolys();
    EXPECT_EQ(capture.Count(rwDEBUGASSERT), 0u);
    // The two triangles come from one block with nothing sorted between them, so one call carries
    // all 6 indices.
    EXPECT_EQ(Draws(), (Strings{"DIP 4 6 6"}));
}

TEST_F(D3DIm2DTest, BlockSizesDoNotWrap) {
    const RwUInt32 header = sizeof(rwD3DPrimBlockHeader);
    struct Case {
        // A size of 0 stands for a block that cannot be expressed in 32 bits. A fitting block is
        // the header plus 32 bytes a vertex and 2 bytes an index, so 4 vertices and 6 indices add
        // 140 bytes.
        RwUInt32 numVertices, numIndices, size;
    } cases[] = {
        {0, 0, header},
        {4, 6, header + 4 * 32 + 6 * 2},
        {0x10000, 0x7FFF0000, 0},          // 2^21 + 2^32 - 2^17 bytes
        {0x08000000, 0x08000000, 0},       // 34 x 2^27 wraps to 2^28
        {0, 0xFFFFFFFF, 0},
        {0x07FFFFFF, 0, 0},                // header + 2^32 - 32
    };
    for (const Case &c : cases) {
        EXPECT_EQ(_rwD3DIm2DBlockSize(c.numVertices, c.numIndices), c.size)
            << c.numVertices << " " << c.numIndices;
    }
}

TEST_F(D3DIm2DTest, BlockThatCannotFitIsDrawnAtOnce) {
    // 2^27 vertices: 80 + 34 bytes each wraps 32 bits to a small block.
    const RwInt32 huge = 0x08000000;
    std::vector<RwIm2DVertex> tri = Triangle(0, 0.5f);
    // Just three vertices stand behind the pointer, so the call must settle the size question
    // before it copies anything.
    ASSERT_TRUE(rwD3DIm2DRenderPrimitive(rwIMPRIMTRILIST, tri.data(), huge));
    EXPECT_EQ(Blocks(), 0u);
    // 134217728 is 2^27: the full count is passed on in a plain draw, although the state asks for
    // buffering.
    EXPECT_EQ(Draws(), (Strings{"DP 4 134217728"}));
    // The primitive was not held back, so it must not leave a reservation behind either.
    EXPECT_EQ(_rwD3DIm2DGetBuffers().sortReserved, 0u);
}

}  // namespace
