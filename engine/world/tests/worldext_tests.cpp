// The world extensions of cameras, atomics, clumps and lights: frustum
// sector collection, objects destroyed or cloned in a world, and the mesh
// data of geometry and sectors.
#include <gtest/gtest.h>

#include <cstdlib>

#include "coretest.h"
#include "geometrymod.h"
#include "rwdrvmemworld.h"
#include "rwpluginstream.h"
#include "worldobjtest.h"

namespace kztest {
namespace {

// Places cameras, clumps, lights and single atomics in small gridded worlds and checks the links
// between object and world in both directions. A sync rebuilds a camera's list of visible sectors
// and the sector ties of objects, so tests change something, sync, and then read the result. Later
// tests clone or destroy objects, worlds or the whole engine while those links exist, and look for
// pointers left behind. The last ones write mesh data to memory and read it back through the
// plugin registries of geometries and sectors.
class CameraSyncTests : public WorldObjTest {};

// A row of four sectors along x, seen end-on from the x-low side.
TEST_F(CameraSyncTests, FrustumSectorsComeInRenderOrder) {
    const RwInt32 cells[3] = {4, 1, 1};
    RpWorld *world = Grid({0, 0, 0}, {8, 2, 2}, cells);
    std::vector<RpWorldSector *> row = WorldSectors(world);  // x-low first
    RwCamera *camera = MakeCamera(world, Stored(world, -3, 1, 1), {1, 0, 0}, {0, 1, 0}, 100.0f);
    Sync();
    EXPECT_EQ(FrustumSectors(camera), (std::vector<RpWorldSector *>{row[3], row[2], row[1], row[0]}));
    EXPECT_FALSE(_rwMemDriverGetRenderF2BHint());

    RpWorldSetRenderOrder(world, rpWORLDRENDERFRONT2BACK);
    // A new render order doesn't touch the camera, so its frame has to be marked as changed.
    // Without this the next sync would have no reason to rebuild the list.
    RwFrameUpdateObjects(RwCameraGetFrame(camera));
    Sync();
    EXPECT_EQ(FrustumSectors(camera), row);
    EXPECT_TRUE(_rwMemDriverGetRenderF2BHint());

    // From the other end the near side is the x-high one.
    MoveTo(RwCameraGetFrame(camera), Stored(world, 11, 1, 1));
    RwMatrix *matrix = RwFrameGetMatrix(RwCameraGetFrame(camera));
    // The matrix is written directly, so at and right must be changed together to stay orthonormal
    // with up: (0, 1, 0) x (-1, 0, 0) = (0, 0, 1). RwMatrixUpdate must follow such direct writes.
    matrix->at = {-1, 0, 0};
    matrix->right = {0, 0, 1};
    RwMatrixUpdate(matrix);
    Sync();
    EXPECT_EQ(FrustumSectors(camera), (std::vector<RpWorldSector *>{row[3], row[2], row[1], row[0]}));
}

TEST_F(CameraSyncTests, SectorsOutsideAnyPlaneAreLeftOut) {
    const RwInt32 cells[3] = {4, 1, 1};
    RpWorld *world = Grid({0, 0, 0}, {8, 2, 2}, cells);
    std::vector<RpWorldSector *> row = WorldSectors(world);
    // Far clip short of the third sector.
    RwCamera *camera = MakeCamera(world, Stored(world, -1, 1, 1), {1, 0, 0}, {0, 1, 0}, 4.5f);
    Sync();
    EXPECT_EQ(FrustumSectors(camera), (std::vector<RpWorldSector *>{row[1], row[0]}));
}

class ManySectorTests : public WorldObjTest {
protected:
    // Nothing is synced here, so the first collection of sectors happens inside each test, where
    // its allocations can be made to fail.
    void SetUp() override {
        WorldObjTest::SetUp();
        const RwInt32 cells[3] = {8, 1, 8};
        world_ = Grid({0, 0, 0}, {16, 1, 16}, cells);
        ASSERT_NE(world_, nullptr);
        // High above the middle, looking down on all 64 sectors.
        camera_ = MakeCamera(world_, Stored(world_, 8, 30, 8), {0, -1, 0}, {0, 0, 1}, 100.0f);
    }
    RpWorld *world_ = nullptr;
    RwCamera *camera_ = nullptr;
};

TEST_F(ManySectorTests, The51stSectorGrowsTheArrayTo100) {
    Sync();
    const rpCameraExt *cameraExt = rpCameraGetExt(camera_);
    // The array starts with room for 50 and grows by 50. 64 sectors therefore need one growth, to
    // 100, with 36 entries to spare.
    EXPECT_EQ(cameraExt->numSectors, 64);
    EXPECT_EQ(cameraExt->space, 100);
    // Kept and reused by the next sync.
    RpWorldSector **array = cameraExt->frustumSectors;
    RwFrameUpdateObjects(RwCameraGetFrame(camera_));
    Sync();
    EXPECT_EQ(cameraExt->frustumSectors, array);
    EXPECT_EQ(cameraExt->space, 100);
}

TEST_F(ManySectorTests, AFailedGrowthKeepsTheSectorsFound) {
    {
        // The first 50 entries, then the growth to 100.
        FailingMemoryScope failing(2);
        Sync();
    }
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    const rpCameraExt *cameraExt = rpCameraGetExt(camera_);
    // The growth fails at the 51st sector. The old array has to stay valid with its 50 entries,
    // and space must not claim room that was never obtained.
    EXPECT_EQ(cameraExt->numSectors, 50);
    EXPECT_EQ(cameraExt->space, 50);
}

TEST_F(CameraSyncTests, ACameraInNoWorldOnlySyncs) {
    RwCamera *camera = MakeCamera(nullptr, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 10.0f);
    const RwInt32 state = RwCameraGetState(camera);
    Sync();
    EXPECT_GT(RwCameraGetState(camera), state);
    EXPECT_TRUE(FrustumSectors(camera).empty());
    EXPECT_EQ(rpCameraGetExt(camera)->frustumSectors, nullptr);
}

TEST_F(CameraSyncTests, BeginUpdateNamesTheWorldAndEndUpdateClearsIt) {
    const RwInt32 cells[3] = {1, 1, 1};
    RpWorld *world = Grid({0, 0, 0}, {2, 2, 2}, cells);
    RwCamera *camera = MakeCamera(world, Stored(world, -3, 1, 1), {1, 0, 0}, {0, 1, 0}, 100.0f);
    const RwUInt16 before = RWSRCGLOBAL(renderFrame);
    ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
    EXPECT_EQ(RWSRCGLOBAL(curWorld), world);
    // No Sync has run, so the begin of update must do that work itself. The cast keeps the
    // comparison right when the 16-bit counter wraps from 65535 to 0.
    EXPECT_EQ(RWSRCGLOBAL(renderFrame), (RwUInt16)(before + 1));
    EXPECT_EQ(FrustumSectors(camera).size(), 1u);
    RwCameraEndUpdate(camera);
    EXPECT_EQ(RWSRCGLOBAL(curWorld), nullptr);
}

// ---- Objects cloned and destroyed in a world ------------------------------------------

class ExtensionTests : public WorldObjTest {
protected:
    void SetUp() override {
        WorldObjTest::SetUp();
        const RwInt32 cells[3] = {2, 1, 1};
        world_ = Grid({0, 0, 0}, {4, 2, 2}, cells);
        ASSERT_NE(world_, nullptr);
    }
    RpWorld *world_ = nullptr;
};

TEST_F(ExtensionTests, ClonesJoinTheSourcesWorld) {
    RpClump *clump = MakeSphere(world_, Stored(world_, 1, 1, 1), 0.5f);
    // The clone enters the world without a call to RpWorldAddClump, and its atomic follows. Its
    // ties appear with the next sync: a sphere from 0.5 to 1.5 lies within the first sector, so
    // there is one.
    RpClump *clone = RpClumpClone(clump);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(RpClumpGetWorld(clone), world_);
    EXPECT_EQ(RpAtomicGetWorld(AtomicOf(clone)), world_);
    EXPECT_EQ(RpWorldGetNumClumps(world_), 2);
    Sync();
    EXPECT_EQ(TiedSectors(AtomicOf(clone)).size(), 1u);
    RpWorldRemoveClump(world_, clone);
    RpClumpDestroy(clone);

    RpLight *light = MakeLight(rpLIGHTPOINT, Stored(world_, 1, 1, 1), 1.0f);
    RpWorldAddLight(world_, light);
    RwCamera *camera = MakeCamera(world_, Stored(world_, -3, 1, 1), {1, 0, 0}, {0, 1, 0}, 100.0f);
    RwCamera *cameraClone = RwCameraClone(camera);
    ASSERT_NE(cameraClone, nullptr);
    EXPECT_EQ(RwCameraGetWorld(cameraClone), world_);
    // The clone begins without a sector array. One shared with the source would have two cameras
    // owning the same memory.
    EXPECT_EQ(rpCameraGetExt(cameraClone)->frustumSectors, nullptr);
    RpWorldRemoveCamera(world_, cameraClone);
    RwCameraDestroy(cameraClone);
}

TEST_F(ExtensionTests, ObjectsDestroyedInAWorldLeaveIt) {
    // The sphere sits on the border at x = 2 and the light reaches from 0 to 2, so both are tied
    // to the first sector, whose lists are watched below.
    RpClump *clump = MakeSphere(world_, Stored(world_, 2, 1, 1), 0.5f);
    RpLight *light = MakeLight(rpLIGHTPOINT, Stored(world_, 1, 1, 1), 1.0f);
    RpWorldAddLight(world_, light);
    RwCamera *camera = MakeCamera(world_, Stored(world_, -3, 1, 1), {1, 0, 0}, {0, 1, 0}, 100.0f);
    Sync();
    RpWorldSector *sector = WorldSectors(world_)[0];
    ASSERT_FALSE(rwLinkListEmpty(&sector->collAtomicsInWorldSector));
    ASSERT_FALSE(rwLinkListEmpty(&sector->lightsInWorldSector));

    DebugCapture capture;
    RpClumpDestroy(clump);
    Forget(clump);
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE, "Clump destroyed whilst still in a world"));
    EXPECT_EQ(RpWorldGetNumClumps(world_), 0);
    EXPECT_TRUE(rwLinkListEmpty(&sector->collAtomicsInWorldSector));

    // Destroying a light doesn't destroy its frame, so the pointer is fetched while the light
    // still exists. The camera's frame and raster are handled the same way below.
    RwFrame *lightFrame = RpLightGetFrame(light);
    RpLightDestroy(light);
    RwFrameDestroy(lightFrame);
    Forget(light);
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE, "Light destroyed whilst still in a world"));
    EXPECT_TRUE(rwLinkListEmpty(&sector->lightsInWorldSector));
    EXPECT_TRUE(rwLinkListEmpty(&world_->lightList));

    RpAtomic *atomic = RpAtomicCreate();
    RpWorldAddAtomic(world_, atomic);
    RpAtomicDestroy(atomic);
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE, "Atomic destroyed whilst still in a world"));

    RwFrame *cameraFrame = RwCameraGetFrame(camera);
    RwRaster *raster = RwCameraGetRaster(camera);
    RwCameraDestroy(camera);
    Forget(camera);
    RwFrameDestroy(cameraFrame);
    RwRasterDestroy(raster);
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE, "Camera destroyed whilst still in a world"));
}

TEST_F(ExtensionTests, NewAtomicsNeverCountAsDrawn) {
    RpAtomic *atomic = RpAtomicCreate();
    // An atomic whose stamp equals the current renderFrame counts as already drawn, so a new one
    // starts one behind. The cast makes that 65535 when the counter is 0.
    EXPECT_EQ(atomic->renderFrame, (RwUInt16)(RWSRCGLOBAL(renderFrame) - 1));
    RpAtomicDestroy(atomic);
}

// A world keeps no list of its cameras and of atomics placed on their own;
// destroying it must still leave none of them pointing at it.
TEST_F(ExtensionTests, DestroyingAWorldTakesOutItsCamerasAndLoneAtomics) {
    RpWorld *world = RpWorldCreate(&world_->boundingBox);
    ASSERT_NE(world, nullptr);
    RwCamera *camera = MakeCamera(world, Stored(world, -3, 1, 1), {1, 0, 0}, {0, 1, 0}, 100.0f);
    // This camera is in the other world and serves as the control: destroying the first world must
    // leave its link alone.
    RwCamera *elsewhere = MakeCamera(world_, Stored(world_, -3, 1, 1), {1, 0, 0}, {0, 1, 0}, 100.0f);
    RpClump *holder = MakeSphere(nullptr, Stored(world, 1, 1, 1), 0.5f);
    RpAtomic *lone = AtomicOf(holder);
    // Taken out of its clump, the atomic can't be found through the world's clumps. It has to be
    // reached some other way when the world goes.
    RpClumpRemoveAtomic(holder, lone);
    RpWorldAddAtomic(world, lone);
    Sync();
    ASSERT_EQ(FrustumSectors(camera).size(), 1u);
    ASSERT_EQ(TiedSectors(lone).size(), 1u);
    DebugCapture capture;
    EXPECT_TRUE(RpWorldDestroy(world));
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE, "Cameras or atomics still exist in the world"));
    EXPECT_EQ(RwCameraGetWorld(camera), nullptr);
    EXPECT_EQ(rpCameraGetExt(camera)->frustumSectors, nullptr);
    EXPECT_EQ(RwCameraGetWorld(elsewhere), world_);
    EXPECT_EQ(RpAtomicGetWorld(lone), nullptr);
    EXPECT_TRUE(TiedSectors(lone).empty());
    // Its next update and sync reach no freed world.
    MoveTo(RpAtomicGetFrame(lone), Stored(world_, 2, 1, 1));
    ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
    EXPECT_EQ(RWSRCGLOBAL(curWorld), nullptr);
    EXPECT_TRUE(FrustumSectors(camera).empty());
    RwCameraEndUpdate(camera);
    // The atomic no longer belongs to a clump, so it has to be destroyed on its own.
    RpAtomicDestroy(lone);
}

// The world-object module closes before the clump and light modules destroy
// what was left placed in a world: their ties must be gone by then.
TEST_F(ExtensionTests, ShuttingDownWithObjectsStillPlaced) {
    RpWorld *world = RpWorldCreate(&world_->boundingBox);
    ASSERT_NE(world, nullptr);
    const RwV3d centre = {world->boundingBox.inf.x + 1, world->boundingBox.inf.y + 1,
                          world->boundingBox.inf.z + 1};
    RpClump *clump = RpClumpCreateSpace(&centre, 0.5f);
    RpWorldAddClump(world, clump);
    RpLight *light = RpLightCreate(rpLIGHTPOINT);
    RpLightSetFrame(light, RwFrameCreate());
    RpLightSetRadius(light, 1.0f);
    RwFrameTranslate(RpLightGetFrame(light), &centre, rwCOMBINEOPREPLACE);
    RpWorldAddLight(world, light);
    Sync();
    ASSERT_FALSE(rwLinkListEmpty(&AtomicOf(clump)->sectorTies));
    ASSERT_FALSE(rwLinkListEmpty(&light->sectorTies));
    // The root sector can't be reached through the world once the engine is down, so its address
    // is kept now. Both blocks must outlive the shutdown, because undoing the ties touches the
    // sector's lists; only then are they freed.
    RpSector *sector = world->rootSector;
    RpWorldDestroy(world_);
    Forget(world_);
    // Left to its owner, as worlds are at engine close.
    kztest::CountingMemory::Forget(sector);
    kztest::CountingMemory::Forget(world);
    EXPECT_TRUE(engine_.Down());
    std::free(sector);
    std::free(world);
}

// ---- Mesh data ------------------------------------------------------------------------

// An extension chunk holding the mesh data `body` as many times as asked.
std::string meshExtension(const std::string &body, int copies) {
    // Each chunk header is three 32-bit words, 12 bytes, and the size word leaves out its own
    // header. Two copies of a 20-byte body give 2 * (12 + 20) = 64 for the outer size and 76 bytes
    // in all.
    std::string bytes;
    auto word = [&bytes](RwUInt32 value) {
        // The low byte goes first whatever the host's byte order, so 0x301 is written as 01 03 00
        // 00.
        for (int i = 0; i < 4; ++i) bytes.push_back((char)((value >> (8 * i)) & 0xFF));
    };
    word(rwCHUNK_EXTENSION);
    word((RwUInt32)(copies * (12 + body.size())));
    word(0x301);
    for (int i = 0; i < copies; ++i) {
        word(rpMESHPLUGINID);
        word((RwUInt32)body.size());
        word(0x301);
        bytes += body;
    }
    return bytes;
}

std::string meshBody(const RpMeshHeader *header, const void *owner, const RpMaterialList *matList) {
    MemoryWriter out;
    // EXPECT is needed here because an ASSERT returns without a value, which a function returning
    // a string can't do.
    EXPECT_NE(rpMeshWrite(header, owner, out.Stream(), matList), nullptr);
    return out.Bytes();
}

TEST_F(ExtensionTests, AGeometryNeverUnlockedWritesNoMeshData) {
    RpGeometry *locked = RpGeometryCreate(3, 1, 0);
    ASSERT_NE(locked, nullptr);
    ASSERT_EQ(locked->mesh, nullptr);
    EXPECT_EQ(rwPluginRegistryGetSize(&_rpGeometryRegistry, locked), 0);
    MemoryWriter out;
    EXPECT_NE(RpGeometryStreamWrite(locked, out.Stream()), nullptr);
    const std::string bytes = out.Bytes();
    EXPECT_EQ(bytes.size(), 12 + RpGeometryStreamGetSize(locked));
    // The extension chunk closes the geometry chunk, empty.
    ASSERT_GE(bytes.size(), 12u);
    // The last 12 bytes are the extension's header, and its first 8 are compared: type 3 and size
    // 0. The explicit length is needed because the string contains zero bytes.
    EXPECT_EQ(bytes.substr(bytes.size() - 12, 8), std::string("\x03\0\0\0\0\0\0\0", 8));
    RpGeometryDestroy(locked);

    RpGeometry *unlocked = MakeStrip(4, 2, 0);
    EXPECT_EQ(rwPluginRegistryGetSize(&_rpGeometryRegistry, unlocked), 12 + rpMeshSize(unlocked->mesh));
    RpGeometryDestroy(unlocked);
}

TEST_F(ExtensionTests, ASecondMeshChunkReplacesTheFirst) {
    RpGeometry *geometry = MakeStrip(4, 2, 0);
    const RwUInt16 builtSerial = geometry->mesh->serialNumber;
    const std::string body = meshBody(geometry->mesh, geometry, &geometry->matList);
    MemoryReader in(meshExtension(body, 2));
    ASSERT_NE(rwPluginRegistryReadDataChunks(&_rpGeometryRegistry, in.Stream(), geometry), nullptr);
    ASSERT_NE(geometry->mesh, nullptr);
    // Each chunk read builds a new mesh header with the next serial number, hence two more than
    // before. The index count stays at 2 * 3 = 6; appending instead of replacing would have raised
    // it.
    EXPECT_EQ(geometry->mesh->serialNumber, (RwUInt16)(builtSerial + 2));
    EXPECT_EQ(geometry->mesh->totalIndices, 6u);
    RpGeometryDestroy(geometry);

    RpWorldSector *sector = WorldSectors(world_)[0];
    const RwUInt16 sectorSerial = sector->mesh->serialNumber;
    // A sector has no material list of its own, so its mesh data is written with the world as
    // owner and against the world's list.
    const std::string sectorBody = meshBody(sector->mesh, world_, &world_->matList);
    MemoryReader sectorIn(meshExtension(sectorBody, 2));
    ASSERT_NE(rwPluginRegistryReadDataChunks(&_rpSectorRegistry, sectorIn.Stream(), sector), nullptr);
    EXPECT_NE(sector->mesh->serialNumber, sectorSerial);
    EXPECT_EQ(rpMeshHeaderGetMeshes(sector->mesh)[0].material, RpWorldGetMaterial(world_, 0));
}

TEST_F(ExtensionTests, SectorMeshDataRoundTrips) {
    // The second sector uses material 1, so a reader that simply fell back to the first material
    // would be noticed.
    RpWorldSector *sector = WorldSectors(world_)[1];
    const RwInt32 size = rwPluginRegistryGetSize(&_rpSectorRegistry, sector);
    EXPECT_EQ(size, 12 + rpMeshSize(sector->mesh));
    MemoryWriter out;
    ASSERT_NE(rwPluginRegistryWriteDataChunks(&_rpSectorRegistry, out.Stream(), sector), nullptr);
    const std::string bytes = out.Bytes();
    // size already counts the mesh chunk's own header, and the extension around it adds 12 more. A
    // body of n bytes therefore takes n + 24.
    EXPECT_EQ(bytes.size(), 12u + (size_t)size);
    rpWorldLock(world_);
    MemoryReader in(bytes);
    ASSERT_NE(rwPluginRegistryReadDataChunks(&_rpSectorRegistry, in.Stream(), sector), nullptr);
    ASSERT_NE(sector->mesh, nullptr);
    EXPECT_EQ(rpMeshHeaderGetMeshes(sector->mesh)[0].material, RpWorldGetMaterial(world_, 1));
}

}  // namespace
}  // namespace kztest
