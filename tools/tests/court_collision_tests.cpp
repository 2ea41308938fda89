// The sample court as the game reads it carries collision data: a line
// straight down onto the court meets exactly one polygon of the floor.
#include <gtest/gtest.h>

#include <vector>

#include "contenttest.h"
#include "rpcollision.h"

namespace {

using kztest::ContentTest;

struct FloorHit {
    RwV3d normal;
    RwReal distance;
};

RpCollisionTriangle *recordHit(RpIntersection *, RpWorldSector *, RpCollisionTriangle *triangle,
                               RwReal distance, void *data) {
    ((std::vector<FloorHit> *)data)->push_back(FloorHit{triangle->normal, distance});
    return triangle;
}

TEST_F(ContentTest, LineDownOntoTheCourtMeetsOneFloorPolygon) {
    ASSERT_TRUE(kzContentMake(Folder().c_str(), nullptr));
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD,
                                    (folder_ / "court.bsp").string().c_str());
    ASSERT_NE(nullptr, stream);
    ASSERT_TRUE(RwStreamFindChunk(stream, rwCHUNK_WORLD, nullptr, nullptr));
    RpWorld *world = RpWorldStreamRead(stream);
    RwStreamClose(stream, nullptr);
    ASSERT_NE(nullptr, world);
    const RwV3d *origin = RpWorldGetOrigin(world);

    // Inside the court, clear of its lines and the net.
    const RwV3d points[] = {{2.0f, 0, 3.0f}, {-2.7f, 0, -8.3f}, {3.1f, 0, 9.6f}};
    for (const RwV3d &p : points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.z);
        RpIntersection line;
        line.type = rpINTERSECTLINE;
        line.t.line.start = RwV3d{p.x + origin->x, 5 + origin->y, p.z + origin->z};
        line.t.line.end = RwV3d{p.x + origin->x, -1 + origin->y, p.z + origin->z};
        std::vector<FloorHit> hits;
        EXPECT_EQ(RpWorldForAllIntersections(world, &line, recordHit, &hits), world);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_NEAR(hits[0].distance, 5.0f / 6.0f, 1e-5f);
        EXPECT_NEAR(hits[0].normal.y, 1.0f, 1e-4f);  // table-driven square root
    }
    RpWorldDestroy(world);
}

}  // namespace
