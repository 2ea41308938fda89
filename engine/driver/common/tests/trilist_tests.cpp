// Triangle lists: grouping by material and the reordering that keeps runs
// of triangles free of shared vertices.
#include <gtest/gtest.h>

#include "meshgentest.h"

namespace {

using kztest::DrawnTriangles;
using kztest::MeshGenTest;
using kztest::MeshIndices;
using kztest::TableTriangles;
using kztest::TestTri;

class TriListTest : public MeshGenTest {};

// Each pass takes, in input order, the triangles that share no vertex with those already taken in
// that pass, and leaves the others for the next. In the first case (2, 3, 4) shares 2 with (0, 1,
// 2), so (5, 6, 7) overtakes it.
TEST_F(TriListTest, ReorderingEmitsRunsWithoutSharedVertices) {
    const struct {
        std::vector<RwUInt16> in;
        std::vector<RwUInt16> out;
    } cases[] = {
        {{0, 1, 2, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 5, 6, 7, 2, 3, 4}},
        // A fan: every pass emits one triangle.
        {{0, 1, 2, 0, 2, 3, 0, 3, 4}, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {{9, 8, 7, 1, 2, 3, 7, 1, 4, 5, 6, 0}, {9, 8, 7, 1, 2, 3, 5, 6, 0, 7, 1, 4}},
        // The highest index still finds its bit, and repeats are kept.
        {{65535, 65535, 65535, 0, 1, 65535, 0, 1, 2}, {65535, 65535, 65535, 0, 1, 2, 0, 1, 65535}},
    };
    for (const auto &c : cases) {
        // The reordering writes through the mesh's index pointer, so it works on a copy of the
        // constant input.
        std::vector<RwUInt16> indices = c.in;
        RpMesh mesh = {indices.data(), (RwUInt32)indices.size(), nullptr};
        EXPECT_EQ(_sortPolygonsInTriListMesh(&mesh, nullptr), &mesh);
        EXPECT_EQ(indices, c.out);
    }
}

TEST_F(TriListTest, ListsKeepEveryTriangleOfEveryMaterial) {
    RpMaterial a = {nullptr, {255, 255, 255, 255}, 1, 0};
    RpMaterial b = {nullptr, {255, 255, 255, 255}, 1, 0};
    std::vector<TestTri> tris = {{0, 1, 2, &a}, {2, 3, 4, &a}, {5, 6, 7, &a},
                                 {1, 1, 1, &b}, {1, 1, 1, &b}, {0, 2, 1, nullptr}};
    RpMeshHeader *header = Optimise(tris, false);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->flags, 0u);
    EXPECT_EQ(header->numMeshes, 3);
    // Six triangles of three indices each; the degenerate ones count too.
    EXPECT_EQ(header->totalIndices, 18u);
    for (RwUInt32 m = 0; m < header->numMeshes; ++m) {
        const RpMesh &mesh = rpMeshHeaderGetMeshes(header)[m];
        std::vector<RwUInt16> indices = MeshIndices(mesh);
        // Meshes are looked up by material because the order of two separate locals in memory, and
        // so of their meshes, is not fixed.
        if (mesh.material == &a) {
            EXPECT_EQ(indices, (std::vector<RwUInt16>{0, 1, 2, 5, 6, 7, 2, 3, 4}));
        } else if (mesh.material == &b) {
            // Checked index by index because DrawnTriangles drops degenerate triangles and would
            // not notice their loss.
            EXPECT_EQ(indices, (std::vector<RwUInt16>{1, 1, 1, 1, 1, 1}));
        }
    }
    EXPECT_EQ(DrawnTriangles(header), TableTriangles(tris));
    Release(header);
}

}  // namespace
