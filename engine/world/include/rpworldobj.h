// Worlds: the static level (a tree of plane sectors whose leaves are world
// sectors, rpsector.h), its materials, box, origin and lighting surface
// properties, and the clumps, atomics, lights and cameras placed in it.
// Objects are tied to the sectors they overlap and re-tied as they move;
// a camera in a world collects the sectors inside its frustum, which
// RpWorldRender draws with the atomics tied to them; the lights of the
// world light atomics and sectors. Also the world plugin's attach, which
// registers all of its engine modules.
//
// Public operations fail with E_RW_PLUGINNOTINIT while their module is
// closed and with E_RW_NULLP for a null world, object or callback,
// returning null, FALSE, 0 or -1.
#pragma once

#include "rpclump.h"
#include "rplight.h"
#include "rpsector.h"
#include "rpworlderror.h"
#include "rwcamera.h"

#define rpWORLDMODULEID 0x507
// The world-object extensions of cameras, atomics, clumps and lights.
#define rpWORLDOBJPLUGINID 0x509

// Render order: rpWORLDRENDERBACK2FRONT lists the frustum sectors far side
// first; any other value near side first, and rpWORLDRENDERFRONT2BACK tells
// the device so.
enum RpWorldRenderOrder : RwInt32 {
    rpWORLDRENDERFRONT2BACK = 1,
    rpWORLDRENDERBACK2FRONT = 2
};

// Private flag: the world, its sectors and their arrays lie in one block.
#define rpWORLDSINGLEMALLOC 0x01u

typedef RpWorld *(*RpWorldCallBack)(RpWorld *world, void *data);
typedef RpLight *(*RpLightCallBack)(RpLight *light, void *data);

struct RpWorld {
    RwObject object;          // type rwWORLD; flags RpWorldFlag; private flags rpWORLDSINGLEMALLOC
    RwInt32 renderOrder;      // RpWorldRenderOrder
    RpMaterialList matList;   // polygons name materials relative to their sector's window base
    RpSector *rootSector;
    RwInt32 numClumpsInWorld;
    RwLLLink *currentClumpLink;  // where the next out-of-frustum walk resumes
    RwLinkList clumpList;        // through each clump's inWorldLink, newest first
    RwLinkList lightList;        // local lights (type from rpLIGHTPOSITIONINGSTART)
    RwLinkList directionalLightList;  // global lights (directional, ambient)
    RwV3d worldOrigin;           // stored coordinates = caller's coordinates + origin
    RwBBox boundingBox;          // in stored coordinates
    RwSurfaceProperties surfaceProps;  // for lighting the sectors
    RpWorldSectorCallBackRender renderCallBack;
    RwUInt8 state;               // advanced by every setter and rpWorldLock
    // World plugin data follows.
};

// The world module's globals in the engine instance.
typedef struct rpWorldGlobals {
    RwRenderPipeline *defaultSectorPipeline;
    RwFreeList *worldRegFreeList;  // registration entries, 3 a block
    RwLinkList worldList;          // registered worlds, newest first
} rpWorldGlobals;

#define rpWORLDGLOBALSSIZE ((RwInt32)sizeof(rpWorldGlobals))

// ---- Plugin attach --------------------------------------------------------------

// Registers the world plugin's ten engine modules (materials, meshes,
// geometry, clumps and atomics, lights, collision, picking, world sectors,
// worlds, world streams, in that order) and then the world-object
// extensions. Call after RwEngineInit and before RwEngineOpen. TRUE; FALSE
// when a registration failed (all ten are tried) or the extensions could
// not be registered.
RwBool RpWorldPluginAttach(void);

// An engine module registration as RwEngineRegisterPlugin takes it.
typedef RwInt32 (*RpWorldModuleRegisterFn)(RwInt32 size, RwInt32 pluginID,
                                           RwEngineModuleFn openFn, RwEngineModuleFn closeFn);

// RpWorldPluginAttach with the module registrations made through
// `registerModule` (the extensions still through the engine).
RwBool _rpWorldPluginAttachWith(RpWorldModuleRegisterFn registerModule);

// ---- Module -----------------------------------------------------------------

// Engine module open: the default world-sector pipeline (set up by the
// world pipelines, lit by _rpWorldSectorLight) and the registration free
// list; null, nothing kept, when one cannot be made. Close destroys both;
// worlds still alive are left alone. Both return `instance` otherwise.
void *_rpWorldOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpWorldClose(void *instance, RwInt32 offset, RwInt32 size);

// ---- Worlds -----------------------------------------------------------------------

// An empty world of one empty sector whose box is `boundingBox` moved by
// the origin the world chooses so that every coordinate is positive: with
// l the length of the box's diagonal, origin = (l, l, l) - lower corner.
// Render order rpWORLDRENDERBACK2FRONT, flags 0, surface properties 0, no
// materials, state 4. Null: E_RW_NOMEM (no record, sector or registration
// entry), a failing plugin constructor or mesh build.
RpWorld *RpWorldCreate(const RwBBox *boundingBox);

// Takes out the lights and clumps still placed (with a debug message),
// frees the sector meshes, releases the materials and destroys the sector
// tree and the world. TRUE.
RwBool RpWorldDestroy(RpWorld *world);

// Draws the current camera's frustum sectors in the order its last sync
// found them, each with the visible atomics tied to it that the camera
// sees (each atomic once per camera update). Returns `world`.
RpWorld *RpWorldRender(RpWorld *world);

const RwBBox *RpWorldGetBBox(const RpWorld *world);
const RwV3d *RpWorldGetOrigin(const RpWorld *world);

RwInt32 RpWorldGetNumMaterials(const RpWorld *world);  // -1 on failure

// The material at `index`; null with E_RP_WORLD_MATRANGE outside the list.
RpMaterial *RpWorldGetMaterial(const RpWorld *world, RwInt32 index);

RwInt32 RpWorldGetNumClumps(const RpWorld *world);  // -1 on failure

RpWorld *RpWorldSetRenderOrder(RpWorld *world, RwInt32 renderOrder);
RwInt32 RpWorldGetRenderOrder(const RpWorld *world);  // -1 on failure

// Copies the three reals (ambient, specular, diffuse). Returns `world`.
RpWorld *RpWorldSetSurfaceProperties(RpWorld *world, const RwSurfaceProperties *surfaceProps);
const RwSurfaceProperties *RpWorldGetSurfaceProperties(const RpWorld *world);

RpWorld *RpWorldSetSectorRenderCallBack(RpWorld *world, RpWorldSectorCallBackRender callback);
RpWorldSectorCallBackRender RpWorldGetSectorRenderCallBack(const RpWorld *world);

// The world module's default world-sector pipeline, or null.
RwRenderPipeline *RpWorldGetRenderPipeline(void);

// Stores the low 8 bits (RpWorldFlag). Returns `world`.
RpWorld *RpWorldSetFlags(RpWorld *world, RwUInt32 flags);
RwUInt8 RpWorldGetFlags(const RpWorld *world);  // 0 on failure
RwUInt8 RpWorldGetState(const RpWorld *world);  // 0 on failure

// Walks over the clumps (newest first), the materials (in index order),
// the lights (global ones, then local ones) and the world sectors (depth
// first, left before right). Each stops at the first null result and
// returns `world`; the clump and light walks read the next element before
// each call, so the callback may take its element out of the world.
RpWorld *RpWorldForAllClumps(RpWorld *world, RpClumpCallBack callback, void *data);
RpWorld *RpWorldForAllMaterials(RpWorld *world, RpMaterialCallBack callback, void *data);
RpWorld *RpWorldForAllLights(RpWorld *world, RpLightCallBack callback, void *data);
RpWorld *RpWorldForAllWorldSectors(RpWorld *world, RpWorldSectorCallBack callback, void *data);

// The registered world whose tree holds `sector`, or null.
RpWorld *RpWorldSectorGetWorld(const RpWorldSector *sector);

// ---- Internal ---------------------------------------------------------------------

// Lists the world among the registered worlds with the size of its memory.
// FALSE with E_RW_NOMEM when no registration entry can be had.
RwBool rpWorldRegisterWorld(RpWorld *world, RwUInt32 size);
// Takes the world's first entry off the list; an unlisted world is ignored.
void rpWorldUnregisterWorld(RpWorld *world);

// The box of every vertex of every sector into `box` (left untouched for a
// world without vertices). TRUE.
RwBool rpWorldFindBBox(RpWorld *world, RwBBox *box);

// Destroys every sector's mesh header / builds one for every sector without
// (from its polygons, as strips when the world has rpWORLDTRISTRIP). Lock
// advances the state. The world; null when a mesh cannot be built or the
// tree is deeper than the walks support.
RpWorld *rpWorldLock(RpWorld *world);
RpWorld *rpWorldUnlock(RpWorld *world);

// The frustum-sector callback of RpWorldRender: draws the sector, then,
// unless that failed, its tied atomics. Returns `sector`.
RpWorldSector *_rpWorldSectorRender(RpWorldSector *sector, void *data);

// The default sector render callback: runs the world module's default
// world-sector pipeline on the sector. The sector; null when the pipeline
// cannot be made current.
RpWorldSector *rpSectorDefaultRenderCallBack(RpWorldSector *sector);

// ---- Placing objects in worlds --------------------------------------------------
// These need the world-object extensions open (E_RW_PLUGINNOTINIT).

// Places the camera in the world; its next sync collects its frustum
// sectors. Returns `world`.
RpWorld *RpWorldAddCamera(RpWorld *world, RwCamera *camera);
// Takes the camera out and frees its frustum sector list. The world; null,
// nothing changed, when the camera is in no world.
RpWorld *RpWorldRemoveCamera(RpWorld *world, RwCamera *camera);
RpWorld *RwCameraGetWorld(const RwCamera *camera);

// Places the atomic; its frame's next sync ties it to the sectors its world
// sphere overlaps. Remove frees its instanced data and destroys its ties.
// Both return `world`.
RpWorld *RpWorldAddAtomic(RpWorld *world, RpAtomic *atomic);
RpWorld *RpWorldRemoveAtomic(RpWorld *world, RpAtomic *atomic);
RpWorld *RpAtomicGetWorld(const RpAtomic *atomic);

// Places the clump and its atomics / takes them out. Returns `world`; null,
// nothing changed, with E_RP_WORLD_CLUMPINWORLD for a clump already in a
// world / E_RP_WORLD_CLUMPNOTINWORLD for one this world does not hold.
RpWorld *RpWorldAddClump(RpWorld *world, RpClump *clump);
RpWorld *RpWorldRemoveClump(RpWorld *world, RpClump *clump);
RpWorld *RpClumpGetWorld(const RpClump *clump);

// Places the light: directional and ambient lights light the whole world,
// the others are tied to the sectors their radius reaches at their frame's
// next sync. Remove unties it. Both return `world`; null, nothing changed,
// with E_RW_BADPARAM for a light already in a world / not in this one.
RpWorld *RpWorldAddLight(RpWorld *world, RpLight *light);
RpWorld *RpWorldRemoveLight(RpWorld *world, RpLight *light);
RpWorld *RpLightGetWorld(const RpLight *light);

// Walk callbacks of RpWorldAddClump / RpWorldRemoveClump and
// RpWorldDestroy: add or remove one object with `world` as data.
RpAtomic *_rpWorldAddClumpAtomic(RpAtomic *atomic, void *world);
RpAtomic *_rpWorldRemoveClumpAtomic(RpAtomic *atomic, void *world);
RpClump *_rpWorldRemoveClump(RpClump *clump, void *world);
RpLight *_rpWorldRemoveLight(RpLight *light, void *world);

// ---- Ties and their walks -----------------------------------------------------------

// Unlinks a tie from its object's and its sector's lists and frees it;
// a tie without object or sector (a walker's sentinel) is left alone. TRUE.
RwBool rpTieDestroy(RpTie *tie);
RwBool rpLightTieDestroy(RpLightTie *tie);
void _rpAtomicDestroyTies(RpAtomic *atomic);
void _rpLightDestroyTies(RpLight *light);

// The sectors the atomic is tied to, most recent tie first. Returns
// `atomic`.
RpAtomic *RpAtomicForAllWorldSectors(RpAtomic *atomic, RpWorldSectorCallBack callback,
                                     void *data);

// The sectors a light reaches: every sector of its world for a global
// light in a world (null when that walk fails), its tied sectors for a
// local one. Returns `light`.
RpLight *RpLightForAllWorldSectors(RpLight *light, RpWorldSectorCallBack callback, void *data);

// The atomics tied to the sector (collidable ones first) / its tied lights
// and then the global lights of its world. The callback may untie or move
// the object it is given. Return `sector`.
RpWorldSector *RpWorldSectorForAllAtomics(RpWorldSector *sector, RpAtomicCallBack callback,
                                          void *data);
RpWorldSector *RpWorldSectorForAllLights(RpWorldSector *sector, RpLightCallBack callback,
                                         void *data);

// The sectors the camera's last sync found inside its frustum, in that
// order. Returns `camera`.
RwCamera *RwCameraForAllSectorsInFrustum(RwCamera *camera, RpWorldSectorCallBack callback,
                                         void *data);

// Calls the clump callback of every clump with an atomic tied to a
// frustum sector, once each, until one answers null. Returns `camera`.
RwCamera *RwCameraForAllClumpsInFrustum(RwCamera *camera, void *data);

// Calls the clump callback of the world's clumps that the last in-frustum
// walk did not visit, taking at most `numClumps` steps along the world's
// clump list (its head counts as one) from where the previous call
// stopped. Returns `camera`.
RwCamera *RwCameraForAllClumpsNotInFrustum(RwCamera *camera, RwInt32 numClumps, void *data);

// ---- Lighting ---------------------------------------------------------------

// The head of the execution record that an atomic pipeline's instance
// stage builds: the world pipelines keep their own fields behind it.
typedef struct RpAtomicPipeRecord {
    RpAtomic *atomic;
} RpAtomicPipeRecord;

// The light stage of the atomic pipeline (pipe data an RpAtomicPipeRecord)
// and of the world-sector pipeline (pipe data the sector's RwResEntry,
// owned by the sector). Both apply the current world's global lights, then
// the local lights tied to the sectors concerned (to an atomic each light
// once), through the pipeline's apply-light stage, which has the shape of
// RpLightApplyFn. Nothing happens outside a camera update of a world, nor
// for an atomic whose geometry lacks rpGEOMETRYLIGHT.
void _rpAtomicLight(void *data, RwPipeApplyLightFn applyLight);
void _rpWorldSectorLight(void *data, RwPipeApplyLightFn applyLight);

// Calls back for the global lights of the current world / the lights tied
// to `sector`, in list order, until a null result. TRUE / `sector`.
RwBool rpWorldForAllGlobalLights(RpLightCallBack callback, void *data);
RpWorldSector *rpWorldSectorForAllLocalLights(RpWorldSector *sector, RpLightCallBack callback,
                                              void *data);

// ---- Plugins -------------------------------------------------------------------

// The world plugin registry, as the sector's (rpsector.h), refused while
// the world module is open.
RwInt32 RpWorldRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                              RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);
RwInt32 RpWorldRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                    RwPluginStreamWriteFn writeCB,
                                    RwPluginStreamGetSizeFn getSizeCB);
RwInt32 RpWorldGetPluginOffset(RwInt32 pluginID);
RwBool RpWorldValidatePlugins(const RpWorld *world);

extern RwPluginRegistry _rpWorldRegistry;
