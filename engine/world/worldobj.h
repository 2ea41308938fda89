// What the world, sector and world-object files share: their module
// records, the world-object extension records, and the walks over a sector
// tree with their fixed stacks.
#pragma once

#include "rpworldobj.h"

// Process-wide: where a module's globals sit and how many instances have it
// open.
struct rpWorldModuleRecord {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
};

extern rpWorldModuleRecord worldModule;
extern rpWorldModuleRecord sectorModule;
extern rpWorldModuleRecord worldObjModule;

inline rpWorldGlobals *rpWorldGetGlobals() {
    return RWENGINEGLOBALS(rpWorldGlobals, worldModule.globalsOffset);
}

// Calls back for each light of one of a world's light lists, reading the
// next before each call, until a null result (then FALSE).
RwBool _rpWorldForAllListedLights(RwLinkList *lights, RpLightCallBack callback, void *data);

// ---- World-object extensions ------------------------------------------------------

// The world-object module's globals in the engine instance.
typedef struct rpWorldObjGlobals {
    RwFreeList *tieFreeList;       // RpTie, 100 a block
    RwFreeList *lightTieFreeList;  // RpLightTie, 20 a block
} rpWorldObjGlobals;

inline rpWorldObjGlobals *rpWorldObjGetGlobals() {
    return RWENGINEGLOBALS(rpWorldObjGlobals, worldObjModule.globalsOffset);
}

// The frustum sector array grows by this many entries at a time.
#define rpWORLDOBJSECTORSPACESTEP 50

typedef struct rpCameraExt {
    RpWorldSector **frustumSectors;  // null until the first sync in a world
    RwInt32 space;                   // entries allocated
    RwInt32 numSectors;              // entries the last sync filled
    RpWorld *world;
    RwCameraBeginUpdateFunc oldBeginUpdate;
    RwCameraEndUpdateFunc oldEndUpdate;
    RwObjectHasFrameSyncFunction oldSync;
} rpCameraExt;

typedef struct rpAtomicExt {
    RpWorld *world;
    RwObjectHasFrameSyncFunction oldSync;
} rpAtomicExt;

typedef struct rpClumpExt {
    RpWorld *world;
    // The render frame counter when the camera's in-frustum clump walk
    // last visited the clump.
    RwUInt16 frustumStamp;
} rpClumpExt;

typedef struct rpLightExt {
    RpWorld *world;
    RwObjectHasFrameSyncFunction oldSync;
} rpLightExt;

// Offsets of the extensions in their objects, set when they register.
struct rpWorldObjOffsets {
    RwInt32 camera;
    RwInt32 atomic;
    RwInt32 clump;
    RwInt32 light;
};
extern rpWorldObjOffsets _rpWorldObjOffsets;

template <typename Ext>
inline Ext *rpWorldObjExt(const void *object, RwInt32 offset) {
    return (Ext *)(static_cast<void *>((RwUInt8 *)object + offset));
}
inline rpCameraExt *rpCameraGetExt(const RwCamera *camera) {
    return rpWorldObjExt<rpCameraExt>(camera, _rpWorldObjOffsets.camera);
}
inline rpAtomicExt *rpAtomicGetExt(const RpAtomic *atomic) {
    return rpWorldObjExt<rpAtomicExt>(atomic, _rpWorldObjOffsets.atomic);
}
inline rpClumpExt *rpClumpGetExt(const RpClump *clump) {
    return rpWorldObjExt<rpClumpExt>(clump, _rpWorldObjOffsets.clump);
}
inline rpLightExt *rpLightGetExt(const RpLight *light) {
    return rpWorldObjExt<rpLightExt>(light, _rpWorldObjOffsets.light);
}

// Registers the world-object module with the engine and its extensions
// with cameras, atomics, clumps and lights, and the mesh data with
// geometry and world sectors; then attaches the world pipelines. All are
// tried; FALSE when one failed.
RwBool rpWorldObjRegisterExtensions(void);

void *_rpWorldObjectOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpWorldObjectClose(void *instance, RwInt32 offset, RwInt32 size);

// Takes out of a world that is being destroyed the objects it keeps no list
// of: the cameras and the atomics placed on their own, found among every
// camera and atomic alive (with a debug message when there are any).
void _rpWorldRemoveUnlisted(RpWorld *world);

// Grows the camera's frustum sector array by `count` entries. FALSE with
// E_RW_NOMEM, the array unchanged.
RwBool _rpSectorsInFrustumAddSpace(rpCameraExt *cameraExt, RwInt32 count);
// Frees the array and zeroes its fields. TRUE.
RwBool _rpSectorsInFrustumDeinitialise(rpCameraExt *cameraExt);

// ---- Sector tree walks --------------------------------------------------------------

// Pending subtrees a walk keeps; a tree that needs more stops the walk.
#define rpSECTORSTACKSIZE 64

struct rpSectorStack {
    RpSector *entries[rpSECTORSTACKSIZE];
    RwInt32 count;
};

// FALSE, nothing pushed, when the stack is full.
inline bool rpSectorStackPush(rpSectorStack *stack, RpSector *sector) {
    if (stack->count >= rpSECTORSTACKSIZE) return false;
    stack->entries[stack->count++] = sector;
    return true;
}
// The most recently pushed subtree, or null.
inline RpSector *rpSectorStackPop(rpSectorStack *stack) {
    return stack->count > 0 ? stack->entries[--stack->count] : nullptr;
}

enum rpSectorWalkResult {
    rpSECTORWALKDONE,     // every world sector visited
    rpSECTORWALKSTOPPED,  // the callback answered null
    rpSECTORWALKTOODEEP   // the tree needs more than the stack holds
};

// Visits every world sector below `root`, depth first, left before right.
rpSectorWalkResult _rpSectorTreeWalk(RpSector *root, RpWorldSectorCallBack callback, void *data);

// Ties `object` to every world sector below `root` that the box from
// `inf` to `sup` reaches, through the planes' left and right values.
// `tie` makes one tie and answers FALSE when it cannot (the walk stops).
// FALSE when a tie failed or the tree was too deep.
RwBool _rpSectorTreeTie(RpSector *root, const RwV3d *inf, const RwV3d *sup,
                        RwBool (*tie)(RpWorldSector *sector, void *object), void *object);
