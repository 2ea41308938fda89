// Paths: construction, flattening, boxes, inset and optimisation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "rt2dtest.h"

namespace {

using kztest::PathPoint;
using kztest::Rt2dTest;
using kztest::SubPathCount;
using kztest::SubPathPoints;

// This is an absolute tolerance, fit for the coordinates of a few units used here. The box of the
// long chain is compared exactly instead.
const RwReal pathEps = 1e-5f;

// Compares a sub-path with the wanted points, coordinates within pathEps and types exactly. A
// wrong count leaves this helper at once, before any indexing past the shorter list, but the
// calling test carries on.
void ExpectPoints(const Rt2dPath *sub, const std::vector<PathPoint> &want, const std::string &what) {
    const auto got = SubPathPoints(sub);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_NEAR(got[i].x, want[i].x, pathEps) << what << " point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, pathEps) << what << " point " << i;
        EXPECT_EQ(got[i].type, want[i].type) << what << " point " << i;
    }
}

// The corner (0, 0) is there twice: a closed rectangle holds an explicit line back to its start,
// so it has five points and not four.
const std::vector<PathPoint> unitSquare = {
    {0, 0, rt2dMOVE}, {1, 0, rt2dLINE}, {1, 1, rt2dLINE}, {0, 1, rt2dLINE}, {0, 0, rt2dLINE}};

TEST_F(Rt2dTest, PathConstructionTable) {
    struct Case {
        const char *name;
        // Returns the path when the case went as expected. Cases that expect a refusal turn the
        // result round, giving back the path when the call returned null, so one check in the loop
        // serves both kinds.
        std::function<Rt2dPath *(Rt2dPath *)> build;
        std::vector<std::vector<PathPoint>> subPaths;
        bool closed;  // of the last sub-path
        bool flat;
    };
    const Case cases[] = {
        {"rect", [](Rt2dPath *p) { return Rt2dPathRect(p, 0, 0, 1, 1); }, {unitSquare}, true, true},
        {"round rect of radius 0",
         [](Rt2dPath *p) { return Rt2dPathRoundRect(p, 0, 0, 1, 1, 0.0f); }, {unitSquare}, true,
         true},
        {"close at the first point adds none",
         [](Rt2dPath *p) {
             Rt2dPathMoveto(p, 0, 0);
             Rt2dPathLineto(p, 1, 0);
             Rt2dPathLineto(p, 1, 1);
             Rt2dPathLineto(p, 0, 1);
             // The outline is already back at its start here, so the close has to set the flag
             // without adding a sixth point.
             Rt2dPathLineto(p, 0, 0);
             return Rt2dPathClose(p);
         },
         {unitSquare}, true, true},
        {"second close",
         [](Rt2dPath *p) {
             // Rt2dPathRect leaves its sub-path closed. Closing again must return null and leave
             // the five points as they were.
             Rt2dPathRect(p, 0, 0, 1, 1);
             return Rt2dPathClose(p) == nullptr ? p : nullptr;
         },
         {unitSquare}, true, true},
        {"two moves on an empty path",
         [](Rt2dPath *p) {
             // The second move does not replace the first. It opens another sub-path, so the chain
             // has two of one point each.
             Rt2dPathMoveto(p, 1, 2);
             return Rt2dPathMoveto(p, 3, 4);
         },
         {{{1, 2, rt2dMOVE}}, {{3, 4, rt2dMOVE}}}, false, true},
        {"relative line and curve",
         [](Rt2dPath *p) {
             Rt2dPathMoveto(p, 1, 1);
             // Offsets count from the current point, so this line ends at (2, 1). All three pairs
             // of the curve then count from (2, 1) and not from one another: (0, 1) gives (2, 2),
             // (1, 1) gives (3, 2) and (1, 0) gives (3, 1).
             Rt2dPathRLineto(p, 1, 0);
             return Rt2dPathRCurveto(p, 0, 1, 1, 1, 1, 0);
         },
         {{{1, 1, rt2dMOVE}, {2, 1, rt2dLINE}, {2, 2, rt2dCURVE}, {3, 2, rt2dCURVE},
           {3, 1, rt2dCURVE}}},
         false, false},
        // Relative operations and a close need a current point.
        {"relative line on an empty path",
         [](Rt2dPath *p) { return Rt2dPathRLineto(p, 1, 1) == nullptr ? p : nullptr; },
         {{}}, false, true},
        {"relative curve on an empty path",
         [](Rt2dPath *p) {
             return Rt2dPathRCurveto(p, 1, 1, 1, 1, 1, 1) == nullptr ? p : nullptr;
         },
         {{}}, false, true},
        {"close on an empty path",
         [](Rt2dPath *p) { return Rt2dPathClose(p) == nullptr ? p : nullptr; }, {{}}, false, true},
        {"oval",
         [](Rt2dPath *p) { return Rt2dPathOval(p, 0, 0, 2, 1); },
         {{{1, 0, rt2dMOVE},
           {1.5522847f, 0, rt2dCURVE}, {2, 0.2238576f, rt2dCURVE}, {2, 0.5f, rt2dCURVE},
           {2, 0.7761424f, rt2dCURVE}, {1.5522847f, 1, rt2dCURVE}, {1, 1, rt2dCURVE},
           {0.4477153f, 1, rt2dCURVE}, {0, 0.7761424f, rt2dCURVE}, {0, 0.5f, rt2dCURVE},
           {0, 0.2238576f, rt2dCURVE}, {0.4477153f, 0, rt2dCURVE}, {1, 0, rt2dCURVE}}},
         true, false},
    };
    for (const Case &c : cases) {
        Rt2dPath *path = Rt2dPathCreate();
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(c.build(path), path) << c.name;
        // A wrong count has to stop the test here, since the loop below steps through the chain
        // once for each wanted sub-path and would run into null.
        ASSERT_EQ(SubPathCount(path), (int)c.subPaths.size()) << c.name;
        const Rt2dPath *sub = path;
        for (const auto &want : c.subPaths) {
            ExpectPoints(sub, want, c.name);
            // Only the last sub-path has no successor. It must also be the one that curr names, as
            // that is where further points are added.
            if (sub->next == nullptr) {
                EXPECT_EQ(path->curr, sub) << c.name;
                EXPECT_EQ((bool)sub->closed, c.closed) << c.name;
                EXPECT_EQ((bool)sub->flat, c.flat) << c.name;
            }
            sub = sub->next;
        }
        EXPECT_TRUE(Rt2dPathDestroy(path));
    }
}

TEST_F(Rt2dTest, NullPathsAreRefused) {
    EXPECT_FALSE(Rt2dPathDestroy(nullptr));
    EXPECT_EQ(Rt2dPathEmpty(nullptr), nullptr);
    EXPECT_EQ(Rt2dPathMoveto(nullptr, 0, 0), nullptr);
    EXPECT_EQ(Rt2dPathRect(nullptr, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(Rt2dPathFlatten(nullptr), nullptr);
    EXPECT_EQ(Rt2dPathInset(nullptr, 1), nullptr);
    Rt2dBBox box;
    EXPECT_EQ(Rt2dPathGetBBox(nullptr, &box), nullptr);
    Rt2dPath *path = Rt2dPathCreate();
    EXPECT_EQ(Rt2dPathGetBBox(path, nullptr), nullptr);
    EXPECT_EQ(Rt2dPathCopy(path, nullptr), nullptr);
    EXPECT_EQ(Rt2dPathCopy(nullptr, path), nullptr);
    Rt2dPathDestroy(path);
}

TEST_F(Rt2dTest, RoundRectCornersAndEdges) {
    Rt2dPath *path = Rt2dPathCreate();
    // The outline starts at (0.5, 0), one radius along the lower edge, and its first line runs to
    // x = 4 - 0.5 = 3.5.
    Rt2dPathRoundRect(path, 0, 0, 4, 2, 0.5f);
    auto points = SubPathPoints(path);
    // Move, four straight edges and four curves of three points.
    ASSERT_EQ(points.size(), 1u + 4u + 12u);
    EXPECT_NEAR(points[0].x, 0.5f, pathEps);
    EXPECT_EQ(points[1].type, rt2dLINE);
    EXPECT_NEAR(points[1].x, 3.5f, pathEps);
    // This is the first control point of the corner curve. It stops 0.5 * 0.4477 = 0.2239 short of
    // the corner at x = 4, so at about 3.7761.
    EXPECT_NEAR(points[2].x, 4.0f - 0.5f * 0.44771522f, pathEps);
    EXPECT_TRUE(path->closed);

    // 2r >= w: no straight edges along x, those along y stay.
    Rt2dPathEmpty(path);
    // Here 2r = 1 equals the width, so the start (0.5, 0) is also where the first corner begins.
    // Points 1 to 3 are that curve, and point 4 is the line up to y = 4 - 0.5 = 3.5.
    Rt2dPathRoundRect(path, 0, 0, 1, 4, 0.5f);
    points = SubPathPoints(path);
    ASSERT_EQ(points.size(), 1u + 2u + 12u);
    EXPECT_EQ(points[1].type, rt2dCURVE);
    EXPECT_EQ(points[4].type, rt2dLINE);
    EXPECT_NEAR(points[4].y, 3.5f, pathEps);
    Rt2dPathDestroy(path);
}

TEST_F(Rt2dTest, FlatteningTable) {
    const struct {
        const char *name;
        RwReal p[8];  // start, control 1, control 2, end
        // Line pieces expected of the one curve; the move adds one more point. A curve lying along
        // its chord becomes a single line, while one that ends where it starts gives 32, even when
        // all four of its points coincide.
        size_t lines;
    } cases[] = {
        {"straight", {0, 0, 0.25f, 0, 0.75f, 0, 1, 0}, 1},
        {"straight, controls beyond the ends", {0, 0, -0.5f, 0, 1.5f, 0, 1, 0}, 1},
        {"back to its start", {0, 0, 1, 0, 1, 1, 0, 0}, 32},
        {"closed on a point", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 32},
    };
    for (const auto &c : cases) {
        Rt2dPath *path = Rt2dPathCreate();
        Rt2dPathMoveto(path, c.p[0], c.p[1]);
        Rt2dPathCurveto(path, c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7]);
        ASSERT_EQ(Rt2dPathFlatten(path), path);
        const auto points = SubPathPoints(path);
        ASSERT_EQ(points.size(), c.lines + 1) << c.name;
        EXPECT_TRUE(path->flat) << c.name;
        for (size_t i = 1; i < points.size(); i++) EXPECT_EQ(points[i].type, rt2dLINE) << c.name;
        EXPECT_NEAR(points.back().x, c.p[6], pathEps) << c.name;
        EXPECT_NEAR(points.back().y, c.p[7], pathEps) << c.name;
        Rt2dPathDestroy(path);
    }
}

TEST_F(Rt2dTest, CurveOpeningASubPathStartsAtItsFirstControlPoint) {
    // No point comes before it: nothing before the list may be read.
    Rt2dPath *path = Rt2dPathCreate();
    // Unlike the relative curve, an absolute one is accepted on an empty path, so the sub-path has
    // no move in front of it. Flattening must still reach the curve's end at (1, 1).
    ASSERT_EQ(Rt2dPathCurveto(path, 0, 0, 1, 0, 1, 1), path);
    ASSERT_EQ(Rt2dPathFlatten(path), path);
    const auto points = SubPathPoints(path);
    ASSERT_GE(points.size(), 2u);
    EXPECT_NEAR(points.back().x, 1.0f, pathEps);
    EXPECT_NEAR(points.back().y, 1.0f, pathEps);
    Rt2dPathDestroy(path);
}

TEST_F(Rt2dTest, FlattenedCircleStaysWithinTheTolerance) {
    Rt2dPath *path = Rt2dPathCreate();
    Rt2dPathOval(path, 0, 0, 1, 1);
    Rt2dPathFlatten(path);
    const auto points = SubPathPoints(path);
    EXPECT_GT(points.size(), 8u);
    // The oval is four curves of at most 32 lines each, plus the opening move: 129 points at the
    // most.
    EXPECT_LE(points.size(), 4u * 32u + 1u);
    EXPECT_TRUE(path->closed);
    for (const auto &p : points) {
        // The unit box puts the centre at (0.5, 0.5) and the radius at 0.5. Cubic curves only
        // approximate a circle, so the allowance below is wider than pathEps.
        const RwReal r = std::sqrt((p.x - 0.5f) * (p.x - 0.5f) + (p.y - 0.5f) * (p.y - 0.5f));
        EXPECT_NEAR(r, 0.5f, 0.002f);
    }
    Rt2dPathDestroy(path);
}

TEST_F(Rt2dTest, BoxOfTheFlattenedPath) {
    Rt2dPath *path = Rt2dPathCreate();
    Rt2dPathOval(path, 1, 2, 3, 4);
    // The oval spans 1 to 4 across and 2 to 6 down the y axis, and the rectangle starts at x = -1
    // and lies within that y range. The box of both is therefore x = -1, y = 2, w = 4 - (-1) = 5,
    // h = 6 - 2 = 4.
    Rt2dPathRect(path, -1, 3, 0.5f, 0.5f);
    Rt2dBBox box;
    ASSERT_EQ(Rt2dPathGetBBox(path, &box), path);
    EXPECT_NEAR(box.x, -1.0f, pathEps);
    EXPECT_NEAR(box.y, 2.0f, pathEps);
    EXPECT_NEAR(box.w, 5.0f, pathEps);
    EXPECT_NEAR(box.h, 4.0f, pathEps);
    // The caller's path keeps its curves.
    EXPECT_FALSE(path->flat);
    Rt2dPathDestroy(path);
}

TEST_F(Rt2dTest, CopyKeepsEverySubPath) {
    Rt2dPath *src = Rt2dPathCreate();
    Rt2dPathRect(src, 0, 0, 1, 1);
    Rt2dPathOval(src, 2, 2, 1, 1);
    Rt2dPathMoveto(src, 5, 5);
    Rt2dPath *dst = Rt2dPathCreate();
    // The target starts with two sub-paths of its own, so a count of three after the copy shows
    // that they were replaced and not added to.
    Rt2dPathRect(dst, 9, 9, 1, 1);
    Rt2dPathMoveto(dst, 8, 8);
    ASSERT_EQ(Rt2dPathCopy(dst, src), dst);
    ASSERT_EQ(SubPathCount(dst), 3);
    const Rt2dPath *d = dst;
    for (const Rt2dPath *s = src; s != nullptr; s = s->next, d = d->next) {
        const auto a = SubPathPoints(s);
        const auto b = SubPathPoints(d);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); i++) EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(s->closed, d->closed);
    }
    // The current sub-path must be the target's own last one, not the one the source points to.
    EXPECT_EQ(dst->curr, dst->next->next);
    Rt2dPathDestroy(src);
    Rt2dPathDestroy(dst);
}

TEST_F(Rt2dTest, InsetTable) {
    const struct {
        const char *name;
        std::vector<PathPoint> in;
        bool closed;
        // A positive distance moves each edge to the left of its direction, which is inwards for a
        // counter-clockwise outline. In the open polyline the edge along +x rises to y = 0.1 and
        // the edge along +y moves to x = 0.9, so the corner (1, 0) lands on (0.9, 0.1).
        RwReal d;
        std::vector<PathPoint> out;
    } cases[] = {
        {"counter-clockwise square", unitSquare, true, 0.1f,
         {{0.1f, 0.1f, rt2dMOVE}, {0.9f, 0.1f, rt2dLINE}, {0.9f, 0.9f, rt2dLINE},
          {0.1f, 0.9f, rt2dLINE}, {0.1f, 0.1f, rt2dLINE}}},
        {"open polyline", {{0, 0, rt2dMOVE}, {1, 0, rt2dLINE}, {1, 1, rt2dLINE}}, false, 0.1f,
         {{0, 0.1f, rt2dMOVE}, {0.9f, 0.1f, rt2dLINE}, {0.9f, 1, rt2dLINE}}},
        // A turn right back has no mitre: the point moves along the edge's normal.
        {"turn right back", {{0, 0, rt2dMOVE}, {1, 0, rt2dLINE}, {0, 0, rt2dLINE}}, false, 0.1f,
         {{0, 0.1f, rt2dMOVE}, {1, -0.1f, rt2dLINE}, {0, -0.1f, rt2dLINE}}},
        {"one point", {{3, 4, rt2dMOVE}}, false, 0.1f, {{3, 4, rt2dMOVE}}},
        {"one point, closed", {{3, 4, rt2dMOVE}}, true, 0.1f, {{3, 4, rt2dMOVE}}},
    };
    // Has to exist before the insets run, as the checks after the loop look for the messages they
    // send.
    kztest::DebugCapture debug;
    for (const auto &c : cases) {
        Rt2dPath *path = Rt2dPathCreate();
        for (const auto &p : c.in) {
            if (p.type == rt2dMOVE) Rt2dPathMoveto(path, p.x, p.y);
            else Rt2dPathLineto(path, p.x, p.y);
        }
        // The flag is set directly so that the points stay just as the table lists them, and so
        // that a closed sub-path of one point can be made.
        path->closed = c.closed;
        ASSERT_EQ(Rt2dPathInset(path, c.d), path);
        ExpectPoints(path, c.out, c.name);
        for (const auto &p : SubPathPoints(path)) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.name;
        }
        Rt2dPathDestroy(path);
    }
    // Each sub-path that moves is listed first.
    EXPECT_TRUE(debug.Contains(rwDEBUGMESSAGE, "[0 0] rt2dMOVE"));
    EXPECT_TRUE(debug.Contains(rwDEBUGMESSAGE, "Closed"));
    EXPECT_TRUE(debug.Contains(rwDEBUGMESSAGE, "Open"));
    // A single point has no edge to move along, so neither of the one-point cases may be listed.
    EXPECT_FALSE(debug.Contains(rwDEBUGMESSAGE, "[3 4]"));
}

TEST_F(Rt2dTest, OptimiseDropsLoneMoves) {
    Rt2dPath *path = Rt2dPathCreate();
    Rt2dPathMoveto(path, 0, 0);
    Rt2dPathMoveto(path, 1, 1);
    Rt2dPathLineto(path, 2, 2);
    Rt2dPathMoveto(path, 3, 3);
    Rt2dPathRect(path, 0, 0, 1, 1);
    Rt2dPathMoveto(path, 4, 4);
    // The chain is a lone move, a line from (1, 1), a lone move, the rectangle and a lone move.
    // Two of the five draw something.
    ASSERT_EQ(SubPathCount(path), 5);
    // The head itself is a lone move and is dropped, so the chain now begins at another sub-path.
    // From here on only the returned pointer is used.
    Rt2dPath *kept = _rt2dPathOptimize(path);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(SubPathCount(kept), 2);
    EXPECT_EQ(SubPathPoints(kept)[0].x, 1.0f);
    // The current sub-path was the dropped move to (4, 4), so it has to be set back to the last
    // one kept.
    EXPECT_EQ(kept->curr, kept->next);
    ExpectPoints(kept->next, unitSquare, "rect");
    Rt2dPathDestroy(kept);

    Rt2dPath *lone = Rt2dPathCreate();
    Rt2dPathMoveto(lone, 1, 1);
    // With nothing left to keep the result is null, and the test does not touch the old pointer
    // again.
    EXPECT_EQ(_rt2dPathOptimize(lone), nullptr);
}

TEST_F(Rt2dTest, LongChainsFitTheStack) {
    // Made, filled, optimised and destroyed by walking the chain, not recursing.
    const int subPaths = 200000;
    Rt2dPath *path = Rt2dPathCreate();
    ASSERT_NE(path, nullptr);
    for (int i = 0; i < subPaths; i++) {
        ASSERT_EQ(Rt2dPathMoveto(path, (RwReal)i, 0), path);
        // Only even steps get a line, so half of the sub-paths are lone moves for the optimiser to
        // drop.
        if (i % 2 == 0) Rt2dPathLineto(path, (RwReal)i, 1);
    }
    EXPECT_EQ(SubPathCount(path), subPaths);
    Rt2dBBox box;
    Rt2dPathGetBBox(path, &box);
    // The far end, x = 199999, belongs to an odd step, so lone moves count towards the box. Whole
    // numbers of this size are exact in single precision, which allows the exact comparison.
    EXPECT_EQ(box.w, (RwReal)(subPaths - 1));
    Rt2dBrush *brush = Rt2dBrushCreate();
    EXPECT_EQ(Rt2dPathFill(path, brush), path);
    Rt2dBrushDestroy(brush);
    Rt2dPath *kept = _rt2dPathOptimize(path);
    EXPECT_EQ(SubPathCount(kept), subPaths / 2);
    EXPECT_TRUE(Rt2dPathDestroy(kept));
}

}  // namespace
