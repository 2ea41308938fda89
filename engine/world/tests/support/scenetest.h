// Test helpers of the scene objects: the geometry, clump and light modules
// as the engine registers them, a fixture with every scene module up, and
// builders of small geometry and clumps.
#pragma once

#include <string>
#include <vector>

#include "rpclump.h"
#include "rplight.h"
#include "worldtest.h"

namespace kztest {

extern const WorldModule worldGeometryModule;  // 0x503
extern const WorldModule worldClumpModule;     // 0x504
extern const WorldModule worldLightModule;     // 0x505

// Every scene module in registration order: materials, meshes, geometry,
// clumps and atomics, lights.
std::vector<WorldModule> SceneModules();

// Fixture: the engine up with SceneModules(); lights get the recording
// pipelines' apply function.
class SceneTest : public WorldTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<WorldModule> Modules() const override { return SceneModules(); }
};

// A geometry of `numVerts` vertices on the x axis (vertex i at (i, 0, 0))
// and `numTriangles` triangles (i, i+1, i+2 modulo the vertex count), with
// `format`; normals (0, 0, 1), texture coordinates, prelight and vertex
// colours filled when the format has them. Reference count 1, meshes built.
RpGeometry *MakeStrip(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format);

// A clump of three frames (the root placed at (0, 0, -4), a child
// translated by (1, 2, 3) and its child scaled by 2) and two atomics
// sharing one geometry with normals, texture coordinates, prelight colours
// and two materials (the second textured with `texture` when not null), one
// atomic on the root and one on the grandchild.
RpClump *MakeModel(RwTexture *texture);

// Writes the clump chunk into memory; empty when the write fails.
std::string WriteClump(RpClump *clump);

// Finds the clump chunk in `bytes` and reads it through a stream of
// `kind`; null on failure.
RpClump *ReadClump(const std::string &bytes, StreamKind kind = StreamKind::memory);

}  // namespace kztest
