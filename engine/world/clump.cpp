// The clump module: its free lists and the atomic render pipeline, clumps
// with their atomic lists, destruction and cloning, rendering, space
// clumps, and the clump plugin registry.
#include "clumpmod.h"
#include "objplugin.h"
#include "rpworldobj.h"
#include "rpworldpipe.h"
#include "rwpluginstream.h"
#include "worldmod.h"

// The offset is -1 until the first open. The instance count is what the entry points' open checks
// test.
rpClumpModuleRecord _rpClumpModule = {-1, 0};
// The registry starts at the size of a bare RpClump. Its total size is read when the module opens
// and creates the free list, so plugin data has to be registered before that.
RwPluginRegistry _rpClumpRegistry = rwPLUGINREGISTRYINIT((RwInt32)sizeof(RpClump), 0);

namespace {

// Leaves the calling function with the failure value when the module isn't open or the isNull
// condition holds. The condition is an expression, so one use can test several pointers.
#define CLUMPCHECKS(failure, isNull)                                    \
    RPCHECKOPEN(_rpClumpModule.numInstances, rpCLUMPMODULEID, failure); \
    RPCHECKNULL(isNull, rpCLUMPMODULEID, failure)

// Clears the pointer after destroying, so a second call on the same list does nothing.
void destroyFreeList(RwFreeList **freeList) {
    if (*freeList != nullptr) RwFreeListDestroy(*freeList);
    *freeList = nullptr;
}

// Fits RpClumpDestroy to the callback type of the free list walk in _rpClumpClose.
void _rpClumpTidyDestroyClump(void *clump, void *) { RpClumpDestroy((RpClump *)clump); }

void _rpClumpTidyDestroyAtomic(void *atomic, void *) { RpAtomicDestroy((RpAtomic *)atomic); }

// The pointer returned is already destroyed and serves just as a non-null value that keeps the
// walk going. RpClumpForAllAtomics has read the next link by then.
RpAtomic *_rwDestroyClumpAtomic(RpAtomic *atomic, void *) {
    RpAtomicDestroy(atomic);
    return atomic;
}

RpAtomic *renderVisibleAtomic(RpAtomic *atomic, void *) {
    if ((atomic->object.object.flags & rpATOMICVISIBLE) != 0) {
        RwFrame *frame = (RwFrame *)atomic->object.object.parent;
        // The matrix returned isn't used; the call brings the frame's world matrix up to date
        // before the atomic is drawn.
        if (frame != nullptr) RwFrameGetLTM(frame);
        RpAtomicRender(atomic);
    }
    // Returned for hidden atomics too, since null would end the walk and leave out those after it.
    return atomic;
}

// What the clone's atomic walk carries.
struct CloneStatus {
    RpClump *source;
    RpClump *clone;
    // Starts TRUE and is cleared by the first failure. The flag is needed because
    // RpClumpForAllAtomics returns the clump even when a callback stops it early.
    RwBool success;
};

// Clones one atomic onto the copy of its frame (which the frame clone left
// in the source frame's root link) and adds it to the new clump.
RpAtomic *_rpClumpAtomicCloneAndAttach(RpAtomic *atomic, void *data) {
    CloneStatus *status = (CloneStatus *)data;
    RwFrame *frame = (RwFrame *)atomic->object.object.parent;
    // Without a frame there is no copied frame to attach the clone to, so the whole clone fails.
    if (frame == nullptr) {
        RPWORLDERROR(rpCLUMPMODULEID, E_RP_WORLD_ATOMICNOFRAME);
        status->success = FALSE;
        return nullptr;
    }
    RpAtomic *clone = RpAtomicClone(atomic);
    if (clone == nullptr) {
        status->success = FALSE;
        return nullptr;
    }
    // The root link leads to the copy just between rwFrameCloneAndLinkClones and
    // rwFramePurgeClone, and for frames inside the cloned hierarchy, so the atomic's frame must
    // belong to it.
    RpAtomicSetFrame(clone, frame->root);
    // Now the new clump holds the atomic, and destroying that clump after a later failure destroys
    // it too.
    RpClumpAddAtomic(status->clone, clone);
    return atomic;
}

}  // namespace

// ---- Module -----------------------------------------------------------------

void *_rpClumpOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rpCLUMPGLOBALSSIZE) return nullptr;
    _rpClumpModule.globalsOffset = offset;
    rpClumpGlobals *globals = _rpClumpGetGlobals();
    // The pointers handled by close start out null, so it can tell what was made.
    globals->atomicPipeline = nullptr;
    globals->clumpFreeList = nullptr;
    globals->atomicFreeList = RwFreeListCreate(_rpAtomicRegistry.totalSize, 20);
    if (globals->atomicFreeList == nullptr) return nullptr;
    globals->clumpFreeList = RwFreeListCreate(_rpClumpRegistry.totalSize, 10);
    if (globals->clumpFreeList == nullptr) {
        // Each failure undoes the steps before it, and the instance count stays as it was.
        destroyFreeList(&globals->atomicFreeList);
        return nullptr;
    }
    globals->atomicPipeline = RwRenderPipelineCreate();
    if (globals->atomicPipeline == nullptr) {
        destroyFreeList(&globals->clumpFreeList);
        destroyFreeList(&globals->atomicFreeList);
        return nullptr;
    }
    // The setup runs first so that the light stage assigned below replaces the one it leaves.
    rpPipeSetupAtomPipe(globals->atomicPipeline);
    // The light stage chooses the lights that reach the atomic.
    globals->atomicPipeline->fpLight = _rpAtomicLight;
    // Counted last, so a failed open leaves the module closed to the checks in the entry points.
    _rpClumpModule.numInstances++;
    return instance;
}

void *_rpClumpClose(void *instance, RwInt32, RwInt32) {
    rpClumpGlobals *globals = _rpClumpGetGlobals();
    if (globals->atomicPipeline != nullptr) {
        RwRenderPipelineDestroy(globals->atomicPipeline);
        globals->atomicPipeline = nullptr;
    }
    if (globals->clumpFreeList != nullptr) {
        // Clumps go before atomics: destroying a clump destroys the atomics in it, so the second
        // walk is left with those that belong to no clump. Both walks need the free lists, which
        // are destroyed afterwards.
        RwFreeListForAllUsed(globals->clumpFreeList, _rpClumpTidyDestroyClump, nullptr);
    }
    if (globals->atomicFreeList != nullptr) {
        RwFreeListForAllUsed(globals->atomicFreeList, _rpClumpTidyDestroyAtomic, nullptr);
    }
    destroyFreeList(&globals->atomicFreeList);
    destroyFreeList(&globals->clumpFreeList);
    // Lowered after the walks, because RpClumpDestroy checks the count and would refuse to destroy
    // anything once it reached zero.
    _rpClumpModule.numInstances--;
    return instance;
}

// ---- Clumps ----------------------------------------------------------------------

RpClump *RpClumpCreate(void) {
    RWAPIFUNCTION();
    RWASSERT(_rpClumpModule.numInstances);
    RPCHECKOPEN(_rpClumpModule.numInstances, rpCLUMPMODULEID, nullptr);
    RpClump *clump = (RpClump *)RwFreeListAlloc(_rpClumpGetGlobals()->clumpFreeList);
    if (clump == nullptr) return nullptr;
    clump->object.type = rwCLUMP;
    clump->object.subType = 0;
    clump->object.flags = 0;
    clump->object.privateFlags = 0;
    clump->object.parent = nullptr;
    RpClumpSetFrame(clump, nullptr);
    rwLinkListInitialize(&clump->atomicList);
    // Null links mark a clump that is in no world.
    clump->inWorldLink.next = nullptr;
    clump->inWorldLink.prev = nullptr;
    RpClumpSetCallBack(clump, nullptr);
    // Set after RpClumpSetFrame and RpClumpSetCallBack, which both raise the state, so that a new
    // clump starts at 0.
    clump->state = 0;
    // Plugin constructors run last and see a complete clump. If they fail, the memory goes
    // straight back to the free list; RpClumpDestroy would run the plugin destructors as well.
    if (rwPluginRegistryInitObject(&_rpClumpRegistry, clump) == nullptr) {
        RwFreeListFree(_rpClumpGetGlobals()->clumpFreeList, clump);
        return nullptr;
    }
    return clump;
}

RwBool RpClumpDestroy(RpClump *clump) {
    RWAPIFUNCTION();
    CLUMPCHECKS(FALSE, clump == nullptr);
    // Plugin destructors run first, while the atomics and frames they may refer to still exist.
    rwPluginRegistryDeInitObject(&_rpClumpRegistry, clump);
    RpClumpForAllAtomics(clump, _rwDestroyClumpAtomic, nullptr);
    RwFrame *frame = (RwFrame *)clump->object.parent;
    // The clump owns its whole frame hierarchy, so a caller must not destroy those frames again.
    // The atomics attached to them are gone by this point.
    if (frame != nullptr) RwFrameDestroyHierarchy(frame);
    RwFreeListFree(_rpClumpGetGlobals()->clumpFreeList, clump);
    return TRUE;
}

// Copies the frame hierarchy, then the atomics onto the copied frames, then the callback and
// plugin data. The clone is in no world; placing it is up to the caller.
RpClump *RpClumpClone(RpClump *clump) {
    RWAPIFUNCTION();
    CLUMPCHECKS(nullptr, clump == nullptr);
    RpClump *clone = RpClumpCreate();
    if (clone == nullptr) return nullptr;
    RwFrame *frame = (RwFrame *)clump->object.parent;
    if (frame != nullptr) RpClumpSetFrame(clone, rwFrameCloneAndLinkClones(frame));
    // Covers both a source without a frame, which can't be cloned, and a failed copy of the
    // hierarchy.
    if (clone->object.parent == nullptr) {
        RpClumpDestroy(clone);
        return nullptr;
    }
    CloneStatus status = {clump, clone, TRUE};
    RpClumpForAllAtomics(clump, _rpClumpAtomicCloneAndAttach, &status);
    // Undoes the links to the copies in the source's frames. It has to come after the walk, which
    // follows them, and before the success test, so that a failed clone leaves the source usable
    // too.
    rwFramePurgeClone(frame);
    // A partial copy is no copy: the caller would place a model with parts
    // missing.
    if (!status.success) {
        RpClumpDestroy(clone);
        return nullptr;
    }
    clone->callback = clump->callback;
    // Plugin data is copied once the clone has its frames and atomics, so copy callbacks find both
    // in place.
    rwPluginRegistryCopyObject(&_rpClumpRegistry, clone, clump);
    return clone;
}

RpClump *RpClumpAddAtomic(RpClump *clump, RpAtomic *atomic) {
    RWAPIFUNCTION();
    CLUMPCHECKS(nullptr, clump == nullptr || atomic == nullptr);
    // An atomic lives in one list at a time: linking it twice would corrupt
    // both lists.
    if (atomic->clump != nullptr) RpClumpRemoveAtomic(atomic->clump, atomic);
    // Moving an atomic from one clump to another raises each clump's state by 1 and the atomic's
    // by 2, once for the removal and once here.
    rwLinkListAddLLLink(&clump->atomicList, &atomic->inClumpLink);
    atomic->clump = clump;
    atomic->state++;
    clump->state++;
    return clump;
}

RpClump *RpClumpRemoveAtomic(RpClump *clump, RpAtomic *atomic) {
    RWAPIFUNCTION();
    CLUMPCHECKS(nullptr, clump == nullptr || atomic == nullptr);
    // The atomic is unlinked from the list it is in, while the clump passed just has its state
    // raised, so callers must pass the atomic's own clump. The atomic isn't destroyed and becomes
    // the caller's to free.
    if (atomic->clump != nullptr) {
        rwLLLinkRemove(&atomic->inClumpLink);
        atomic->inClumpLink.next = nullptr;
        atomic->inClumpLink.prev = nullptr;
    }
    atomic->clump = nullptr;
    atomic->state++;
    clump->state++;
    return clump;
}

RpClump *RpClumpForAllAtomics(RpClump *clump, RpAtomicCallBack callback, void *data) {
    RWAPIFUNCTION();
    CLUMPCHECKS(nullptr, clump == nullptr || callback == nullptr);
    RwLLLink *terminator = rwLinkListGetTerminator(&clump->atomicList);
    RwLLLink *link = rwLinkListGetFirstLLLink(&clump->atomicList);
    while (link != terminator) {
        // Read before the callback, which may therefore remove or destroy the atomic it is given,
        // but not the one after it.
        RwLLLink *next = link->next;
        // Null from the callback ends the walk early. The return value doesn't show this, so
        // callers that care must record it through data.
        if (callback(rwLLLinkGetData(link, RpAtomic, inClumpLink), data) == nullptr) break;
        link = next;
    }
    return clump;
}

RpAtomic *_rwCountAtomic(RpAtomic *atomic, void *data) {
    (*(RwInt32 *)data)++;
    return atomic;
}

RwInt32 RpClumpGetNumAtomics(RpClump *clump) {
    RWAPIFUNCTION();
    // An error gives -1, which keeps it apart from the 0 of an empty clump. The count is a walk of
    // the list each time.
    CLUMPCHECKS(-1, clump == nullptr);
    RwInt32 count = 0;
    RpClumpForAllAtomics(clump, _rwCountAtomic, &count);
    return count;
}

RpClump *RpClumpRender(RpClump *clump) {
    RWAPIFUNCTION();
    CLUMPCHECKS(nullptr, clump == nullptr);
    RpClumpForAllAtomics(clump, renderVisibleAtomic, nullptr);
    return clump;
}

RpClump *RpClumpSetFrame(RpClump *clump, RwFrame *frame) {
    RWAPIFUNCTION();
    CLUMPCHECKS(nullptr, clump == nullptr);
    // The previous frame is neither destroyed nor detached from the atomics, which keep their own
    // frame pointers. The new frame's hierarchy will be destroyed with the clump.
    clump->object.parent = frame;
    clump->state++;
    return clump;
}

RwFrame *RpClumpGetFrame(const RpClump *clump) {
    RWAPIFUNCTION();
    CLUMPCHECKS(nullptr, clump == nullptr);
    return (RwFrame *)clump->object.parent;
}

RpClump *RpClumpSetCallBack(RpClump *clump, RpClumpCallBack callback) {
    RWAPIFUNCTION();
    CLUMPCHECKS(nullptr, clump == nullptr);
    // Null is stored as the default function, so the stored callback can be called without a test.
    clump->callback = callback != nullptr ? callback : _rpClumpCallBack;
    clump->state++;
    return clump;
}

RpClumpCallBack RpClumpGetCallBack(const RpClump *clump) {
    RWAPIFUNCTION();
    CLUMPCHECKS(nullptr, clump == nullptr);
    // The default is reported as null, so a value read here can be handed back to
    // RpClumpSetCallBack unchanged.
    return clump->callback == _rpClumpCallBack ? nullptr : clump->callback;
}

RpClump *_rpClumpCallBack(RpClump *clump, void *) { return clump; }

RwUInt8 RpClumpGetState(const RpClump *clump) {
    RWAPIFUNCTION();
    CLUMPCHECKS(0, clump == nullptr);
    // The state comes back as a byte and wraps from 255 to 0, so compare it for a difference, not
    // for order.
    return clump->state;
}

RpClump *RpClumpCreateSpace(const RwV3d *position, RwReal radius) {
    RWAPIFUNCTION();
    CLUMPCHECKS(nullptr, position == nullptr);
    // Written as a negation so that NaN, which fails every comparison, is refused along with
    // negative values. Zero is accepted.
    if (!(radius >= 0.0f)) {
        RWERRORID(rpCLUMPMODULEID, E_RW_BADPARAM, "Negative radius specified");
        return nullptr;
    }
    RpGeometry *geometry = RpGeometryCreateSpace(radius);
    if (geometry == nullptr) return nullptr;
    RwFrame *frame = RwFrameCreate();
    if (frame == nullptr) {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    RwFrameGetMatrix(frame)->pos = *position;
    RpAtomic *atomic = RpAtomicCreate();
    // The clump is tried just when the atomic was made, so the one null test below covers both
    // failures.
    RpClump *clump = atomic != nullptr ? RpClumpCreate() : nullptr;
    if (clump == nullptr) {
        if (atomic != nullptr) RpAtomicDestroy(atomic);
        RwFrameDestroy(frame);
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    RpAtomicSetFrame(atomic, frame);
    RpAtomicSetGeometry(atomic, geometry, 0);
    // The atomic keeps its own reference to the geometry, so the one from creation is dropped and
    // the geometry goes with the atomic.
    RpGeometryDestroy(geometry);
    RpClumpAddAtomic(clump, atomic);
    // Atomic and clump share one frame: moving the clump moves the atomic, and destroying the
    // clump frees the frame.
    RpClumpSetFrame(clump, frame);
    return clump;
}

// ---- Plugins -------------------------------------------------------------------

RwInt32 RpClumpRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                              RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    RWAPIFUNCTION();
    // The instance count goes along because an object's size can't change while the module is
    // open.
    return _rpObjectRegisterPlugin(&_rpClumpRegistry, _rpClumpModule.numInstances, rpCLUMPMODULEID,
                                   size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpClumpRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                    RwPluginStreamWriteFn writeCB,
                                    RwPluginStreamGetSizeFn getSizeCB) {
    RWAPIFUNCTION();
    return _rpObjectRegisterPluginStream(&_rpClumpRegistry, rpCLUMPMODULEID, pluginID, readCB,
                                         writeCB, getSizeCB);
}

RwInt32 RpClumpGetPluginOffset(RwInt32 pluginID) {
    RWAPIFUNCTION();
    return rwPluginRegistryGetPluginOffset(&_rpClumpRegistry, pluginID);
}

RwBool RpClumpValidatePlugins(const RpClump *clump) {
    RWAPIFUNCTION();
    CLUMPCHECKS(FALSE, clump == nullptr);
    return rwPluginRegistryValidateObject(&_rpClumpRegistry, clump);
}
