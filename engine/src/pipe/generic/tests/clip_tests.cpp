// Clipping and culling: the polygons the ring makes, where clip vertices
// land on the screen, their colours in flat and Gouraud shading, lines, and
// the cullers of both projections.
#include <gtest/gtest.h>

#include <algorithm>

#include "coretest.h"
#include "pipetest.h"

namespace {

using kztest::PipePoint;
using kztest::PipeTest;
using kztest::RecordingDevice;

// Sends single triangles and lines through the immediate-mode pipe and checks what the recording
// device receives after clipping and culling. A test hands camera-space points to Transform, sets
// the shade mode where colour matters, then issues a render call and reads RecordingDevice::draws
// or its expanded Primitives. The render calls return TRUE even when a primitive is culled or
// dropped, so the recorded draws are the evidence, not the return value. The tests also read
// _rwPipeState directly for clip flags, ring use and capacity, which a transform or a draw
// changes.
typedef std::vector<std::vector<RwIm2DVertex>> Primitives;

void *word(intptr_t value) { return reinterpret_cast<void *>(value); }

class ClipTest : public PipeTest {
protected:
    // Draws the triangle (a, b, c), or (a, c, b) when that one faces away.
    Primitives TriangleEitherWay(RwInt32 a, RwInt32 b, RwInt32 c) {
        // Cleared first, so an empty list after the call means that this triangle was culled and
        // the other winding is worth trying.
        RecordingDevice::Clear();
        EXPECT_TRUE(RwIm3DRenderTriangle(a, b, c));
        if (RecordingDevice::draws.empty()) {
            EXPECT_TRUE(RwIm3DRenderTriangle(a, c, b));
        }
        return RecordingDevice::Primitives(rwIMPRIMTRILIST);
    }
    // Counts corners of primitives, not distinct vertices: one shared by two fan triangles counts
    // twice. Compare the result with a lower bound, not an exact number.
    static int CountWhere(const Primitives &primitives, bool (*test)(const RwIm2DVertex &)) {
        int n = 0;
        for (const auto &p : primitives) n += (int)std::count_if(p.begin(), p.end(), test);
        return n;
    }
};

// A triangle whose second vertex lies behind the near plane.
const std::vector<PipePoint> oneBehindNear = {{0.2f, 0.2f, 2.0f, 0xFFFF0000},
                                              {0.2f, 0.4f, 0.5f, 0xFF00FF00},
                                              {1.5f, 0.2f, 2.0f, 0xFF0000FF}};

TEST_F(ClipTest, OneVertexBehindTheNearPlaneMakesAQuadrilateral) {
    ASSERT_TRUE(Transform(oneBehindNear));
    ASSERT_TRUE(RwIm3DRenderTriangle(0, 1, 2));
    ASSERT_EQ(RecordingDevice::draws.size(), 1u);
    const kztest::RecordedDraw &draw = RecordingDevice::draws[0];
    EXPECT_EQ(draw.primType, rwIMPRIMTRILIST);
    // Cutting one corner off a triangle leaves four corners, sent as two triangles, hence six
    // indices.
    ASSERT_EQ(draw.indices.size(), 6u);
    EXPECT_EQ(draw.indices[0], draw.indices[3]);  // a fan around the first ring vertex
    EXPECT_EQ(draw.vertices.size(), 5u);          // two clip vertices follow the three
    const RwReal nearZ = RwIm2DGetNearScreenZ();
    EXPECT_EQ(draw.vertices[3].z, nearZ);
    EXPECT_EQ(draw.vertices[4].z, nearZ);
    EXPECT_EQ(kztest::CheckRecordedDraws(), "");
}

TEST_F(ClipTest, ATriangleAcrossAllSixPlanesUsesAtMostNineRingEntries) {
    ASSERT_TRUE(Transform({{-475.0f, -275.0f, -10.0f}, {525.0f, -275.0f, 130.0f},
                           {25.0f, 625.0f, 30.0f}}));
    // Precondition: the three vertices between them lie outside all six planes, so no plane's
    // clipping step can be skipped.
    EXPECT_EQ(_rwPipeState.current->clipOr, (RwUInt32)rwCLIPMASK);
    // Reset so that the peak read below belongs to this draw and not to an earlier one.
    _rwPipeState.clipRingPeak = 0;
    const Primitives drawn = TriangleEitherWay(0, 1, 2);
    ASSERT_FALSE(drawn.empty());
    // Clipping a convex polygon against a plane adds at most one corner, so three corners and six
    // planes give 3 + 6 = 9.
    EXPECT_LE(_rwPipeState.clipRingPeak, 9);
    EXPECT_GE(_rwPipeState.current->nextVertex, 3u + 6u);  // a clip vertex on every plane
    EXPECT_EQ(kztest::CheckRecordedDraws(), "");
}

TEST_F(ClipTest, ClipVerticesLandExactlyOnTheScreenEdges) {
    struct Case {
        const char *edge;
        std::vector<PipePoint> points;
        bool (*onEdge)(const RwIm2DVertex &);
    };
    // Static because the edge tests are lambdas converted to plain function pointers, which cannot
    // capture locals. The values are assigned separately below, so they are fetched again if the
    // test runs more than once in a process.
    static RwReal nearZ, farZ;
    nearZ = RwIm2DGetNearScreenZ();
    farZ = RwIm2DGetFarScreenZ();
    // One vertex of each triangle lies outside, beyond the named edge alone. At depth 4 the view
    // spans 0 to 4 in x and y, so x = 5 projects to 5/4 of the width, past the right edge, while 1
    // and 2 stay inside. The comparisons are exact: a clip vertex a rounding error away from the
    // edge fails.
    const Case cases[] = {
        {"left", {{-1.0f, 1.0f, 4.0f}, {3.0f, 1.0f, 4.0f}, {1.0f, 3.0f, 4.0f}},
         [](const RwIm2DVertex &v) { return v.x == (RwReal)Left; }},
        {"right", {{5.0f, 1.0f, 4.0f}, {1.0f, 1.0f, 4.0f}, {2.0f, 3.0f, 4.0f}},
         [](const RwIm2DVertex &v) { return v.x == (RwReal)(Left + Width); }},
        {"top", {{1.0f, -1.0f, 4.0f}, {1.0f, 3.0f, 4.0f}, {3.0f, 1.0f, 4.0f}},
         [](const RwIm2DVertex &v) { return v.y == (RwReal)Top; }},
        {"bottom", {{1.0f, 5.0f, 4.0f}, {1.0f, 1.0f, 4.0f}, {3.0f, 2.0f, 4.0f}},
         [](const RwIm2DVertex &v) { return v.y == (RwReal)(Top + Height); }},
        {"near", oneBehindNear, [](const RwIm2DVertex &v) { return v.z == nearZ; }},
        {"far", {{10.0f, 10.0f, 150.0f}, {10.0f, 20.0f, 50.0f}, {20.0f, 10.0f, 50.0f}},
         [](const RwIm2DVertex &v) { return v.z == farZ; }},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(Transform(c.points)) << c.edge;
        const Primitives drawn = TriangleEitherWay(0, 1, 2);
        ASSERT_FALSE(drawn.empty()) << c.edge;
        // With one vertex outside, two sides of the triangle cross the plane, and each crossing
        // must land on the edge.
        EXPECT_GE(CountWhere(drawn, c.onEdge), 2) << c.edge;
        EXPECT_EQ(kztest::CheckRecordedDraws(), "") << c.edge;
    }
}

TEST_F(ClipTest, FlatShadingLeadsEveryFanTriangleWithTheFirstVertexColour) {
    ASSERT_TRUE(Transform(oneBehindNear));
    ASSERT_TRUE(RwRenderStateSet(rwRENDERSTATESHADEMODE, word(rwSHADEMODEFLAT)));
    const RwUInt32 colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    // The orders are rotations of one winding, so none is culled; only the leading vertex changes.
    const RwInt32 orders[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    for (const auto &order : orders) {
        RecordingDevice::Clear();
        ASSERT_TRUE(RwIm3DRenderTriangle(order[0], order[1], order[2]));
        const Primitives drawn = RecordingDevice::Primitives(rwIMPRIMTRILIST);
        ASSERT_EQ(drawn.size(), 2u) << order[0];
        for (const auto &triangle : drawn) {
            // Flat shading takes a triangle's colour from its first vertex. Order {1, 2, 0} is the
            // hard case: vertex 1 is cut away, yet its green must lead both fan triangles, so a
            // clip vertex has to carry it.
            EXPECT_EQ(triangle[0].emissiveColor, colours[order[0]]) << order[0];
        }
    }
}

TEST_F(ClipTest, GouraudShadingInterpolatesClipColours) {
    ASSERT_TRUE(Transform(oneBehindNear));
    ASSERT_TRUE(RwRenderStateSet(rwRENDERSTATESHADEMODE, word(rwSHADEMODEGOURAUD)));
    ASSERT_TRUE(RwIm3DRenderTriangle(0, 1, 2));
    ASSERT_EQ(RecordingDevice::draws.size(), 1u);
    const auto &vertices = RecordingDevice::draws[0].vertices;
    // Between red (inside) and green (behind): part of each, opaque.
    for (size_t i = 3; i < vertices.size(); i++) {
        const RwUInt32 c = vertices[i].emissiveColor;
        // Both ends of a cut side have alpha 0xFF, so a blend at any fraction must keep it.
        EXPECT_EQ(c >> 24, 0xFFu);
        EXPECT_NE(c, 0xFFFF0000u);
        EXPECT_NE(c, 0xFF00FF00u);
        EXPECT_NE(c, 0xFF0000FFu);
    }
}

TEST_F(ClipTest, ClippedLinesKeepTheirOrder) {
    ASSERT_TRUE(Transform({{1.0f, 1.0f, 4.0f, 0xFFFF0000}, {-3.0f, 1.0f, 4.0f, 0xFF00FF00}}));
    // Copied by value, so the comparisons below do not depend on what drawing does to the device
    // array.
    const RwIm2DVertex first = _rwPipeState.devVerts[0];
    ASSERT_TRUE(RwRenderStateSet(rwRENDERSTATESHADEMODE, word(rwSHADEMODEFLAT)));
    ASSERT_TRUE(RwIm3DRenderLine(0, 1));
    ASSERT_TRUE(RwIm3DRenderLine(1, 0));
    const Primitives lines = RecordingDevice::Primitives(rwIMPRIMLINELIST);
    ASSERT_EQ(lines.size(), 2u);
    // Vertex 0 is inside and vertex 1 is beyond the left edge. Line (0, 1) therefore ends on the
    // edge and line (1, 0) starts there; the clipper must not swap the ends.
    EXPECT_EQ(lines[0][0].x, first.x);
    EXPECT_EQ(lines[0][1].x, (RwReal)Left);
    EXPECT_EQ(lines[1][0].x, (RwReal)Left);
    EXPECT_EQ(lines[1][1].x, first.x);
    // Flat: the clip end that leads takes the first vertex's colour.
    EXPECT_EQ(lines[1][0].emissiveColor, 0xFF00FF00u);
    // A line wholly beyond a plane draws nothing.
    RecordingDevice::Clear();
    // The third point is inside and not part of the line. It keeps the set as a whole from lying
    // beyond the plane, so the rejection has to come from the line's own two ends.
    ASSERT_TRUE(Transform({{-1.0f, 1.0f, 4.0f}, {-3.0f, 1.0f, 4.0f}, {1.0f, 1.0f, 4.0f}}));
    ASSERT_TRUE(RwIm3DRenderLine(0, 1));
    EXPECT_TRUE(RecordingDevice::draws.empty());
}

TEST_F(ClipTest, CullersDropWhatFacesAwayAndPerspectiveDropsTheDegenerate) {
    const std::vector<PipePoint> facing = {{1.0f, 1.0f, 4.0f}, {1.0f, 3.0f, 4.0f}, {3.0f, 1.0f, 4.0f}};
    const std::vector<PipePoint> inLine = {{1.0f, 1.0f, 4.0f}, {2.0f, 2.0f, 4.0f}, {3.0f, 3.0f, 4.0f}};
    struct Case {
        RwInt32 projection;
        RwReal scale;  // parallel cameras see 0..1
        const std::vector<PipePoint> *points;
        RwInt32 order[3];
        bool drawn;
    };
    // Swapping two corners reverses the winding and must cull in both projections. The collinear
    // points have no area: the perspective culler drops them, the parallel one lets them through.
    const Case cases[] = {
        {rwPERSPECTIVE, 1.0f, &facing, {0, 1, 2}, true},
        {rwPERSPECTIVE, 1.0f, &facing, {0, 2, 1}, false},
        {rwPERSPECTIVE, 1.0f, &inLine, {0, 1, 2}, false},
        {rwPARALLEL, 0.25f, &facing, {0, 1, 2}, true},
        {rwPARALLEL, 0.25f, &facing, {0, 2, 1}, false},
        {rwPARALLEL, 0.25f, &inLine, {0, 1, 2}, true},
    };
    for (const Case &c : cases) {
        Restart(c.projection, 1.0f, 100.0f, 50.0f);
        std::vector<PipePoint> points = *c.points;
        // A parallel camera does not divide by depth. Scaling 1..3 by 0.25 gives 0.25..0.75, the
        // same place that 1/4..3/4 gives in perspective, so nothing is clipped and the culler
        // alone decides.
        for (PipePoint &p : points) {
            p.x *= c.scale;
            p.y *= c.scale;
        }
        ASSERT_TRUE(Transform(points));
        ASSERT_TRUE(RwIm3DRenderTriangle(c.order[0], c.order[1], c.order[2]));
        EXPECT_EQ(!RecordingDevice::draws.empty(), c.drawn)
            << c.projection << " " << c.order[1] << (c.points == &inLine ? " in line" : "");
    }
    // A clipped triangle that faces away is dropped by the 3D culler.
    Restart(rwPERSPECTIVE, 1.0f, 100.0f, 50.0f);
    ASSERT_TRUE(Transform(oneBehindNear));
    // The reverse of order (0, 1, 2), which draws a quadrilateral from these same points.
    ASSERT_TRUE(RwIm3DRenderTriangle(0, 2, 1));
    EXPECT_TRUE(RecordingDevice::draws.empty());
}

TEST_F(ClipTest, ATriangleOnNegativeZeroClipsWithoutNaN) {
    // The outside vertex at x = -0.0 and the inside one at +0.0: the left
    // generator's denominator is zero.
    ASSERT_TRUE(Transform({{-0.0f, 1.0f, 4.0f, 0xFFFF0000},
                           {0.0f, 3.0f, 4.0f, 0xFF00FF00},
                           {2.0f, 1.0f, 4.0f, 0xFF0000FF}}));
    ASSERT_FALSE(TriangleEitherWay(0, 1, 2).empty());
    EXPECT_EQ(kztest::CheckRecordedDraws(), "");
    // Both clip vertices sit at the outside vertex: its colour, unblended.
    const auto &vertices = RecordingDevice::draws.back().vertices;
    // Three input vertices and two clip vertices: the count shows that -0.0 was treated as
    // outside, although it compares equal to the +0.0 that counts as inside.
    ASSERT_EQ(vertices.size(), 5u);
    EXPECT_EQ(vertices[3].emissiveColor, 0xFFFF0000u);
    EXPECT_EQ(vertices[4].emissiveColor, 0xFFFF0000u);
    // y = 1 at depth 4 projects to a quarter of the height, exactly the outside vertex's own
    // position.
    EXPECT_EQ(vertices[3].y, 1.0f / 4.0f * Height + Top);
}

TEST_F(ClipTest, AClipThatCannotGrowThePipeDropsThePrimitive) {
    ASSERT_TRUE(Transform(oneBehindNear));
    const RwInt32 capacity = _rwPipeState.capacity;
    // Precondition: the clip must need more room than there is. With a larger pipe no allocation
    // would happen and the failure below would not be exercised.
    ASSERT_LT(capacity, 3 + 20);
    {
        kztest::FailingMemoryScope failing(1);
        ASSERT_TRUE(RwIm3DRenderTriangle(0, 1, 2));
    }
    EXPECT_TRUE(RecordingDevice::draws.empty());
    EXPECT_EQ(_rwPipeState.capacity, capacity);
    // The same call succeeds once memory is available, without a new Transform, so the refused
    // growth left the transformed vertices usable.
    ASSERT_TRUE(RwIm3DRenderTriangle(0, 1, 2));
    EXPECT_EQ(RecordingDevice::draws.size(), 1u);
}

}  // namespace
