// Frames of the graphics engine: trees of transforms whose local-to-world
// matrices (LTMs) are brought up to date lazily. Changing a frame only flags
// its hierarchy dirty and lists the hierarchy's root in the engine
// instance's dirty-frame list; the synchronisation pass (run once per camera
// update) rebuilds the LTMs and calls the sync callback of every object
// hanging on a changed frame.
//
// Public operations (Rw names) refuse to work while the frame module is
// closed (E_RW_PLUGINNOTINIT) and refuse null pointers (E_RW_NULLP); they
// then change nothing and return null, FALSE or 0. Internal operations
// check only what their comment says.
#pragma once

#include "rwlist.h"
#include "rwmatrix.h"
#include "rwmem.h"
#include "rwobject.h"
#include "rwplugin.h"
#include "rwtypes.h"

#define rwID_FRAMEMODULE 0x403

// Dirty bits in a frame's object.privateFlags.
enum RwFrameDirtyFlag : RwUInt8 {
    rwFRAMEDIRTYROOTLTM = 0x01,      // roots: some LTM of the hierarchy is stale
    rwFRAMEDIRTYROOTOBJECTS = 0x02,  // roots: some object of the hierarchy must be synced
    rwFRAMEDIRTYLTM = 0x04,          // this frame's subtree needs its LTMs rebuilt
    rwFRAMEDIRTYOBJECTS = 0x08       // this frame's subtree needs its objects synced
};

typedef struct RwFrame RwFrame;

struct RwFrame {
    RwObject object;        // type rwFRAME; privateFlags the dirty bits; parent the parent frame
    RwUInt8 state;          // change counter, wraps at 256
    RwLLLink dirtyLink;     // place in the dirty-frame list while a dirty root
    RwLinkList objectList;  // the RwObjectHasFrame records attached here
    RwMatrix modelling;     // transform relative to the parent
    RwMatrix ltm;           // local-to-world: modelling combined with the parent's ltm
    RwFrame *child;         // first child, null when none
    RwFrame *next;          // next sibling, null for the last
    RwFrame *root;          // top of the hierarchy; a frame without parent is its own
    // Frame plugin data follows.
};

// Header of every object that hangs on a frame (cameras, atomics, lights).
typedef struct RwObjectHasFrame RwObjectHasFrame;

// Called with the object when its frame's LTM or its frame's subtree
// changed; the result is ignored.
typedef RwObjectHasFrame *(*RwObjectHasFrameSyncFunction)(RwObjectHasFrame *object);

struct RwObjectHasFrame {
    RwObject object;     // parent: the frame the object hangs on, null when none
    RwLLLink frameLink;  // place in the frame's objectList
    RwObjectHasFrameSyncFunction sync;
};

// Iteration callbacks: return the item to go on, null to stop. Object
// callbacks receive the object's RwObjectHasFrame header.
typedef RwFrame *(*RwFrameCallBack)(RwFrame *frame, void *data);
typedef RwObject *(*RwObjectCallBack)(RwObject *object, void *data);

// The frame module's globals in the engine instance.
typedef struct rwFrameGlobals {
    RwFreeList *frames;  // records of the frame plugin registry's full size
} rwFrameGlobals;

#define rwFRAMEGLOBALSSIZE ((RwInt32)sizeof(rwFrameGlobals))

// ---- Creation and destruction -----------------------------------------------

// A new clean root frame with identity matrices; null when the free list
// cannot allocate or a plugin constructor fails.
RwFrame *RwFrameCreate(void);

// Destroys the frame: detaches it from its parent (flagging the old
// hierarchy), makes each child the root of its own flagged hierarchy and
// frees the record. Objects still attached are left to the caller. TRUE.
RwBool RwFrameDestroy(RwFrame *frame);

// Destroys the frame and its whole subtree, leaves first. TRUE.
RwBool RwFrameDestroyHierarchy(RwFrame *frame);

// Copies the hierarchy below and including `root` (no objects; children in
// reverse order); the copy is flagged dirty. Null when a record runs out;
// the source keeps its shape and root links in every case.
RwFrame *RwFrameCloneHierarchy(RwFrame *root);

// First half of the copy: as RwFrameCloneHierarchy, but leaves each source
// frame's `root` naming its copy, until rwFramePurgeClone restores them.
// Null on failure (root links then already restored).
RwFrame *rwFrameCloneAndLinkClones(RwFrame *root);

// Second half: restores the root links of the hierarchy below `root`.
void rwFramePurgeClone(RwFrame *root);

// ---- Building and cutting hierarchies -------------------------------------

// Makes `child` the first child of `parent`, detaching it from any previous
// parent; both hierarchies are flagged. Returns `parent`; null, with no
// error, when `child` is `parent` or one of its ancestors.
RwFrame *RwFrameAddChild(RwFrame *parent, RwFrame *child);

// Detaches `child` from its parent; it becomes a flagged root. Returns
// `child`; null with E_RW_NOPARENT when it has no parent.
RwFrame *RwFrameRemoveChild(RwFrame *child);

// The parent (null for a root); _rwFrameGetParent checks nothing.
RwFrame *RwFrameGetParent(const RwFrame *frame);
RwFrame *_rwFrameGetParent(const RwFrame *frame);

// The top of the frame's hierarchy.
RwFrame *RwFrameGetRoot(const RwFrame *frame);

// Sets `root` of the frame and of its whole subtree, bumping each state.
void rwSetHierarchyRoot(RwFrame *frame, RwFrame *root);

// TRUE when `frame` is an ancestor of `child`.
RwBool rwFrameIsAParentOf(const RwFrame *frame, const RwFrame *child);

// ---- Matrices and transforms -----------------------------------------------

// The modelling matrix (relative to the parent).
RwMatrix *RwFrameGetMatrix(RwFrame *frame);

// The LTM, rebuilt first (matrices only, no object sync) when the
// hierarchy's matrices are stale.
RwMatrix *RwFrameGetLTM(RwFrame *frame);

// The change counter; 0 on failure.
RwUInt8 RwFrameGetState(const RwFrame *frame);

// The matrix operation of the same name applied to the modelling matrix;
// the frame is flagged dirty and its state bumped. Return `frame`; null on
// failure (a bad combine value included, frame unchanged).
RwFrame *RwFrameTranslate(RwFrame *frame, const RwV3d *v, RwCombineOp combine);
RwFrame *RwFrameScale(RwFrame *frame, const RwV3d *v, RwCombineOp combine);
RwFrame *RwFrameTransform(RwFrame *frame, const RwMatrix *m, RwCombineOp combine);
RwFrame *RwFrameRotate(RwFrame *frame, const RwV3d *axis, RwReal angle, RwCombineOp combine);
RwFrame *RwFrameSetIdentity(RwFrame *frame);
RwFrame *RwFrameOrthoNormalize(RwFrame *frame);

// ---- Iteration and queries ----------------------------------------------------

// Calls callBack(child, data) for each direct child / each attached object
// in list order, reading the next one before the call; stops when the
// callback returns null. Return `frame`.
RwFrame *RwFrameForAllChildren(RwFrame *frame, RwFrameCallBack callBack, void *data);
RwFrame *RwFrameForAllObjects(RwFrame *frame, RwObjectCallBack callBack, void *data);

// Frames in the subtree, the frame included; 0 on failure.
RwInt32 RwFrameCount(RwFrame *frame);

// ---- Plugins ----------------------------------------------------------------

// Adds `size` bytes of plugin data to every frame; only while no instance
// has the frame module open (else -1 with E_RW_PLUGININIT). Returns the
// data's offset in a frame, or -1 (E_RW_BADPARAM for a negative size).
RwInt32 RwFrameRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                              RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);

// Offset of a plugin's data in a frame, or -1 when not registered.
RwInt32 RwFrameGetPluginOffset(RwInt32 pluginID);

// TRUE when the guards around every plugin block of `frame` are intact.
RwBool RwFrameValidatePlugins(const RwFrame *frame);

// The frame plugin registry, for the frame list stream's plugin chunks.
extern RwPluginRegistry _rwFramePluginRegistry;

// ---- Synchronisation ------------------------------------------------------------

// Flags the frame (its subtree's LTMs and objects) and its hierarchy dirty,
// listing the root when it was clean. Returns `frame`.
RwFrame *RwFrameUpdateObjects(RwFrame *frame);

// TRUE when the frame's hierarchy awaits synchronisation.
RwBool RwFrameDirty(const RwFrame *frame);

// The synchronisation pass: brings every listed hierarchy up to date, the
// most recently listed first, rebuilding flagged LTMs and syncing the
// objects of flagged subtrees. A hierarchy flagged during the pass (by a
// sync callback, say) is listed afresh for the next pass. TRUE.
RwBool rwFrameSyncDirty(void);

// Rebuilds the stale LTMs of the hierarchy of `root` without syncing
// objects; the root stays listed so that the next pass syncs them.
void _rwFrameSyncHierarchyLTM(RwFrame *root);

// The walks of the two syncs: `inherited` holds the dirty bits (0x04, 0x08)
// of the ancestors; each covers the frame, its subtree and its later
// siblings.
void _rwFrameSyncHierarchyLTMRecurse(RwFrame *frame, RwInt32 inherited);
void _rwFrameSyncHierarchyRecurse(RwFrame *frame, RwInt32 inherited);

// Calls the object's sync callback; returns the object.
RwObject *_rwSyncObject(RwObject *object, void *data);

// Hangs the object on `frame` (null: on none), taking it off its previous
// frame's list; the new frame is flagged so the object is synced at the
// next pass.
void rwObjectHasFrameSetFrame(void *object, RwFrame *frame);

// Takes the object off its frame's list (the object is being destroyed;
// its parent is left as it was).
void rwObjectHasFrameReleaseFrame(void *object);

// ---- Module -----------------------------------------------------------------------

// Engine module open: creates the frame free list and empties the
// instance's dirty-frame list. Returns `instance`, or null when the free
// list cannot be created or `size` is too small.
void *_rwFrameOpen(void *instance, RwInt32 offset, RwInt32 size);

// Engine module close: destroys the free list. Returns `instance`.
void *_rwFrameClose(void *instance, RwInt32 offset, RwInt32 size);
