// Clumps: a frame hierarchy and the atomics that hang from it, owned
// together; the clump module (atomics and clumps, their free lists, the
// atomic render pipeline and both plugin registries); and the clump chunk
// (0x10) of model files.
//
// Every public operation below fails with E_RW_PLUGINNOTINIT while the clump
// module is closed and with E_RW_NULLP for a null clump, atomic, callback,
// position or stream, returning null, FALSE, 0 or -1 as its comment says.
#pragma once

#include "rpatomic.h"

// The clump module as the world plugin registers it with the engine.
#define rpCLUMPMODULEID 0x504

// Walk callback over clumps: return the clump to go on, null to stop.
typedef RpClump *(*RpClumpCallBack)(RpClump *clump, void *data);

struct RpClump {
    RwObject object;         // type rwCLUMP; parent the root frame (the clump is not in its object list)
    RwLinkList atomicList;   // through each atomic's inClumpLink, newest first
    RwUInt8 state;           // advanced by frame, callback and membership changes
    RwLLLink inWorldLink;    // place in a world's clump list; null links while in none
    RpClumpCallBack callback;  // for the camera's clump walk; _rpClumpCallBack by default
    // Clump plugin data follows.
};

// The clump module's globals in the engine instance.
typedef struct rpClumpGlobals {
    RwRenderPipeline *atomicPipeline;  // shared by every atomic
    RwFreeList *atomicFreeList;        // 20 a block
    RwFreeList *clumpFreeList;         // 10 a block
} rpClumpGlobals;

#define rpCLUMPGLOBALSSIZE ((RwInt32)sizeof(rpClumpGlobals))

// ---- Module -----------------------------------------------------------------

// Engine module open: the free lists and the atomic render pipeline (set up
// by the world pipelines); null, nothing kept, when one cannot be made.
// Close destroys the pipeline, every clump and atomic still alive and the
// free lists. Both return `instance` otherwise.
void *_rpClumpOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpClumpClose(void *instance, RwInt32 offset, RwInt32 size);

// ---- Clumps ----------------------------------------------------------------------

// An empty clump: no frame, no atomics, state 0, the default callback, its
// plugin data constructed. Null on failure.
RpClump *RpClumpCreate(void);

// Destroys the clump's plugin data, its atomics and its whole frame
// hierarchy, then the clump. TRUE.
RwBool RpClumpDestroy(RpClump *clump);

// A copy with a copied frame hierarchy (same matrices) and a clone of every
// atomic hung on the copy of its frame, in reverse order. Null, nothing
// kept: when the clump has no frame, an atomic has none
// (E_RP_WORLD_ATOMICNOFRAME) or a copy cannot be made.
RpClump *RpClumpClone(RpClump *clump);

// Puts the atomic at the head of the clump's list, taking it out of any
// clump that held it. Returns `clump`.
RpClump *RpClumpAddAtomic(RpClump *clump, RpAtomic *atomic);

// Takes the atomic out of the list it is in. Returns `clump`.
RpClump *RpClumpRemoveAtomic(RpClump *clump, RpAtomic *atomic);

// Calls back for each atomic, newest first, reading the next before each
// call, until a null result. Returns `clump`.
RpClump *RpClumpForAllAtomics(RpClump *clump, RpAtomicCallBack callback, void *data);

// The number of atomics, or -1.
RwInt32 RpClumpGetNumAtomics(RpClump *clump);

// The counting callback: adds 1 to the RwInt32 `data` points at.
RpAtomic *_rwCountAtomic(RpAtomic *atomic, void *data);

// Renders every atomic with rpATOMICVISIBLE, its frame's LTM brought up to
// date first. Returns `clump`.
RpClump *RpClumpRender(RpClump *clump);

RpClump *RpClumpSetFrame(RpClump *clump, RwFrame *frame);
RwFrame *RpClumpGetFrame(const RpClump *clump);

// Installs the callback (null: the default). Returns `clump`.
RpClump *RpClumpSetCallBack(RpClump *clump, RpClumpCallBack callback);

// The callback set; null while the default is installed.
RpClumpCallBack RpClumpGetCallBack(const RpClump *clump);

// The default callback: does nothing, returns `clump`.
RpClump *_rpClumpCallBack(RpClump *clump, void *data);

RwUInt8 RpClumpGetState(const RpClump *clump);  // 0 on failure

// A clump of one atomic on one frame at `position` whose geometry is a
// sphere of `radius`. Null: E_RW_BADPARAM ("Negative radius specified"),
// or a failure to make a part (nothing kept).
RpClump *RpClumpCreateSpace(const RwV3d *position, RwReal radius);

// ---- Plugins -------------------------------------------------------------------

// As the atomic registry's functions (rpatomic.h), for clumps.
RwInt32 RpClumpRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                              RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);
RwInt32 RpClumpRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                    RwPluginStreamWriteFn writeCB,
                                    RwPluginStreamGetSizeFn getSizeCB);
RwInt32 RpClumpGetPluginOffset(RwInt32 pluginID);
RwBool RpClumpValidatePlugins(const RpClump *clump);

// ---- Stream ----------------------------------------------------------------------

// Body length of the clump's chunk; 0 on failure.
RwUInt32 RpClumpStreamGetSize(RpClump *clump);

// Writes the clump chunk, header included: the atomic count, the frame
// list, one atomic chunk per atomic in list order (each with its own copy
// of its geometry) and the plugin data. Returns `clump`; null when an
// atomic's frame is not in the clump's hierarchy or a write fails.
RpClump *RpClumpStreamWrite(RpClump *clump, RwStream *stream);

// Reads a clump chunk body (the caller has found its header): a new clump
// whose atomics come in the reverse of the stored order, each with a
// geometry of its own. Null, nothing kept: a missing or short chunk, a
// version other than 0x301 in a struct or frame list (E_RW_BADVERSION), a
// frame index outside the frame list (E_RW_READ), or a failing part.
RpClump *RpClumpStreamRead(RwStream *stream);
