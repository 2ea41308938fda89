// Placing cameras, atomics, clumps and lights in worlds, the ties between
// objects and the sectors they overlap, and the walks over those ties: the
// sectors of an object, the objects of a sector, and the sectors and
// clumps inside a camera's frustum.
#include "worldmod.h"
#include "worldobj.h"

namespace {

// The failure argument is the value the calling function hands back when a check does not pass.
// The macro expands to two statements, so it must stand on its own line and not be the unbraced
// body of an if.
#define WORLDOBJCHECKS(failure, isNull)                                      \
    RPCHECKOPEN(worldObjModule.numInstances, rpWORLDOBJPLUGINID, failure); \
    RPCHECKNULL(isNull, rpWORLDOBJPLUGINID, failure)

// Advances the object's change counter. It holds eight bits, so 255 is followed by 0: two readings
// can be compared for being different, not for which came later.
template <typename Object>
void bumpState(Object *object) {
    object->state = (RwUInt8)(object->state + 1);
}

// Walks the ties of one of a sector's lists. Before each visit a sentinel
// (a tie without object, which every walker passes over) goes in behind the
// current tie, so the visit may unlink or destroy the tie it was given, or
// its neighbour, and the walk still finds its way on. FALSE when a visit
// answered false.
template <typename Tie>
bool walkSectorTies(RwLinkList *list, bool (*visit)(Tie *tie, void *data), void *data) {
    // It lives on the stack, so it has to be off the list before this function returns.
    // rpTieDestroy and rpLightTieDestroy leave it alone, because its object pointer is null.
    Tie sentinel = {};
    RwLLLink *mark = &sentinel.lWorldSector;
    RwLLLink *cur = rwLinkListGetFirstLLLink(list);
    while (cur != rwLinkListGetTerminator(list)) {
        // The mark copies its links from cur before cur->next is overwritten. A list A, B reads A,
        // mark, B while A is being visited.
        mark->next = cur->next;
        mark->prev = cur;
        cur->next->prev = mark;
        cur->next = mark;
        const bool goOn = visit(rwLLLinkGetData(cur, Tie, lWorldSector), data);
        // Read from the mark after the visit, not from cur before it. If the visit unlinked B from
        // A, mark, B, C, that unlinking has already set mark->next to C.
        RwLLLink *next = mark->next;
        // Taken out before the answer is looked at, so both ways out leave the list without it.
        rwLLLinkRemove(mark);
        if (!goOn) return false;
        cur = next;
    }
    return true;
}

// A user walk's callback and data.
template <typename CallBack>
struct UserWalk {
    CallBack callback;
    void *data;
};

// Passes one tie's atomic to the user's callback. A tie without an atomic is the sentinel of
// another walk in progress on the same list; it counts as a visit that went well, so the inner
// walk goes on.
bool visitTiedAtomic(RpTie *tie, void *data) {
    if (tie->apAtom == nullptr) return true;
    UserWalk<RpAtomicCallBack> *walk = (UserWalk<RpAtomicCallBack> *)data;
    return walk->callback(tie->apAtom, walk->data) != nullptr;
}

// The same for light ties, where the light pointer tells a real tie from a sentinel.
bool visitTiedLight(RpLightTie *tie, void *data) {
    if (tie->light == nullptr) return true;
    UserWalk<RpLightCallBack> *walk = (UserWalk<RpLightCallBack> *)data;
    return walk->callback(tie->light, walk->data) != nullptr;
}

// The in-frustum clump walk's record.
struct ClumpWalk {
    RwUInt16 stamp;  // this walk's render frame
    void *data;
};

// Reaches clumps through their atomics. A clump with three atomics, each tied to two sectors, is
// met six times: the first tie stamps it and calls back, the other five return at the stamp test.
bool visitFrustumClump(RpTie *tie, void *data) {
    if (tie->apAtom == nullptr) return true;
    RpClump *clump = tie->apAtom->clump;
    // An atomic placed in the world on its own belongs to no clump.
    if (clump == nullptr) return true;
    ClumpWalk *walk = (ClumpWalk *)data;
    rpClumpExt *clumpExt = rpClumpGetExt(clump);
    if (clumpExt->frustumStamp == walk->stamp) return true;
    // Stamped before the callback runs, so the clump counts as in view even when its callback
    // answers null and ends the walk.
    clumpExt->frustumStamp = walk->stamp;
    return clump->callback(clump, walk->data) != nullptr;
}

}  // namespace

// ---- Cameras ----------------------------------------------------------------------

RpWorld *RpWorldAddCamera(RpWorld *world, RwCamera *camera) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, world == nullptr || camera == nullptr);
    rpCameraGetExt(camera)->world = world;
    RwFrame *frame = (RwFrame *)camera->object.object.parent;
    // The frame is marked although it has not moved, so that the objects attached to it are
    // synchronised again now that the camera has a world.
    if (frame != nullptr) RwFrameUpdateObjects(frame);
    bumpState(camera);
    return world;
}

// Returns null and changes nothing when the camera is in no world.
RpWorld *RpWorldRemoveCamera(RpWorld *world, RwCamera *camera) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, world == nullptr || camera == nullptr);
    rpCameraExt *cameraExt = rpCameraGetExt(camera);
    if (cameraExt->world == nullptr) return nullptr;
    RWASSERT(cameraExt->world == world);
    // Done while the camera still has its world: the frustum list holds pointers to sectors, which
    // mean nothing to the camera once it has left.
    _rpSectorsInFrustumDeinitialise(cameraExt);
    cameraExt->world = nullptr;
    bumpState(camera);
    return world;
}

RpWorld *RwCameraGetWorld(const RwCamera *camera) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, camera == nullptr);
    return rpCameraGetExt(camera)->world;
}

// ---- Atomics ----------------------------------------------------------------------

RpWorld *RpWorldAddAtomic(RpWorld *world, RpAtomic *atomic) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, world == nullptr || atomic == nullptr);
    // Only the atomic's own record learns of the world; no list of the world holds the atomic, and
    // no tie is made here.
    rpAtomicGetExt(atomic)->world = world;
    RwFrame *frame = (RwFrame *)atomic->object.object.parent;
    if (frame != nullptr) RwFrameUpdateObjects(frame);
    bumpState(atomic);
    return world;
}

RpWorld *RpWorldRemoveAtomic(RpWorld *world, RpAtomic *atomic) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, world == nullptr || atomic == nullptr);
    RWASSERT(rpAtomicGetExt(atomic)->world == world);
    if (atomic->repEntry != nullptr) RwResourcesFreeResEntry(atomic->repEntry);
    // Without this, the sectors' lists would still lead to the atomic after it has left the world.
    _rpAtomicDestroyTies(atomic);
    rpAtomicGetExt(atomic)->world = nullptr;
    bumpState(atomic);
    return world;
}

RpWorld *RpAtomicGetWorld(const RpAtomic *atomic) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, atomic == nullptr);
    return rpAtomicGetExt(atomic)->world;
}

// Answers the atomic whatever RpWorldAddAtomic returned, so the walk over the clump goes on to its
// next atomic.
RpAtomic *_rpWorldAddClumpAtomic(RpAtomic *atomic, void *world) {
    RpWorldAddAtomic((RpWorld *)world, atomic);
    return atomic;
}

// The removing counterpart, used while a clump leaves its world; it too answers the atomic so that
// the rest follow.
RpAtomic *_rpWorldRemoveClumpAtomic(RpAtomic *atomic, void *world) {
    RpWorldRemoveAtomic((RpWorld *)world, atomic);
    return atomic;
}

// ---- Clumps -----------------------------------------------------------------------

RpWorld *RpWorldAddClump(RpWorld *world, RpClump *clump) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, world == nullptr || clump == nullptr);
    rpClumpExt *clumpExt = rpClumpGetExt(clump);
    // Linking it a second time would cut the world's clump list.
    if (clumpExt->world != nullptr) {
        RPWORLDERROR(rpWORLDOBJPLUGINID, E_RP_WORLD_CLUMPINWORLD);
        return nullptr;
    }
    // The link, the count and the clump's world pointer change together.
    // RwCameraForAllClumpsNotInFrustum relies on the count to bound its steps through the list.
    rwLinkListAddLLLink(&world->clumpList, &clump->inWorldLink);
    world->numClumpsInWorld++;
    clumpExt->world = world;
    RpClumpForAllAtomics(clump, _rpWorldAddClumpAtomic, world);
    RwFrame *frame = (RwFrame *)clump->object.parent;
    if (frame != nullptr) {
        RwMatrixUpdate(RwFrameGetMatrix(frame));
        RwFrameUpdateObjects(frame);
    }
    bumpState(clump);
    return world;
}

// Refuses a clump that is in no world as well as one that is in another world, before anything has
// been changed.
RpWorld *RpWorldRemoveClump(RpWorld *world, RpClump *clump) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, world == nullptr || clump == nullptr);
    rpClumpExt *clumpExt = rpClumpGetExt(clump);
    if (clumpExt->world != world) {
        RPWORLDERROR(rpWORLDOBJPLUGINID, E_RP_WORLD_CLUMPNOTINWORLD);
        return nullptr;
    }
    world->numClumpsInWorld--;
    // The cursor moves on while the clump's next link is still good. With clumps A, B, C and the
    // cursor at B it goes to C; from C it goes to the list head, which the walk knows how to step
    // over.
    if (world->currentClumpLink == &clump->inWorldLink) {
        world->currentClumpLink = clump->inWorldLink.next;
    }
    rwLLLinkRemove(&clump->inWorldLink);
    clump->inWorldLink.next = nullptr;
    clump->inWorldLink.prev = nullptr;
    // Each atomic loses its ties on the way out, so the sectors no longer lead to this clump
    // through them.
    RpClumpForAllAtomics(clump, _rpWorldRemoveClumpAtomic, world);
    clumpExt->world = nullptr;
    bumpState(clump);
    return world;
}

RpWorld *RpClumpGetWorld(const RpClump *clump) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, clump == nullptr);
    return rpClumpGetExt(clump)->world;
}

// Answers the clump even if the removal was refused, so RpWorldDestroy's walk reaches the end of
// the list.
RpClump *_rpWorldRemoveClump(RpClump *clump, void *world) {
    RpWorldRemoveClump((RpWorld *)world, clump);
    return clump;
}

// ---- Lights -----------------------------------------------------------------------

RpWorld *RpWorldAddLight(RpWorld *world, RpLight *light) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, world == nullptr || light == nullptr);
    rpLightExt *lightExt = rpLightGetExt(light);
    // A light has a single inWorldLink, so it can be in one list of one world at a time.
    if (lightExt->world != nullptr) {
        RWERRORID(rpWORLDOBJPLUGINID, E_RW_BADPARAM, "Light already in a world");
        return nullptr;
    }
    lightExt->world = world;
    // Subtypes below the bound go in the directional list and need no frame here. They count for
    // every sector without having ties; the others are found through the sectors they are tied to.
    if (light->object.object.subType < rpLIGHTPOSITIONINGSTART) {
        rwLinkListAddLLLink(&world->directionalLightList, &light->inWorldLink);
    } else {
        rwLinkListAddLLLink(&world->lightList, &light->inWorldLink);
        RwFrame *frame = (RwFrame *)light->object.object.parent;
        RWASSERT(frame);
        if (frame != nullptr) RwFrameUpdateObjects(frame);
    }
    bumpState(light);
    return world;
}

// One unlink serves both kinds of light, since a doubly linked node can leave its list without
// knowing which list that is.
RpWorld *RpWorldRemoveLight(RpWorld *world, RpLight *light) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, world == nullptr || light == nullptr);
    rpLightExt *lightExt = rpLightGetExt(light);
    if (lightExt->world != world) {
        RWERRORID(rpWORLDOBJPLUGINID, E_RW_BADPARAM, "Light not in this world");
        return nullptr;
    }
    lightExt->world = nullptr;
    _rpLightDestroyTies(light);
    rwLLLinkRemove(&light->inWorldLink);
    light->inWorldLink.next = nullptr;
    light->inWorldLink.prev = nullptr;
    bumpState(light);
    return world;
}

RpWorld *RpLightGetWorld(const RpLight *light) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, light == nullptr);
    return rpLightGetExt(light)->world;
}

// Answers the light in every case, to keep RpWorldForAllLights going.
RpLight *_rpWorldRemoveLight(RpLight *light, void *world) {
    RpWorldRemoveLight((RpWorld *)world, light);
    return light;
}

// ---- Ties ---------------------------------------------------------------------------

RwBool rpTieDestroy(RpTie *tie) {
    // Sentinels end here: they have neither atomic nor sector, belong to the walk that made them
    // and did not come from the free list.
    if (tie->apAtom == nullptr || tie->worldSector == nullptr) return TRUE;
    // A tie is on two lists, its atomic's and its sector's. It has to leave both before its memory
    // goes back for reuse.
    rwLLLinkRemove(&tie->lAtomic);
    rwLLLinkRemove(&tie->lWorldSector);
    RwFreeListFree(rpWorldObjGetGlobals()->tieFreeList, tie);
    return TRUE;
}

// Works as rpTieDestroy does, with the light's list and the free list for light ties.
RwBool rpLightTieDestroy(RpLightTie *tie) {
    if (tie->light == nullptr || tie->sect == nullptr) return TRUE;
    rwLLLinkRemove(&tie->lLight);
    rwLLLinkRemove(&tie->lWorldSector);
    RwFreeListFree(rpWorldObjGetGlobals()->lightTieFreeList, tie);
    return TRUE;
}

// The successor is read before the tie is freed, since the link lies inside the tie. An atomic
// without ties passes straight through.
void _rpAtomicDestroyTies(RpAtomic *atomic) {
    RwLLLink *cur = rwLinkListGetFirstLLLink(&atomic->sectorTies);
    while (cur != rwLinkListGetTerminator(&atomic->sectorTies)) {
        RwLLLink *next = cur->next;
        rpTieDestroy(rwLLLinkGetData(cur, RpTie, lAtomic));
        cur = next;
    }
}

// Does for a light's ties what _rpAtomicDestroyTies does for an atomic's.
void _rpLightDestroyTies(RpLight *light) {
    RwLLLink *cur = rwLinkListGetFirstLLLink(&light->sectorTies);
    while (cur != rwLinkListGetTerminator(&light->sectorTies)) {
        RwLLLink *next = cur->next;
        rpLightTieDestroy(rwLLLinkGetData(cur, RpLightTie, lLight));
        cur = next;
    }
}

// ---- Walks --------------------------------------------------------------------------

RpAtomic *RpAtomicForAllWorldSectors(RpAtomic *atomic, RpWorldSectorCallBack callback,
                                     void *data) {
    // Uses no sentinel: the successor is read before the call, so the callback may destroy the tie
    // it is at but not the next one. It must therefore not take the atomic out of its world, which
    // would free them all. A null answer ends the walk, and the atomic is still returned.
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, atomic == nullptr || callback == nullptr);
    RwLLLink *cur = rwLinkListGetFirstLLLink(&atomic->sectorTies);
    while (cur != rwLinkListGetTerminator(&atomic->sectorTies)) {
        RwLLLink *next = cur->next;
        if (callback(rwLLLinkGetData(cur, RpTie, lAtomic)->worldSector, data) == nullptr) break;
        cur = next;
    }
    return atomic;
}

RpLight *RpLightForAllWorldSectors(RpLight *light, RpWorldSectorCallBack callback, void *data) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, light == nullptr || callback == nullptr);
    // A directional light is walked over all sectors of its world, or over none if it has no
    // world. A callback that stops that walk does not make the result null, as
    // RpWorldForAllWorldSectors still returns the world.
    if (light->object.object.subType < rpLIGHTPOSITIONINGSTART) {
        RpWorld *world = rpLightGetExt(light)->world;
        if (world != nullptr && RpWorldForAllWorldSectors(world, callback, data) == nullptr) {
            return nullptr;
        }
        return light;
    }
    RwLLLink *cur = rwLinkListGetFirstLLLink(&light->sectorTies);
    while (cur != rwLinkListGetTerminator(&light->sectorTies)) {
        RwLLLink *next = cur->next;
        if (callback(rwLLLinkGetData(cur, RpLightTie, lLight)->sect, data) == nullptr) break;
        cur = next;
    }
    return light;
}

RpWorldSector *RpWorldSectorForAllAtomics(RpWorldSector *sector, RpAtomicCallBack callback,
                                          void *data) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, sector == nullptr || callback == nullptr);
    UserWalk<RpAtomicCallBack> walk = {callback, data};
    // A stop in the first list has to keep the second from being walked, which is why the walker
    // reports it.
    if (walkSectorTies(&sector->collAtomicsInWorldSector, visitTiedAtomic, &walk)) {
        walkSectorTies(&sector->noCollAtomicsInWorldSector, visitTiedAtomic, &walk);
    }
    return sector;
}

RpWorldSector *RpWorldSectorForAllLights(RpWorldSector *sector, RpLightCallBack callback,
                                         void *data) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, sector == nullptr || callback == nullptr);
    UserWalk<RpLightCallBack> walk = {callback, data};
    if (!walkSectorTies(&sector->lightsInWorldSector, visitTiedLight, &walk)) return sector;
    // The sector's world is looked up among the registered worlds. If none owns it, only the tied
    // lights have been visited.
    RpWorld *world = RpWorldSectorGetWorld(sector);
    if (world == nullptr) return sector;
    _rpWorldForAllListedLights(&world->directionalLightList, callback, data);
    return sector;
}

// Goes over the sector list as the camera holds it; nothing is recomputed here.
RwCamera *RwCameraForAllSectorsInFrustum(RwCamera *camera, RpWorldSectorCallBack callback,
                                         void *data) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, camera == nullptr || callback == nullptr);
    const rpCameraExt *cameraExt = rpCameraGetExt(camera);
    for (RwInt32 i = 0; i < cameraExt->numSectors; ++i) {
        if (callback(cameraExt->frustumSectors[i], data) == nullptr) break;
    }
    return camera;
}

RwCamera *RwCameraForAllClumpsInFrustum(RwCamera *camera, void *data) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, camera == nullptr);
    const rpCameraExt *cameraExt = rpCameraGetExt(camera);
    RWASSERT(cameraExt->world);
    if (cameraExt->world == nullptr) return camera;
    // A new number makes all earlier clump stamps stale at once, with no pass to clear them. In
    // sixteen bits, 65535 is followed by 0.
    RWSRCGLOBAL(renderFrame) = (RwUInt16)(RWSRCGLOBAL(renderFrame) + 1);
    // Kept on the camera for RwCameraForAllClumpsNotInFrustum, which takes clumps without this
    // stamp as out of view. This walk therefore has to run first.
    camera->clumpPassStamp = RWSRCGLOBAL(renderFrame);
    ClumpWalk walk = {camera->clumpPassStamp, data};
    for (RwInt32 i = 0; i < cameraExt->numSectors; ++i) {
        RpWorldSector *sector = cameraExt->frustumSectors[i];
        if (!walkSectorTies(&sector->collAtomicsInWorldSector, visitFrustumClump, &walk) ||
            !walkSectorTies(&sector->noCollAtomicsInWorldSector, visitFrustumClump, &walk)) {
            break;
        }
    }
    return camera;
}

// Visits out-of-view clumps a few at a time, going on from where the last call ended. Clumps in
// view and the list head use up steps too: with clumps A, B, C, the cursor at the head and
// numClumps 5, there are 3 steps, for the head, A and B, and the next call starts at C.
RwCamera *RwCameraForAllClumpsNotInFrustum(RwCamera *camera, RwInt32 numClumps, void *data) {
    RWAPIFUNCTION();
    WORLDOBJCHECKS(nullptr, camera == nullptr);
    RpWorld *world = rpCameraGetExt(camera)->world;
    RWASSERT(world);
    if (world == nullptr) return camera;
    const RwInt32 steps = numClumps < world->numClumpsInWorld ? numClumps : world->numClumpsInWorld;
    RwLLLink *head = rwLinkListGetTerminator(&world->clumpList);
    RwLLLink *link = world->currentClumpLink;
    for (RwInt32 i = 0; i < steps; ++i) {
        if (link == head) {
            link = link->next;
            continue;
        }
        RpClump *clump = rwLLLinkGetData(link, RpClump, inWorldLink);
        if (rpClumpGetExt(clump)->frustumStamp == camera->clumpPassStamp) {
            link = link->next;
            continue;
        }
        // Stored before the callback so that RpWorldRemoveClump can move it if this clump is
        // removed. If the callback answers null, a clump still in the world stays under the cursor
        // and is the first one looked at next time.
        world->currentClumpLink = link;
        if (clump->callback(clump, data) == nullptr) return camera;
        // The successor is read after the call: the callback may have taken
        // this clump out of the world (which moves the cursor on for it) or
        // the next one.
        link = world->currentClumpLink == link ? link->next : world->currentClumpLink;
    }
    world->currentClumpLink = link;
    return camera;
}
