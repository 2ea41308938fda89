// Bounding boxes: they need no engine module open.
#include <gtest/gtest.h>

#include "mathtest.h"

namespace {

using kztest::CoreTest;

// Checks the box functions on small hand-picked points, where sup holds the largest coordinate on
// each axis and inf the smallest. Coordinates are compared exactly because each expected value is
// one of the input coordinates. The tests go from building and widening a box, through
// containment, to refused arguments.
void ExpectV3d(const RwV3d &v, RwReal x, RwReal y, RwReal z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

TEST_F(CoreTest, BBoxCalculateSpansThePoints) {
    RwBBox box;
    const RwV3d one = {4.0f, -1.0f, 2.0f};
    EXPECT_EQ(RwBBoxCalculate(&box, &one, 1), &box);
    ExpectV3d(box.sup, 4.0f, -1.0f, 2.0f);
    ExpectV3d(box.inf, 4.0f, -1.0f, 2.0f);

    // The extremes come from different points, so neither corner of the box is an input point. The
    // box from the single point must not linger.
    const RwV3d two[2] = {{1.0f, 5.0f, 0.0f}, {3.0f, -2.0f, 0.0f}};
    RwBBoxCalculate(&box, two, 2);
    ExpectV3d(box.sup, 3.0f, 5.0f, 0.0f);
    ExpectV3d(box.inf, 1.0f, -2.0f, 0.0f);

    const RwV3d far = {-7.0f, 9.0f, 1.0f};
    RwBBoxAddPoint(&box, &far);
    ExpectV3d(box.sup, 3.0f, 9.0f, 1.0f);
    ExpectV3d(box.inf, -7.0f, -2.0f, 0.0f);

    // Unlike adding a point, initializing drops the old extent and collapses the box onto the
    // point.
    RwBBoxInitialize(&box, &far);
    ExpectV3d(box.sup, -7.0f, 9.0f, 1.0f);
    ExpectV3d(box.inf, -7.0f, 9.0f, 1.0f);
}

TEST_F(CoreTest, BBoxContainsItsFacesOnly) {
    const RwV3d corners[2] = {{0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}};
    RwBBox box;
    RwBBoxCalculate(&box, corners, 2);
    struct Case {
        RwV3d point;
        RwBool inside;
    };
    // Points on a face or corner count as inside; 0.001 beyond a face does not.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, TRUE},     {{1.0f, 2.0f, 3.0f}, TRUE},   {{0.5f, 2.0f, 1.0f}, TRUE},
        {{-0.001f, 1.0f, 1.0f}, FALSE}, {{0.5f, 1.0f, 3.001f}, FALSE}, {{0.5f, 2.5f, 1.0f}, FALSE},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RwBBoxContainsPoint(&box, &c.point), c.inside)
            << c.point.x << "," << c.point.y << "," << c.point.z;
    }
}

TEST_F(CoreTest, BBoxRefusesNullsAndEmptyPointLists) {
    // Starts with recognisable values, so that a refused calculation that still wrote to the box
    // would show.
    RwBBox box = {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    const RwV3d point = {5.0f, 5.0f, 5.0f};
    EXPECT_EQ(RwBBoxCalculate(&box, &point, 0), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    ExpectV3d(box.sup, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(RwBBoxAddPoint(&box, nullptr), nullptr);
    EXPECT_EQ(RwBBoxInitialize(nullptr, &point), nullptr);
    EXPECT_FALSE(RwBBoxContainsPoint(nullptr, &point));
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

}  // namespace
