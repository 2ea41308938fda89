// The world module: worlds, their sector meshes, rendering, accessors and
// walks, the list of registered worlds through which a sector finds its
// world, and the world plugin registry.
#include <cstdint>

#include "objplugin.h"
#include "rpworldpipe.h"
#include "worldmod.h"
#include "worldobj.h"

// Builds worlds, keeps them on a list in the module's globals and draws them. _rpWorldOpen has to
// set up those globals first, and counts numInstances up as its last step. RpWorldCreate then
// allocates a world, registers it, runs the plugin constructors and gives it one sector;
// RpWorldDestroy empties the world and takes it apart. RpWorldRender goes over the current
// camera's frustum sectors and, after each sector that renders, over the atomics tied to it.
// Sectors hold no pointer to their world, so RpWorldSectorGetWorld searches the registered list
// for it.
rpWorldModuleRecord worldModule = {-1, 0};
// The size starts at that of a bare RpWorld. RpWorldCreate allocates totalSize as it stands at
// that moment, so a plugin has to be registered before the worlds that are to carry its data.
RwPluginRegistry _rpWorldRegistry = rwPLUGINREGISTRYINIT((RwInt32)sizeof(RpWorld), 0);

namespace {

// Takes the value to return on failure and the caller's null test. Being two statements, it cannot
// serve as the unbraced body of an if.
#define WORLDCHECKS(failure, isNull)                                 \
    RPCHECKOPEN(worldModule.numInstances, rpWORLDMODULEID, failure); \
    RPCHECKNULL(isNull, rpWORLDMODULEID, failure)

// What a world's registration entry holds.
struct rpWorldRegEntry {
    RpWorld *world;
    // Read only for worlds flagged rpWORLDSINGLEMALLOC, whose sectors are recognised by their
    // address.
    RwUInt32 size;  // bytes of the world's memory
    RwLLLink link;
};

// Surface properties a new world starts with.
RwSurfaceProperties defaultSurfaceProps = {0.0f, 0.0f, 0.0f};

// Counts changes in eight bits, so 255 is followed by 0.
void bumpState(RpWorld *world) { world->state = (RwUInt8)(world->state + 1); }

// Drops the sector's mesh. The pointer must be cleared as well, because BuildMeshAtomicSector
// skips a sector that still has one. Returning the sector keeps the tree walk going.
RpWorldSector *lockSector(RpWorldSector *sector, void *) {
    if (sector->mesh != nullptr) {
        rpMeshDestroy(sector->mesh);
        sector->mesh = nullptr;
    }
    return sector;
}

// Groups a sector's polygons by material into its mesh header.
RpWorldSector *BuildMeshAtomicSector(RpWorldSector *sector, void *data) {
    // An existing mesh is kept, so changed polygons or flags show only after rpWorldLock has
    // thrown the old mesh away. A null return stops the walk and makes rpWorldUnlock fail; sectors
    // finished before that keep their new meshes.
    if (sector->mesh != nullptr) return sector;
    RpWorld *world = (RpWorld *)data;
    RpBuildMesh *buildMesh = rpBuildMeshCreate(sector->numPolygons);
    if (buildMesh == nullptr) return nullptr;
    for (RwInt32 i = 0; i < (RwInt32)sector->numPolygons; ++i) {
        const RpPolygon *polygon = &sector->polygons[i];
        // A polygon's material index counts from the start of its sector's window in the world's
        // list. With a window base of 10 and an index of 3, the polygon uses material 13.
        RpMaterial *material = rpMaterialListGetMaterial(
            &world->matList, (RwInt32)sector->matListWindowBase + polygon->matIndex);
        if (rpBuildMeshAddTriangle(buildMesh, material, polygon->vertIndex[0],
                                   polygon->vertIndex[1], polygon->vertIndex[2]) == nullptr) {
            rpBuildMeshDestroy(buildMesh);
            return nullptr;
        }
    }
    const RwInt32 strip = (world->object.flags & rpWORLDTRISTRIP) != 0 ? 1 : 0;
    RpMeshHeader *header = rpMeshOptimise(buildMesh, strip, sector->vertices, 7);
    // The build mesh is destroyed here only when a step fails; after success this function does
    // not touch it again.
    if (header == nullptr) {
        rpBuildMeshDestroy(buildMesh);
        return nullptr;
    }
    sector->mesh = header;
    return sector;
}

// The search record of RpWorldSectorGetWorld's walk.
struct SectorSearch {
    const RpWorldSector *sought;
    RwBool found;
};

// Null is the answer that ends a tree walk, so it is returned on a match. The found flag is what
// tells the caller about the match.
RpWorldSector *_rpWorldFindSector(RpWorldSector *sector, void *data) {
    SectorSearch *search = (SectorSearch *)data;
    if (sector != search->sought) return sector;
    search->found = TRUE;
    return nullptr;
}

// The box walk's record: the box and whether a vertex has set it yet.
struct BoxSearch {
    RwBBox *box;
    RwBool started;
};

// Grows one box over all sectors of the walk. The started flag lives in the record and not in this
// function, because only the first vertex of the whole world may initialise the box. From (1,1,1)
// and then (3,0,2) the box becomes (1,0,1) to (3,1,2).
RpWorldSector *addSectorToBox(RpWorldSector *sector, void *data) {
    BoxSearch *search = (BoxSearch *)data;
    for (RwInt32 i = 0; i < (RwInt32)sector->numVertices; ++i) {
        if (!search->started) {
            RwBBoxInitialize(search->box, &sector->vertices[i]);
            search->started = TRUE;
        } else {
            RwBBoxAddPoint(search->box, &sector->vertices[i]);
        }
    }
    return sector;
}

// The atomics tied to one list of a frustum sector, drawn once per camera
// update each, when the camera sees them.
void renderTiedAtomics(RwLinkList *ties, RwCamera *camera) {
    // The update's number is read once and compared with each atomic's own stamp. An atomic lying
    // in three visible sectors is tested against the frustum at the first and skipped at the other
    // two.
    const RwUInt16 renderFrame = RWSRCGLOBAL(renderFrame);
    RwLLLink *cur = rwLinkListGetFirstLLLink(ties);
    while (cur != rwLinkListGetTerminator(ties)) {
        // Read before the atomic is drawn, and cur is moved on before the tests, so each continue
        // below already stands at the next tie.
        RwLLLink *next = cur->next;
        RpAtomic *atomic = rwLLLinkGetData(cur, RpTie, lWorldSector)->apAtom;
        cur = next;
        // A tie without an atomic is the sentinel that walkSectorTies puts in a list during a
        // visit.
        if (atomic == nullptr) continue;
        RWASSERT(atomic->object.object.type == rwATOMIC);
        // An invisible atomic is passed over without a stamp, so it can still be drawn in this
        // update if it is made visible before another of its sectors comes up.
        if ((atomic->object.object.flags & rpATOMICVISIBLE) == 0) continue;
        if (atomic->renderFrame == renderFrame) continue;
        const RwSphere *sphere = rpAtomicCalcWorldBoundingSphere(atomic);
        RWASSERT(sphere);
        if (sphere != nullptr && RwCameraFrustumTestSphere(camera, sphere) != rwSPHEREOUTSIDE) {
            RpAtomicRender(atomic);
        }
        // Stamped whether drawn or not: the other sectors it lies in need
        // not test it again in this update.
        atomic->renderFrame = renderFrame;
    }
}

}  // namespace

// ---- Module -----------------------------------------------------------------

void *_rpWorldOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rpWORLDGLOBALSSIZE) return nullptr;
    defaultSurfaceProps = RwSurfaceProperties{0.0f, 0.0f, 0.0f};
    worldModule.globalsOffset = offset;
    rpWorldGlobals *globals = rpWorldGetGlobals();
    globals->worldRegFreeList = nullptr;
    globals->defaultSectorPipeline = RwRenderPipelineCreate();
    if (globals->defaultSectorPipeline == nullptr) return nullptr;
    globals->worldRegFreeList = RwFreeListCreate((RwInt32)sizeof(rpWorldRegEntry), 3);
    // The pipeline is already there and has to be undone, so that a failed open leaves nothing
    // behind.
    if (globals->worldRegFreeList == nullptr) {
        RwRenderPipelineDestroy(globals->defaultSectorPipeline);
        globals->defaultSectorPipeline = nullptr;
        return nullptr;
    }
    rwLinkListInitialize(&globals->worldList);
    rpPipeSetupSectPipe(globals->defaultSectorPipeline);
    globals->defaultSectorPipeline->fpLight = _rpWorldSectorLight;
    // Counted only once everything is in place, so a failed open does not make the module look
    // open.
    worldModule.numInstances++;
    return instance;
}

// Registration entries live in the free list destroyed here, and RpWorldDestroy gives its entry
// back to that list. Worlds therefore have to be destroyed before the module closes.
void *_rpWorldClose(void *instance, RwInt32, RwInt32) {
    rpWorldGlobals *globals = rpWorldGetGlobals();
    if (globals->worldRegFreeList != nullptr) {
        RwFreeListDestroy(globals->worldRegFreeList);
        globals->worldRegFreeList = nullptr;
    }
    if (globals->defaultSectorPipeline != nullptr) {
        RwRenderPipelineDestroy(globals->defaultSectorPipeline);
        globals->defaultSectorPipeline = nullptr;
    }
    worldModule.numInstances--;
    return instance;
}

// ---- Worlds -----------------------------------------------------------------------

RpWorld *RpWorldCreate(const RwBBox *boundingBox) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, boundingBox == nullptr);
    // The block holds the world followed by its plugins' data. RwMalloc does not clear it, so the
    // fields are set one by one below.
    RpWorld *world = (RpWorld *)RwMalloc((size_t)_rpWorldRegistry.totalSize);
    if (world == nullptr) {
        RPNOMEM(rpWORLDMODULEID, _rpWorldRegistry.totalSize);
        return nullptr;
    }
    world->object.type = rwWORLD;
    world->object.subType = 0;
    world->object.flags = 0;
    world->object.privateFlags = 0;
    world->object.parent = nullptr;
    rpMaterialListInitialize(&world->matList);
    // Has to be zeroed before the setters below, since each of them adds one to it. The four calls
    // leave it at 4.
    world->state = 0;
    world->rootSector = nullptr;
    RpWorldSetRenderOrder(world, rpWORLDRENDERBACK2FRONT);
    RpWorldSetFlags(world, 0);
    world->numClumpsInWorld = 0;
    rwLinkListInitialize(&world->clumpList);
    // The cursor of RwCameraForAllClumpsNotInFrustum starts on the list head, which stands for no
    // clump.
    world->currentClumpLink = rwLinkListGetTerminator(&world->clumpList);
    rwLinkListInitialize(&world->lightList);
    rwLinkListInitialize(&world->directionalLightList);
    RpWorldSetSurfaceProperties(world, &defaultSurfaceProps);
    RpWorldSetSectorRenderCallBack(world, rpSectorDefaultRenderCallBack);

    // Move the box where every coordinate is positive: its lower corner
    // goes to (l, l, l), l the length of its diagonal.
    RwV3d diagonal;
    // For a box from (-1,-2,-2) to (0,0,0) the diagonal is (1,2,2) and l is 3. The origin becomes
    // (4,5,5), and the box moves to (3,3,3) up to (4,5,5).
    RwV3dSub(&diagonal, &boundingBox->sup, &boundingBox->inf);
    const RwReal l = RwV3dLength(&diagonal);
    const RwV3d corner = {l, l, l};
    RwV3dSub(&world->worldOrigin, &corner, &boundingBox->inf);
    RwV3dAdd(&world->boundingBox.sup, &boundingBox->sup, &world->worldOrigin);
    RwV3dAdd(&world->boundingBox.inf, &boundingBox->inf, &world->worldOrigin);

    // Unregistered, the world's sectors could not find their world.
    if (!rpWorldRegisterWorld(world, (RwUInt32)_rpWorldRegistry.totalSize)) {
        RwFree(world);
        return nullptr;
    }
    // From here on each failure undoes the finished steps in reverse: plugin data, then
    // registration, then memory.
    if (rwPluginRegistryInitObject(&_rpWorldRegistry, world) == nullptr) {
        rpWorldUnregisterWorld(world);
        RwFree(world);
        return nullptr;
    }
    RpWorldSector *sector = _rpWorldSectorCreate();
    if (sector == nullptr) {
        rwPluginRegistryDeInitObject(&_rpWorldRegistry, world);
        rpWorldUnregisterWorld(world);
        RwFree(world);
        return nullptr;
    }
    // The one sector covers the whole box and is the root of the tree.
    sector->boundingBox = world->boundingBox;
    world->rootSector = (RpSector *)sector;
    // By now the world is complete enough for RpWorldDestroy to take it apart, so that is used in
    // place of undoing each step by hand.
    if (rpWorldUnlock(world) == nullptr) {
        RpWorldDestroy(world);
        return nullptr;
    }
    return world;
}

// The objects go first, while the sectors they are tied to still exist. Meshes, materials and
// sectors follow, then the plugin data, and the world's memory last.
RwBool RpWorldDestroy(RpWorld *world) {
    RWAPIFUNCTION();
    WORLDCHECKS(FALSE, world == nullptr);
    if (!rwLinkListEmpty(&world->lightList) || !rwLinkListEmpty(&world->directionalLightList)) {
        RWMESSAGE("Lights still exist in the world when world was destroyed");
        // The callback unlinks each light as it is visited, which the walk allows because it reads
        // the successor beforehand.
        RpWorldForAllLights(world, _rpWorldRemoveLight, world);
    }
    if (!rwLinkListEmpty(&world->clumpList)) {
        RWMESSAGE("Clumps still exist in the world when world was destroyed");
        RpWorldForAllClumps(world, _rpWorldRemoveClump, world);
    }
    // Cameras and lone atomics would otherwise keep pointing at the freed
    // world and its sectors.
    _rpWorldRemoveUnlisted(world);
    rpWorldUnregisterWorld(world);
    rpWorldLock(world);
    rpMaterialListDeinitialize(&world->matList);
    // In a world made as one block the sectors lie inside the world's own memory. They are only
    // deinstanced here, and RwFree(world) below releases them.
    if ((world->object.privateFlags & rpWORLDSINGLEMALLOC) == 0) {
        _rpSectorDestroyRecurse(world->rootSector);
    } else {
        _rpSectorDeinstanceAll(world->rootSector);
    }
    world->rootSector = nullptr;
    // Plugin destructors run after the sector tree is gone and see a null rootSector.
    rwPluginRegistryDeInitObject(&_rpWorldRegistry, world);
    RwFree(world);
    return TRUE;
}

// The sectors come from the current camera's frustum list and not from a walk of the world's tree,
// so the camera must have been added to this world. Without a current camera nothing is drawn.
RpWorld *RpWorldRender(RpWorld *world) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, world == nullptr);
    RwCamera *camera = (RwCamera *)RWSRCGLOBAL(curCamera);
    RWASSERT(camera);
    if (camera != nullptr) RwCameraForAllSectorsInFrustum(camera, _rpWorldSectorRender, world);
    return world;
}

// Atomics are drawn only after their sector has rendered. The sector is returned even when it
// failed, so one failure does not end the frame for the sectors after it.
RpWorldSector *_rpWorldSectorRender(RpWorldSector *sector, void *) {
    if (RpWorldSectorRender(sector) != nullptr) {
        RwCamera *camera = (RwCamera *)RWSRCGLOBAL(curCamera);
        renderTiedAtomics(&sector->collAtomicsInWorldSector, camera);
        renderTiedAtomics(&sector->noCollAtomicsInWorldSector, camera);
    }
    return sector;
}

// A failed push returns at once with nothing to pop. After a good push the context is popped
// whether or not the pipeline succeeded, and the result is saved before that.
RpWorldSector *rpSectorDefaultRenderCallBack(RpWorldSector *sector) {
    RWAPIFUNCTION();
    if (RwRenderPipelinePushContext(rpWorldGetGlobals()->defaultSectorPipeline) == nullptr) {
        return nullptr;
    }
    RpWorldSector *result = (RpWorldSector *)RwRenderPipelineExecute(sector);
    RwRenderPipelinePopContext();
    return result;
}

const RwBBox *RpWorldGetBBox(const RpWorld *world) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, world == nullptr);
    return &world->boundingBox;
}

const RwV3d *RpWorldGetOrigin(const RpWorld *world) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, world == nullptr);
    return &world->worldOrigin;
}

// Returns -1 on failure, so that an empty material list can still be told apart as 0.
RwInt32 RpWorldGetNumMaterials(const RpWorld *world) {
    RWAPIFUNCTION();
    WORLDCHECKS(-1, world == nullptr);
    return world->matList.numMaterials;
}

RpMaterial *RpWorldGetMaterial(const RpWorld *world, RwInt32 index) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, world == nullptr);
    // With three materials, indices 0 to 2 pass and 3 is refused; an empty list refuses every
    // index.
    if (index < 0 || index >= world->matList.numMaterials) {
        RPWORLDERROR(rpWORLDMODULEID, E_RP_WORLD_MATRANGE);
        return nullptr;
    }
    return world->matList.materials[index];
}

RwInt32 RpWorldGetNumClumps(const RpWorld *world) {
    RWAPIFUNCTION();
    WORLDCHECKS(-1, world == nullptr);
    return world->numClumpsInWorld;
}

RpWorld *RpWorldSetRenderOrder(RpWorld *world, RwInt32 renderOrder) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, world == nullptr);
    world->renderOrder = renderOrder;
    bumpState(world);
    return world;
}

RwInt32 RpWorldGetRenderOrder(const RpWorld *world) {
    RWAPIFUNCTION();
    WORLDCHECKS(-1, world == nullptr);
    return world->renderOrder;
}

RpWorld *RpWorldSetSurfaceProperties(RpWorld *world, const RwSurfaceProperties *surfaceProps) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, world == nullptr || surfaceProps == nullptr);
    world->surfaceProps = *surfaceProps;
    bumpState(world);
    return world;
}

const RwSurfaceProperties *RpWorldGetSurfaceProperties(const RpWorld *world) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, world == nullptr);
    return &world->surfaceProps;
}

// A null callback is refused, so the world keeps the one it has.
RpWorld *RpWorldSetSectorRenderCallBack(RpWorld *world, RpWorldSectorCallBackRender callback) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, world == nullptr || callback == nullptr);
    world->renderCallBack = callback;
    bumpState(world);
    return world;
}

RpWorldSectorCallBackRender RpWorldGetSectorRenderCallBack(const RpWorld *world) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, world == nullptr);
    return world->renderCallBack;
}

RwRenderPipeline *RpWorldGetRenderPipeline(void) {
    RWAPIFUNCTION();
    // There is no object to test, so the null check is given a constant false and just the open
    // check remains.
    WORLDCHECKS(nullptr, false);
    return rpWorldGetGlobals()->defaultSectorPipeline;
}

// Replaces all flags and keeps the low eight bits, so 0x101 is stored as 0x01. Meshes already
// built do not change: rpWORLDTRISTRIP is looked at when a sector's mesh is built.
RpWorld *RpWorldSetFlags(RpWorld *world, RwUInt32 flags) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, world == nullptr);
    world->object.flags = (RwUInt8)flags;
    bumpState(world);
    return world;
}

RwUInt8 RpWorldGetFlags(const RpWorld *world) {
    RWAPIFUNCTION();
    WORLDCHECKS(0, world == nullptr);
    return world->object.flags;
}

RwUInt8 RpWorldGetState(const RpWorld *world) {
    RWAPIFUNCTION();
    WORLDCHECKS(0, world == nullptr);
    return world->state;
}

// The callback may remove the clump it is given, as the successor is already known, but it must
// not remove the next one.
RpWorld *RpWorldForAllClumps(RpWorld *world, RpClumpCallBack callback, void *data) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, world == nullptr || callback == nullptr);
    RwLLLink *cur = rwLinkListGetFirstLLLink(&world->clumpList);
    while (cur != rwLinkListGetTerminator(&world->clumpList)) {
        RwLLLink *next = cur->next;
        if (callback(rwLLLinkGetData(cur, RpClump, inWorldLink), data) == nullptr) break;
        cur = next;
    }
    return world;
}

RpWorld *RpWorldForAllMaterials(RpWorld *world, RpMaterialCallBack callback, void *data) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, world == nullptr || callback == nullptr);
    // The count is read again on every turn, so the loop follows a list that shrinks or grows
    // during the callbacks.
    for (RwInt32 i = 0; i < world->matList.numMaterials; ++i) {
        if (callback(RpWorldGetMaterial(world, i), data) == nullptr) break;
    }
    return world;
}

// Directional lights come first, and a callback that stops among them keeps the other list from
// being walked. The world is returned either way.
RpWorld *RpWorldForAllLights(RpWorld *world, RpLightCallBack callback, void *data) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, world == nullptr || callback == nullptr);
    if (_rpWorldForAllListedLights(&world->directionalLightList, callback, data)) {
        _rpWorldForAllListedLights(&world->lightList, callback, data);
    }
    return world;
}

// The walk's result is dropped, so the caller gets the world back whether or not the callback
// stopped early.
RpWorld *RpWorldForAllWorldSectors(RpWorld *world, RpWorldSectorCallBack callback, void *data) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, world == nullptr || callback == nullptr);
    _rpSectorTreeWalk(world->rootSector, callback, data);
    return world;
}

// Tries each registered world in turn and returns null if none owns the sector. Where the sectors
// have their own memory this may search whole trees, so the answer is worth keeping in a loop.
RpWorld *RpWorldSectorGetWorld(const RpWorldSector *sector) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, sector == nullptr);
    RwLinkList *worlds = &rpWorldGetGlobals()->worldList;
    const uintptr_t address = (uintptr_t)sector;
    for (RwLLLink *cur = rwLinkListGetFirstLLLink(worlds); cur != rwLinkListGetTerminator(worlds);
         cur = cur->next) {
        const rpWorldRegEntry *entry = rwLLLinkGetData(cur, rpWorldRegEntry, link);
        RpWorld *world = entry->world;
        if ((world->object.privateFlags & rpWORLDSINGLEMALLOC) != 0) {
            const uintptr_t start = (uintptr_t)world;
            // The start counts and the end does not: a block at 0x1000 with 0x400 bytes owns
            // 0x1000 to 0x13FF.
            if (start <= address && address < start + entry->size) return world;
            continue;
        }
        SectorSearch search = {sector, FALSE};
        _rpSectorTreeWalk(world->rootSector, _rpWorldFindSector, &search);
        if (search.found) return world;
    }
    return nullptr;
}

// Only the world is checked here; the sector, the index and the two output pointers are passed on
// as they come.
RpWorld *RpWorldWorldSectorInstancePolygon(RpWorld *world, RpWorldSector *sector, RwInt32 index,
                                           RpWorldVertex *vertices, RpMaterial **material) {
    RWAPIFUNCTION();
    WORLDCHECKS(nullptr, world == nullptr);
    if (rpWorldSectorInstancePolygon(&world->matList, world->object.flags, sector, index, vertices,
                                     material) == nullptr) {
        return nullptr;
    }
    return world;
}

// ---- Internal ---------------------------------------------------------------------

RwBool _rpWorldForAllListedLights(RwLinkList *lights, RpLightCallBack callback, void *data) {
    RwLLLink *cur = rwLinkListGetFirstLLLink(lights);
    while (cur != rwLinkListGetTerminator(lights)) {
        RwLLLink *next = cur->next;
        if (callback(rwLLLinkGetData(cur, RpLight, inWorldLink), data) == nullptr) return FALSE;
        cur = next;
    }
    return TRUE;
}

// The size must cover the whole block when the world and its sectors share one, or
// RpWorldSectorGetWorld would miss the sectors towards its end.
RwBool rpWorldRegisterWorld(RpWorld *world, RwUInt32 size) {
    rpWorldGlobals *globals = rpWorldGetGlobals();
    rpWorldRegEntry *entry = (rpWorldRegEntry *)RwFreeListAlloc(globals->worldRegFreeList);
    if (entry == nullptr) {
        RPNOMEM(rpWORLDMODULEID, sizeof(rpWorldRegEntry));
        return FALSE;
    }
    entry->world = world;
    entry->size = size;
    rwLinkListAddLLLink(&globals->worldList, &entry->link);
    return TRUE;
}

// A world that is not on the list is left without complaint.
void rpWorldUnregisterWorld(RpWorld *world) {
    rpWorldGlobals *globals = rpWorldGetGlobals();
    RwLinkList *worlds = &globals->worldList;
    for (RwLLLink *cur = rwLinkListGetFirstLLLink(worlds); cur != rwLinkListGetTerminator(worlds);
         cur = cur->next) {
        rpWorldRegEntry *entry = rwLLLinkGetData(cur, rpWorldRegEntry, link);
        if (entry->world == world) {
            rwLLLinkRemove(cur);
            RwFreeListFree(globals->worldRegFreeList, entry);
            // The walk has to end here: cur lies in the entry just freed, so its next link may no
            // longer be read.
            return;
        }
    }
}

// Measures the vertices and not the sectors' boxes. A world without vertices leaves the box as the
// caller passed it.
RwBool rpWorldFindBBox(RpWorld *world, RwBBox *box) {
    BoxSearch search = {box, FALSE};
    _rpSectorTreeWalk(world->rootSector, addSectorToBox, &search);
    return TRUE;
}

// Destroys every sector's mesh so that the geometry can be changed; rpWorldUnlock builds them
// again. The state counter goes up here and not in rpWorldUnlock.
RpWorld *rpWorldLock(RpWorld *world) {
    const rpSectorWalkResult result = _rpSectorTreeWalk(world->rootSector, lockSector, nullptr);
    bumpState(world);
    return result == rpSECTORWALKDONE ? world : nullptr;
}

// Null means that a mesh could not be built. Calling this again takes up the sectors still without
// a mesh, as finished ones are skipped.
RpWorld *rpWorldUnlock(RpWorld *world) {
    if (_rpSectorTreeWalk(world->rootSector, BuildMeshAtomicSector, world) != rpSECTORWALKDONE) {
        return nullptr;
    }
    return world;
}

// ---- Plugins -------------------------------------------------------------------

RwInt32 RpWorldRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                              RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    RWAPIFUNCTION();
    return _rpObjectRegisterPlugin(&_rpWorldRegistry, worldModule.numInstances, rpWORLDMODULEID,
                                   size, pluginID, constructCB, destructCB, copyCB);
}

// Sets the stream callbacks for the plugin with this ID in the same registry that
// RpWorldRegisterPlugin adds to.
RwInt32 RpWorldRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                    RwPluginStreamWriteFn writeCB,
                                    RwPluginStreamGetSizeFn getSizeCB) {
    RWAPIFUNCTION();
    return _rpObjectRegisterPluginStream(&_rpWorldRegistry, rpWORLDMODULEID, pluginID, readCB,
                                         writeCB, getSizeCB);
}

RwInt32 RpWorldGetPluginOffset(RwInt32 pluginID) {
    RWAPIFUNCTION();
    return rwPluginRegistryGetPluginOffset(&_rpWorldRegistry, pluginID);
}

// Returns FALSE for a null world, the same as for a failed validation.
RwBool RpWorldValidatePlugins(const RpWorld *world) {
    RWAPIFUNCTION();
    WORLDCHECKS(FALSE, world == nullptr);
    return rwPluginRegistryValidateObject(&_rpWorldRegistry, world);
}
