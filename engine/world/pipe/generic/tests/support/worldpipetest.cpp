/*
 * Builds the scenes that the world pipe tests draw and sums up what was drawn. MakeGeometry,
 * MakeGround and ReadMeshHeader turn plain descriptions into engine objects, while WorldPipeTest
 * starts the engine, sets up one camera and a recording device, and lists the objects that
 * TearDown has to destroy. A test calls Begin, draws, and then reads the recording, directly or
 * through RecordedTriangles and DrawDigest. Begin clears that shared recording, so results have to
 * be read before the next call. FailingAllocations swaps the engine's allocators for as long as it
 * lives.
 */
#include "worldpipetest.h"

#include <cmath>
#include <cstring>

namespace kztest {

// The vertices fill morph target 0, and each morphPositions entry adds one more target. Such an
// entry needs a position for every vertex, and a triangle's material has to be an index into
// desc.materials. The caller owns the returned geometry.
RpGeometry *MakeGeometry(const TestGeometry &desc) {
    RpGeometry *geometry = RpGeometryCreate((RwInt32)desc.vertices.size(),
                                            (RwInt32)desc.triangles.size(), desc.format);
    if (geometry == nullptr) return nullptr;
    RpMorphTarget *target = RpGeometryGetMorphTarget(geometry, 0);
    for (size_t i = 0; i < desc.vertices.size(); i++) {
        const TestVertex &v = desc.vertices[i];
        target->verts[i] = v.position;
        if (target->normals != nullptr) target->normals[i] = v.normal;
        if (geometry->texCoords != nullptr) geometry->texCoords[i] = v.uv;
        if (geometry->preLightColors != nullptr) geometry->preLightColors[i] = v.prelight;
        if (geometry->vertexColors != nullptr) geometry->vertexColors[i] = v.colour;
    }
    for (size_t t = 0; t < desc.morphPositions.size(); t++) {
        RwInt32 index = RpGeometryAddMorphTarget(geometry);
        if (index < 0) {
            RpGeometryDestroy(geometry);
            return nullptr;
        }
        RpMorphTarget *extra = RpGeometryGetMorphTarget(geometry, index);
        for (size_t i = 0; i < desc.vertices.size(); i++) {
            extra->verts[i] = desc.morphPositions[t][i];
            if (extra->normals != nullptr && t < desc.morphNormals.size()) {
                extra->normals[i] = desc.morphNormals[t][i];
            }
        }
    }
    std::vector<RpMaterial *> materials;
    for (size_t m = 0; m < desc.materials.size(); m++) {
        RpMaterial *material = RpMaterialCreate();
        RpMaterialSetColor(material, &desc.materials[m]);
        if (m < desc.textures.size() && desc.textures[m] != nullptr) {
            RpMaterialSetTexture(material, desc.textures[m]);
        }
        materials.push_back(material);
    }
    RpTriangle *triangles = RpGeometryGetTriangles(geometry);
    for (size_t t = 0; t < desc.triangles.size(); t++) {
        const TestTriangle &tri = desc.triangles[t];
        RpGeometryTriangleSetVertexIndices(geometry, &triangles[t], tri.a, tri.b, tri.c);
        RpGeometryTriangleSetMaterial(geometry, &triangles[t], materials[tri.material]);
    }
    // Drops the creation references. A material set on a triangle is held by the geometry's
    // material list; one that no triangle uses is freed here.
    for (RpMaterial *material : materials) RpMaterialDestroy(material);
    // Unlocking builds the meshes from the triangles, so indices and materials have to be in place
    // first.
    if (RpGeometryUnlock(geometry) == nullptr) {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

// `materials` must not be empty, since its size is the divisor in the choice below. Each quad has
// four vertices of its own: size 64 and quad 8 give n = 8, 256 vertices and 128 triangles.
RpWorld *MakeGround(RwReal size, RwReal quad, const RwInt32 cells[3], RwUInt32 flags,
                    const std::vector<RpMaterial *> &materials) {
    std::vector<RtWorldBuildVertex> vertices;
    std::vector<RtWorldBuildTriangle> triangles;
    const RwInt32 n = (RwInt32)(size / quad);
    for (RwInt32 z = 0; z < n; z++) {
        for (RwInt32 x = 0; x < n; x++) {
            const RwInt32 first = (RwInt32)vertices.size();
            for (RwInt32 corner = 0; corner < 4; corner++) {
                RtWorldBuildVertex v = {};
                // Bit 0 of the corner steps in x and bit 1 in z, so corners 0 to 3 are (0, 0), (1,
                // 0), (0, 1) and (1, 1).
                const RwReal px = (RwReal)(x + (corner & 1)) * quad;
                const RwReal pz = (RwReal)(z + (corner >> 1)) * quad;
                v.position = {px, 0.0f, pz};
                v.normal = {0.0f, 1.0f, 0.0f};
                v.texCoords = {px / 4.0f, pz / 4.0f};
                // The casts wrap: x = 7 gives 259, stored as 3. Alpha is 255 in even columns and
                // 254, just below opaque, in odd ones.
                v.color = {(RwUInt8)(x * 37), (RwUInt8)(z * 53), 200, (RwUInt8)(255 - (x & 1))};
                v.preLitLum = {(RwUInt8)(100 + x), (RwUInt8)(120 + z), 140, 255};
                vertices.push_back(v);
            }
            // Materials run along diagonals; two of them make a checkerboard.
            const RwInt32 m = (x + z) % (RwInt32)materials.size();
            // Both triangles face up (+y): counter-clockwise seen from above.
            triangles.push_back({{first, first + 2, first + 1}, m});
            triangles.push_back({{first + 1, first + 2, first + 3}, m});
        }
    }
    RtWorldBuildDesc desc = {};
    desc.box = RwBBox{{size, 1.0f, size}, {0.0f, -1.0f, 0.0f}};
    desc.cells[0] = cells[0];
    desc.cells[1] = cells[1];
    desc.cells[2] = cells[2];
    desc.flags = flags;
    desc.vertices = vertices.data();
    desc.numVertices = (RwInt32)vertices.size();
    desc.triangles = triangles.data();
    desc.numTriangles = (RwInt32)triangles.size();
    desc.materials = materials.data();
    desc.numMaterials = (RwInt32)materials.size();
    return RtWorldBuildCreate(&desc);
}

namespace {

RpWorldSector *collectSector(RpWorldSector *sector, void *data) {
    static_cast<std::vector<RpWorldSector *> *>(data)->push_back(sector);
    // Returning the sector lets the walk go on; null would end it.
    return sector;
}

}  // namespace

std::vector<RpWorldSector *> SectorsOf(RpWorld *world) {
    std::vector<RpWorldSector *> sectors;
    RpWorldForAllWorldSectors(world, collectSector, &sectors);
    return sectors;
}

namespace {

void appendWord(std::vector<RwUInt8> &bytes, RwInt32 value) {
    // Lowest byte first: 258 becomes 02 01 00 00. The unsigned cast keeps the shift of a negative
    // value well defined.
    for (int i = 0; i < 4; i++) bytes.push_back((RwUInt8)((RwUInt32)value >> (8 * i)));
}

}  // namespace

// Writes the meshes to memory and has rpMeshRead build the header from them: strip flag, mesh
// count and total index count, then for each mesh its index count, material index and indices,
// four bytes apiece. One mesh of five indices takes 12 + 8 + 20 = 40 bytes.
RpMeshHeader *ReadMeshHeader(bool strips, const std::vector<TestMesh> &meshes,
                             const RpMaterialList *matList, RwInt32 numVertices) {
    std::vector<RwUInt8> bytes;
    RwInt32 total = 0;
    for (const TestMesh &mesh : meshes) total += (RwInt32)mesh.indices.size();
    appendWord(bytes, strips ? 1 : 0);
    appendWord(bytes, (RwInt32)meshes.size());
    appendWord(bytes, total);
    for (const TestMesh &mesh : meshes) {
        appendWord(bytes, (RwInt32)mesh.indices.size());
        appendWord(bytes, mesh.matIndex);
        for (RwUInt16 index : mesh.indices) appendWord(bytes, index);
    }
    RwMemoryBlock block = {bytes.data(), (RwUInt32)bytes.size()};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
    if (stream == nullptr) return nullptr;
    static const int owner = 0;
    RpMeshHeader *header = rpMeshRead(stream, (RwInt32)bytes.size(), &owner, matList, numVertices);
    RwStreamClose(stream, nullptr);
    return header;
}

namespace {

void *failMalloc(size_t) { return nullptr; }
void *failRealloc(void *, size_t) { return nullptr; }
void *failCalloc(size_t, size_t) { return nullptr; }

}  // namespace

// The copy in saved_ is taken before the three functions are replaced. The free function stays as
// it was, so memory can still be released meanwhile.
FailingAllocations::FailingAllocations() : saved_(RWSRCGLOBAL(memoryInterface)) {
    RwOsMemoryInterface &memory = RWSRCGLOBAL(memoryInterface);
    memory.rwmalloc = failMalloc;
    memory.rwrealloc = failRealloc;
    memory.rwcalloc = failCalloc;
}

FailingAllocations::~FailingAllocations() { RWSRCGLOBAL(memoryInterface) = saved_; }

namespace {

// One FNV-1a pass over the bytes, carried on from the hash passed in, so a chain of calls depends
// on their order.
void mix(RwUInt64 &hash, const void *data, size_t size) {
    const RwUInt8 *bytes = static_cast<const RwUInt8 *>(data);
    for (size_t i = 0; i < size; i++) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
}

}  // namespace

RwUInt64 DrawDigest(void) {
    RwUInt64 hash = 14695981039346656037ull;
    for (const RecordedDraw &draw : RecordingDevice::draws) {
        mix(hash, &draw.primType, sizeof draw.primType);
        for (RwUInt16 index : draw.indices) {
            mix(hash, &index, sizeof index);
            if (index >= draw.vertices.size()) continue;
            const RwIm2DVertex &v = draw.vertices[index];
            // Copying the fields into arrays keeps the rest of the vertex out of the hash. Reals
            // count by their bits, so 0.0 and -0.0 give different digests.
            const RwReal reals[] = {v.x, v.y, v.z, v.recipZ, v.u, v.v};
            mix(hash, reals, sizeof reals);
            const RwUInt32 colours[] = {v.emissiveColor, v.specularColor};
            mix(hash, colours, sizeof colours);
        }
    }
    return hash;
}

size_t RecordedTriangles(void) {
    size_t count = 0;
    for (const RecordedDraw &draw : RecordingDevice::draws) {
        if (draw.primType == rwIMPRIMTRILIST) count += draw.indices.size() / 3;
    }
    return count;
}

void WorldPipeTest::SetUp() {
    ASSERT_TRUE(engine_.Init());
    ASSERT_TRUE(RpWorldPluginAttach());
    ASSERT_TRUE(engine_.Open());
    ASSERT_TRUE(engine_.Start());
    cameraFrame_ = RwFrameCreate();
    raster_ = RwRasterCreate(64, 48, 0, rwRASTERTYPECAMERA);
    camera_ = RwCameraCreate();
    ASSERT_TRUE(cameraFrame_ != nullptr && raster_ != nullptr && camera_ != nullptr);
    RwCameraSetFrame(camera_, cameraFrame_);
    RwCameraSetRaster(camera_, raster_);
    RwCameraSetNearClipPlane(camera_, 0.5f);
    RwCameraSetFarClipPlane(camera_, 500.0f);
    RwCameraSetFogDistance(camera_, 400.0f);
    device_ = new RecordingDevice();
}

void WorldPipeTest::TearDown() {
    End();
    delete device_;
    for (RpAtomic *atomic : atomics_) {
        RpWorld *world = RpAtomicGetWorld(atomic);
        if (world != nullptr) RpWorldRemoveAtomic(world, atomic);
        // Fetched before the atomic goes, because it cannot be asked for its frame afterwards.
        RwFrame *frame = RpAtomicGetFrame(atomic);
        RpAtomicDestroy(atomic);
        if (frame != nullptr) RwFrameDestroy(frame);
    }
    for (RpLight *light : lights_) {
        RpWorld *world = RpLightGetWorld(light);
        if (world != nullptr) RpWorldRemoveLight(world, light);
        RwFrame *frame = RpLightGetFrame(light);
        RpLightDestroy(light);
        if (frame != nullptr) RwFrameDestroy(frame);
    }
    // The camera leaves its world before the worlds are destroyed, and the engine goes down last,
    // after the objects made in it.
    if (cameraWorld_ != nullptr) RpWorldRemoveCamera(cameraWorld_, camera_);
    for (RpWorld *world : worlds_) RpWorldDestroy(world);
    if (camera_ != nullptr) RwCameraDestroy(camera_);
    if (raster_ != nullptr) RwRasterDestroy(raster_);
    if (cameraFrame_ != nullptr) RwFrameDestroy(cameraFrame_);
    engine_.Down();
}

void WorldPipeTest::Begin(RpWorld *world) {
    End();
    if (world != cameraWorld_) {
        if (cameraWorld_ != nullptr) RpWorldRemoveCamera(cameraWorld_, camera_);
        cameraWorld_ = world;
        if (world != nullptr) RpWorldAddCamera(world, camera_);
    }
    ASSERT_EQ(RwCameraBeginUpdate(camera_), camera_);
    // Cleared after the update has begun, so states set by the start of the update are not
    // recorded.
    RecordingDevice::Clear();
}

// Does nothing outside a camera update, so Begin() and TearDown() can call it unconditionally.
void WorldPipeTest::End() {
    if (RwCameraGetCurrentCamera() != nullptr) RwCameraEndUpdate(RwCameraGetCurrentCamera());
}

namespace {

// `at` and `up` have to be unit vectors at right angles, since just `right` is computed: up (0, 1,
// 0) x at (0, 0, 1) = (1, 0, 0). The matrix fields are written directly, so the two update calls
// must follow to tell the engine of the change.
void placeFrame(RwFrame *frame, const RwV3d &position, const RwV3d &at, const RwV3d &up) {
    RwMatrix *matrix = RwFrameGetMatrix(frame);
    RwV3dCrossProduct(&matrix->right, &up, &at);
    matrix->up = up;
    matrix->at = at;
    matrix->pos = position;
    RwMatrixUpdate(matrix);
    RwFrameUpdateObjects(frame);
}

}  // namespace

void WorldPipeTest::PlaceCamera(const RwV3d &position, const RwV3d &at, const RwV3d &up) {
    placeFrame(cameraFrame_, position, at, up);
}

RpAtomic *WorldPipeTest::MakeAtomic(RpGeometry *geometry, const RwV3d &position) {
    RpAtomic *atomic = RpAtomicCreate();
    RwFrame *frame = RwFrameCreate();
    if (atomic == nullptr || frame == nullptr) return nullptr;
    atomics_.push_back(atomic);
    RpAtomicSetFrame(atomic, frame);
    RpAtomicSetGeometry(atomic, geometry, 0);
    // The atomic now holds the geometry, so the caller's reference is dropped and the caller must
    // not destroy it again.
    RpGeometryDestroy(geometry);
    placeFrame(frame, position, {0, 0, 1}, {0, 1, 0});
    return atomic;
}

RpLight *WorldPipeTest::MakeLight(RwInt32 type, const RwRGBAReal &colour, const RwV3d &position,
                                  const RwV3d &at) {
    RpLight *light = RpLightCreate(type);
    RwFrame *frame = RwFrameCreate();
    if (light == nullptr || frame == nullptr) return nullptr;
    lights_.push_back(light);
    RpLightSetColor(light, &colour);
    RpLightSetFrame(light, frame);
    // Any unit vector at right angles to `at` serves as up.
    RwV3d up = std::fabs(at.y) < 0.9f ? RwV3d{0, 1, 0} : RwV3d{1, 0, 0};
    RwV3d right;
    RwV3dCrossProduct(&right, &up, &at);
    _rwV3dNormalize(&right, &right);
    // Squares `up` with `at`, which must be a unit vector. For at (0, -1, 0) the start is (1, 0,
    // 0), right becomes (0, 0, -1) and up is (1, 0, 0) again. Starting from the y axis there would
    // give a zero cross product.
    RwV3dCrossProduct(&up, &at, &right);
    placeFrame(frame, position, at, up);
    return light;
}

}  // namespace kztest
