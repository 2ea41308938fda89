// The triangle tests of the collision module, case by case.
#include <cmath>

#include "colltest.h"

namespace kztest {
namespace {

using TriangleTest = CollisionTest;

// A right triangle in the plane y = 0 facing up (+y).
const RwV3d unitTriangle[3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
// The same shape with legs of 2, used by the sphere and box tests. Its long edge runs along x + z
// = 2.
const RwV3d largeTriangle[3] = {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}};

TEST_F(TriangleTest, LineAgainstTriangle) {
    struct Case {
        const char *name;
        RwV3d start, end;
        bool hit;
        RwReal distance;
    };
    // Both ends of the line count: starting on the plane gives 0 and ending on it gives 1. Edges
    // and corners count as hits too, while lines parallel to the plane miss even when they lie in
    // it.
    const Case cases[] = {
        {"front, through the face", {0.25f, 1, 0.25f}, {0.25f, -1, 0.25f}, true, 0.5f},
        {"back", {0.25f, -1, 0.25f}, {0.25f, 1, 0.25f}, false, 0},
        {"on an edge", {0, 1, 0.5f}, {0, -1, 0.5f}, true, 0.5f},
        {"on a corner", {0, 1, 0}, {0, -1, 0}, true, 0.5f},
        {"beside the triangle", {2, 1, 2}, {2, -1, 2}, false, 0},
        {"parallel above", {0.25f, 0.5f, -1}, {0.25f, 0.5f, 2}, false, 0},
        {"parallel in the plane", {-1, 0, 0.25f}, {2, 0, 0.25f}, false, 0},
        {"starting on the plane", {0.25f, 0, 0.25f}, {0.25f, -1, 0.25f}, true, 0},
        {"ending on the plane", {0.25f, 1, 0.25f}, {0.25f, 0, 0.25f}, true, 1},
        {"stopping short", {0.25f, 1, 0.25f}, {0.25f, 0.5f, 0.25f}, false, 0},
        {"slanted", {0, 1, 0}, {0.5f, -1, 0.5f}, true, 0.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RwV3d dir;
        RwV3dSub(&dir, &c.end, &c.start);
        // The function takes a unit direction and a separate length, and returns a fraction of
        // that length. The slanted line is about 2.12 long and its hit is still expected at 0.5,
        // not 1.06.
        const RwReal length = RwV3dLength(&dir);
        RwV3dScale(&dir, &dir, 1.0f / length);
        // No case expects a negative fraction, so a hit that forgot to write its distance would
        // fail the check below.
        RwReal distance = -7;
        const RwBool hit = _rpPolygonLineCollision(&c.start, &dir, length, &unitTriangle[0],
                                                   &unitTriangle[1], &unitTriangle[2], &distance);
        EXPECT_EQ(hit != FALSE, c.hit);
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 1e-6f);
        }
    }
}

TEST_F(TriangleTest, SphereAgainstTriangle) {
    struct Case {
        const char *name;
        RwV3d centre;
        RwReal radius;
        bool hit;
        RwReal distance;  // signed, from the plane
    };
    // Reach is measured to the nearest point of the triangle: (1.8, 1.8) is 1.6 / 1.414 = 1.13
    // from the long edge and misses with radius 0.5, while (-0.5, -0.5) is 0.71 from the corner
    // and hits with radius 1. The reported distance is to the plane, so hits beside an edge or
    // corner give 0. Touching exactly is a hit.
    const Case cases[] = {
        {"face from above", {0.5f, 0.5f, 0.5f}, 1, true, 0.5f},
        {"face from below", {0.5f, -0.5f, 0.5f}, 1, true, -0.5f},
        {"face out of reach", {0.5f, 1.5f, 0.5f}, 1, false, 0},
        {"touching the face from above", {0.5f, 1, 0.5f}, 1, true, 1},
        {"touching the face from below", {0.5f, -1, 0.5f}, 1, true, -1},
        {"over an edge", {-0.5f, 0, 1}, 1, true, 0},
        {"near the long edge, out of reach", {1.8f, 0, 1.8f}, 0.5f, false, 0},
        {"over a corner", {-0.5f, 0, -0.5f}, 1, true, 0},
        {"near a corner, out of reach", {-0.8f, 0, -0.8f}, 1, false, 0},
        {"far away", {10, 10, 10}, 1, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RwSphere sphere{c.centre, c.radius};
        RwV3d normal;
        RwReal distance = -7;
        const RwBool hit = _rpPolygonSphereCollision(&sphere, &normal, &largeTriangle[0],
                                                     &largeTriangle[1], &largeTriangle[2],
                                                     &distance);
        EXPECT_EQ(hit != FALSE, c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(distance, c.distance, 1e-6f);
        EXPECT_NEAR(normal.x, 0, 1e-6f);
        // The normal is the triangle's own and stays +y for a sphere below the face; the sign of
        // the distance alone tells the side.
        EXPECT_NEAR(normal.y, 1, 1e-6f);
        EXPECT_NEAR(normal.z, 0, 1e-6f);
    }
}

TEST_F(TriangleTest, BoxAgainstTriangle) {
    struct Case {
        const char *name;
        RwBBox box;  // sup, inf
        bool hit;
    };
    // Boxes include their surface, so touching, flat and single-point boxes can hit. The one
    // beyond the long edge overlaps the triangle's range on every axis; it misses because its
    // nearest corner has x + z = 3, past the edge at 2, so comparing axis ranges would not be
    // enough.
    const Case cases[] = {
        {"a corner inside", {{0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}}, true},
        {"above the face", {{1, 2, 1}, {0, 1, 0}}, false},
        {"pierced by the face", {{0.6f, 0.1f, 0.6f}, {0.2f, -0.1f, 0.2f}}, true},
        {"beyond the long edge", {{2, 0.5f, 2}, {1.5f, -0.5f, 1.5f}}, false},
        {"touching the face", {{0.6f, 1, 0.6f}, {0.2f, 0, 0.2f}}, true},
        {"flat, on the face", {{0.6f, 0, 0.6f}, {0.2f, 0, 0.2f}}, true},
        {"flat, just above", {{0.6f, 0.01f, 0.6f}, {0.2f, 0.01f, 0.2f}}, false},
        {"a point on the face", {{0.3f, 0, 0.3f}, {0.3f, 0, 0.3f}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(_rpPolygonBoxCollision(&c.box, &largeTriangle[0], &largeTriangle[1],
                                         &largeTriangle[2]) != FALSE,
                  c.hit);
    }
    // A triangle much larger than the box, crossing it with no corner
    // inside and an edge passing through.
    const RwV3d big[3] = {{-10, 0, 0.3f}, {0, 0, 10}, {10, 0, 0.3f}};
    const RwBBox cube{{0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}};
    EXPECT_TRUE(_rpPolygonBoxCollision(&cube, &big[0], &big[1], &big[2]));
    // Stands almost upright and passes the cube's centre at z = 0.1. Its slanted edges are about 5
    // units away there, so the face alone cuts the cube.
    const RwV3d tilted[3] = {{-10, -10, 0}, {0, 10, 0.2f}, {10, -10, 0}};
    EXPECT_TRUE(_rpPolygonBoxCollision(&cube, &tilted[0], &tilted[1], &tilted[2]));
    // The plane z = 2 lies wholly beyond the cube's side at 0.5.
    const RwV3d aside[3] = {{-10, -10, 2}, {0, 10, 2}, {10, -10, 2}};
    EXPECT_FALSE(_rpPolygonBoxCollision(&cube, &aside[0], &aside[1], &aside[2]));
}

}  // namespace
}  // namespace kztest
