// Atomics: the smallest drawable scene object, one geometry hung on one
// frame, with a local and a cached world bounding sphere, flags, a render
// callback and an interpolator that blends two morph targets. Atomics come
// from the clump module (rpclump.h) and usually belong to a clump.
//
// Every public operation below fails with E_RW_PLUGINNOTINIT while the clump
// module is closed and with E_RW_NULLP for a null atomic, interpolator or
// callback, returning null, FALSE, 0, 0.0 or -1 as its comment says.
#pragma once

#include "rpgeometry.h"
#include "rwframe.h"
#include "rwpipeline.h"
#include "rwresources.h"

typedef struct RpClump RpClump;
typedef struct RpAtomic RpAtomic;

// Atomic flags (the RwObject flags byte); other bits are kept as given.
enum RpAtomicFlag : RwUInt32 {
    rpATOMICCOLLIDABLE = 0x01,  // takes part in collision tests
    rpATOMICVISIBLE = 0x04      // drawn by clump and world rendering
};

// RpAtomicSetGeometry flag: keep the local sphere and leave the frame alone.
#define rpATOMICKEEPSPHERE 0x01u

// Private flag: the cached world bounding sphere is stale.
#define rpATOMICPRIVATEWORLDBOUNDDIRTY 0x01u

enum RpInterpolatorFlag : RwUInt32 {
    rpINTERPOLATORREINSTANCE = 0x01,    // the pipeline must re-interpolate the vertices
    rpINTERPOLATORRESYNCSPHERE = 0x02   // the local sphere must be recomputed
};

// Blends morph target startMorphTarget (value 0) into endMorphTarget
// (value equal to scale).
typedef struct RpInterpolator {
    RwUInt32 flags;
    RwInt16 startMorphTarget;
    RwInt16 endMorphTarget;
    RwReal scale;       // length of the blend; 1.0 at creation
    RwReal recipScale;  // 1.0 / scale
    RwReal value;       // position in the blend
} RpInterpolator;

// Draws the atomic; null means failure.
typedef RpAtomic *(*RpAtomicRenderCallBack)(RpAtomic *atomic);

// Walk callback: return the atomic to go on, null to stop.
typedef RpAtomic *(*RpAtomicCallBack)(RpAtomic *atomic, void *data);

struct RpAtomic {
    RwObjectHasFrame object;  // type rwATOMIC; flags RpAtomicFlag; parent the frame
    RwUInt8 state;            // advanced by the setters and clump membership
    RwResEntry *repEntry;     // the pipeline's instanced copy, or null
    RpGeometry *geometry;     // one counted reference, or null
    RwSphere boundingSphere;       // in the atomic's own space
    RwSphere worldBoundingSphere;  // valid while the private dirty flag is clear
    RpClump *clump;           // the clump whose list holds the atomic, or null
    RwLLLink inClumpLink;     // place in that list
    RpAtomicRenderCallBack renderCallBack;
    RpInterpolator interpolator;
    RwUInt16 renderFrame;     // kept by the world's renderer
    RwUInt16 collisionStamp;  // the collision query that last tested the atomic
    RwLinkList sectorTies;    // ties to the world sectors the atomic overlaps
    // Atomic plugin data follows.
};

// ---- Lifetime and properties ------------------------------------------------------

// A detached atomic: flags rpATOMICVISIBLE | rpATOMICCOLLIDABLE, no frame,
// geometry or clump, zero spheres, the default render callback, an
// interpolator at 0 of 0 to 0 with scale 1. Null when no record can be had
// or a plugin constructor fails.
RpAtomic *RpAtomicCreate(void);

// Takes the atomic out of its clump, frees its instanced data, releases its
// geometry, leaves its frame, destroys its plugin data and frees it. TRUE.
RwBool RpAtomicDestroy(RpAtomic *atomic);

// A new atomic sharing the geometry (one more reference) with the flags,
// local sphere, render callback, interpolator and plugin data copied; no
// frame, no clump. Null on failure.
RpAtomic *RpAtomicClone(RpAtomic *atomic);

// Holds `geometry` (null: none) in place of the current one. Unless `flags`
// has rpATOMICKEEPSPHERE, takes morph target 0's sphere and queues the
// frame for synchronisation. Setting the geometry already held changes
// nothing. Returns `atomic`.
RpAtomic *RpAtomicSetGeometry(RpAtomic *atomic, RpGeometry *geometry, RwUInt32 flags);
RpGeometry *RpAtomicGetGeometry(const RpAtomic *atomic);

// Hangs the atomic on `frame` (null: none), marking its world sphere stale.
// Returns `atomic`.
RpAtomic *RpAtomicSetFrame(RpAtomic *atomic, RwFrame *frame);
RwFrame *RpAtomicGetFrame(const RpAtomic *atomic);

// Stores the low 8 bits as the flags. Returns `atomic`.
RpAtomic *RpAtomicSetFlags(RpAtomic *atomic, RwUInt32 flags);
RwUInt32 RpAtomicGetFlags(const RpAtomic *atomic);  // 0 on failure

RwUInt8 RpAtomicGetState(const RpAtomic *atomic);  // 0 on failure
RpClump *RpAtomicGetClump(const RpAtomic *atomic);

// The local sphere, first recomputed from the morph targets when the
// interpolator asks for it.
RwSphere *RpAtomicGetBoundingSphere(RpAtomic *atomic);

RpAtomic *RpAtomicSetRenderCallBack(RpAtomic *atomic, RpAtomicRenderCallBack callback);
RpAtomicRenderCallBack RpAtomicGetRenderCallBack(const RpAtomic *atomic);

// The one atomic render pipeline of the clump module, or null.
RwRenderPipeline *RpAtomicGetRenderPipeline(void);

// Calls the render callback whatever the flags say. Returns `atomic`; null
// when the callback failed.
RpAtomic *RpAtomicRender(RpAtomic *atomic);

// The atomic's interpolator; its frame is queued so that the next
// synchronisation resyncs the sphere after the caller's changes.
RpInterpolator *RpAtomicGetInterpolator(RpAtomic *atomic);

// ---- Interpolators ----------------------------------------------------------------

RwInt32 RpInterpolatorGetStartMorphTarget(const RpInterpolator *interpolator);  // -1 on failure
RwInt32 RpInterpolatorGetEndMorphTarget(const RpInterpolator *interpolator);    // -1 on failure
RwReal RpInterpolatorGetValue(const RpInterpolator *interpolator);  // 0.0 on failure
RwReal RpInterpolatorGetScale(const RpInterpolator *interpolator);  // 0.0 on failure

// Each stores its value and asks for re-interpolation and a new sphere.
// Return `interpolator`; null, unchanged, with E_RW_BADPARAM for a negative
// morph target ("Negative morph target number") or a scale whose
// reciprocal is not finite ("Invalid interpolator scale").
RpInterpolator *RpInterpolatorSetStartMorphTarget(RpInterpolator *interpolator,
                                                  RwInt32 morphTarget);
RpInterpolator *RpInterpolatorSetEndMorphTarget(RpInterpolator *interpolator, RwInt32 morphTarget);
RpInterpolator *RpInterpolatorSetValue(RpInterpolator *interpolator, RwReal value);
RpInterpolator *RpInterpolatorSetScale(RpInterpolator *interpolator, RwReal scale);

// ---- Internal -----------------------------------------------------------------------

// The world sphere, recomputed when the frame moved or the sphere is
// stale: the local centre through the frame's LTM, the radius scaled by the
// LTM's longest axis. An atomic without a frame gets its local sphere.
RwSphere *rpAtomicCalcWorldBoundingSphere(RpAtomic *atomic);

// Recomputes the local sphere from the interpolator's morph targets and
// marks the world sphere stale.
void _rpAtomicResyncInterpolatedSphere(RpAtomic *atomic);

// The frame sync callback: resyncs the sphere when asked, marks the world
// sphere stale. Returns `object`.
RwObjectHasFrame *_rpAtomicSync(RwObjectHasFrame *object);

// The default render callback: runs the atomic render pipeline on the
// atomic. Returns `atomic`; null when the pipeline cannot be made current.
RpAtomic *_rpAtomicDefaultRenderCallBack(RpAtomic *atomic);

// ---- Plugins -------------------------------------------------------------------

// Adds per-atomic plugin data; only while the clump module is closed. The
// block's offset, or -1: E_RW_PLUGININIT while open, E_RW_BADPARAM
// ("Invalid data block size specified") for a negative size.
RwInt32 RpAtomicRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                               RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);

// Binds stream callbacks to a registered plugin; all three are needed
// (E_RW_NULLP otherwise). The plugin's offset, or -1.
RwInt32 RpAtomicRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                     RwPluginStreamWriteFn writeCB,
                                     RwPluginStreamGetSizeFn getSizeCB);

// Offset of the plugin's block in every atomic, or -1.
RwInt32 RpAtomicGetPluginOffset(RwInt32 pluginID);

// TRUE when the guard words around the atomic's plugin data are intact.
RwBool RpAtomicValidatePlugins(const RpAtomic *atomic);

// ---- Stream ----------------------------------------------------------------------

// Body length of the atomic's chunk (0x14), its geometry included; 0 on
// failure.
RwUInt32 RpAtomicStreamGetSize(const RpAtomic *atomic);
