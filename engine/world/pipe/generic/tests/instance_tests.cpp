// The instance stages: world sectors and atomics into blocks in the
// resources arena, their reuse and refills, morph targets and the
// faults of malformed meshes, morph targets and a pipe that cannot grow.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "worldpipetest.h"

namespace {

using kztest::FailingAllocations;
using kztest::TestGeometry;
using kztest::TestMesh;
using kztest::TestVertex;
using kztest::WorldPipeTest;

// Copied bytewise because a vertex is raw memory, and reading it through an RwV3d pointer would
// assume type and alignment.
RwV3d readV3d(const RwUInt8 *at) {
    RwV3d v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The stride is in bytes, so vertex 2 of a 36-byte layout starts 72 bytes in.
const RwUInt8 *vertexOf(const repEntry *block, RwUInt32 i) { return block->vertices + i * block->stride; }

// Blocks hold plain triangle lists even when the mesh was a strip, hence three indices for each
// triangle.
std::vector<RwUInt16> indicesOf(const repEntry *block) {
    return std::vector<RwUInt16>(block->indices, block->indices + 3 * block->numTriangles);
}

// Instance needs a camera update opened by Begin, since the stage works with the camera's matrix.
// Ground returns null when the world cannot be made, which the tests check before going on.
class SectorInstanceTest : public WorldPipeTest {
protected:
    // A ground of 2 x 1 x 1 sectors (quads of 4) with `flags`, the camera
    // in its update above it.
    RpWorld *Ground(RwUInt32 flags) {
        RpMaterial *material = RpMaterialCreate();
        const RwInt32 cells[3] = {2, 1, 1};
        RpWorld *world = kztest::MakeGround(16.0f, 4.0f, cells, flags, {material});
        // Drops the local reference; the world goes on using the material through its own list.
        RpMaterialDestroy(material);
        if (world != nullptr) worlds_.push_back(world);
        return world;
    }

    // Runs the sector instance stage in a context of the sector pipeline;
    // the block it recorded (null when none).
    repEntry *Instance(RpWorldSector *sector) {
        repEntry *block = nullptr;
        InContext(RpWorldGetRenderPipeline(), [&] {
            void *data = _rpWorldSectorInstance(sector);
            // The block must be read inside the context that recorded it. Its memory belongs to
            // the sector's resource entry, so the pointer still serves after the context has
            // closed.
            block = data != nullptr ? CurrentBlock() : nullptr;
            if (data != nullptr) {
                EXPECT_EQ(data, sector->repEntry);
                EXPECT_EQ(rwResEntryGetData(sector->repEntry), block);
            }
        });
        return block;
    }
};

// An empty sector must take no arena memory and must not count as a pipeline failure.
TEST_F(SectorInstanceTest, SectorWithoutTrianglesGivesNothingAndDrawsNothing) {
    // Triangles only in the first half: the second sector is empty.
    RpMaterial *material = RpMaterialCreate();
    std::vector<RtWorldBuildVertex> vertices(3, RtWorldBuildVertex{});
    vertices[0].position = {1, 0, 1};
    vertices[1].position = {1, 0, 3};
    vertices[2].position = {3, 0, 1};
    RtWorldBuildTriangle triangle = {{0, 1, 2}, 0};
    RtWorldBuildDesc desc = {};
    // The upper corner comes first. Two cells along x split the 16 units at 8, and the triangle
    // reaches no further than x = 3, so one sector stays empty.
    desc.box = RwBBox{{16, 1, 4}, {0, -1, 0}};
    desc.cells[0] = 2;
    desc.cells[1] = 1;
    desc.cells[2] = 1;
    desc.vertices = vertices.data();
    desc.numVertices = 3;
    desc.triangles = &triangle;
    desc.numTriangles = 1;
    desc.materials = &material;
    desc.numMaterials = 1;
    RpWorld *world = RtWorldBuildCreate(&desc);
    RpMaterialDestroy(material);
    ASSERT_NE(world, nullptr);
    worlds_.push_back(world);
    std::vector<RpWorldSector *> sectors = kztest::SectorsOf(world);
    ASSERT_EQ(sectors.size(), 2u);
    // Which half comes first in the list is not assumed; the polygon count tells.
    RpWorldSector *empty = sectors[0]->numPolygons == 0 ? sectors[0] : sectors[1];
    ASSERT_EQ(empty->numPolygons, 0);

    Begin(world);
    InContext(RpWorldGetRenderPipeline(), [&] {
        EXPECT_EQ(_rpWorldSectorInstance(empty), nullptr);
        // Execute returns its argument on success, so nothing to draw still counts as success,
        // while the stage itself returns null.
        EXPECT_EQ(RwRenderPipelineExecute(empty), empty);
    });
    EXPECT_EQ(empty->repEntry, nullptr);
    EXPECT_TRUE(kztest::RecordingDevice::draws.empty());
}

// The strip 0 1 2 3 holds the triples 0 1 2 and 1 2 3. The second runs the other way round, so its
// first two indices are swapped to give 2 1 3; without that, culling would drop every other
// triangle.
TEST_F(SectorInstanceTest, StripOfFourGivesTwoTrianglesOfOneWinding) {
    RpWorld *world = Ground(rpWORLDNORMALS);
    ASSERT_NE(world, nullptr);
    RpWorldSector *sector = kztest::SectorsOf(world)[0];
    RpMeshHeader *header =
        kztest::ReadMeshHeader(true, {{{0, 1, 2, 3}, 0}}, &world->matList, sector->numVertices);
    ASSERT_NE(header, nullptr);
    // The sector owns its mesh header, so the old one is destroyed before the new one takes its
    // place.
    rpMeshDestroy(sector->mesh);
    sector->mesh = header;
    Begin(world);
    repEntry *block = Instance(sector);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->numTriangles, 2u);
    EXPECT_EQ(indicesOf(block), (std::vector<RwUInt16>{0, 1, 2, 2, 1, 3}));
}

// Position takes bytes 0 to 11, the normal 12 to 23 and prelight 24 to 27, which makes 28. Texture
// coordinates at 28 bring it to 36 and vertex colours at 36 to 40. The colour keeps its place when
// there are no texture coordinates, so the third case is 40 bytes as well.
TEST_F(SectorInstanceTest, LayoutFollowsTheWorldFlagsAndFillsEachField) {
    struct Case {
        RwUInt32 flags;
        RwUInt32 stride;
        // Texture coordinates add 2 and vertex colours add 4, so both together give 6; normals and
        // prelight add nothing.
        RwUInt16 typeCode;
    };
    const Case cases[] = {
        {rpWORLDNORMALS | rpWORLDPRELIT, 28, 0},
        {rpWORLDTEXTURED, 36, 2},
        {rpWORLDCOLORED | rpWORLDNORMALS, 40, 4},
        {rpWORLDCOLORED | rpWORLDTEXTURED | rpWORLDPRELIT, 40, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        RpWorld *world = Ground(c.flags);
        ASSERT_NE(world, nullptr);
        RpWorldSector *sector = kztest::SectorsOf(world)[1];
        Begin(world);
        repEntry *block = Instance(sector);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->stride, c.stride);
        EXPECT_EQ(block->typeCode, c.typeCode);
        EXPECT_EQ(block->flags, c.flags);
        EXPECT_EQ(block->numVertices, sector->numVertices);
        EXPECT_EQ(block->indexStride, 6u);
        EXPECT_EQ(block->serialNum, sector->mesh->serialNumber);
        // Sector vertices are stored in world space, so the view matrix serves as it is and the
        // block points straight at the camera's.
        EXPECT_EQ(block->cameraMatrix, &camera_->viewMatrix);
        EXPECT_EQ(block->litFlag, 0);
        const RwV3d origin = world->worldOrigin;
        for (RwUInt32 i = 0; i < block->numVertices; i++) {
            const RwUInt8 *v = vertexOf(block, i);
            const RwV3d p = readV3d(v);
            EXPECT_EQ(p.x, sector->vertices[i].x);
            EXPECT_EQ(p.z, sector->vertices[i].z);
            // The ground is flat, so each stored height equals that of the world origin.
            EXPECT_EQ(p.y, origin.y);
            const RwV3d n = readV3d(v + 12);
            if ((c.flags & rpWORLDNORMALS) != 0) {
                // Sector normals are signed bytes: 64 becomes 0.5 and -128 becomes -1. Division by
                // a power of two is exact in floating point, so the test can compare for equality.
                EXPECT_EQ(n.x, sector->normals[i].x / 128.0f);
                EXPECT_EQ(n.y, sector->normals[i].y / 128.0f);
                EXPECT_EQ(n.z, sector->normals[i].z / 128.0f);
            }
            const RwRGBA prelight = {v[24], v[25], v[26], v[27]};
            // Without prelight the slot is still filled, with opaque black, because it is part of
            // every layout.
            const RwRGBA expected = (c.flags & rpWORLDPRELIT) != 0 ? sector->preLitLum[i]
                                                                  : RwRGBA{0, 0, 0, 255};
            EXPECT_EQ(std::memcmp(&prelight, &expected, 4), 0) << i;
            if ((c.flags & rpWORLDTEXTURED) != 0) {
                RwTexCoords uv;
                std::memcpy(&uv, v + 28, sizeof uv);
                EXPECT_EQ(uv.u, sector->texCoords[i].u);
                EXPECT_EQ(uv.v, sector->texCoords[i].v);
            }
            if ((c.flags & rpWORLDCOLORED) != 0) {
                EXPECT_EQ(std::memcmp(v + 36, &sector->color[i], 4), 0) << i;
            }
        }
        // Each case begins an update with a world of its own, so the update has to end within the
        // loop.
        End();
    }
}

// Three frames: the first builds the block, the second must reuse it byte for byte, and the third
// must replace it because the mesh header's serial number no longer matches the one recorded in
// the block.
TEST_F(SectorInstanceTest, BlockIsKeptWhileItFitsAndRebuiltForANewMeshHeader) {
    RpWorld *world = Ground(rpWORLDNORMALS | rpWORLDTEXTURED);
    ASSERT_NE(world, nullptr);
    RpWorldSector *sector = kztest::SectorsOf(world)[0];
    // Looks straight down on the middle of the sector from 10 units up, so that all its triangles
    // are drawn and the counts below can be exact.
    PlaceCamera(Stored(world, 8, 10, 8), {0, -1, 0}, {0, 0, 1});
    Begin(world);
    InContext(RpWorldGetRenderPipeline(), [&] { RwRenderPipelineExecute(sector); });
    RwResEntry *entry = sector->repEntry;
    ASSERT_NE(entry, nullptr);
    // A copy of the whole entry, block header and indices included, so that any rewrite in the
    // second frame shows and not just one of vertices.
    std::vector<RwUInt8> first((RwUInt8 *)rwResEntryGetData(entry),
                               (RwUInt8 *)rwResEntryGetData(entry) + entry->size);
    const size_t triangles = kztest::RecordedTriangles();
    EXPECT_EQ(triangles, (size_t)sector->numPolygons);
    const RwUInt64 digest = kztest::DrawDigest();
    End();

    // A second frame allocates nothing: it draws the same with every
    // allocation failing.
    Begin(world);
    {
        // Begun after the camera update, so the failing allocator bears on the pipeline run alone.
        // An attempt to rebuild the block would leave nothing drawn.
        FailingAllocations failing;
        InContext(RpWorldGetRenderPipeline(), [&] { RwRenderPipelineExecute(sector); });
    }
    EXPECT_EQ(sector->repEntry, entry);
    EXPECT_EQ(std::memcmp(first.data(), rwResEntryGetData(entry), first.size()), 0);
    EXPECT_EQ(kztest::RecordedTriangles(), triangles);
    // The digest covers what was drawn, which the triangle count alone would not tell apart.
    EXPECT_EQ(kztest::DrawDigest(), digest);
    End();

    // A new mesh header: a new block from it.
    RpMeshHeader *header =
        kztest::ReadMeshHeader(false, {{{0, 2, 1}, 0}}, &world->matList, sector->numVertices);
    ASSERT_NE(header, nullptr);
    rpMeshDestroy(sector->mesh);
    sector->mesh = header;
    Begin(world);
    repEntry *block = Instance(sector);
    ASSERT_NE(block, nullptr);
    // The recorded serial number is what a later frame compares with the sector's header.
    EXPECT_EQ(block->serialNum, header->serialNumber);
    EXPECT_EQ(block->numTriangles, 1u);
    EXPECT_EQ(indicesOf(block), (std::vector<RwUInt16>{0, 2, 1}));
}

// A strip of n indices gives n - 2 triangles but not fewer than none, so the four meshes count 0,
// 0, 3 and 0.
TEST_F(SectorInstanceTest, StripMeshesTooShortForATriangleCountNone) {
    // Strip meshes of 0, 1 and 2 indices around one of 5: "total indices
    // - 2 x meshes" would count 8 - 8 = 0 triangles and the 5-strip's 3
    // would run past the block.
    RpWorld *world = Ground(rpWORLDNORMALS);
    ASSERT_NE(world, nullptr);
    RpWorldSector *sector = kztest::SectorsOf(world)[0];
    RpMeshHeader *header = kztest::ReadMeshHeader(
        true, {{{}, 0}, {{4}, 0}, {{0, 2, 1, 3, 4}, 0}, {{5, 6}, 0}}, &world->matList,
        sector->numVertices);
    ASSERT_NE(header, nullptr);
    rpMeshDestroy(sector->mesh);
    sector->mesh = header;
    PlaceCamera(Stored(world, 8, 10, 8), {0, -1, 0}, {0, 0, 1});
    Begin(world);
    repEntry *block = Instance(sector);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->numTriangles, 3u);
    // The strip 0 2 1 3 4 gives 0 2 1, then 2 1 3 with its first two swapped, then 1 3 4. The
    // short strips leave no trace between them.
    EXPECT_EQ(indicesOf(block), (std::vector<RwUInt16>{0, 2, 1, 1, 2, 3, 1, 3, 4}));
    // Clears the record so that the loop below sees the draws of the full pipeline run alone.
    kztest::RecordingDevice::Clear();
    InContext(RpWorldGetRenderPipeline(), [&] { RwRenderPipelineExecute(sector); });
    for (const kztest::RecordedDraw &draw : kztest::RecordingDevice::draws) {
        // Vertices 5 and 6 belong to the strip of two indices, so an index above 4 would mean that
        // a mesh was drawn from the wrong place in the block.
        for (RwUInt16 index : draw.indices) EXPECT_LE(index, 4);
    }
}

// Works like the sector fixture but through the atomic pipeline, whose stage returns a record of
// atomic and block instead of the resource entry.
class AtomicInstanceTest : public WorldPipeTest {
protected:
    // A triangle of three vertices in front of the camera, with normals,
    // texture coordinates and prelight; `targets` further morph targets,
    // target k moved by k along x and its normals turned toward +x.
    RpAtomic *Triangle(int targets = 0, RwUInt32 format = 0) {
        TestGeometry desc;
        desc.format = rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED | rpGEOMETRYPRELIT | format;
        desc.vertices = {TestVertex{{0, 0, 0}, {0, 0, -1}, {0, 0}, {10, 20, 30, 255}},
                         TestVertex{{1, 0, 0}, {0, 0, -1}, {1, 0}, {40, 50, 60, 255}},
                         TestVertex{{0, 1, 0}, {0, 0, -1}, {0, 1}, {70, 80, 90, 255}}};
        desc.triangles = {{0, 1, 2, 0}};
        for (int k = 1; k <= targets; k++) {
            std::vector<RwV3d> positions, normals;
            for (const TestVertex &v : desc.vertices) {
                // Each target is shifted by a whole number, so the x of an instanced vertex tells
                // which target or mixture it came from: vertex 1 reads 1 + k.
                positions.push_back({v.position.x + (RwReal)k, v.position.y, v.position.z});
                // Left at its full length on purpose: x equals k, so the normal names its target
                // just as the position does.
                normals.push_back({(RwReal)k, 0, -1});
            }
            desc.morphPositions.push_back(positions);
            desc.morphNormals.push_back(normals);
        }
        RpGeometry *geometry = kztest::MakeGeometry(desc);
        return geometry != nullptr ? MakeAtomic(geometry, {0, 0, 5}) : nullptr;
    }

    // Returns null when the stage gives up. Otherwise the record, the context and the atomic's
    // resource entry must all name the same block.
    repEntry *Instance(RpAtomic *atomic) {
        repEntry *block = nullptr;
        InContext(RpAtomicGetRenderPipeline(), [&] {
            void *data = _rpAtomicInstance(atomic);
            if (data == nullptr) return;
            const RpAtomicPipeData *pipeData = static_cast<const RpAtomicPipeData *>(data);
            EXPECT_EQ(pipeData->record.atomic, atomic);
            block = CurrentBlock();
            EXPECT_EQ(pipeData->block, block);
            EXPECT_EQ(rwResEntryGetData(atomic->repEntry), block);
        });
        return block;
    }

    // Writes the interpolator's fields directly, so that target numbers outside the list reach the
    // stage unfiltered. The scale of 1 makes the value a plain fraction.
    static void SetTargets(RpAtomic *atomic, RwInt32 start, RwInt32 end, RwReal value) {
        atomic->interpolator.startMorphTarget = (RwInt16)start;
        atomic->interpolator.endMorphTarget = (RwInt16)end;
        atomic->interpolator.value = value;
        atomic->interpolator.scale = 1.0f;
        atomic->interpolator.recipScale = 1.0f;
        // Without this flag the stage could keep the block it has, with the positions of the
        // earlier targets.
        atomic->interpolator.flags |= rpINTERPOLATORREINSTANCE;
    }
};

// Whether an ASSERT message reads exactly `text` after its source, line,
// type and function.
bool Asserted(const kztest::DebugCapture &capture, const std::string &text) {
    for (const kztest::CapturedMessage &m : capture.Messages()) {
        const std::string &t = m.text;
        // The message must end in a colon, a space and the text, so for "geom" its last six
        // characters are compared. The size test comes first because the unsigned subtraction
        // would wrap on a shorter message.
        if (m.type == rwDEBUGASSERT && t.size() >= text.size() + 2 &&
            t.compare(t.size() - text.size() - 2, std::string::npos, ": " + text) == 0) {
            return true;
        }
    }
    return false;
}

// Each case breaks one precondition and looks for the assertion that names it. Cases that take an
// array away from the geometry put it back afterwards, since the geometry is still to be destroyed
// with its arrays.
TEST_F(AtomicInstanceTest, StagesAssertInTheNamesOfTheirArgumentsAndArrays) {
    const struct {
        const char *text;
        std::function<void()> call;
    } cases[] = {
        {"geom",
         [this] {
             RpAtomic *atomic = Triangle();
             RpGeometry *geometry = atomic->geometry;
             atomic->geometry = nullptr;
             // Besides asserting, the stage must return null here rather than go on without a
             // geometry.
             EXPECT_EQ(_rpAtomicInstance(atomic), nullptr);
             atomic->geometry = geometry;
         }},
        {"vertexTexCoords",
         [this] {
             RpAtomic *atomic = Triangle();
             RwTexCoords *uv = atomic->geometry->texCoords;
             atomic->geometry->texCoords = nullptr;
             // The result is ignored, because this case is about the message and not about the
             // block.
             Instance(atomic);
             atomic->geometry->texCoords = uv;
         }},
        {"preLitLum",
         [this] {
             RpAtomic *atomic = Triangle();
             RwRGBA *prelight = atomic->geometry->preLightColors;
             atomic->geometry->preLightColors = nullptr;
             Instance(atomic);
             atomic->geometry->preLightColors = prelight;
         }},
        {"voidLight",
         [] {
             RwSurfaceProperties props = {1, 1, 1};
             _rpPipeApplyLight(nullptr, nullptr, nullptr, 1.0f, &props);
         }},
        {"(((const RwObject *)(voidLight))->type)==(3)",
         [] {
             RwSurfaceProperties props = {1, 1, 1};
             RpLight notALight = {};
             // A real object with the wrong type passes the null check, so the type check is the
             // one that reports.
             notALight.object.object.type = rwATOMIC;
             _rpPipeApplyLight(nullptr, &notALight, nullptr, 1.0f, &props);
         }},
        {"repEntry", [] { _rpPipeRender(nullptr); }},
        {"fpVertCB",
         [] {
             // An empty mesh that is not null gets past the mesh assertion and leaves the
             // callback's to fire.
             RpMesh mesh = {};
             _rpForAllVerticesInMesh(&mesh, nullptr, nullptr);
         }},
    };
    Begin();
    for (const auto &c : cases) {
        // A fresh capture for each case, so that a message from an earlier one cannot satisfy a
        // later one.
        kztest::DebugCapture capture;
        c.call();
        EXPECT_TRUE(Asserted(capture, c.text)) << c.text;
    }
}

// With three targets the valid numbers are 0 to 2. When either number is out of range the pair as
// a whole gives way to target 0, even if the other is valid.
TEST_F(AtomicInstanceTest, MorphTargetsOutsideTheListFallBackToTheFirst) {
    // Targets 0, 1, 2 lie at x offsets 0, 1, 2.
    RpAtomic *atomic = Triangle(2);
    ASSERT_NE(atomic, nullptr);
    struct Case {
        RwInt32 start, end;
        RwReal expectedX;  // of vertex 0
        RwReal expectedNormalX;
    };
    const Case cases[] = {
        {2, 2, 2.0f, 2.0f},    // equal: a copy of the start target
        {1, 1, 1.0f, 1.0f},
        {1, 3, 0.0f, 0.0f},    // end beyond the count: target 0
        {1, 300, 0.0f, 0.0f},
        {-1, 1, 0.0f, 0.0f},   // negative start: target 0, never before the array
        {-32768, -32768, 0.0f, 0.0f},
        {2, -2, 0.0f, 0.0f},   // negative end
    };
    Begin();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        // The value of 0.25 exposes a half-done fallback: for 1 to 3, replacing just the end by
        // target 0 would give 1 - 0.25 = 0.75 instead of the expected 0.
        SetTargets(atomic, c.start, c.end, 0.25f);
        repEntry *block = Instance(atomic);
        ASSERT_NE(block, nullptr);
        for (RwUInt32 i = 0; i < 3; i++) {
            const RwV3d p = readV3d(vertexOf(block, i));
            // Vertex 1 starts at x = 1 and the others at 0; the target's offset is added to that.
            EXPECT_EQ(p.x, (i == 1 ? 1.0f : 0.0f) + c.expectedX) << i;
            EXPECT_EQ(readV3d(vertexOf(block, i) + 12).x, c.expectedNormalX) << i;
        }
        // The request is used up by the fallback too, so the block is not refilled again every
        // frame.
        EXPECT_EQ(atomic->interpolator.flags & rpINTERPOLATORREINSTANCE, 0u);
    }
}

// Halfway from target 0 to target 2 the offset is 1, so the x values 0, 1, 0 become 1, 2, 1.
TEST_F(AtomicInstanceTest, InterpolatesPositionsAndNormalsBetweenTwoTargets) {
    RpAtomic *atomic = Triangle(2);
    ASSERT_NE(atomic, nullptr);
    Begin();
    SetTargets(atomic, 0, 2, 0.5f);
    repEntry *block = Instance(atomic);
    ASSERT_NE(block, nullptr);
    const RwReal xs[] = {1.0f, 2.0f, 1.0f};
    for (RwUInt32 i = 0; i < 3; i++) {
        const RwV3d p = readV3d(vertexOf(block, i));
        const RwV3d n = readV3d(vertexOf(block, i) + 12);
        EXPECT_FLOAT_EQ(p.x, xs[i]) << i;
        EXPECT_FLOAT_EQ(n.x, 1.0f) << i;
        // The normal (1, 0, -1) arrives as mixed, longer than one unit: instancing does not
        // normalize it.
        EXPECT_FLOAT_EQ(n.z, -1.0f) << i;
    }
    // The value counts in units of the scale.
    SetTargets(atomic, 2, 0, 1.0f);
    // Set after SetTargets, which puts both scale fields back to 1. The value 1 times 0.25 is a
    // quarter of the way from target 2 to target 0: 2 - 0.5 = 1.5.
    atomic->interpolator.scale = 4.0f;
    atomic->interpolator.recipScale = 0.25f;
    block = Instance(atomic);
    ASSERT_NE(block, nullptr);
    EXPECT_FLOAT_EQ(readV3d(vertexOf(block, 0)).x, 1.5f);
}

// A lock names what was changed, and the refill follows that and not the data: positions and
// prelight altered without their flags must not reach the block.
TEST_F(AtomicInstanceTest, TextureCoordinateLockRefillsOnlyTheTextureCoordinates) {
    RpAtomic *atomic = Triangle();
    ASSERT_NE(atomic, nullptr);
    Begin();
    repEntry *block = Instance(atomic);
    ASSERT_NE(block, nullptr);
    RwResEntry *entry = atomic->repEntry;
    // The whole entry is kept, so the comparison below covers the block's header and indices as
    // well as its vertices.
    std::vector<RwUInt8> before((RwUInt8 *)rwResEntryGetData(entry),
                                (RwUInt8 *)rwResEntryGetData(entry) + entry->size);

    // New texture coordinates under the lock; new positions and prelight
    // without telling.
    RpGeometry *geometry = atomic->geometry;
    RpGeometryLock(geometry, rpGEOMETRYLOCKTEXCOORDS);
    for (RwInt32 i = 0; i < 3; i++) geometry->texCoords[i] = {0.5f + (RwReal)i, 0.25f};
    geometry->morphTarget[0].verts[0].x = 9.0f;
    geometry->preLightColors[1] = {1, 2, 3, 4};
    RpGeometryUnlock(geometry);
    // Unlocking leaves the flag standing as a message to the next instancing, which clears it once
    // the block is refilled.
    ASSERT_EQ(geometry->lockFlags & rpGEOMETRYLOCKTEXCOORDS, rpGEOMETRYLOCKTEXCOORDS);

    // The same block in the same entry: a partial refill writes in place and does not allocate
    // anew.
    ASSERT_EQ(Instance(atomic), block);
    EXPECT_EQ(atomic->repEntry, entry);
    EXPECT_EQ(geometry->lockFlags, 0);
    const RwUInt8 *after = static_cast<const RwUInt8 *>(rwResEntryGetData(entry));
    // The vertices start some way into the entry's data, so byte positions have to be taken
    // relative to them before the stride applies.
    const size_t vertexStart = (size_t)(block->vertices - after);
    for (size_t b = 0; b < before.size(); b++) {
        // Bytes 28 to 35 of each vertex hold its texture coordinates; with a stride of 36, these
        // are bytes 64 to 71 after vertexStart for vertex 1.
        const bool uvByte = b >= vertexStart && b < vertexStart + 3 * block->stride &&
                            (b - vertexStart) % block->stride >= 28 &&
                            (b - vertexStart) % block->stride < 36;
        if (!uvByte) {
            EXPECT_EQ(after[b], before[b]) << "byte " << b;
        }
    }
    for (RwUInt32 i = 0; i < 3; i++) {
        RwTexCoords uv;
        std::memcpy(&uv, vertexOf(block, i) + 28, sizeof uv);
        EXPECT_EQ(uv.u, 0.5f + (RwReal)i);
        EXPECT_EQ(uv.v, 0.25f);
    }
}

// An atomic's vertices stay in object space, so its block needs a matrix that joins the frame's
// world matrix and the view matrix, in that order.
TEST_F(AtomicInstanceTest, BlockMatrixTakesObjectSpaceToTheCamera) {
    RpAtomic *atomic = Triangle();
    ASSERT_NE(atomic, nullptr);
    RwFrame *frame = RpAtomicGetFrame(atomic);
    const RwV3d axis = {0, 1, 0};
    // Applied before the frame's present transform, the rotation turns the atomic in place and
    // leaves it 5 units along z.
    RwFrameRotate(frame, &axis, 30.0f, rwCOMBINEOPBEFORE);
    PlaceCamera({1, 2, -3}, {0, 0, 1}, {0, 1, 0});
    Begin();
    repEntry *block = Instance(atomic);
    ASSERT_NE(block, nullptr);
    // Sharing the view matrix, as sector blocks do, would leave out the frame's rotation and
    // position.
    ASSERT_NE(block->cameraMatrix, &camera_->viewMatrix);
    const RwV3d point = {0.5f, -2.0f, 3.0f};
    RwV3d throughBlock, throughWorld;
    RwV3dTransformPoints(&throughBlock, &point, 1, block->cameraMatrix);
    RwV3dTransformPoints(&throughWorld, &point, 1, RwFrameGetLTM(frame));
    RwV3dTransformPoints(&throughWorld, &throughWorld, 1, &camera_->viewMatrix);
    // The two routes round differently, one joining the matrices first and the other moving the
    // point twice, so the results are compared within a tolerance.
    EXPECT_NEAR(throughBlock.x, throughWorld.x, 1e-5f);
    EXPECT_NEAR(throughBlock.y, throughWorld.y, 1e-5f);
    EXPECT_NEAR(throughBlock.z, throughWorld.z, 1e-5f);
}

// The format has normals but no prelight, yet bytes 24 to 27 must be filled: with zero colour for
// lighting to add to, and with alpha 255, since zero would make the vertices transparent.
TEST_F(AtomicInstanceTest, MissingPrelightIsOpaqueBlack) {
    TestGeometry desc;
    desc.format = rpGEOMETRYNORMALS;
    desc.vertices = {TestVertex{{0, 0, 0}}, TestVertex{{1, 0, 0}}, TestVertex{{0, 1, 0}}};
    desc.triangles = {{0, 1, 2, 0}};
    RpGeometry *geometry = kztest::MakeGeometry(desc);
    ASSERT_NE(geometry, nullptr);
    RpAtomic *atomic = MakeAtomic(geometry, {0, 0, 5});
    Begin();
    repEntry *block = Instance(atomic);
    ASSERT_NE(block, nullptr);
    for (RwUInt32 i = 0; i < 3; i++) {
        const RwUInt8 *v = vertexOf(block, i);
        EXPECT_EQ((std::vector<RwUInt8>{v[24], v[25], v[26], v[27]}),
                  (std::vector<RwUInt8>{0, 0, 0, 255}));
    }
}

// The failure is provoked in a nested context, because the first instancing has to succeed for the
// block to exist and for the outer vertices to take up the pipe.
TEST_F(AtomicInstanceTest, PipeThatCannotGrowDrawsNothing) {
    RpAtomic *atomic = Triangle();
    ASSERT_NE(atomic, nullptr);
    Begin();
    // The block is made and the pipe grown for one context; a nested one
    // starts after those vertices and needs more room, which cannot be had.
    InContext(RpAtomicGetRenderPipeline(), [&] {
        ASSERT_NE(_rpAtomicInstance(atomic), nullptr);
        const RwInt32 capacity = _rwPipeState.capacity;
        InContext(RpAtomicGetRenderPipeline(), [&] {
            FailingAllocations failing;
            // The block itself is ready from the outer context, so what fails here is the growth
            // of the pipe. The stage must then record no block, or later stages would work on
            // vertices that have no room.
            EXPECT_EQ(_rpAtomicInstance(atomic), nullptr);
            EXPECT_EQ(CurrentBlock(), nullptr);
            // Running out of room skips the atomic but is not reported as a pipeline failure.
            EXPECT_EQ(RwRenderPipelineExecute(atomic), atomic);
        });
        // A failed growth must leave the pipe at its old size, since the outer context still has
        // its vertices there.
        EXPECT_EQ(_rwPipeState.capacity, capacity);
    });
    EXPECT_TRUE(kztest::RecordingDevice::draws.empty());
}

// Here the very first instancing fails, before there is a block to reuse, unlike the nested case
// above.
TEST_F(AtomicInstanceTest, ArenaWithoutRoomDrawsNothing) {
    RpAtomic *atomic = Triangle();
    ASSERT_NE(atomic, nullptr);
    Begin();
    {
        // The inner scope ends the failures before the checks, so the rest of the test and its
        // teardown have a working allocator.
        FailingAllocations failing;
        InContext(RpAtomicGetRenderPipeline(), [&] {
            EXPECT_EQ(_rpAtomicInstance(atomic), nullptr);
            // Run as well as the bare stage, to show that the stages after it cope with having no
            // block.
            RwRenderPipelineExecute(atomic);
        });
    }
    // No half-made entry stays on the atomic, so a later frame can start afresh.
    EXPECT_EQ(atomic->repEntry, nullptr);
    EXPECT_TRUE(kztest::RecordingDevice::draws.empty());
}

}  // namespace
