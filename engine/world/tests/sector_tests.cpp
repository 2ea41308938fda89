// World sectors: polygon instancing, collision tree sizes and meshes.
#include <gtest/gtest.h>

#include <cstring>

#include "worldobjtest.h"

namespace kztest {
namespace {

// The world has two cells along x, each holding one triangle of three vertices, so every count the
// tests expect of a sector is 3 vertices and 1 polygon. The world is listed by Grid for TearDown
// to destroy, and sector_ belongs to it.
class SectorTests : public WorldObjTest {
protected:
    void SetUp() override {
        WorldObjTest::SetUp();
        const RwInt32 cells[3] = {2, 1, 1};
        world_ = Grid({0, 0, 0}, {4, 2, 2}, cells,
                      rpWORLDNORMALS | rpWORLDTEXTURED | rpWORLDCOLORED);
        ASSERT_NE(world_, nullptr);
        // Index 1 has to be cell (1, 0, 0): its material is (1 + 0 + 0) % 2 = 1 and its vertices
        // carry red = 1, both of which a test checks.
        sector_ = WorldSectors(world_)[1];
    }
    RpWorld *world_ = nullptr;
    RpWorldSector *sector_ = nullptr;
};

// What the caller's vertices hold before instancing.
void fillUnwritten(RpWorldVertex vertices[3]) {
    for (int i = 0; i < 3; ++i) {
        vertices[i].objVertex = {-1, -1, -1};
        // No unit normal reaches 9 and the grid's u runs from 0 to 1, so a leftover value cannot
        // pass for an instanced one.
        vertices[i].objNormal = {9, 9, 9};
        vertices[i].u = vertices[i].v = -7.0f;
        vertices[i].color = {1, 2, 3, 4};
    }
}

TEST_F(SectorTests, InstancingFillsWhatTheFlagsName) {
    RpWorldVertex vertices[3];
    fillUnwritten(vertices);
    RpMaterial *material = nullptr;
    ASSERT_EQ(RpWorldWorldSectorInstancePolygon(world_, sector_, 0, vertices, &material), world_);
    EXPECT_EQ(material, RpWorldGetMaterial(world_, 1));  // cell (1, 0, 0)
    for (int corner = 0; corner < 3; ++corner) {
        // Corners go through vertIndex, since the order of the sector's vertices need not be the
        // order of the polygon's corners.
        const RwUInt8 v = sector_->polygons[0].vertIndex[corner];
        EXPECT_EQ(vertices[corner].objVertex.x, sector_->vertices[v].x);
        // A normal of 1 is stored as the byte 127 and read back over 128, so it returns slightly
        // short of 1.
        EXPECT_EQ(vertices[corner].objNormal.y, 127.0f / 128.0f);
        EXPECT_EQ(vertices[corner].u, sector_->texCoords[v].u);
        EXPECT_EQ(vertices[corner].color.red, 1);  // the cell's x index
    }

    // Byte values at both ends of the range.
    sector_->normals[sector_->polygons[0].vertIndex[0]] = {-128, 0, 127, 0};
    ASSERT_NE(RpWorldWorldSectorInstancePolygon(world_, sector_, 0, vertices, &material), nullptr);
    // The divisor is 128 at both ends: -128 gives exactly -1, while 127 gives 127 / 128 =
    // 0.9921875.
    EXPECT_EQ(vertices[0].objNormal.x, -1.0f);
    EXPECT_EQ(vertices[0].objNormal.y, 0.0f);
    EXPECT_EQ(vertices[0].objNormal.z, 0.9921875f);
}

TEST_F(SectorTests, InstancingAWorldWithoutNormalsLeavesThemAlone) {
    const RwInt32 cells[3] = {1, 1, 1};
    RpWorld *plain = Grid({0, 0, 0}, {1, 1, 1}, cells, rpWORLDTEXTURED);
    RpWorldSector *sector = WorldSectors(plain)[0];
    ASSERT_EQ(sector->normals, nullptr);
    RpWorldVertex vertices[3];
    fillUnwritten(vertices);
    RpMaterial *material = nullptr;
    ASSERT_EQ(RpWorldWorldSectorInstancePolygon(plain, sector, 0, vertices, &material), plain);
    EXPECT_EQ(vertices[2].objNormal.x, 9.0f);
    EXPECT_EQ(vertices[2].color.alpha, 4);
    // Corner 2 has u = 2 * 0.5 = 1, so the texture coordinates were written although normals and
    // colours were not.
    EXPECT_NE(vertices[2].u, -7.0f);

    // Flags that claim normals the sector does not carry change nothing.
    RpWorldSetFlags(plain, rpWORLDNORMALS);
    // Filled again because the first call has already overwritten part of the vertices.
    fillUnwritten(vertices);
    ASSERT_NE(RpWorldWorldSectorInstancePolygon(plain, sector, 0, vertices, &material), nullptr);
    EXPECT_EQ(vertices[0].objNormal.z, 9.0f);
}

TEST_F(SectorTests, InstancingOutsideThePolygonsWritesNothing) {
    RpWorldVertex vertices[3];
    fillUnwritten(vertices);
    RpMaterial *material = nullptr;
    // The sector has one polygon, so 1 is the first index past the end and -1 the first below it.
    for (RwInt32 index : {1, -1}) {
        EXPECT_EQ(RpWorldWorldSectorInstancePolygon(world_, sector_, index, vertices, &material),
                  nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_RANGE);
    }
    // A stored polygon naming a vertex the sector lacks.
    sector_->polygons[0].vertIndex[1] = 3;
    // Only corner 1 is bad (valid indices are 0 to 2), yet vertex 0 must stay unwritten too: the
    // corners are checked before the first one is filled.
    EXPECT_EQ(RpWorldWorldSectorInstancePolygon(world_, sector_, 0, vertices, &material), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_RANGE);
    EXPECT_EQ(vertices[0].objVertex.x, -1.0f);
    EXPECT_EQ(material, nullptr);
}

TEST_F(SectorTests, CollisionTreeSizes) {
    EXPECT_EQ(_rpCollSectorFindSize(nullptr), 0);
    RwUInt8 tree[rpCOLLSECTORBLOCKSIZE] = {};
    // A node takes three bytes, node n starting at byte 3 * n, and the size runs to the end of the
    // highest node reached: (1 + 1) * 3 = 6.
    EXPECT_EQ(_rpCollSectorFindSize(tree), 6);  // node 1 without children
    tree[3] = 0x80;                             // nodes 2 and 3 below it
    EXPECT_EQ(_rpCollSectorFindSize(tree), 12);
    tree[9] = 0x80;  // node 3 has children 6 and 7
    // The highest node is now 7, giving (7 + 1) * 3 = 24. Nodes 4 and 5 are counted as well,
    // although node 2 has no children.
    EXPECT_EQ(_rpCollSectorFindSize(tree), 24);

    // Every node claiming children: the walk stays inside the stored block.
    RwUInt8 *full = (RwUInt8 *)RwMalloc(rpCOLLSECTORBLOCKSIZE);
    std::memset(full, 0x80, rpCOLLSECTORBLOCKSIZE);
    EXPECT_EQ(_rpCollSectorFindSize(full), rpCOLLSECTORBLOCKSIZE);
    RwFree(full);
}

TEST_F(SectorTests, MeshesExistWhileTheWorldIsUnlocked) {
    int meshes = 0;
    auto count = [](RpMesh *mesh, void *data) {
        ++*(int *)data;
        return mesh;
    };
    EXPECT_EQ(RpWorldSectorForAllMeshes(sector_, count, &meshes), sector_);
    EXPECT_EQ(meshes, 1);
    rpWorldLock(world_);
    EXPECT_EQ(RpWorldSectorForAllMeshes(sector_, count, &meshes), nullptr);
    // A locked world has no meshes to visit, which is reported by null alone and not as an error.
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    ASSERT_EQ(rpWorldUnlock(world_), world_);
    EXPECT_EQ(RpWorldSectorForAllMeshes(sector_, count, &meshes), sector_);
    // The counter is not reset: one mesh before the lock and one after make 2, so the locked call
    // did not run the callback.
    EXPECT_EQ(meshes, 2);
    EXPECT_EQ(rpMeshHeaderGetMeshes(sector_->mesh)[0].numIndices, 3u);
}

TEST_F(SectorTests, AccessorsAndRefusals) {
    EXPECT_EQ(RpWorldSectorGetNumVertices(sector_), 3);
    EXPECT_EQ(RpWorldSectorGetNumPolygons(sector_), 1);
    EXPECT_EQ(RpWorldSectorGetState(sector_), 0);
    EXPECT_TRUE(RpWorldSectorValidatePlugins(sector_));
    EXPECT_EQ(RpWorldSectorGetBBox(nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    // Outside a camera update no world draws.
    EXPECT_EQ(RpWorldSectorRender(sector_), nullptr);
    // Axes are named by the byte offset of the coordinate, 0, 4 or 8, so 12 lies just past z.
    // Nothing is made of the two children, and sector_ stays with its world.
    EXPECT_EQ(_rpPlaneSectorCreate(12, 0.0f, (RpSector *)sector_, (RpSector *)sector_, 0, 0),
              nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
}

}  // namespace
}  // namespace kztest
