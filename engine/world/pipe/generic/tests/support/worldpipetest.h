// Test helpers for the generic world pipelines on the memory driver: the
// engine up with the world plugin attached, a camera with the polygon
// pipe's recording device, builders of small geometry, worlds and mesh
// headers, and a digest of what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enginetest.h"
#include "pipetest.h"
#include "rpworldbuild.h"
#include "rpworldpipegen.h"

namespace kztest {

// One vertex of a test geometry (fields used as the format asks).
struct TestVertex {
    RwV3d position;
    RwV3d normal = {0.0f, 0.0f, -1.0f};
    RwTexCoords uv = {0.0f, 0.0f};
    RwRGBA prelight = {0, 0, 0, 255};
    RwRGBA colour = {255, 255, 255, 255};
};

struct TestTriangle {
    RwUInt16 a, b, c;
    RwUInt16 material;  // index into TestGeometry::materials
};

// A geometry: vertices, triangles, material colours (a texture for a
// material whose entry in `textures` is not null), further morph targets
// (positions and normals per target) and format flags.
struct TestGeometry {
    RwUInt32 format = 0;
    std::vector<TestVertex> vertices;
    std::vector<TestTriangle> triangles;
    std::vector<RwRGBA> materials = {{255, 255, 255, 255}};
    std::vector<RwTexture *> textures;
    std::vector<std::vector<RwV3d>> morphPositions;  // targets 1, 2, ...
    std::vector<std::vector<RwV3d>> morphNormals;
};

// Makes the geometry with its mesh header (strips with rpGEOMETRYTRISTRIP);
// null on failure.
RpGeometry *MakeGeometry(const TestGeometry &desc);

// One mesh of a hand-made mesh header.
struct TestMesh {
    std::vector<RwUInt16> indices;
    RwInt32 matIndex;
};

// A mesh header read from mesh data as a file holds it (strips when
// `strips`), materials from `matList`; null when the reader refuses it.
RpMeshHeader *ReadMeshHeader(bool strips, const std::vector<TestMesh> &meshes,
                             const RpMaterialList *matList, RwInt32 numVertices);

// A flat ground at y = 0 from (0, 0) to (size, size) in x and z, cut into
// quads of `quad` (each two triangles), in cells[0] x 1 x cells[2]
// sectors, normals up, texture coordinates by position / 4, prelight and
// vertex colours that vary with position, materials alternating between
// `materials` by quad. The world takes a reference to each material.
RpWorld *MakeGround(RwReal size, RwReal quad, const RwInt32 cells[3], RwUInt32 flags,
                    const std::vector<RpMaterial *> &materials);

// The world's sectors in walk order.
std::vector<RpWorldSector *> SectorsOf(RpWorld *world);

// Memory allocations fail while it lives (the free still works).
class FailingAllocations {
public:
    FailingAllocations();
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations &) = delete;
    FailingAllocations &operator=(const FailingAllocations &) = delete;

private:
    RwOsMemoryInterface saved_;
};

// FNV-1a over every recorded draw's type, indices and the vertices they
// reach (position, reciprocal w, colours, texture coordinates).
RwUInt64 DrawDigest(void);
// Triangles in all recorded triangle-list draws.
size_t RecordedTriangles(void);

// Fixture: the engine up on the memory driver with the world plugin and
// the generic pipelines, a 64 x 48 camera at the origin looking along +z
// (up +y), the recording device of the polygon pipe. Begin() starts the
// camera's update (in `world` when given), End() ends it.
class WorldPipeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Begin(RpWorld *world = nullptr);
    void End();

    // Places the camera frame: position and the unit vectors it looks
    // along and up.
    void PlaceCamera(const RwV3d &position, const RwV3d &at, const RwV3d &up);

    // The world's stored coordinates of caller's point (x, y, z).
    static RwV3d Stored(const RpWorld *world, RwReal x, RwReal y, RwReal z) {
        return {x + world->worldOrigin.x, y + world->worldOrigin.y, z + world->worldOrigin.z};
    }

    // An atomic of `geometry` (its reference taken over) on a new frame at
    // `position`; destroyed with the fixture.
    RpAtomic *MakeAtomic(RpGeometry *geometry, const RwV3d &position);

    // A light of `type` and colour on a new frame at `position` looking
    // along `at`; destroyed with the fixture.
    RpLight *MakeLight(RwInt32 type, const RwRGBAReal &colour, const RwV3d &position = {0, 0, 0},
                       const RwV3d &at = {0, 0, 1});

    // The atomic / sector pipeline with a context pushed around `run`.
    template <typename Run>
    void InContext(RwRenderPipeline *pipeline, Run run) {
        ASSERT_NE(RwRenderPipelinePushContext(pipeline), nullptr);
        run();
        RwRenderPipelinePopContext();
    }

    // The block recorded in the current context.
    static repEntry *CurrentBlock() {
        return _rwPipeState.current != nullptr ? _rwPipeState.current->block : nullptr;
    }

    MemoryEngine engine_;
    RwFrame *cameraFrame_ = nullptr;
    RwRaster *raster_ = nullptr;
    RwCamera *camera_ = nullptr;
    RpWorld *cameraWorld_ = nullptr;
    RecordingDevice *device_ = nullptr;
    std::vector<RpAtomic *> atomics_;
    std::vector<RpLight *> lights_;
    std::vector<RpWorld *> worlds_;
};

}  // namespace kztest
