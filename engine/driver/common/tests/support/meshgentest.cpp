/*
 * Bridges the tests' triangle tables and the mesh optimisation under test. Open and Close stand in
 * for the mesh module: they keep one static record, which Optimise passes along with a build mesh
 * made from a table. DrawnTriangles decodes the resulting header and TableTriangles the source
 * table into the same form, so a test can compare the two maps directly. Headers go back through
 * Release.
 */
#include "meshgentest.h"

namespace kztest {

RpMeshModule MeshGenTest::module = {-1, 0};

DrawnTri CanonicalTri(RwUInt16 a, RwUInt16 b, RwUInt16 c) {
    // Only rotations are returned, so the winding survives: (7, 1, 4) becomes (1, 4, 7), while the
    // mirrored (7, 4, 1) becomes (1, 7, 4).
    if (b < a && b <= c) return {b, c, a};
    if (c < a && c < b) return {c, a, b};
    return {a, b, c};
}

std::map<RpMaterial *, std::map<DrawnTri, int>> DrawnTriangles(const RpMeshHeader *header) {
    std::map<RpMaterial *, std::map<DrawnTri, int>> drawn;
    const RpMesh *meshes = rpMeshHeaderGetMeshes(header);
    bool strip = (header->flags & rpMESHHEADERTRISTRIP) != 0;
    for (RwUInt32 m = 0; m < header->numMeshes; ++m) {
        const RpMesh &mesh = meshes[m];
        const RwUInt16 *s = mesh.indices;
        std::map<DrawnTri, int> &tris = drawn[mesh.material];
        if (strip) {
            // Adding 2 to k, instead of taking 2 from the unsigned count, keeps a mesh of fewer
            // than two indices from wrapping.
            for (RwUInt32 k = 0; k + 2 < mesh.numIndices; ++k) {
                RwUInt16 a = s[k], b = s[k + 1], c = s[k + 2];
                if (k & 1) std::swap(a, b);
                if (!Degenerate(a, b, c)) tris[CanonicalTri(a, b, c)]++;
            }
        } else {
            for (RwUInt32 k = 0; k + 2 < mesh.numIndices; k += 3) {
                if (!Degenerate(s[k], s[k + 1], s[k + 2])) {
                    tris[CanonicalTri(s[k], s[k + 1], s[k + 2])]++;
                }
            }
        }
    }
    return drawn;
}

std::map<RpMaterial *, std::map<DrawnTri, int>> TableTriangles(const std::vector<TestTri> &tris) {
    std::map<RpMaterial *, std::map<DrawnTri, int>> table;
    for (const TestTri &t : tris) {
        // The entry is made before the degenerate check, as in DrawnTriangles, so a material with
        // nothing but degenerate triangles has an empty map on both sides.
        std::map<DrawnTri, int> &m = table[t.material];
        if (!Degenerate(t.a, t.b, t.c)) m[CanonicalTri(t.a, t.b, t.c)]++;
    }
    return table;
}

std::vector<RwUInt16> MeshIndices(const RpMesh &mesh) {
    return std::vector<RwUInt16>(mesh.indices, mesh.indices + mesh.numIndices);
}

void *MeshGenTest::Open(void *instance, RwInt32 offset, RwInt32) {
    // The offset must be stored first, because the two lines below find the globals through it.
    module.globalsOffset = offset;
    rpMeshModuleGlobals(&module)->nextSerialNum = 1;
    rpMeshModuleGlobals(&module)->stripPool = nullptr;
    module.numInstances++;
    return instance;
}

void *MeshGenTest::Close(void *instance, RwInt32, RwInt32) {
    module.numInstances--;
    return instance;
}

void MeshGenTest::RegisterModules(TestEngine &engine) {
    ASSERT_GE(engine.RegisterModule(rpMESHGLOBALSSIZE, rpMESHMODULEID, Open, Close), 0);
}

RpMeshHeader *MeshGenTest::Optimise(const std::vector<TestTri> &tris, bool strip, RwBool *ok) {
    std::vector<RpBuildMeshTriangle> triangles;
    for (const TestTri &t : tris) triangles.push_back({{t.a, t.b, t.c}, t.material});
    RpBuildMesh buildMesh = {(RwUInt32)triangles.size(), (RwUInt32)triangles.size(),
                             triangles.empty() ? nullptr : triangles.data()};
    RpMeshOptimiseInput input = {&buildMesh, &module, nullptr, 1};
    RpMeshHeader *header = nullptr;
    RwBool result = rpMeshOptimise(&input, &header, strip ? 1 : 0);
    if (ok != nullptr) *ok = result;
    return header;
}

void MeshGenTest::Release(RpMeshHeader *header) {
    // The shared empty header is a static object, not heap memory.
    if (header != nullptr && header != &_rpMeshEmptyHeader) RwFree(header);
}

}  // namespace kztest
