/*
 * Builds grid worlds of one triangle per cell and runs tests in them with the atomic and sector
 * pipelines' instance and light stages replaced by recorders. The recorders write to one log for
 * the whole file, which SetUp empties and Log hands out. What the fixture makes is listed by kind
 * and destroyed in TearDown, so a test that destroys such an object itself has to call Forget for
 * it. The sector collectors all use one callback and return sectors in the order of the walk.
 */
#include "worldobjtest.h"

#include <algorithm>

namespace kztest {

namespace {

// File-wide because the stages are plain functions that know no fixture. It holds bare pointers,
// which do not keep the logged objects alive.
WorldPipeLog pipeLog;

void *countAtomicInstance(void *object) {
    // One record serves all atomics and is overwritten by each call. Lights are therefore logged
    // under the right atomic only while they are applied before the next atomic is instanced.
    static RpAtomicPipeRecord record;
    record.atomic = (RpAtomic *)object;
    pipeLog.atomics.push_back(record.atomic);
    return &record;
}

void *countSectorInstance(void *object) {
    RpWorldSector *sector = (RpWorldSector *)object;
    pipeLog.sectors.push_back(sector);
    // Every call is logged, but the entry is allocated once and then reused. It has no data of its
    // own and serves to lead back to the sector as its owner.
    if (sector->repEntry == nullptr) {
        RwResourcesAllocateResEntry(sector, &sector->repEntry, 0, nullptr);
    }
    return sector->repEntry;
}

void recordAtomicApply(void *data, const RpLight *light, const RwMatrix *inverseLTM, RwReal,
                       const RwSurfaceProperties *) {
    // The data is what the instance stage returned, here the shared record. Of the matrix only its
    // presence is kept, since the pointer may not outlive the call.
    pipeLog.lights.push_back({((RpAtomicPipeRecord *)data)->atomic, light, inverseLTM != nullptr});
}

void recordSectorApply(void *data, const RpLight *light, const RwMatrix *inverseLTM, RwReal,
                       const RwSurfaceProperties *) {
    // For sectors the data is the resource entry, whose owner is the sector it was allocated for.
    pipeLog.lights.push_back({((RwResEntry *)data)->owner, light, inverseLTM != nullptr});
}

RwPipeApplyLightFn asApplyStage(RpLightApplyFn apply) {
    // The slot has another function type, so the stage must be cast back to RpLightApplyFn before
    // it is called; a call through the slot's own type would be undefined.
    return reinterpret_cast<RwPipeApplyLightFn>(reinterpret_cast<void (*)(void)>(apply));
}

RpWorldSector *collectSector(RpWorldSector *sector, void *data) {
    ((std::vector<RpWorldSector *> *)data)->push_back(sector);
    // Returning the sector keeps the walk going.
    return sector;
}

// Compares addresses without following them, so the object may already be destroyed. A value that
// is not in the list changes nothing.
template <typename Vector>
void eraseValue(Vector &items, void *object) {
    items.erase(std::remove(items.begin(), items.end(), object), items.end());
}

}  // namespace

RpWorld *MakeGridWorld(const RwV3d &lower, const RwV3d &upper, const RwInt32 cells[3],
                       RwUInt32 flags) {
    std::vector<RtWorldBuildVertex> vertices;
    std::vector<RtWorldBuildTriangle> triangles;
    // Each cell count must be at least 1, as it divides here. For x from 0 to 4 in two cells the
    // size is 2.
    const RwV3d size = {(upper.x - lower.x) / (RwReal)cells[0], (upper.y - lower.y) / (RwReal)cells[1],
                        (upper.z - lower.z) / (RwReal)cells[2]};
    for (RwInt32 z = 0; z < cells[2]; ++z) {
        for (RwInt32 y = 0; y < cells[1]; ++y) {
            for (RwInt32 x = 0; x < cells[0]; ++x) {
                const RwV3d centre = {lower.x + size.x * ((RwReal)x + 0.5f),
                                      lower.y + size.y * ((RwReal)y + 0.5f),
                                      lower.z + size.z * ((RwReal)z + 0.5f)};
                // Cells share no vertices, so the n-th cell made, x running fastest and z slowest,
                // starts at vertex 3 * n.
                const RwInt32 first = (RwInt32)vertices.size();
                // Fractions of a cell around its centre. With size 2 and centre x = 3 the corners
                // lie at x = 2.5, 3.5 and 3, clear of the cell's borders, so each triangle belongs
                // to one cell alone.
                const RwReal offsets[3][2] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {0.0f, 0.25f}};
                for (int corner = 0; corner < 3; ++corner) {
                    RtWorldBuildVertex vertex = {};
                    vertex.position = {centre.x + size.x * offsets[corner][0], centre.y,
                                       centre.z + size.z * offsets[corner][1]};
                    vertex.normal = {0.0f, 1.0f, 0.0f};
                    vertex.texCoords = {(RwReal)corner * 0.5f, (RwReal)x};
                    // The colour names the cell, so a test can tell from a vertex where it came
                    // from. It does so up to index 255, where the bytes wrap.
                    vertex.color = {(RwUInt8)x, (RwUInt8)y, (RwUInt8)z, 255};
                    vertex.preLitLum = {10, 20, 30, 255};
                    vertices.push_back(vertex);
                }
                // Materials alternate like a chessboard: cells that share a face differ, (1, 0, 0)
                // having material 1 and (1, 1, 0) material 0.
                triangles.push_back({{first, first + 1, first + 2}, (x + y + z) % 2});
            }
        }
    }
    RpMaterial *materials[2] = {RpMaterialCreate(), RpMaterialCreate()};
    RtWorldBuildDesc desc = {};
    // The upper corner comes first in RwBBox.
    desc.box = RwBBox{upper, lower};
    desc.cells[0] = cells[0];
    desc.cells[1] = cells[1];
    desc.cells[2] = cells[2];
    desc.flags = flags;
    desc.vertices = vertices.data();
    desc.numVertices = (RwInt32)vertices.size();
    desc.triangles = triangles.data();
    desc.numTriangles = (RwInt32)triangles.size();
    desc.materials = materials;
    desc.numMaterials = 2;
    RpWorld *world = RtWorldBuildCreate(&desc);
    // The builder's references go whether or not the world was made; a finished world holds its
    // own.
    RpMaterialDestroy(materials[0]);
    RpMaterialDestroy(materials[1]);
    return world;
}

std::vector<RpWorldSector *> WorldSectors(RpWorld *world) {
    std::vector<RpWorldSector *> sectors;
    RpWorldForAllWorldSectors(world, collectSector, &sectors);
    return sectors;
}

std::vector<RpWorldSector *> TiedSectors(RpAtomic *atomic) {
    std::vector<RpWorldSector *> sectors;
    RpAtomicForAllWorldSectors(atomic, collectSector, &sectors);
    return sectors;
}

std::vector<RpWorldSector *> TiedSectors(RpLight *light) {
    std::vector<RpWorldSector *> sectors;
    RpLightForAllWorldSectors(light, collectSector, &sectors);
    return sectors;
}

std::vector<RpWorldSector *> FrustumSectors(RwCamera *camera) {
    std::vector<RpWorldSector *> sectors;
    RwCameraForAllSectorsInFrustum(camera, collectSector, &sectors);
    return sectors;
}

bool WorldObjTest::RegisterPlugins() { return RpWorldPluginAttach() != FALSE; }

void WorldObjTest::SetUp() {
    // The engine has to be up before the default pipelines can be fetched.
    SceneTest::SetUp();
    // A fresh log drops pointers to objects of the previous test.
    pipeLog = WorldPipeLog();
    RwRenderPipeline *atomicPipe = RpAtomicGetRenderPipeline();
    RwRenderPipeline *sectorPipe = RpWorldGetRenderPipeline();
    ASSERT_NE(atomicPipe, nullptr);
    ASSERT_NE(sectorPipe, nullptr);
    // Only the instance and light stages are replaced; the pipelines keep their other stages.
    atomicPipe->fpInstance = countAtomicInstance;
    atomicPipe->fpApplyLight = asApplyStage(recordAtomicApply);
    sectorPipe->fpInstance = countSectorInstance;
    sectorPipe->fpApplyLight = asApplyStage(recordSectorApply);
}

void WorldObjTest::TearDown() {
    for (RpClump *clump : clumps_) RpClumpDestroy(clump);
    for (RwCamera *camera : cameras_) {
        // Frame and raster are read before the camera goes, because destroying it frees neither
        // and loses the way to them.
        RwFrame *frame = RwCameraGetFrame(camera);
        RwRaster *raster = RwCameraGetRaster(camera);
        RwCameraDestroy(camera);
        if (frame != nullptr) RwFrameDestroy(frame);
        if (raster != nullptr) RwRasterDestroy(raster);
    }
    for (RpLight *light : lights_) {
        RwFrame *frame = RpLightGetFrame(light);
        RpLightDestroy(light);
        if (frame != nullptr) RwFrameDestroy(frame);
    }
    // Worlds go after the objects that may still be in them, and the engine after everything,
    // since each destroy call needs it running.
    for (RpWorld *world : worlds_) RpWorldDestroy(world);
    SceneTest::TearDown();
}

WorldPipeLog &WorldObjTest::Log() { return pipeLog; }

RwV3d WorldObjTest::Stored(const RpWorld *world, RwReal x, RwReal y, RwReal z) {
    return RwV3d{x + world->worldOrigin.x, y + world->worldOrigin.y, z + world->worldOrigin.z};
}

RpWorld *WorldObjTest::Grid(const RwV3d &lower, const RwV3d &upper, const RwInt32 cells[3],
                            RwUInt32 flags) {
    RpWorld *world = MakeGridWorld(lower, upper, cells, flags);
    // A failed build is not listed, so TearDown meets no null world.
    if (world != nullptr) worlds_.push_back(world);
    return world;
}

RpClump *WorldObjTest::MakeSphere(RpWorld *world, const RwV3d &position, RwReal radius) {
    RpClump *clump = RpClumpCreateSpace(&position, radius);
    if (clump == nullptr) return nullptr;
    clumps_.push_back(clump);
    RpGeometry *geometry = AtomicOf(clump)->geometry;
    // The light flag is added to those the geometry has; setting it alone would drop the rest.
    RpGeometrySetFlags(geometry, geometry->object.flags | rpGEOMETRYLIGHT);
    if (world != nullptr) RpWorldAddClump(world, clump);
    return clump;
}

RpAtomic *WorldObjTest::AtomicOf(RpClump *clump) {
    // The clump must hold an atomic: the link of an empty list leads back to the list itself,
    // which is no atomic.
    return rwLLLinkGetData(clump->atomicList.link.next, RpAtomic, inClumpLink);
}

RwCamera *WorldObjTest::MakeCamera(RpWorld *world, const RwV3d &position, const RwV3d &at,
                                   const RwV3d &up, RwReal farClip) {
    RwCamera *camera = RwCameraCreate();
    RwFrame *frame = RwFrameCreate();
    RwRaster *raster = RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA);
    if (camera == nullptr || frame == nullptr || raster == nullptr) return nullptr;
    cameras_.push_back(camera);
    RwMatrix *matrix = RwFrameGetMatrix(frame);
    // With up = (0, 1, 0) and at = (0, 0, 1) this gives right = (1, 0, 0). The axes are stored as
    // given, so up and at must be of unit length and at right angles.
    RwV3dCrossProduct(&matrix->right, &up, &at);
    matrix->up = up;
    matrix->at = at;
    matrix->pos = position;
    // The fields were written directly, so the matrix has to be told to bring its internal flags
    // up to date.
    RwMatrixUpdate(matrix);
    RwCameraSetFrame(camera, frame);
    RwCameraSetRaster(camera, raster);
    RwCameraSetFarClipPlane(camera, farClip);
    // Writing the matrix does not mark the frame as changed. This does, and it comes after the
    // camera is attached so that the camera follows.
    RwFrameUpdateObjects(frame);
    if (world != nullptr) RpWorldAddCamera(world, camera);
    return camera;
}

RpLight *WorldObjTest::MakeLight(RwInt32 type, const RwV3d &position, RwReal radius) {
    RpLight *light = RpLightCreate(type);
    RwFrame *frame = RwFrameCreate();
    if (light == nullptr || frame == nullptr) return nullptr;
    lights_.push_back(light);
    RpLightSetFrame(light, frame);
    RpLightSetRadius(light, radius);
    // The light is on its frame before the move, so the change reaches it.
    MoveTo(frame, position);
    return light;
}

void WorldObjTest::MoveTo(RwFrame *frame, const RwV3d &position) {
    RwMatrix *matrix = RwFrameGetMatrix(frame);
    // The move is the difference from the current position: from x = 1 to x = 4 it is 3. Applied
    // after the present matrix it changes the position alone, where a replacing translation would
    // lose rotation and scale.
    const RwV3d shift = {position.x - matrix->pos.x, position.y - matrix->pos.y,
                         position.z - matrix->pos.z};
    RwFrameTranslate(frame, &shift, rwCOMBINEOPAFTER);
}

void ThreeLevelWorldTest::SetUp() {
    WorldObjTest::SetUp();
    const RwInt32 cells[3] = {2, 2, 2};
    // Two cells per axis split the box once on each, giving 2 * 2 * 2 = 8 sectors of 4 units a
    // side.
    world_ = Grid({0, 0, 0}, {8, 8, 8}, cells);
    ASSERT_NE(world_, nullptr);
    sectors_ = WorldSectors(world_);
    ASSERT_EQ(sectors_.size(), 8u);
}

void WorldObjTest::Forget(void *object) {
    // The object's kind is not known here, so all four lists are searched. Only the object itself
    // is dropped: forgetting a world leaves the clumps, cameras and lights in it to TearDown.
    eraseValue(worlds_, object);
    eraseValue(clumps_, object);
    eraseValue(cameras_, object);
    eraseValue(lights_, object);
}

}  // namespace kztest
