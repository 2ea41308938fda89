// Random meshes through both generators: every triangle comes back exactly
// once with its winding and its material, whatever the mesh holds
// (degenerate triangles, edges shared by two, three or more triangles,
// edges walked the same way, repeated triangles).
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "meshgentest.h"

namespace {

using kztest::DrawnTriangles;
using kztest::MeshGenTest;
using kztest::TableTriangles;
using kztest::TestTri;

class MeshGenPropertyTest : public MeshGenTest {};

// A mesh of one of three shapes: triangles over a handful of vertices
// (many shared and repeated edges), a grid of quads with consistent winding
// and some triangles flipped or dropped, or a fan around one vertex; each
// with some degenerate triangles mixed in.
std::vector<TestTri> randomMesh(std::mt19937 &rng, RpMaterial *materials, int numMaterials) {
    std::uniform_int_distribution<int> pick(0, 999);
    std::vector<TestTri> tris;
    int shape = pick(rng) % 3;
    int count = 1 + pick(rng) % 40;
    auto material = [&]() { return &materials[pick(rng) % numMaterials]; };
    if (shape == 0) {
        int vertices = 3 + pick(rng) % 8;
        for (int i = 0; i < count; ++i) {
            tris.push_back({(RwUInt16)(pick(rng) % vertices), (RwUInt16)(pick(rng) % vertices),
                            (RwUInt16)(pick(rng) % vertices), material()});
        }
    } else if (shape == 1) {
        int width = 2 + pick(rng) % 6;
        for (int q = 0; (int)tris.size() < count; ++q) {
            RwUInt16 v0 = (RwUInt16)(q / width * (width + 1) + q % width);
            RwUInt16 v1 = (RwUInt16)(v0 + 1), v2 = (RwUInt16)(v0 + width + 1), v3 = (RwUInt16)(v2 + 1);
            RpMaterial *m = material();
            for (TestTri t : {TestTri{v0, v2, v1, m}, TestTri{v1, v2, v3, m}}) {
                int roll = pick(rng) % 10;
                if (roll == 0) continue;
                if (roll == 1) std::swap(t.a, t.b);
                tris.push_back(t);
            }
        }
    } else {
        for (int i = 0; i < count; ++i) {
            tris.push_back({0, (RwUInt16)(i + 1), (RwUInt16)(i + 2), material()});
        }
    }
    int degenerate = pick(rng) % 4;
    for (int i = 0; i < degenerate && !tris.empty(); ++i) {
        const TestTri &t = tris[pick(rng) % tris.size()];
        RwUInt16 v = pick(rng) % 2 ? t.a : t.b;
        tris.insert(tris.begin() + pick(rng) % (tris.size() + 1), TestTri{t.b, t.a, v, t.material});
    }
    std::shuffle(tris.begin(), tris.end(), rng);
    return tris;
}

TEST_F(MeshGenPropertyTest, EveryTriangleComesBackOnceWithItsWinding) {
    RpMaterial materials[3] = {{nullptr, {255, 255, 255, 255}, 1, 0},
                               {nullptr, {255, 255, 255, 100}, 1, 0},
                               {nullptr, {255, 255, 255, 255}, 1, 0}};
    std::mt19937 rng(20261212);
    const int meshes = 10000;
    for (int i = 0; i < meshes; ++i) {
        std::vector<TestTri> tris = randomMesh(rng, materials, 1 + i % 3);
        std::set<RpMaterial *> used;
        for (const TestTri &t : tris) used.insert(t.material);
        for (bool strip : {true, false}) {
            RpMeshHeader *header = Optimise(tris, strip);
            ASSERT_NE(header, nullptr) << "mesh " << i;
            ASSERT_EQ(header->numMeshes, used.size()) << "mesh " << i;
            RwUInt32 total = 0;
            for (RwUInt32 m = 0; m < header->numMeshes; ++m) {
                total += rpMeshHeaderGetMeshes(header)[m].numIndices;
            }
            ASSERT_EQ(header->totalIndices, total);
            if (!strip) {
                ASSERT_EQ(total, 3 * tris.size());
            }
            ASSERT_EQ(DrawnTriangles(header), TableTriangles(tris))
                << "mesh " << i << (strip ? " as strips" : " as lists");
            Release(header);
        }
    }
}

}  // namespace
