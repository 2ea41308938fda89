// The world-object extensions: world knowledge attached to cameras,
// atomics, clumps and lights through their plugin registries. A camera in
// a world collects the sectors inside its frustum at every sync; atomics
// and local lights re-tie themselves to the sectors they reach; objects
// destroyed or cloned in a world leave or join it. Also the mesh data of
// geometry and world sectors in their extension chunks.
#include <cmath>

#include "clumpmod.h"
#include "rpworldpipe.h"
#include "worldmod.h"
#include "worldobj.h"

// The offset stays -1 until the module opens, and numInstances rises in open and falls in close;
// worldObjOpen reads that count.
rpWorldModuleRecord worldObjModule = {-1, 0};
rpWorldObjOffsets _rpWorldObjOffsets = {-1, -1, -1, -1};

namespace {

template <typename Ext>
Ext *extAt(const void *object, RwInt32 offset) {
    return rpWorldObjExt<Ext>(object, offset);
}

// Takes the address of the pointer so that it can be cleared, which makes a second call on the
// same list do nothing.
void destroyFreeList(RwFreeList **freeList) {
    if (*freeList != nullptr) RwFreeListDestroy(*freeList);
    *freeList = nullptr;
}

// Unlinks a tie the module close finds still in use; its block goes with
// the free list.
void untieAtomicTie(void *entry, void *) {
    // A tie sits in two lists at once, the atomic's and the sector's, and must leave both before
    // its block is released.
    RpTie *tie = (RpTie *)entry;
    rwLLLinkRemove(&tie->lAtomic);
    rwLLLinkRemove(&tie->lWorldSector);
}

void untieLightTie(void *entry, void *) {
    RpLightTie *tie = (RpLightTie *)entry;
    rwLLLinkRemove(&tie->lLight);
    rwLLLinkRemove(&tie->lWorldSector);
}

// Whether objects can still be taken out of their worlds: not once the
// module has closed ahead of the modules that destroy the objects left.
bool worldObjOpen() { return worldObjModule.numInstances > 0; }

// ---- Frustum sectors ------------------------------------------------------------------

// TRUE when no frustum plane has the whole box outside it.
bool sectorInFrustum(const RwCamera *camera, const RpWorldSector *sector) {
    const RwBBox *box = &sector->boundingBox;
    // One plane is enough to reject a box. A box that lies outside the frustum but not wholly
    // beyond a single plane is kept, so the test can accept too much but does not drop a visible
    // sector.
    for (const RwFrustumPlane &plane : camera->frustumPlanes) {
        // The box's corner nearest the inside of the plane.
        const RwV3d corner = {plane.nonNegX ? box->inf.x : box->sup.x,
                              plane.nonNegY ? box->inf.y : box->sup.y,
                              plane.nonNegZ ? box->inf.z : box->sup.z};
        // Normals point out of the frustum, so a positive result is outside. With normal (1,0,0)
        // and distance 10, a box spanning x 12 to 15 is tested at 12, gives 2 and is rejected; one
        // spanning 8 to 15 gives -2 and passes this plane.
        if (RwV3dDotProduct(&plane.plane.normal, &corner) - plane.plane.distance > 0.0f) {
            return false;
        }
    }
    return true;
}

// Lists the world's sectors inside the camera's frustum, in render order.
void _rpWorldSyncCamera(RwCamera *camera, rpCameraExt *cameraExt) {
    // The caller has checked that the camera is in a world. The walk uses an explicit stack rather
    // than recursion: it goes down one child and pushes the other when both are reached.
    RpWorld *world = cameraExt->world;
    const RwV3d eye = RwFrameGetLTM((RwFrame *)camera->object.object.parent)->pos;
    const RwBBox *frustum = &camera->frustumBBox;
    const bool backToFront = world->renderOrder == rpWORLDRENDERBACK2FRONT;
    RwInt32 found = 0;
    rpSectorStack stack;
    stack.count = 0;
    RpSector *sector = world->rootSector;
    while (sector != nullptr) {
        // Types of zero and above are splitting planes, with the type naming the axis; negative
        // types are leaves, which are the world sectors themselves.
        if (sector->type >= 0) {
            const RpPlaneSector *plane = (const RpPlaneSector *)sector;
            // The two children may overlap, so each has its own limit. With leftValue 12 and
            // rightValue 8, a frustum box spanning 9 to 20 on this axis reaches both children, one
            // spanning 13 to 20 reaches just the right, and one spanning 2 to 7 just the left.
            const bool reachesLeft = rpSectorAxisValue(&frustum->inf, plane->type) < plane->leftValue;
            const bool reachesRight =
                plane->rightValue < rpSectorAxisValue(&frustum->sup, plane->type);
            if (reachesLeft && reachesRight) {
                // The eye's side of the split decides the order. The child to be listed later is
                // pushed and the other is walked at once, so back to front goes to the far child
                // first and every other render order to the near one.
                const bool eyeRight = rpSectorAxisValue(&eye, plane->type) > plane->value;
                RpSector *nearSide = eyeRight ? plane->rightSubTree : plane->leftSubTree;
                RpSector *farSide = eyeRight ? plane->leftSubTree : plane->rightSubTree;
                if (!rpSectorStackPush(&stack, backToFront ? nearSide : farSide)) {
                    RWMESSAGE("Sector tree is deeper than its walks support");
                    // Leaving the loop here still publishes the sectors found so far, so the
                    // camera ends up with a shorter list, not a stale one.
                    break;
                }
                sector = backToFront ? farSide : nearSide;
            } else {
                // If the box lies in a gap and reaches neither child, the walk goes right; the
                // plane test at the leaves then decides.
                sector = reachesLeft ? plane->leftSubTree : plane->rightSubTree;
            }
            continue;
        }
        RpWorldSector *worldSector = (RpWorldSector *)sector;
        if (sectorInFrustum(camera, worldSector)) {
            // The array grows when the next index would equal its capacity. If that fails the walk
            // ends, and the entries already stored remain valid.
            if (found == cameraExt->space &&
                !_rpSectorsInFrustumAddSpace(cameraExt, rpWORLDOBJSECTORSPACESTEP)) {
                break;
            }
            cameraExt->frustumSectors[found++] = worldSector;
        }
        // Takes up the most recently postponed subtree; the walk ends when this yields null.
        sector = rpSectorStackPop(&stack);
    }
    // The count is stored once, after the walk, and covers exactly the entries written in this
    // pass. Anything beyond it in the array is left over from earlier syncs.
    cameraExt->numSectors = found;
    RwStandardFunc hint = RWSRCGLOBAL(standards)[rwSTANDARDHINTRENDERF2B];
    if (hint != nullptr) {
        // The hint is TRUE for front to back alone; any other render order turns it off.
        hint(nullptr, nullptr, world->renderOrder == rpWORLDRENDERFRONT2BACK ? TRUE : FALSE);
    }
}

// ---- Camera extension --------------------------------------------------------------

RwCamera *_rpWorldCameraBeginUpdate(RwCamera *camera) {
    // The world and the new frame number are in place before the chained callback runs, so code
    // called from it already sees them. The number is 16 bits wide and wraps from 65535 to 0.
    rpCameraExt *cameraExt = rpCameraGetExt(camera);
    RWSRCGLOBAL(curWorld) = cameraExt->world;
    RWSRCGLOBAL(renderFrame) = (RwUInt16)(RWSRCGLOBAL(renderFrame) + 1);
    return cameraExt->oldBeginUpdate(camera);
}

// The current world is cleared before the chained callback, which therefore runs without one.
RwCamera *_rpWorldCameraEndUpdate(RwCamera *camera) {
    RWSRCGLOBAL(curWorld) = nullptr;
    return rpCameraGetExt(camera)->oldEndUpdate(camera);
}

RwObjectHasFrame *_rpWorldCameraSync(RwObjectHasFrame *object) {
    RwCamera *camera = (RwCamera *)object;
    rpCameraExt *cameraExt = rpCameraGetExt(camera);
    // The earlier sync runs first, and the sector walk then reads the camera's frustum planes and
    // box. If it fails, the sector list and the state counter keep their old values.
    if (cameraExt->oldSync(object) == nullptr) return nullptr;
    if (cameraExt->world != nullptr) _rpWorldSyncCamera(camera, cameraExt);
    // Changes with each successful sync, whether or not the camera is in a world, and wraps from
    // 255 to 0.
    camera->state = (RwUInt8)(camera->state + 1);
    return object;
}

void *_rpWorldInitCameraExt(void *object, RwInt32 offset, RwInt32) {
    RwCamera *camera = (RwCamera *)object;
    rpCameraExt *cameraExt = extAt<rpCameraExt>(object, offset);
    cameraExt->frustumSectors = nullptr;
    cameraExt->space = 0;
    cameraExt->numSectors = 0;
    // The callbacks found on the camera are saved before they are replaced, because the hooks
    // chain to them and the destructor puts them back.
    cameraExt->oldBeginUpdate = camera->beginUpdate;
    cameraExt->oldEndUpdate = camera->endUpdate;
    cameraExt->oldSync = camera->object.sync;
    camera->object.sync = _rpWorldCameraSync;
    camera->beginUpdate = _rpWorldCameraBeginUpdate;
    camera->endUpdate = _rpWorldCameraEndUpdate;
    cameraExt->world = nullptr;
    return object;
}

// The clone starts with no sector array of its own. Sharing the source's pointer would make both
// cameras free the same block.
void *_rpWorldCopyCameraExt(void *dst, const void *src, RwInt32 offset, RwInt32) {
    rpCameraExt *dstExt = extAt<rpCameraExt>(dst, offset);
    dstExt->frustumSectors = nullptr;
    dstExt->space = 0;
    dstExt->numSectors = 0;
    RpWorld *world = extAt<rpCameraExt>(src, offset)->world;
    // Membership is gained through the normal add call instead of by copying the pointer, so the
    // clone joins the world as any other camera would.
    if (world != nullptr) RpWorldAddCamera(world, (RwCamera *)dst);
    return dst;
}

void *_rpWorldDeInitCameraExt(void *object, RwInt32 offset, RwInt32) {
    RwCamera *camera = (RwCamera *)object;
    rpCameraExt *cameraExt = extAt<rpCameraExt>(object, offset);
    if (cameraExt->world != nullptr) {
        RWMESSAGE("Camera destroyed whilst still in a world");
        // Once the module has closed, the formal removal is skipped and just the pointer is
        // cleared.
        if (worldObjOpen()) RpWorldRemoveCamera(cameraExt->world, camera);
        cameraExt->world = nullptr;
    }
    _rpSectorsInFrustumDeinitialise(cameraExt);
    // The callbacks go back last, after the world is left and the array is freed, since the saved
    // pointers live in the extension that is about to disappear.
    camera->beginUpdate = cameraExt->oldBeginUpdate;
    camera->endUpdate = cameraExt->oldEndUpdate;
    camera->object.sync = cameraExt->oldSync;
    return object;
}

// ---- Atomic extension ----------------------------------------------------------------

RwBool tieAtomic(RpWorldSector *sector, void *object) {
    RpAtomic *atomic = (RpAtomic *)object;
    // The free list reports E_RW_NOMEM; the atomic keeps the ties made.
    RpTie *tie = (RpTie *)RwFreeListAlloc(rpWorldObjGetGlobals()->tieFreeList);
    if (tie == nullptr) return FALSE;
    tie->worldSector = sector;
    tie->apAtom = atomic;
    // The collidable flag is read at the moment of tying and selects which of the sector's two
    // atomic lists receives the tie.
    RwLinkList *list = (atomic->object.object.flags & rpATOMICCOLLIDABLE) != 0
                           ? &sector->collAtomicsInWorldSector
                           : &sector->noCollAtomicsInWorldSector;
    // One tie joins both lists, so the sector can find its atomics and the atomic can find, and
    // later undo, its own ties.
    rwLinkListAddLLLink(list, &tie->lWorldSector);
    rwLinkListAddLLLink(&atomic->sectorTies, &tie->lAtomic);
    return TRUE;
}

// Ties the atomic to the sectors its world sphere overlaps.
void _rpWorldAttachAtomicSphere(RpAtomic *atomic, RpWorld *world) {
    const RwSphere *sphere = rpAtomicCalcWorldBoundingSphere(atomic);
    // The sphere is widened to an axis-aligned box: centre 5 and radius 2 give 3 to 7. With centre
    // 1 the low edge is -1, and the atomic gets no ties although it still belongs to the world.
    // The sign bit test also turns away negative zero.
    const RwV3d inf = {sphere->center.x - sphere->radius, sphere->center.y - sphere->radius,
                       sphere->center.z - sphere->radius};
    const RwV3d sup = {sphere->center.x + sphere->radius, sphere->center.y + sphere->radius,
                       sphere->center.z + sphere->radius};
    // The walks assume the non-negative coordinates every world keeps.
    if (std::signbit(inf.x) || std::signbit(inf.y) || std::signbit(inf.z)) return;
    _rpSectorTreeTie(world->rootSector, &inf, &sup, tieAtomic, atomic);
}

RwObjectHasFrame *_rpWorldAtomicSync(RwObjectHasFrame *object) {
    RpAtomic *atomic = (RpAtomic *)object;
    rpAtomicExt *atomicExt = rpAtomicGetExt(atomic);
    // Counted before the chained sync, so the state changes even when that sync fails.
    atomic->state = (RwUInt8)(atomic->state + 1);
    if (atomicExt->oldSync(object) == nullptr) return nullptr;
    if (atomicExt->world != nullptr) {
        // The old ties must go before the new ones are made; otherwise the atomic would stay
        // listed in sectors it has left and be listed twice in those it still reaches.
        _rpAtomicDestroyTies(atomic);
        _rpWorldAttachAtomicSphere(atomic, atomicExt->world);
    }
    return object;
}

void *_rpWorldInitAtomicExt(void *object, RwInt32 offset, RwInt32) {
    RpAtomic *atomic = (RpAtomic *)object;
    rpAtomicExt *atomicExt = extAt<rpAtomicExt>(object, offset);
    atomicExt->world = nullptr;
    // A new atomic never counts as drawn in the current camera update.
    atomic->renderFrame = (RwUInt16)(RWSRCGLOBAL(renderFrame) - 1);
    // The previous sync is kept for the hook to call and for the destructor to restore.
    atomicExt->oldSync = atomic->object.sync;
    atomic->object.sync = _rpWorldAtomicSync;
    return object;
}

void *_rpWorldCopyAtomicExt(void *dst, const void *src, RwInt32 offset, RwInt32) {
    RpWorld *world = extAt<rpAtomicExt>(src, offset)->world;
    // The clone enters the source's world by the ordinary add call; a source outside any world
    // leaves the clone outside too.
    if (world != nullptr) RpWorldAddAtomic(world, (RpAtomic *)dst);
    return dst;
}

void *_rpWorldDeInitAtomicExt(void *object, RwInt32 offset, RwInt32) {
    RpAtomic *atomic = (RpAtomic *)object;
    rpAtomicExt *atomicExt = extAt<rpAtomicExt>(object, offset);
    // Ties are dropped whether or not the atomic has a world, and before it is taken out of one,
    // so no sector keeps a link into the dying atomic.
    _rpAtomicDestroyTies(atomic);
    if (atomicExt->world != nullptr) {
        RWMESSAGE("Atomic destroyed whilst still in a world");
        if (worldObjOpen()) RpWorldRemoveAtomic(atomicExt->world, atomic);
        atomicExt->world = nullptr;
    }
    atomic->object.sync = atomicExt->oldSync;
    return object;
}

// ---- Clump extension ------------------------------------------------------------------

void *_rpWorldInitClumpExt(void *object, RwInt32 offset, RwInt32) {
    // Clumps have no sync hook here, so the extension saves no callback and its destructor has
    // none to restore.
    rpClumpExt *clumpExt = extAt<rpClumpExt>(object, offset);
    clumpExt->world = nullptr;
    clumpExt->frustumStamp = 0;
    return object;
}

void *_rpWorldCopyClumpExt(void *dst, const void *src, RwInt32 offset, RwInt32) {
    RpWorld *world = extAt<rpClumpExt>(src, offset)->world;
    if (world != nullptr) RpWorldAddClump(world, (RpClump *)dst);
    return dst;
}

void *_rpWorldDeInitClumpExt(void *object, RwInt32 offset, RwInt32) {
    rpClumpExt *clumpExt = extAt<rpClumpExt>(object, offset);
    if (clumpExt->world != nullptr) {
        RWMESSAGE("Clump destroyed whilst still in a world");
        // Skipped after the module has closed; the pointer is then simply cleared.
        if (worldObjOpen()) RpWorldRemoveClump(clumpExt->world, (RpClump *)object);
        clumpExt->world = nullptr;
    }
    return object;
}

// ---- Light extension -------------------------------------------------------------------

RwBool tieLight(RpWorldSector *sector, void *object) {
    RpLight *light = (RpLight *)object;
    RpLightTie *tie = (RpLightTie *)RwFreeListAlloc(rpWorldObjGetGlobals()->lightTieFreeList);
    // Returning FALSE tells the tree walk that this tie could not be made; those already linked
    // stay on the light.
    if (tie == nullptr) return FALSE;
    tie->sect = sector;
    tie->light = light;
    rwLinkListAddLLLink(&sector->lightsInWorldSector, &tie->lWorldSector);
    rwLinkListAddLLLink(&light->sectorTies, &tie->lLight);
    return TRUE;
}

RwObjectHasFrame *_rpWorldLightSync(RwObjectHasFrame *object) {
    RpLight *light = (RpLight *)object;
    rpLightExt *lightExt = rpLightGetExt(light);
    light->state = (RwUInt8)(light->state + 1);
    // Unlike the camera and atomic hooks, a failed chained sync is reported as an error here but
    // still returns the object.
    if (lightExt->oldSync(object) == nullptr) {
        RWERRORID(rpWORLDOBJPLUGINID, E_RW_NULLP);
        return object;
    }
    // Light types below this value have no position to place in the sector tree, so they leave
    // before any tie is touched.
    if (light->object.object.subType < rpLIGHTPOSITIONINGSTART) return object;
    RwFrame *frame = (RwFrame *)light->object.object.parent;
    if (lightExt->world == nullptr || frame == nullptr) return object;
    const RwReal r = light->radius;
    // Reached once the light is known to have a position, a world and a frame. From here on the
    // old ties are gone, even if the sphere is refused below.
    _rpLightDestroyTies(light);
    const RwV3d p = RwFrameGetLTM(frame)->pos;
    const RwV3d sup = {p.x + r, p.y + r, p.z + r};
    // A negative upper edge means the whole sphere lies below zero on that axis: position -5 with
    // radius 3 ends at -2. The light is then left with no ties and the sync fails.
    if (sup.x < 0.0f || sup.y < 0.0f || sup.z < 0.0f) {
        RPWORLDERROR(rpWORLDOBJPLUGINID, E_RP_WORLD_INVSPHERE);
        return nullptr;
    }
    // A sphere that is partly below zero is cut off there instead of being refused: position 2
    // with radius 5 covers 0 to 7, not -3 to 7. Atomics in the same position get no ties.
    const RwV3d inf = {p.x - r < 0.0f ? 0.0f : p.x - r, p.y - r < 0.0f ? 0.0f : p.y - r,
                       p.z - r < 0.0f ? 0.0f : p.z - r};
    _rpSectorTreeTie(lightExt->world->rootSector, &inf, &sup, tieLight, light);
    return object;
}

void *_rpWorldInitLightExt(void *object, RwInt32 offset, RwInt32) {
    RpLight *light = (RpLight *)object;
    rpLightExt *lightExt = extAt<rpLightExt>(object, offset);
    lightExt->world = nullptr;
    // Saved before the hook replaces it, for chaining and for the destructor.
    lightExt->oldSync = light->object.sync;
    light->object.sync = _rpWorldLightSync;
    return object;
}

void *_rpWorldCopyLightExt(void *dst, const void *src, RwInt32 offset, RwInt32) {
    RpWorld *world = extAt<rpLightExt>(src, offset)->world;
    if (world != nullptr) RpWorldAddLight(world, (RpLight *)dst);
    return dst;
}

void *_rpWorldDeInitLightExt(void *object, RwInt32 offset, RwInt32) {
    RpLight *light = (RpLight *)object;
    rpLightExt *lightExt = extAt<rpLightExt>(object, offset);
    if (lightExt->world != nullptr) {
        RWMESSAGE("Light destroyed whilst still in a world");
        if (worldObjOpen()) RpWorldRemoveLight(lightExt->world, light);
        lightExt->world = nullptr;
    }
    // Comes after the removal from the world and also runs for a light without one, so that no
    // sector list still points at it.
    _rpLightDestroyTies(light);
    light->object.sync = lightExt->oldSync;
    return object;
}

// ---- Mesh data ---------------------------------------------------------------------------

RwStream *readGeometryMesh(RwStream *stream, RwInt32 length, void *object, RwInt32, RwInt32) {
    RpGeometry *geometry = (RpGeometry *)object;
    // A second mesh chunk replaces the first header instead of leaking it.
    if (geometry->mesh != nullptr) {
        rpMeshDestroy(geometry->mesh);
        geometry->mesh = nullptr;
    }
    // The material list and vertex count are passed to the reader, so both must be filled in
    // before this chunk is read. A failed read leaves the geometry with no mesh, as the old one is
    // already gone.
    geometry->mesh =
        rpMeshRead(stream, length, geometry, &geometry->matList, geometry->numVertices);
    return geometry->mesh != nullptr ? stream : nullptr;
}

RwStream *writeGeometryMesh(RwStream *stream, RwInt32, const void *object, RwInt32, RwInt32) {
    const RpGeometry *geometry = (const RpGeometry *)object;
    // Having no mesh is not an error; the stream is returned as a success with nothing written.
    if (geometry->mesh == nullptr) return stream;
    return rpMeshWrite(geometry->mesh, geometry, stream, &geometry->matList);
}

// 0 (no chunk written) for a geometry that was never unlocked.
RwInt32 sizeGeometryMesh(const void *object, RwInt32, RwInt32) {
    return rpMeshSize(((const RpGeometry *)object)->mesh);
}

RwStream *readSectorMesh(RwStream *stream, RwInt32 length, void *object, RwInt32, RwInt32) {
    RpWorldSector *sector = (RpWorldSector *)object;
    RpWorld *world = RpWorldSectorGetWorld(sector);
    // A sector has no material list of its own and borrows its world's, so its mesh cannot be read
    // until the world can be found from it. This check comes before the old mesh is destroyed,
    // which therefore survives the failure.
    if (world == nullptr) return nullptr;
    if (sector->mesh != nullptr) {
        rpMeshDestroy(sector->mesh);
        sector->mesh = nullptr;
    }
    sector->mesh = rpMeshRead(stream, length, sector, &world->matList, sector->numVertices);
    return sector->mesh != nullptr ? stream : nullptr;
}

RwStream *writeSectorMesh(RwStream *stream, RwInt32, const void *object, RwInt32, RwInt32) {
    const RpWorldSector *sector = (const RpWorldSector *)object;
    if (sector->mesh == nullptr) return stream;
    RpWorld *world = RpWorldSectorGetWorld(sector);
    // The world is looked up after the test for a mesh, so a sector without one succeeds even when
    // it has no world.
    if (world == nullptr) return nullptr;
    return rpMeshWrite(sector->mesh, world, stream, &world->matList);
}

RwInt32 sizeSectorMesh(const void *object, RwInt32, RwInt32) {
    return rpMeshSize(((const RpWorldSector *)object)->mesh);
}

}  // namespace

// ---- Module -----------------------------------------------------------------

RwBool rpWorldObjRegisterExtensions(void) {
    RWAPIFUNCTION();
    // A failure does not stop the sequence: the remaining registrations are still attempted and
    // the outcome is judged at the end.
    bool registered = true;
    if (RwEngineRegisterPlugin((RwInt32)sizeof(rpWorldObjGlobals), rpWORLDOBJPLUGINID,
                               _rpWorldObjectOpen, _rpWorldObjectClose) < 0) {
        registered = false;
    }
    // The returned offsets are kept because the extension of each object is found by adding them
    // to the object's address; a negative one means the registration failed.
    _rpWorldObjOffsets.camera =
        RwCameraRegisterPlugin((RwInt32)sizeof(rpCameraExt), rpWORLDOBJPLUGINID,
                               _rpWorldInitCameraExt, _rpWorldDeInitCameraExt, _rpWorldCopyCameraExt);
    _rpWorldObjOffsets.atomic =
        RpAtomicRegisterPlugin((RwInt32)sizeof(rpAtomicExt), rpWORLDOBJPLUGINID,
                               _rpWorldInitAtomicExt, _rpWorldDeInitAtomicExt, _rpWorldCopyAtomicExt);
    _rpWorldObjOffsets.clump =
        RpClumpRegisterPlugin((RwInt32)sizeof(rpClumpExt), rpWORLDOBJPLUGINID, _rpWorldInitClumpExt,
                              _rpWorldDeInitClumpExt, _rpWorldCopyClumpExt);
    _rpWorldObjOffsets.light =
        RpLightRegisterPlugin((RwInt32)sizeof(rpLightExt), rpWORLDOBJPLUGINID, _rpWorldInitLightExt,
                              _rpWorldDeInitLightExt, _rpWorldCopyLightExt);
    // The mesh plugins ask for zero bytes, as the mesh pointer is already a field of the geometry
    // and the sector. Elements of a braced list are evaluated in order, so each plugin is
    // registered before the stream callbacks that use its ID.
    const RwInt32 offsets[] = {
        _rpWorldObjOffsets.camera,
        _rpWorldObjOffsets.atomic,
        _rpWorldObjOffsets.clump,
        _rpWorldObjOffsets.light,
        RpGeometryRegisterPlugin(0, rpMESHPLUGINID, nullptr, nullptr, nullptr),
        RpWorldSectorRegisterPlugin(0, rpMESHPLUGINID, nullptr, nullptr, nullptr),
        RpGeometryRegisterPluginStream(rpMESHPLUGINID, readGeometryMesh, writeGeometryMesh,
                                       sizeGeometryMesh),
        RpWorldSectorRegisterPluginStream(rpMESHPLUGINID, readSectorMesh, writeSectorMesh,
                                          sizeSectorMesh),
    };
    for (RwInt32 offset : offsets) {
        if (offset < 0) registered = false;
    }
    if (!registered) return FALSE;
    // The pipelines are attached last, and just when every registration above has succeeded.
    return rpWorldPipeAttach() ? TRUE : FALSE;
}

void *_rpWorldObjectOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < (RwInt32)sizeof(rpWorldObjGlobals)) return nullptr;
    // Recorded before the globals are fetched, since they are located through this offset.
    worldObjModule.globalsOffset = offset;
    rpWorldObjGlobals *globals = rpWorldObjGetGlobals();
    // Cleared first so that, if the first list cannot be created, neither pointer holds a stray
    // value.
    globals->lightTieFreeList = nullptr;
    globals->tieFreeList = RwFreeListCreate((RwInt32)sizeof(RpTie), 100);
    if (globals->tieFreeList == nullptr) return nullptr;
    globals->lightTieFreeList = RwFreeListCreate((RwInt32)sizeof(RpLightTie), 20);
    if (globals->lightTieFreeList == nullptr) {
        // The first list is released when the second cannot be made, so a failed open leaves
        // nothing allocated.
        destroyFreeList(&globals->tieFreeList);
        return nullptr;
    }
    // Starting at 1 gives an atomic created before any camera update the stamp 0, which differs
    // from the current frame.
    RWSRCGLOBAL(renderFrame) = 1;
    // Raised after both lists exist, so worldObjOpen does not report an open module that failed
    // halfway.
    worldObjModule.numInstances++;
    return instance;
}

void *_rpWorldObjectClose(void *instance, RwInt32, RwInt32) {
    rpWorldObjGlobals *globals = rpWorldObjGetGlobals();
    // Objects still placed in worlds outlive this module (the clump and
    // light modules close later and destroy them): their ties go first, so
    // that no list keeps a link into the freed blocks.
    if (globals->tieFreeList != nullptr) {
        RwFreeListForAllUsed(globals->tieFreeList, untieAtomicTie, nullptr);
    }
    if (globals->lightTieFreeList != nullptr) {
        RwFreeListForAllUsed(globals->lightTieFreeList, untieLightTie, nullptr);
    }
    destroyFreeList(&globals->lightTieFreeList);
    destroyFreeList(&globals->tieFreeList);
    // From here worldObjOpen can turn false, and extension destructors that run later clear their
    // world pointers without calling the removal functions.
    worldObjModule.numInstances--;
    return instance;
}

namespace {

// The cameras and atomics of one world, found by walking every one alive.
struct UnlistedWalk {
    // Carries the world to match into the callbacks and brings back the number of objects removed.
    RpWorld *world;
    RwInt32 found;
};

void removeCameraOfWorld(void *entry, void *data) {
    UnlistedWalk *walk = (UnlistedWalk *)data;
    RwCamera *camera = (RwCamera *)entry;
    // The walk visits the cameras of all worlds, so those that belong to another world, or to
    // none, are passed over.
    if (rpCameraGetExt(camera)->world != walk->world) return;
    RpWorldRemoveCamera(walk->world, camera);
    walk->found++;
}

void removeAtomicOfWorld(void *entry, void *data) {
    UnlistedWalk *walk = (UnlistedWalk *)data;
    RpAtomic *atomic = (RpAtomic *)entry;
    if (rpAtomicGetExt(atomic)->world != walk->world) return;
    RpWorldRemoveAtomic(walk->world, atomic);
    walk->found++;
}

}  // namespace

void _rpWorldRemoveUnlisted(RpWorld *world) {
    // With the module closed the extensions can no longer be taken out of their worlds, so there
    // is nothing to do.
    if (!worldObjOpen()) return;
    UnlistedWalk walk = {world, 0};
    const RwInt32 cameraOffset = RwEngineGetPluginOffset(rwID_CAMERAMODULE);
    // A negative offset means the camera module is not registered, and its globals cannot be
    // reached.
    if (cameraOffset >= 0) {
        RwFreeList *cameras = RWENGINEGLOBALS(rwCameraGlobals, cameraOffset)->cameraFreeList;
        if (cameras != nullptr) RwFreeListForAllUsed(cameras, removeCameraOfWorld, &walk);
    }
    // The atomics' free list belongs to the clump module, so it is consulted just while that
    // module is open.
    if (_rpClumpModule.numInstances > 0) {
        RwFreeList *atomics = _rpClumpGetGlobals()->atomicFreeList;
        if (atomics != nullptr) RwFreeListForAllUsed(atomics, removeAtomicOfWorld, &walk);
    }
    if (walk.found > 0) {
        RWMESSAGE("Cameras or atomics still exist in the world when world was destroyed");
    }
}

RwBool _rpSectorsInFrustumAddSpace(rpCameraExt *cameraExt, RwInt32 count) {
    // The count is added to the present capacity: 20 entries grown by 10 allocate room for 30
    // pointers, and the first 20 keep their contents.
    const size_t bytes = sizeof(RpWorldSector *) * (size_t)(cameraExt->space + count);
    RpWorldSector **grown = cameraExt->frustumSectors == nullptr
                                ? (RpWorldSector **)RwMalloc(bytes)
                                : (RpWorldSector **)RwRealloc(cameraExt->frustumSectors, bytes);
    // A failed reallocation leaves the old block alive, and neither the pointer nor the capacity
    // has been changed yet, so the existing list stays usable.
    if (grown == nullptr) {
        RPNOMEM(rpWORLDOBJPLUGINID, bytes);
        return FALSE;
    }
    cameraExt->frustumSectors = grown;
    cameraExt->space += count;
    return TRUE;
}

RwBool _rpSectorsInFrustumDeinitialise(rpCameraExt *cameraExt) {
    // Clearing the pointer and both counts afterwards allows a repeated call, and a later sync
    // would start again from an empty array.
    if (cameraExt->frustumSectors != nullptr) RwFree(cameraExt->frustumSectors);
    cameraExt->frustumSectors = nullptr;
    cameraExt->space = 0;
    cameraExt->numSectors = 0;
    return TRUE;
}
