// The collision tree builder.
#include "colltest.h"
#include "worldstreamtest.h"

namespace kztest {
namespace {

using CollBuildTest = CollisionTest;

RpWorld *noWorld = nullptr;

// A floor grid of n x n squares (two triangles each) in one sector.
CollSectorDesc gridDesc(int n) {
    CollSectorDesc desc;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const RwReal x = (RwReal)i, z = (RwReal)j;
            // Both triangles share the diagonal from (x, z) to (x+1, z+1) and are wound so that
            // their normals point to +y. The loops make 2 * n * n polygons: 2, 18 and 72 for the
            // sizes used below.
            desc.triangles.push_back(CollTriangle{{{x, 0, z}, {x, 0, z + 1}, {x + 1, 0, z + 1}}});
            desc.triangles.push_back(CollTriangle{{{x, 0, z}, {x + 1, 0, z + 1}, {x + 1, 0, z}}});
        }
    }
    desc.box = RwBBox{{(RwReal)n, 1, (RwReal)n}, {0, 0, 0}};
    return desc;
}

// Counts how often each polygon appears in the nodes reachable from the
// root, and checks each split's axis bits.
void countTreePolygons(const RpWorldSector *sector, RwInt32 n, std::vector<int> *seen) {
    // Nodes are three bytes wide and numbered from 1, as in a binary heap: node n has its children
    // at 2n and 2n + 1. Byte 0 holds the split flag, axis and polygon count, and byte 2 the first
    // polygon.
    const RwUInt8 *node = sector->colSectorRoot + 3 * n;
    const RwInt32 count = rpCollTreeNodePolygons(node[0]);
    for (RwInt32 p = node[2]; p < node[2] + count; ++p) ++(*seen)[(size_t)p];
    if ((node[0] & rpCOLLTREESPLIT) == 0) return;
    ASSERT_NE(rpCollTreeNodeAxis(node[0]), 12);
    // Checked before descending, so the right child's index stays inside the node array. A failed
    // ASSERT leaves just this call; callers up the recursion carry on.
    ASSERT_LT(2 * n + 1, rpCOLLTREEMAXNODES);
    countTreePolygons(sector, 2 * n, seen);
    countTreePolygons(sector, 2 * n + 1, seen);
}

TEST_F(CollBuildTest, EveryPolygonLandsInExactlyOneNode) {
    const RwBBox box = gridDesc(1).box;
    RpWorld *world = RpWorldCreate(&box);
    for (int n : {1, 3, 6}) {
        SCOPED_TRACE(n);
        RpWorldSector *sector = MakeCollSector(world, gridDesc(n), true);
        ASSERT_NE(sector, nullptr);
        ASSERT_NE(sector->colSectorRoot, nullptr);
        EXPECT_LE(_rpCollSectorFindSize(sector->colSectorRoot), rpCOLLSECTORBLOCKSIZE);
        std::vector<int> seen(sector->numPolygons, 0);
        countTreePolygons(sector, 1, &seen);
        for (int times : seen) EXPECT_EQ(times, 1);
        // With 72 polygons the root must have split. Byte 3 is the first byte of node 1.
        if (n == 6) {
            EXPECT_NE(sector->colSectorRoot[3] & rpCOLLTREESPLIT, 0);
        }
        _rpSectorDestroyRecurse((RpSector *)sector);
    }
    RpWorldDestroy(world);
}

TEST_F(CollBuildTest, PolygonsThatCannotBeSpreadAreRefused) {
    // 140 copies of one triangle: no split separates them and a leaf holds
    // at most 127.
    CollSectorDesc desc;
    desc.triangles.push_back(CollTriangle{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}});
    desc.box = RwBBox{{1, 1, 1}, {0, 0, 0}};
    RpWorld *world = RpWorldCreate(&desc.box);
    RpWorldSector *sector = MakeCollSector(world, desc, false);
    ASSERT_NE(sector, nullptr);
    const RwUInt16 copies = 140;
    RwFree(sector->polygons);
    sector->polygons = (RpPolygon *)RwMalloc(sizeof(RpPolygon) * copies);
    for (RwUInt16 i = 0; i < copies; ++i) sector->polygons[i] = RpPolygon{0, {0, 1, 2}};
    sector->numPolygons = copies;
    // The other copies have matIndex 0, so finding the 5 still at index 0 after the refusal shows
    // that the build left the polygon order as it was.
    sector->polygons[0].matIndex = 5;  // marks the first polygon
    EXPECT_EQ(RpCollisionWorldSectorBuild(sector), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    EXPECT_EQ(sector->colSectorRoot, nullptr);
    EXPECT_EQ(sector->polygons[0].matIndex, 5);
    _rpSectorDestroyRecurse((RpSector *)sector);
    RpWorldDestroy(world);
}

TEST_F(CollBuildTest, WorldsReadFromStreamsAreRefused) {
    RpWorld *made = MakeTestWorld(0, false);
    ASSERT_NE(made, nullptr);
    RpWorld *read = ReadWorld(WriteWorld(made));
    ASSERT_NE(read, nullptr);
    // Drops any error left by reading, so the code checked next comes from the build.
    TakeError();
    EXPECT_EQ(RpCollisionWorldBuild(read), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    // The world that was written out is accepted, so the refusal above comes from having been read
    // and not from the contents.
    EXPECT_EQ(RpCollisionWorldBuild(made), made);
    RpWorldDestroy(read);
    RpWorldDestroy(made);
    EXPECT_EQ(RpCollisionWorldBuild(noWorld), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

}  // namespace
}  // namespace kztest
