// Brushes, fill and stroke, read back from the primitives the memory
// driver recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "rt2dtest.h"

namespace {

using kztest::DrawnStrip;
using kztest::Rt2dDrawTest;
using kztest::Rt2dTest;

// Largest difference accepted between an expected and a recorded position or area. The shapes here
// are about one unit in size, so an absolute bound is enough; sums over many triangles use a wider
// one.
const RwReal eps = 1e-5f;

// Compares the channels exactly, alpha included, so the expected values must allow for how blended
// colours are rounded.
bool SameColour(const RwRGBA &a, const RwRGBA &b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// Finds the first vertex at a position in user space, ignoring z. The pointer leads into the strip
// passed in, so the strip must outlive it. Null means no vertex is there, and callers assert on
// that before reading it.
const RwIm3DVertex *VertexAt(const DrawnStrip &strip, RwReal x, RwReal y) {
    for (const auto &v : strip.vertices) {
        if (std::fabs(v.objVertex.x - x) < eps && std::fabs(v.objVertex.y - y) < eps) return &v;
    }
    return nullptr;
}

TEST_F(Rt2dTest, BrushSettings) {
    Rt2dBrush *brush = Rt2dBrushCreate();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(Rt2dBrushGetWidth(brush), 1.0f);
    EXPECT_EQ(Rt2dBrushSetWidth(brush, 0.025f), brush);
    EXPECT_EQ(Rt2dBrushGetWidth(brush), 0.025f);
    // With a null brush the getter gives 0 and the setters give null, where a successful setter
    // returns the brush itself.
    EXPECT_EQ(Rt2dBrushGetWidth(nullptr), 0.0f);
    EXPECT_EQ(Rt2dBrushSetWidth(nullptr, 1.0f), nullptr);
    RwRGBA c = {1, 2, 3, 4};
    RwV2d uv = {0, 0};
    EXPECT_EQ(Rt2dBrushSetRGBA(nullptr, &c, &c, &c, &c), nullptr);
    EXPECT_EQ(Rt2dBrushSetUV(nullptr, &uv, &uv, &uv, &uv), nullptr);

    RwRaster *raster = RwRasterCreate(16, 16, 0, rwRASTERTYPETEXTURE);
    RwTexture *texture = RwTextureCreate(raster);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Rt2dBrushSetTexture(brush, texture), brush);
    // The brush keeps the texture's raster, not the texture, so the comparison is with the raster.
    EXPECT_EQ(brush->texture, raster);
    // Clearing answers null, as the overlay relies on, and clears.
    EXPECT_EQ(Rt2dBrushSetTexture(brush, nullptr), nullptr);
    EXPECT_EQ(brush->texture, nullptr);
    EXPECT_EQ(Rt2dBrushSetTexture(nullptr, texture), nullptr);
    RwTextureDestroy(texture);
    EXPECT_TRUE(Rt2dBrushDestroy(brush));
    EXPECT_FALSE(Rt2dBrushDestroy(nullptr));
    EXPECT_EQ(Rt2dPathFill(nullptr, brush), nullptr);
    EXPECT_EQ(Rt2dPathStroke(nullptr, brush), nullptr);
}

TEST_F(Rt2dDrawTest, RectangleWithTheDefaultBrush) {
    Rt2dPathRect(path_, 0.25f, 0.25f, 0.5f, 0.5f);
    ASSERT_EQ(Rt2dPathFill(path_, brush_), path_);
    const auto strips = kztest::RecordedStrips();
    ASSERT_EQ(strips.size(), 1u);
    const DrawnStrip &s = strips[0];
    EXPECT_EQ(s.primType, rwIMPRIMTRISTRIP);
    EXPECT_EQ(s.flags, (RwUInt32)rwIM3DVERTEXUV);
    // With the vertex order spelled out in OverlaySpriteSequence, these indices visit P3, P0, P2,
    // P1, P1, P2. The first two triangles, P3 P0 P2 and P0 P2 P1, make up the rectangle; the other
    // two repeat a corner and have no area.
    EXPECT_EQ(s.indices, (std::vector<RwUInt16>{0, 1, 3, 2, 5, 4}));
    ASSERT_EQ(s.vertices.size(), 6u);
    const RwRGBA white = {255, 255, 255, 255};
    for (const auto &v : s.vertices) {
        EXPECT_TRUE(SameColour(v.color, white));
        EXPECT_EQ(v.objVertex.z, 1.0f);
    }
    const auto triangles = kztest::StripTriangles(s);
    // A strip of six indices holds 6 - 2 = 4 triangles, and two of them are degenerate.
    EXPECT_EQ(triangles.size(), 4u);
    EXPECT_EQ(kztest::CountDegenerate(triangles), 2);
    // The rectangle is 0.5 by 0.5, so its area is 0.25.
    EXPECT_NEAR(kztest::CoveredArea(triangles), 0.25f, eps);
    // Vertex alpha is on even though the default colour is fully opaque.
    EXPECT_EQ(s.vertexAlpha, TRUE);
    EXPECT_EQ(s.texture, nullptr);
    // The vertices go through the world transform of user space.
    RwMatrix world;
    Rt2dCTMRead(&world);
    EXPECT_EQ(std::memcmp(&s.matrix.right, &world.right, sizeof(RwV3d) * 4), 0);
}

TEST_F(Rt2dDrawTest, CornerColoursLandOnTheirCorners) {
    RwRGBA red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255},
           white = {255, 255, 255, 255};
    // The four colours belong to the corners in the order (0, 0), (1, 0), (1, 1), (0, 1), the
    // order in which Rt2dPathRect visits them.
    Rt2dBrushSetRGBA(brush_, &red, &green, &blue, &white);
    // A rectangle with a further point halfway along its bottom edge.
    Rt2dPathMoveto(path_, 0, 0);
    Rt2dPathLineto(path_, 0.5f, 0);
    Rt2dPathLineto(path_, 1, 0);
    Rt2dPathLineto(path_, 1, 1);
    Rt2dPathLineto(path_, 0, 1);
    Rt2dPathClose(path_);
    Rt2dPathFill(path_, brush_);
    const auto strips = kztest::RecordedStrips();
    ASSERT_EQ(strips.size(), 1u);
    // The last entry is the extra point halfway between red and green. Each of those channels
    // comes to 127.5 there and is cut to 127, not rounded up.
    const struct {
        RwReal x, y;
        RwRGBA colour;
    } corners[] = {
        {0, 0, red}, {1, 0, green}, {1, 1, blue}, {0, 1, white}, {0.5f, 0, {127, 127, 0, 255}}};
    for (const auto &c : corners) {
        const RwIm3DVertex *v = VertexAt(strips[0], c.x, c.y);
        ASSERT_NE(v, nullptr) << c.x << "," << c.y;
        EXPECT_TRUE(SameColour(v->color, c.colour))
            << c.x << "," << c.y << ": " << (int)v->color.red << " " << (int)v->color.green << " "
            << (int)v->color.blue;
    }
    // The extra point lies on a straight edge, so the covered area is still that of the unit
    // square.
    EXPECT_NEAR(kztest::CoveredArea(kztest::StripTriangles(strips[0])), 1.0f, eps);
}

TEST_F(Rt2dDrawTest, ClosedTrianglePaintsOneTriangle) {
    Rt2dPathMoveto(path_, 0, 0);
    Rt2dPathLineto(path_, 1, 0);
    Rt2dPathLineto(path_, 0, 1);
    Rt2dPathClose(path_);
    Rt2dPathFill(path_, brush_);
    const auto strips = kztest::RecordedStrips();
    ASSERT_EQ(strips.size(), 1u);
    // Closing gives the triangle a fourth point, a repeat of the first. This checks that no index
    // runs past the vertices recorded for such a short outline.
    for (RwUInt16 i : strips[0].indices) EXPECT_LT(i, strips[0].vertices.size());
    const auto triangles = kztest::StripTriangles(strips[0]);
    // Triangles without area are allowed in the strip, but exactly one may have any.
    EXPECT_EQ(triangles.size() - kztest::CountDegenerate(triangles), 1u);
    EXPECT_NEAR(kztest::CoveredArea(triangles), 0.5f, eps);
}

TEST_F(Rt2dDrawTest, OpenSubPathIsStrokedNotFilled) {
    Rt2dPathMoveto(path_, 0, 0.5f);
    Rt2dPathLineto(path_, 1, 0.5f);
    Rt2dPathFill(path_, brush_);
    // Nothing has been recorded up to here, so the single strip counted further down can only come
    // from the stroke.
    EXPECT_EQ(kztest::RecordedStrips().size(), 0u);
    RwRGBA a = {0, 0, 0, 255}, b = {200, 0, 0, 255}, c = {0, 200, 0, 255}, d = {0, 0, 100, 255};
    Rt2dBrushSetRGBA(brush_, &a, &b, &c, &d);
    // Half the width goes to each side of the line at y = 0.5, which puts the two rows at 0.55 and
    // 0.45.
    Rt2dBrushSetWidth(brush_, 0.1f);
    ASSERT_EQ(Rt2dPathStroke(path_, brush_), path_);
    const auto strips = kztest::RecordedStrips();
    ASSERT_EQ(strips.size(), 1u);
    // Left of the direction of travel takes the upper row, right the lower,
    // each from its start value to its end value along the line.
    const struct {
        RwReal x, y;
        RwRGBA colour;
    } want[] = {{0, 0.55f, d}, {0, 0.45f, a}, {1, 0.55f, c}, {1, 0.45f, b}};
    ASSERT_EQ(strips[0].vertices.size(), 4u);
    // Four vertices make one quad: the triangles 0, 1, 3 and 1, 3, 2.
    EXPECT_EQ(strips[0].indices, (std::vector<RwUInt16>{0, 1, 3, 2}));
    for (const auto &w : want) {
        const RwIm3DVertex *v = VertexAt(strips[0], w.x, w.y);
        ASSERT_NE(v, nullptr) << w.x << "," << w.y;
        EXPECT_TRUE(SameColour(v->color, w.colour)) << w.x << "," << w.y;
    }
    // A line of length 1 and width 0.1 covers 0.1, with nothing added beyond its ends.
    EXPECT_NEAR(kztest::CoveredArea(kztest::StripTriangles(strips[0])), 0.1f, eps);
}

TEST_F(Rt2dDrawTest, ThinLinesAreAPixelWideAndFainter) {
    Rt2dPathMoveto(path_, 0, 0.5f);
    Rt2dPathLineto(path_, 1, 0.5f);
    RwV2d xs, ys, origin;
    Rt2dDeviceGetStep(&xs, &ys, &origin);
    // The x part of the pixel step is taken as a pixel's width in user units.
    const RwReal halfPixel = xs.x * 0.5f;
    Rt2dBrushSetWidth(brush_, halfPixel);  // half as wide as a pixel
    Rt2dPathStroke(path_, brush_);
    const auto strips = kztest::RecordedStrips();
    ASSERT_EQ(strips.size(), 1u);
    // The first two vertices are the two sides of the line's start. They lie a full pixel apart
    // although the brush asked for half of one.
    EXPECT_NEAR(strips[0].vertices[0].objVertex.y - strips[0].vertices[1].objVertex.y,
                2.0f * halfPixel, eps);
    // The missing width is made up in opacity: half a pixel of an opaque line gives 255 * 0.5 =
    // 127.5, stored as 127.
    EXPECT_EQ(strips[0].vertices[0].color.alpha, 127);
}

TEST_F(Rt2dDrawTest, LongOutlinesContinueTheStripInBatches) {
    // A convex polygon of 300 points (the last one back at the first).
    const int n = 300;
    // The loop places 299 distinct points, so the full turn is divided by 299. Closing the path
    // then adds the 300th, back at the first.
    const double step = 2.0 * 3.14159265358979 / (n - 1);
    for (int i = 0; i < n - 1; i++) {
        const RwReal x = 0.5f + 0.4f * (RwReal)std::cos(i * step);
        const RwReal y = 0.5f + 0.4f * (RwReal)std::sin(i * step);
        if (i == 0) Rt2dPathMoveto(path_, x, y);
        else Rt2dPathLineto(path_, x, y);
    }
    Rt2dPathClose(path_);
    // Makes sure closing added exactly one point, as the area loop below counts on the last point
    // repeating the first.
    ASSERT_EQ(kztest::SubPathPoints(path_).size(), (size_t)n);
    RwReal polygonArea = 0;
    const auto points = kztest::SubPathPoints(path_);
    for (int i = 0; i + 1 < n; i++) {
        // Shoelace formula: the sum of the cross products of neighbouring points is twice the
        // area. It comes out positive because the points run anticlockwise, and needs no
        // wrap-around term because the outline ends where it began.
        polygonArea += points[i].x * points[i + 1].y - points[i + 1].x * points[i].y;
    }
    polygonArea *= 0.5f;

    Rt2dPathFill(path_, brush_);
    const auto strips = kztest::RecordedStrips();
    // The outline is too long for a single batch, so it must arrive as exactly two strips.
    ASSERT_EQ(strips.size(), 2u);
    // The second batch starts where the first ended, so together they make
    // the triangles of one strip: they cover the polygon without a gap.
    std::vector<RwV3d> joined;
    for (const auto &s : strips) {
        std::vector<RwV3d> order;
        // The indices are resolved to positions because each batch numbers its own vertices from
        // the start.
        for (RwUInt16 i : s.indices) order.push_back(s.vertices[i].objVertex);
        // A later batch begins by repeating the last two vertices of the one before. They are
        // compared byte for byte and then left out, so that the joined strip does not hold them
        // twice.
        const size_t skip = joined.empty() ? 0 : 2;
        if (skip) {
            EXPECT_EQ(std::memcmp(&order[0], &joined[joined.size() - 2], sizeof(RwV3d) * 2), 0);
        }
        joined.insert(joined.end(), order.begin() + skip, order.end());
    }
    // Rebuilds the joined positions as one strip with plain running indices, so the same helpers
    // can measure it.
    DrawnStrip whole;
    for (size_t i = 0; i < joined.size(); i++) {
        RwIm3DVertex v = {};
        v.objVertex = joined[i];
        whole.vertices.push_back(v);
        whole.indices.push_back((RwUInt16)i);
    }
    EXPECT_NEAR(kztest::CoveredArea(kztest::StripTriangles(whole)), polygonArea, 1e-4f);
    // Adds up the batches on their own as well. The repeated pair of vertices only carries the
    // strip on, so a triangle missing at the seam, or one with area painted twice, would change
    // this sum.
    RwReal batchAreas = 0;
    for (const auto &s : strips) batchAreas += kztest::CoveredArea(kztest::StripTriangles(s));
    EXPECT_NEAR(batchAreas, polygonArea, 1e-4f);
}

TEST_F(Rt2dDrawTest, DegenerateOutlinesPaintFiniteValues) {
    RwRGBA a = {10, 20, 30, 40};
    // All four corners have the same colour, so whatever the blending weights are, each vertex
    // must come out with exactly this colour.
    Rt2dBrushSetRGBA(brush_, &a, &a, &a, &a);
    // build draws the outline into an empty path, fill chooses between Rt2dPathFill and
    // Rt2dPathStroke, and strips is the number of strips expected. The lambdas capture nothing, so
    // they convert to plain function pointers.
    struct Case {
        const char *name;
        void (*build)(Rt2dPath *);
        bool fill;
        size_t strips;
    };
    const Case cases[] = {
        {"fill of no width", [](Rt2dPath *p) { Rt2dPathRect(p, 0.5f, 0.2f, 0, 0.5f); }, true, 1},
        {"fill of no height", [](Rt2dPath *p) { Rt2dPathRect(p, 0.2f, 0.5f, 0.5f, 0); }, true, 1},
        {"stroke of no length",
         [](Rt2dPath *p) {
             // Both points are the same, so the only edge has no length and no direction to take a
             // normal from.
             Rt2dPathMoveto(p, 0.5f, 0.5f);
             Rt2dPathLineto(p, 0.5f, 0.5f);
         },
         false, 1},
        {"stroke turning right back",
         [](Rt2dPath *p) {
             // The second edge runs straight back over the first, so the two normals are opposite
             // and add up to zero, leaving no mitre direction at the turn.
             Rt2dPathMoveto(p, 0.2f, 0.5f);
             Rt2dPathLineto(p, 0.8f, 0.5f);
             Rt2dPathLineto(p, 0.2f, 0.5f);
         },
         false, 1},
        // Closed outlines of fewer than three points enclose nothing.
        {"closed single point",
         [](Rt2dPath *p) {
             Rt2dPathMoveto(p, 0.5f, 0.5f);
             p->closed = TRUE;
         },
         true, 0},
        {"closed two points",
         [](Rt2dPath *p) {
             Rt2dPathMoveto(p, 0.5f, 0.5f);
             Rt2dPathLineto(p, 0.6f, 0.5f);
             // The flag is set by hand because Rt2dPathClose would add a third point, back at the
             // first, and the case is about an outline that holds only two.
             p->closed = TRUE;
         },
         true, 0},
    };
    for (const Case &c : cases) {
        // The path and the recorded primitives are both cleared, so each count covers the current
        // case alone.
        Rt2dPathEmpty(path_);
        _rwMemDriverClearPrimitives();
        c.build(path_);
        if (c.fill) Rt2dPathFill(path_, brush_);
        else Rt2dPathStroke(path_, brush_);
        const auto strips = kztest::RecordedStrips();
        ASSERT_EQ(strips.size(), c.strips) << c.name;
        for (const auto &s : strips) {
            for (const auto &v : s.vertices) {
                // An outline without width, height or length invites a division by zero; an
                // infinity or NaN from one would show up here in a position or a texture
                // coordinate.
                EXPECT_TRUE(std::isfinite(v.objVertex.x) && std::isfinite(v.objVertex.y) &&
                            std::isfinite(v.u) && std::isfinite(v.v))
                    << c.name;
                EXPECT_TRUE(SameColour(v.color, a)) << c.name;
            }
        }
    }
}

TEST_F(Rt2dDrawTest, CurvesArePaintedFlattenedAndTheCallersPathKept) {
    Rt2dPathOval(path_, 0, 0, 1, 1);
    Rt2dPathFill(path_, brush_);
    Rt2dPathStroke(path_, brush_);
    // The flag is still clear after both calls, so fill and stroke flattened a copy and left the
    // curves in the path.
    EXPECT_FALSE(path_->flat);
    const auto strips = kztest::RecordedStrips();
    ASSERT_EQ(strips.size(), 2u);
    // An oval in the unit square has area pi / 4, about 0.785. The tolerance is wide because
    // straight lines cut slightly inside the curve.
    EXPECT_NEAR(kztest::CoveredArea(kztest::StripTriangles(strips[0])), 3.14159f * 0.25f, 0.01f);
}

// The overlay draws each sprite so: push, translate to its place, rotate,
// a centred rectangle, fill with the shared textured brush, pop.
TEST_F(Rt2dDrawTest, OverlaySpriteSequence) {
    RwRaster *raster = RwRasterCreate(16, 16, 0, rwRASTERTYPETEXTURE);
    RwTexture *texture = RwTextureCreate(raster);
    ASSERT_NE(texture, nullptr);
    RwRGBA c0 = {255, 255, 255, 128}, c1 = {255, 0, 0, 128}, c2 = {0, 255, 0, 255},
           c3 = {0, 0, 255, 255};
    // The corners take these in the same order as the colours, so only a quarter of the texture is
    // used, with v falling as y rises.
    RwV2d uv0 = {0.25f, 0.5f}, uv1 = {0.5f, 0.5f}, uv2 = {0.5f, 0.25f}, uv3 = {0.25f, 0.25f};
    Rt2dBrushSetRGBA(brush_, &c0, &c1, &c2, &c3);
    Rt2dBrushSetUV(brush_, &uv0, &uv1, &uv2, &uv3);
    Rt2dBrushSetTexture(brush_, texture);
    Rt2dBrushSetWidth(brush_, 0.025f);

    ASSERT_TRUE(Rt2dCTMPush());
    Rt2dCTMTranslate(0.5f, 0.25f);
    Rt2dCTMRotate(90.0f);
    // Centred on the origin, so that the rotation turns the sprite about its own middle and the
    // translation alone decides where it lands.
    Rt2dPathRect(path_, -0.125f, -0.0625f, 0.25f, 0.125f);
    Rt2dPathFill(path_, brush_);
    // The transform is popped before anything is read back, so the matrix checked below has to be
    // the one recorded when the strip was drawn.
    ASSERT_TRUE(Rt2dCTMPop());
    EXPECT_EQ(Rt2dBrushSetTexture(brush_, nullptr), nullptr);

    const auto strips = kztest::RecordedStrips();
    ASSERT_EQ(strips.size(), 1u);
    const DrawnStrip &s = strips[0];
    EXPECT_EQ(s.texture, raster);
    EXPECT_EQ(s.indices, (std::vector<RwUInt16>{0, 1, 3, 2, 5, 4}));
    // Strip vertices: back P3, front P0, front P1, back P2, front P2, back P1.
    const struct {
        RwReal x, y, u, v;
        RwRGBA colour;
    } want[6] = {
        {-0.125f, 0.0625f, 0.25f, 0.25f, c3}, {-0.125f, -0.0625f, 0.25f, 0.5f, c0},
        {0.125f, -0.0625f, 0.5f, 0.5f, c1},   {0.125f, 0.0625f, 0.5f, 0.25f, c2},
        {0.125f, 0.0625f, 0.5f, 0.25f, c2},   {0.125f, -0.0625f, 0.5f, 0.5f, c1},
    };
    ASSERT_EQ(s.vertices.size(), 6u);
    for (int i = 0; i < 6; i++) {
        const RwIm3DVertex &v = s.vertices[i];
        // Exact comparison works because the coordinates are sums of powers of two, such as -0.125
        // + 0.25, which a float holds without rounding. The positions are those before the
        // transform; the turn is only in the strip's matrix.
        EXPECT_EQ(v.objVertex.x, want[i].x) << i;
        EXPECT_EQ(v.objVertex.y, want[i].y) << i;
        EXPECT_EQ(v.objVertex.z, 1.0f) << i;
        EXPECT_EQ(v.u, want[i].u) << i;
        EXPECT_EQ(v.v, want[i].v) << i;
        EXPECT_TRUE(SameColour(v.color, want[i].colour)) << i;
    }
    // Turned a quarter round about the sprite's place (0.5, 0.25): the
    // sprite's (x, y) lands on the user point (0.5 - y, 0.25 + x), 0.75
    // camera units a user unit, x mirrored, from the corner (0.5, -0.375).
    const struct {
        RwReal x, y, cx, cy;
    } mapped[] = {{-0.125f, -0.0625f, 0.5f - 0.75f * 0.5625f, -0.375f + 0.75f * 0.125f},
                  {0.125f, 0.0625f, 0.5f - 0.75f * 0.4375f, -0.375f + 0.75f * 0.375f}};
    // Two opposite corners are enough to show the turn, the scale and the mirroring. The first
    // goes to the user point (0.5625, 0.125) and on to (0.078125, -0.28125); the second goes to
    // (0.4375, 0.375) and on to (0.171875, -0.09375).
    for (const auto &m : mapped) {
        const RwV3d in = {m.x, m.y, 1.0f};
        RwV3d out;
        RwV3dTransformPoints(&out, &in, 1, &s.matrix);
        EXPECT_NEAR(out.x, m.cx, eps);
        EXPECT_NEAR(out.y, m.cy, eps);
        // The transform leaves the depth at 1, the z that the vertices were given.
        EXPECT_NEAR(out.z, 1.0f, eps);
    }
    RwTextureDestroy(texture);
}

}  // namespace
