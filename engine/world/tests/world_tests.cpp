// Worlds: creation, accessors, walks, registration, rendering of the
// frustum sectors and the world builder.
#include <gtest/gtest.h>

#include <tuple>

#include "coretest.h"
#include "worldobjtest.h"

namespace kztest {
namespace {

// Drives the world object from creation to destruction and checks returned pointers, error codes,
// debug messages and the shape of the sector tree. One fixture leaves each test to build its own
// world; the other prepares a row of four sectors and renders it between a camera's begin and end
// of update. Objects are placed first, then brought up to date by Sync or by that begin of update,
// and only then are their sector ties or the render log read. A world picks its own origin, so
// positions given in box coordinates go through Stored.
class WorldTests : public WorldObjTest {};

const RwBBox unitBox = {{1, 1, 1}, {0, 0, 0}};

// data points at the caller's int counter. Handing the sector back keeps the walk going, since a
// null return would end it.
RpWorldSector *countSector(RpWorldSector *sector, void *data) {
    ++*(int *)data;
    return sector;
}

// The expected origin is the length of the box's diagonal, used on each axis: the size is (3, 4,
// 0) and sqrt(9 + 16 + 0) = 5. The box is stored shifted by it, so inf becomes (5, 5, 5) and sup
// becomes (8, 9, 5).
TEST_F(WorldTests, CreateChoosesAPositiveOriginAndDefaults) {
    const RwBBox box = {{3.0f, 4.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    RpWorld *world = RpWorldCreate(&box);
    ASSERT_NE(world, nullptr);
    const RwV3d *origin = RpWorldGetOrigin(world);
    EXPECT_EQ(origin->x, 5.0f);
    EXPECT_EQ(origin->y, 5.0f);
    EXPECT_EQ(origin->z, 5.0f);
    const RwBBox *worldBox = RpWorldGetBBox(world);
    EXPECT_EQ(worldBox->inf.x, 5.0f);
    EXPECT_EQ(worldBox->inf.y, 5.0f);
    EXPECT_EQ(worldBox->inf.z, 5.0f);
    EXPECT_EQ(worldBox->sup.x, 8.0f);
    EXPECT_EQ(worldBox->sup.y, 9.0f);
    EXPECT_EQ(worldBox->sup.z, 5.0f);
    EXPECT_EQ(RpWorldGetState(world), 4);
    EXPECT_EQ(RpWorldGetRenderOrder(world), rpWORLDRENDERBACK2FRONT);
    EXPECT_EQ(RpWorldGetFlags(world), 0);
    EXPECT_EQ(RpWorldGetNumMaterials(world), 0);
    EXPECT_EQ(RpWorldGetNumClumps(world), 0);
    const RwSurfaceProperties *surface = RpWorldGetSurfaceProperties(world);
    EXPECT_EQ(surface->ambient, 0.0f);
    EXPECT_EQ(surface->specular, 0.0f);
    EXPECT_EQ(surface->diffuse, 0.0f);
    EXPECT_EQ(RpWorldGetSectorRenderCallBack(world), rpSectorDefaultRenderCallBack);

    std::vector<RpWorldSector *> sectors = WorldSectors(world);
    ASSERT_EQ(sectors.size(), 1u);
    EXPECT_EQ(sectors[0]->type, rpWORLDSECTORTYPE);
    EXPECT_EQ(RpWorldSectorGetNumPolygons(sectors[0]), 0);
    EXPECT_EQ(RpWorldSectorGetBBox(sectors[0])->sup.y, 9.0f);
    EXPECT_NE(sectors[0]->mesh, nullptr);  // the empty header of an unlocked world
    EXPECT_EQ(RpWorldSectorGetWorld(sectors[0]), world);

    // Only the low eight bits survive as flags: 0x1FF & 0xFF = 0xFF. The state moves on with each
    // change, from 4 to 5 here and to 6 with the lock.
    RpWorldSetFlags(world, 0x1FF);
    EXPECT_EQ(RpWorldGetFlags(world), 0xFF);
    EXPECT_EQ(RpWorldGetState(world), 5);
    rpWorldLock(world);
    EXPECT_EQ(RpWorldGetState(world), 6);
    EXPECT_TRUE(RpWorldDestroy(world));
}

TEST_F(WorldTests, RefusalsAndRanges) {
    EXPECT_EQ(RpWorldCreate(nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    const RwInt32 cells[3] = {1, 1, 1};
    RpWorld *world = Grid({0, 0, 0}, {1, 1, 1}, cells);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(RpWorldGetNumMaterials(world), 2);
    EXPECT_NE(RpWorldGetMaterial(world, 1), nullptr);
    EXPECT_EQ(RpWorldGetMaterial(world, 2), nullptr);
    RwError error = TakeError();
    EXPECT_EQ(error.pluginID, rpWORLDMODULEID);
    EXPECT_EQ(error.errorCode, E_RP_WORLD_MATRANGE);
    EXPECT_EQ(RpWorldGetMaterial(world, -1), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RP_WORLD_MATRANGE);
    EXPECT_EQ(RpWorldSetSurfaceProperties(world, nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RpWorldSetSectorRenderCallBack(world, nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    // Plugin data is part of an object's size, so registration has to come before the engine
    // starts. With the engine running it is refused with -1 instead of an offset, and 0x7777 stays
    // unknown to the lookup below.
    EXPECT_EQ(RpWorldRegisterPlugin(4, 0x7777, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGININIT);
    EXPECT_EQ(RpWorldSectorRegisterPlugin(4, 0x7777, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGININIT);
    EXPECT_TRUE(RpWorldValidatePlugins(world));
    EXPECT_EQ(RpWorldGetPluginOffset(0x7777), -1);
    EXPECT_GE(RpWorldSectorGetPluginOffset(rpMESHPLUGINID), 0);
}

TEST_F(WorldTests, WalksOverMaterialsAndSectors) {
    const RwInt32 cells[3] = {2, 2, 2};
    RpWorld *world = Grid({0, 0, 0}, {8, 8, 8}, cells);
    ASSERT_NE(world, nullptr);
    std::vector<RpMaterial *> seen;
    RpWorldForAllMaterials(
        world,
        [](RpMaterial *material, void *data) {
            ((std::vector<RpMaterial *> *)data)->push_back(material);
            return material;
        },
        &seen);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], RpWorldGetMaterial(world, 0));

    // Depth first, left before right: the lower half of each split first.
    std::vector<RpWorldSector *> sectors = WorldSectors(world);
    ASSERT_EQ(sectors.size(), 8u);
    // Tuples compare x, then y, then z, in the order the tree splits, so z changes fastest. With
    // low corner l the walk begins (l, l, l), (l, l, l + 4), (l, l + 4, l). Strictly less also
    // rules out a repeated sector.
    for (size_t i = 1; i < sectors.size(); ++i) {
        const RwV3d &a = sectors[i - 1]->boundingBox.inf;
        const RwV3d &b = sectors[i]->boundingBox.inf;
        EXPECT_LT(std::make_tuple(a.x, a.y, a.z), std::make_tuple(b.x, b.y, b.z)) << i;
    }
    int visited = 0;
    RpWorldForAllWorldSectors(
        world, [](RpWorldSector *, void *data) -> RpWorldSector * {
            ++*(int *)data;
            return nullptr;
        },
        &visited);
    EXPECT_EQ(visited, 1);
}

TEST_F(WorldTests, LightsComeGlobalFirstAndAWalkStopsAtNull) {
    const RwInt32 cells[3] = {1, 1, 1};
    RpWorld *world = Grid({0, 0, 0}, {4, 4, 4}, cells);
    RpLight *point = MakeLight(rpLIGHTPOINT, Stored(world, 1, 1, 1), 1.0f);
    RpLight *ambient = MakeLight(rpLIGHTAMBIENT, Stored(world, 1, 1, 1), 0.0f);
    RpLight *directional = MakeLight(rpLIGHTDIRECTIONAL, Stored(world, 1, 1, 1), 0.0f);
    // The point light goes in first and still comes out last, because the ambient and directional
    // lights, which belong to no sector, are walked before it. Between those two the later
    // addition leads, so directional comes ahead of ambient.
    for (RpLight *light : {point, ambient, directional}) RpWorldAddLight(world, light);
    std::vector<RpLight *> seen;
    auto collect = [](RpLight *light, void *data) {
        ((std::vector<RpLight *> *)data)->push_back(light);
        return light;
    };
    RpWorldForAllLights(world, collect, &seen);
    EXPECT_EQ(seen, (std::vector<RpLight *>{directional, ambient, point}));
    seen.clear();
    RpWorldForAllLights(
        world,
        [](RpLight *light, void *data) -> RpLight * {
            ((std::vector<RpLight *> *)data)->push_back(light);
            return nullptr;
        },
        &seen);
    EXPECT_EQ(seen, (std::vector<RpLight *>{directional}));
}

TEST_F(WorldTests, DestroyTakesOutWhatIsStillPlaced) {
    const RwInt32 cells[3] = {2, 1, 1};
    RpWorld *world = MakeGridWorld({0, 0, 0}, {4, 2, 2}, cells);
    ASSERT_NE(world, nullptr);
    // The two sectors meet at x = 2, so a sphere there with radius 0.5 spans 1.5 to 2.5 and is
    // tied to both. Destruction has more than one tie to undo.
    RpClump *clump = MakeSphere(world, Stored(world, 2, 1, 1), 0.5f);
    RpLight *light = MakeLight(rpLIGHTPOINT, Stored(world, 1, 1, 1), 1.0f);
    RpWorldAddLight(world, light);
    Sync();
    ASSERT_EQ(TiedSectors(AtomicOf(clump)).size(), 2u);
    DebugCapture capture;
    EXPECT_TRUE(RpWorldDestroy(world));
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE, "Lights still exist in the world"));
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE, "Clumps still exist in the world"));
    EXPECT_EQ(RpClumpGetWorld(clump), nullptr);
    EXPECT_EQ(RpAtomicGetWorld(AtomicOf(clump)), nullptr);
    EXPECT_TRUE(TiedSectors(AtomicOf(clump)).empty());
    EXPECT_EQ(RpLightGetWorld(light), nullptr);
    EXPECT_TRUE(rwLinkListEmpty(&light->sectorTies));
}

// A failed registration would leave the world's sectors unable to find
// their world (and the world's mesh data unwritable).
TEST_F(WorldTests, CreateFailsWithoutARegistrationEntry) {
    RpWorld *world = nullptr;
    {
        // The world record, then the first block of registration entries.
        FailingMemoryScope failing(2);
        world = RpWorldCreate(&unitBox);
    }
    EXPECT_EQ(world, nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    // Allocation works again once the scope has closed. The retry must succeed and register its
    // sectors, so a failed creation must not block a later one.
    world = RpWorldCreate(&unitBox);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(RpWorldSectorGetWorld(WorldSectors(world)[0]), world);
    RpWorldDestroy(world);
}

TEST_F(WorldTests, SectorsFindTheirWorld) {
    const RwInt32 cells[3] = {2, 1, 1};
    // Both worlds have the same box and cells, so a sector's position can't tell them apart. The
    // lookup has to go by the sector itself.
    RpWorld *first = Grid({0, 0, 0}, {4, 2, 2}, cells);
    RpWorld *second = Grid({0, 0, 0}, {4, 2, 2}, cells);
    for (RpWorldSector *sector : WorldSectors(first)) EXPECT_EQ(RpWorldSectorGetWorld(sector), first);
    for (RpWorldSector *sector : WorldSectors(second)) {
        EXPECT_EQ(RpWorldSectorGetWorld(sector), second);
    }
    RpWorldSector stranger = {};
    EXPECT_EQ(RpWorldSectorGetWorld(&stranger), nullptr);
}

// A tree deeper than the walks' stacks: each plane's left child is the next
// plane, so every level leaves a right child pending.
TEST_F(WorldTests, WalksStopOnTreesDeeperThanTheirStacks) {
    RpWorld *world = RpWorldCreate(&unitBox);
    ASSERT_NE(world, nullptr);
    rpWorldLock(world);
    // The sector made at creation is freed first, because rootSector is overwritten below and the
    // pointer to it would be lost. Until the new root is stored, nothing may walk this world.
    _rpSectorDestroyRecurse(world->rootSector);
    RpSector *tree = (RpSector *)_rpWorldSectorCreate();
    const int levels = rpSECTORSTACKSIZE + 6;
    // Each pass makes the tree so far the left child of a new plane, so the plane made last
    // becomes the root. Each pass also adds one right-hand leaf, which with the starting leaf
    // gives levels + 1 sectors.
    for (int i = 0; i < levels; ++i) {
        RpWorldSector *right = _rpWorldSectorCreate();
        right->boundingBox = RwBBox{{100, 100, 100}, {0, 0, 0}};
        tree = (RpSector *)_rpPlaneSectorCreate(0, 50.0f, tree, (RpSector *)right, 100.0f, 0.0f);
        ASSERT_NE(tree, nullptr);
    }
    world->rootSector = tree;
    DebugCapture capture;
    int visited = 0;
    RpWorldForAllWorldSectors(world, countSector, &visited);
    EXPECT_LT(visited, levels + 1);
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE, "deeper than its walks support"));
    EXPECT_EQ(rpWorldUnlock(world), nullptr);

    // The tie walk stops as well.
    RpClump *clump = MakeSphere(world, {50, 50, 50}, 10.0f);
    Sync();
    EXPECT_LE(TiedSectors(AtomicOf(clump)).size(), (size_t)rpSECTORSTACKSIZE + 1);
    RpWorldRemoveClump(world, clump);
    RpWorldDestroy(world);
}

// ---- Rendering ----------------------------------------------------------------------

class WorldRenderTests : public WorldObjTest {
protected:
    void SetUp() override {
        WorldObjTest::SetUp();
        const RwInt32 cells[3] = {4, 1, 1};
        world_ = Grid({0, 0, 0}, {8, 2, 2}, cells);
        ASSERT_NE(world_, nullptr);
    }
    // The begin of update raises renderFrame and brings the camera's sector list up to date, so
    // RpWorldRender must come after it and the tests need no Sync of their own.
    void Render(RwCamera *camera) {
        ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
        RpWorldRender(world_);
        RwCameraEndUpdate(camera);
    }
    RpWorld *world_ = nullptr;
};

TEST_F(WorldRenderTests, AnAtomicIsDrawnOnceAndOneOutOfViewIsStampedNotDrawn) {
    // The camera stands in the first sector looking along the row.
    RwCamera *camera = MakeCamera(world_, Stored(world_, 0.5f, 1, 1), {1, 0, 0}, {0, 1, 0}, 100.0f);
    // Radius 2.5 about x = 5 covers 2.5 to 7.5 and touches the second, third and fourth sectors.
    // The atomic is met once in each of them, and its renderFrame stamp keeps it from being drawn
    // again.
    RpAtomic *spanning = AtomicOf(MakeSphere(world_, Stored(world_, 5, 1, 1), 2.5f));
    // At x = 0.2 this one is behind the camera at 0.5 but inside the first sector, which is in
    // view. It is therefore reached and stamped, then left undrawn.
    RpAtomic *behind = AtomicOf(MakeSphere(world_, Stored(world_, 0.2f, 1, 1), 0.05f));
    RpAtomic *hidden = AtomicOf(MakeSphere(world_, Stored(world_, 3, 1, 1), 0.2f));
    RpAtomicSetFlags(hidden, rpATOMICCOLLIDABLE);
    Render(camera);
    EXPECT_EQ(TiedSectors(spanning).size(), 3u);
    EXPECT_EQ(FrustumSectors(camera).size(), 4u);
    EXPECT_EQ(Log().sectors, FrustumSectors(camera));
    EXPECT_EQ(Log().atomics, (std::vector<RpAtomic *>{spanning}));
    EXPECT_EQ(behind->renderFrame, RWSRCGLOBAL(renderFrame));
    EXPECT_NE(hidden->renderFrame, RWSRCGLOBAL(renderFrame));

    // The next update draws it again.
    Render(camera);
    EXPECT_EQ(Log().atomics, (std::vector<RpAtomic *>{spanning, spanning}));
}

TEST_F(WorldRenderTests, AFailedSectorSkipsItsAtomics) {
    RwCamera *camera = MakeCamera(world_, Stored(world_, -1, 1, 1), {1, 0, 0}, {0, 1, 0}, 100.0f);
    MakeSphere(world_, Stored(world_, 1, 1, 1), 0.2f);
    // The sphere is in plain view, so only the null return can keep it from being drawn. This
    // callback logs nothing, which leaves the sector log empty too.
    RpWorldSetSectorRenderCallBack(world_, [](RpWorldSector *) -> RpWorldSector * { return nullptr; });
    Render(camera);
    EXPECT_TRUE(Log().atomics.empty());
    EXPECT_TRUE(Log().sectors.empty());
}

// ---- The builder ------------------------------------------------------------------------

TEST_F(WorldTests, TheBuilderSplitsTheWidestAxisAndKeepsTheExtents) {
    // The axes are equally wide, so the tie goes to x. That leaves 4 x 8 x 8, where y is taken
    // before z, and then 4 x 4 x 8, where z is widest. The types 0, 4 and 8 equal the byte offsets
    // of x, y and z in an RwV3d.
    const RwInt32 cells[3] = {2, 2, 2};
    RpWorld *world = Grid({0, 0, 0}, {8, 8, 8}, cells, rpWORLDNORMALS | rpWORLDTEXTURED);
    ASSERT_NE(world, nullptr);
    const RwReal l = world->worldOrigin.x;
    const RpPlaneSector *root = (const RpPlaneSector *)world->rootSector;
    ASSERT_GE(root->type, 0);
    EXPECT_EQ(root->type, 0);
    EXPECT_FLOAT_EQ(root->value, l + 4.0f);
    EXPECT_FLOAT_EQ(root->leftValue, l + 4.0f);
    EXPECT_FLOAT_EQ(root->rightValue, l + 4.0f);
    const RpPlaneSector *second = (const RpPlaneSector *)root->leftSubTree;
    EXPECT_EQ(second->type, 4);
    EXPECT_EQ(((const RpPlaneSector *)second->leftSubTree)->type, 8);
    for (RpWorldSector *sector : WorldSectors(world)) {
        EXPECT_EQ(sector->numPolygons, 1);
        EXPECT_EQ(sector->numVertices, 3);
        ASSERT_NE(sector->mesh, nullptr);
        EXPECT_EQ(sector->mesh->numMeshes, 1);
        EXPECT_NE(sector->normals, nullptr);
        EXPECT_NE(sector->texCoords, nullptr);
        EXPECT_EQ(sector->color, nullptr);
    }
}

TEST_F(WorldTests, TheBuilderRefusesWhatDoesNotHoldTogether) {
    RtWorldBuildVertex vertices[3] = {};
    RtWorldBuildTriangle triangle = {{0, 1, 2}, 0};
    RpMaterial *material = RpMaterialCreate();
    // This description is built once to prove that it passes. Each case below then spoils a fresh
    // copy, so a refusal can only come from the field that was changed.
    RtWorldBuildDesc good = {};
    good.box = RwBBox{{1, 1, 1}, {0, 0, 0}};
    good.cells[0] = good.cells[1] = good.cells[2] = 1;
    good.vertices = vertices;
    good.numVertices = 3;
    good.triangles = &triangle;
    good.numTriangles = 1;
    good.materials = &material;
    good.numMaterials = 1;
    RpWorld *world = RtWorldBuildCreate(&good);
    ASSERT_NE(world, nullptr);
    RpWorldDestroy(world);

    struct Case {
        const char *what;
        void (*spoil)(RtWorldBuildDesc *desc);
    };
    // With numVertices at 2, the triangle's index 2 is out of range; with no materials, its
    // material index 0 is. The materials array has a single entry, so a count of 257 has to be
    // refused before the list is read.
    const Case cases[] = {
        {"no cells", [](RtWorldBuildDesc *d) { d->cells[1] = 0; }},
        {"vertex index", [](RtWorldBuildDesc *d) { d->numVertices = 2; }},
        {"material index", [](RtWorldBuildDesc *d) { d->numMaterials = 0; }},
        {"materials", [](RtWorldBuildDesc *d) { d->numMaterials = 257; }},
    };
    for (const Case &c : cases) {
        RtWorldBuildDesc desc = good;
        c.spoil(&desc);
        EXPECT_EQ(RtWorldBuildCreate(&desc), nullptr) << c.what;
        EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM) << c.what;
    }

    // One sector's polygons address at most 256 vertices.
    std::vector<RtWorldBuildVertex> many(258);
    std::vector<RtWorldBuildTriangle> fan;
    // i runs from 1 to 256, which gives 256 triangles from {0, 1, 2} to {0, 256, 257}. They use
    // all 258 vertices in the one cell, two more than a sector can address.
    for (RwInt32 i = 1; i + 1 < 258; ++i) fan.push_back({{0, i, i + 1}, 0});
    RtWorldBuildDesc crowded = good;
    crowded.vertices = many.data();
    crowded.numVertices = 258;
    crowded.triangles = fan.data();
    crowded.numTriangles = (RwInt32)fan.size();
    EXPECT_EQ(RtWorldBuildCreate(&crowded), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RP_WORLD_TOOMANYVERTICES);
    RpMaterialDestroy(material);
}

}  // namespace
}  // namespace kztest
