// Test helpers for mesh optimisation: a fixture with a stand-in mesh module
// open (for serial numbers and the strip pool), build meshes made from
// tables of triangles, and the triangles a mesh header draws.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "coretest.h"
#include "rptristrip.h"

namespace kztest {

struct TestTri {
    RwUInt16 a, b, c;
    RpMaterial *material;
};

// A triangle as drawn: rotated to start at its smallest index, winding kept.
typedef std::array<RwUInt16, 3> DrawnTri;

// Rotates (a, b, c) to start at its smallest index.
DrawnTri CanonicalTri(RwUInt16 a, RwUInt16 b, RwUInt16 c);

// TRUE when two indices of the triangle are equal (nothing is drawn).
inline bool Degenerate(RwUInt16 a, RwUInt16 b, RwUInt16 c) { return a == b || b == c || a == c; }

// The non-degenerate triangles each material's meshes draw, with their
// count: strips are decoded with every odd triangle's first two indices
// swapped.
std::map<RpMaterial *, std::map<DrawnTri, int>> DrawnTriangles(const RpMeshHeader *header);

// The non-degenerate triangles of a table, per material, with their count.
std::map<RpMaterial *, std::map<DrawnTri, int>> TableTriangles(const std::vector<TestTri> &tris);

// The indices of one mesh.
std::vector<RwUInt16> MeshIndices(const RpMesh &mesh);

// CoreTest with a mesh module of its own open, whose record the
// optimisation receives.
class MeshGenTest : public CoreTest {
protected:
    void RegisterModules(TestEngine &engine) override;

    // Runs the optimisation standard function on the table; `ok` receives
    // its answer. The header stays the test's to release.
    RpMeshHeader *Optimise(const std::vector<TestTri> &tris, bool strip, RwBool *ok = nullptr);
    // Frees a header the optimisation made (never the shared empty one).
    static void Release(RpMeshHeader *header);

    static RpMeshModule module;

private:
    static void *Open(void *instance, RwInt32 offset, RwInt32 size);
    static void *Close(void *instance, RwInt32 offset, RwInt32 size);
};

}  // namespace kztest
