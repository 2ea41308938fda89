// The partitioner: soups of every shape become sector trees that keep the
// stored format's limits, hold every triangle once with its material and
// corners, and survive the world stream; soups that do not hold together
// are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "contenttest.h"

namespace {

using kztest::ContentTest;

// Builds worlds from generated triangle soups with kzWorldBuild and checks that nothing is lost,
// doubled or moved. The helpers make soups that strain one thing each: length, a shared centroid,
// a shared vertex or many materials. For a finished world, worldTriangles and soupTriangles reduce
// both sides to the same map of counted keys, so the two can be compared whatever sector a
// triangle landed in. The fixture owns the materials, and each test destroys its worlds before
// TearDown destroys them.
class PartitionTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        for (int i = 0; i < 300; ++i) materials_.push_back(RpMaterialCreate());
    }
    void TearDown() override {
        kzMaterialsDestroy(&materials_);
        ContentTest::TearDown();
    }
    // Copies the first `count` pointers, while the fixture keeps its own list for TearDown. The
    // count must not pass the 300 made in SetUp, or the end iterator runs off the vector.
    std::vector<RpMaterial *> Materials(size_t count) const {
        return std::vector<RpMaterial *>(materials_.begin(), materials_.begin() + (long)count);
    }
    std::vector<RpMaterial *> materials_;
};

const RwRGBA white = {255, 255, 255, 255};

// `count` unit quads in a row along x, each its own two triangles.
KzMesh rowOfQuads(int count, RwInt32 materials) {
    KzMesh mesh;
    for (int i = 0; i < count; ++i) {
        const RwReal x = (RwReal)i;
        const RwV3d corners[4] = {{x, 0, 0}, {x, 0, 1}, {x + 1, 0, 1}, {x + 1, 0, 0}};
        // Materials are dealt out in turn. With 150 quads and 300 materials only 0 to 149 are
        // used, so the rest of the list has no triangles.
        kzMeshAddQuad(&mesh, corners, i % materials, 1.0f, white);
    }
    return mesh;
}

// `count` triangles all on the same spot (one centroid for all).
KzMesh pileOfTriangles(int count) {
    KzMesh mesh;
    for (int i = 0; i < count; ++i) {
        // Each triangle gets three vertices of its own even though the positions repeat: triangle
        // 1 uses 3, 4 and 5. No plane can separate the triangles by position.
        const RwInt32 first = (RwInt32)mesh.vertices.size();
        for (const RwV3d &p : {RwV3d{0, 0, 0}, RwV3d{1, 0, 0}, RwV3d{0, 0, 1}}) {
            mesh.vertices.push_back(KzVertex{p, {0, 1, 0}, {0, 0}, white});
        }
        mesh.triangles.push_back(KzTriangle{{first, first + 1, first + 2}, 0});
    }
    return mesh;
}

// A fan of `count` triangles around one shared centre vertex.
KzMesh fan(int count) {
    KzMesh mesh;
    mesh.vertices.push_back(KzVertex{{0, 0, 0}, {0, 1, 0}, {0, 0}, white});
    // Runs to `count` inclusive, giving count + 1 rim vertices. The last triangle needs index
    // count + 1, and the ring closes on a separate vertex at nearly the same place as the first.
    for (int i = 0; i <= count; ++i) {
        const RwReal a = 6.2831853f * (RwReal)i / (RwReal)count;
        mesh.vertices.push_back(KzVertex{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {0, 0}, white});
    }
    // The later rim vertex comes before the earlier one, which turns the face towards +y, in
    // agreement with the vertex normals.
    for (RwInt32 i = 0; i < count; ++i) mesh.triangles.push_back(KzTriangle{{0, i + 2, i + 1}, 0});
    return mesh;
}

// Every triangle of the world: its material and its corners in the caller's
// coordinates, counted.
std::map<std::vector<float>, int> worldTriangles(const RpWorld *world) {
    std::map<std::vector<float>, int> found;
    // The sector callback receives a single pointer, so the world, needed for its origin, and the
    // result map travel together in a pair.
    std::pair<const RpWorld *, std::map<std::vector<float>, int> *> walk(world, &found);
    RpWorldForAllWorldSectors(
        const_cast<RpWorld *>(world),
        [](RpWorldSector *sector, void *data) {
            auto *out = (std::pair<const RpWorld *, std::map<std::vector<float>, int> *> *)data;
            for (RwInt32 p = 0; p < sector->numPolygons; ++p) {
                const RpPolygon &polygon = sector->polygons[p];
                // A polygon's material index counts from its sector's window, so the base is added
                // to get the index in the world's list. The key then holds ten floats: the
                // material and three corners in order, so a rotated triangle would not match.
                std::vector<float> key = {
                    (float)(sector->matListWindowBase + polygon.matIndex)};
                for (RwUInt8 v : polygon.vertIndex) {
                    RwV3d at;
                    RwV3dSub(&at, &sector->vertices[v], RpWorldGetOrigin(out->first));
                    key.insert(key.end(), {at.x, at.y, at.z});
                }
                (*out->second)[key]++;
            }
            return sector;
        },
        &walk);
    return found;
}

// Builds the same keys as worldTriangles from the soup. Identical triangles share a key and raise
// its count: the pile of 600 is one entry of 600, so a single lost copy still shows.
std::map<std::vector<float>, int> soupTriangles(const KzMesh &mesh, const RwV3d &origin) {
    std::map<std::vector<float>, int> found;
    for (const KzTriangle &t : mesh.triangles) {
        std::vector<float> key = {(float)t.material};
        for (RwInt32 v : t.vertex) {
            // Through the stored coordinates, as the world keeps them.
            RwV3d stored, at;
            // Adding and subtracting the origin can round off low bits, and the keys are compared
            // exactly. For instance, 0.1 stored at an origin of 1024 comes back as about 0.09998,
            // so the soup has to take the same rounding.
            RwV3dAdd(&stored, &mesh.vertices[(size_t)v].position, &origin);
            RwV3dSub(&at, &stored, &origin);
            key.insert(key.end(), {at.x, at.y, at.z});
        }
        found[key]++;
    }
    return found;
}

struct SoupCase {
    const char *name;
    std::function<KzMesh()> soup;
    size_t materials;
    KzSectorLimits limits;
    // A floor worked out from the triangle count. The long row has 2000 triangles, and at 127 a
    // sector that takes 16. For the 64-triangle fan, 16 vertices hold the centre and 15 rim
    // points, hence at most 14 triangles, and so 5 sectors.
    int minSectors;
};

TEST_F(PartitionTest, EverySoupKeepsTheLimitsAndItsTriangles) {
    const SoupCase cases[] = {
        {"one triangle", [] { return pileOfTriangles(1); }, 1, kzDefaultSectorLimits, 1},
        {"a long row", [] { return rowOfQuads(1000, 3); }, 3, kzDefaultSectorLimits, 16},
        {"a pile on one spot", [] { return pileOfTriangles(600); }, 1, kzDefaultSectorLimits, 5},
        {"a fan on one vertex", [] { return fan(400); }, 1, kzDefaultSectorLimits, 4},
        {"300 materials", [] { return rowOfQuads(150, 300); }, 300, kzDefaultSectorLimits, 3},
        {"a triangle a sector", [] { return rowOfQuads(20, 1); }, 1, {3, 1}, 40},
        {"few vertices a sector", [] { return fan(64); }, 1, {16, 127}, 5},
    };
    for (const SoupCase &c : cases) {
        SCOPED_TRACE(c.name);
        const KzMesh mesh = c.soup();
        RpWorld *world = kzWorldBuild(&mesh, Materials(c.materials), rpWORLDNORMALS | rpWORLDTEXTURED,
                                      &c.limits);
        ASSERT_NE(nullptr, world);
        const kztest::TreeSummary summary = kztest::CheckTree(world);
        EXPECT_TRUE(summary.sound);
        EXPECT_GE(summary.sectors, c.minSectors);
        EXPECT_EQ((int)mesh.triangles.size(), summary.polygons);
        // Compares whole maps, so a wrong material, a moved corner and a missing or repeated
        // triangle all fail here, even where the polygon total above agrees.
        EXPECT_TRUE(worldTriangles(world) == soupTriangles(mesh, *RpWorldGetOrigin(world)));
        RpWorldForAllWorldSectors(
            world,
            [](RpWorldSector *sector, void *limits) {
                EXPECT_LE(sector->numVertices, ((const KzSectorLimits *)limits)->maxVertices);
                EXPECT_LE(sector->numPolygons, ((const KzSectorLimits *)limits)->maxPolygons);
                return sector;
            },
            (void *)&c.limits);
        // The row starts at x 0 and the fan reaches x -1 in the caller's coordinates, so a box
        // wholly above 0 shows that the world was shifted by its origin.
        EXPECT_GT(RpWorldGetBBox(world)->inf.x, 0.0f);

        // Through the stream and back, the same bytes.
        kztest::MemoryWriter out;
        ASSERT_NE(nullptr, RpWorldStreamWrite(world, out.Stream()));
        const std::string bytes = out.Bytes();
        // The block points into `bytes` without copying, so that string must stay alive and
        // unchanged until the stream is closed.
        RwMemoryBlock block = {(RwUInt8 *)bytes.data(), (RwUInt32)bytes.size()};
        RwStream *in = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
        // Finding the chunk consumes its header and leaves the stream at the world's contents,
        // where RpWorldStreamRead expects to begin.
        ASSERT_TRUE(RwStreamFindChunk(in, rwCHUNK_WORLD, nullptr, nullptr));
        RpWorld *read = RpWorldStreamRead(in);
        RwStreamClose(in, nullptr);
        ASSERT_NE(nullptr, read);
        kztest::MemoryWriter again;
        ASSERT_NE(nullptr, RpWorldStreamWrite(read, again.Stream()));
        EXPECT_TRUE(bytes == again.Bytes());
        RpWorldDestroy(read);
        RpWorldDestroy(world);
    }
}

TEST_F(PartitionTest, AnEmptySoupIsOneEmptySector) {
    const KzMesh mesh;
    RpWorld *world = kzWorldBuild(&mesh, Materials(2), 0, &kzDefaultSectorLimits);
    ASSERT_NE(nullptr, world);
    EXPECT_EQ(2, RpWorldGetNumMaterials(world));
    // A negative type marks a leaf sector rather than a dividing plane, which is what allows the
    // cast on the next line.
    EXPECT_LT(world->rootSector->type, 0);
    EXPECT_EQ(0, ((const RpWorldSector *)world->rootSector)->numPolygons);
    RpWorldDestroy(world);
}

TEST_F(PartitionTest, RefusesSoupsThatDoNotHoldTogether) {
    KzMesh badVertex = pileOfTriangles(2);
    // Two triangles own vertices 0 to 5, so 6 is the first index outside the soup.
    badVertex.triangles[1].vertex[2] = 6;
    KzMesh badMaterial = pileOfTriangles(2);
    // The build below gets a list of one material, so 0 is the only index inside it.
    badMaterial.triangles[0].material = 1;
    const KzMesh good = pileOfTriangles(2);
    // The limit cases use the good soup, so only the limits can be the reason for refusal. Each is
    // one step outside the range: 257 or 2 vertices, 128 or 0 polygons.
    struct Case {
        const char *name;
        const KzMesh *mesh;
        KzSectorLimits limits;
    } cases[] = {
        {"vertex outside the soup", &badVertex, kzDefaultSectorLimits},
        {"material outside the list", &badMaterial, kzDefaultSectorLimits},
        {"more than 256 vertices a sector", &good, {257, 127}},
        {"fewer than a triangle's vertices", &good, {2, 127}},
        {"more polygons than one collision leaf holds", &good, {256, 128}},
        {"no polygons a sector", &good, {256, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes any error left from before, so that the code checked after the build belongs to
        // this case.
        TakeError();
        EXPECT_EQ(nullptr, kzWorldBuild(c.mesh, Materials(1), 0, &c.limits));
        EXPECT_EQ(E_RW_BADPARAM, TakeError().errorCode);
    }
}

}  // namespace
