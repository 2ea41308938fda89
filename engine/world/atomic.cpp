// Atomics: creation, cloning and destruction, geometry and frame, bounding
// spheres kept in step with the frame hierarchy and the interpolator,
// rendering through the atomic render pipeline, and the atomic plugin
// registry.
#include <cmath>

#include "clumpmod.h"
#include "objplugin.h"
#include "rwpluginstream.h"
#include "worldmod.h"

// One registry serves all atomics. It starts at the size of the plain record, and plugin data lies
// behind that. Creation, cloning and destruction run the plugins' constructors, copiers and
// destructors through it.
RwPluginRegistry _rpAtomicRegistry = rwPLUGINREGISTRYINIT((RwInt32)sizeof(RpAtomic), 0);

namespace {

// Leaves the calling function with `failure` when the module is not open or the argument test
// holds. The module is tested first, so a null atomic on a closed module is reported as the closed
// module.
#define ATOMICCHECKS(failure, isNull)                                   \
    RPCHECKOPEN(_rpClumpModule.numInstances, rpCLUMPMODULEID, failure); \
    RPCHECKNULL(isNull, rpCLUMPMODULEID, failure)

// The frame is stored as the object's parent and is null when none is attached. Unlike
// RpAtomicGetFrame this makes no checks, so the atomic must be valid.
RwFrame *atomicFrame(const RpAtomic *atomic) { return (RwFrame *)atomic->object.object.parent; }

// Asks for re-interpolation and a new local sphere.
RpInterpolator *interpolatorChanged(RpInterpolator *interpolator) {
    // Nothing is computed here. The sphere is rebuilt when it is next asked for or when the frame
    // hierarchy synchronises the atomic, so several changes in a row cost one rebuild.
    interpolator->flags |= rpINTERPOLATORREINSTANCE | rpINTERPOLATORRESYNCSPHERE;
    return interpolator;
}

// Shared by the start and end setters. The interpolator does not know its geometry, so a number
// past the last morph target is accepted here, and _rpAtomicResyncInterpolatedSphere handles it
// when it picks the sphere.
RpInterpolator *setMorphTarget(RpInterpolator *interpolator, RwInt32 morphTarget, bool start) {
    ATOMICCHECKS(nullptr, interpolator == nullptr);
    if (morphTarget < 0) {
        RWERRORID(rpCLUMPMODULEID, E_RW_BADPARAM, "Negative morph target number");
        return nullptr;
    }
    if (start) {
        interpolator->startMorphTarget = (RwInt16)morphTarget;
    } else {
        interpolator->endMorphTarget = (RwInt16)morphTarget;
    }
    return interpolatorChanged(interpolator);
}

}  // namespace

// ---- Lifetime and properties ------------------------------------------------------

RpAtomic *RpAtomicCreate(void) {
    RWAPIFUNCTION();
    RWASSERT(_rpClumpModule.numInstances);
    RPCHECKOPEN(_rpClumpModule.numInstances, rpCLUMPMODULEID, nullptr);
    // The record comes from a free list, so its old contents cannot be relied on and the fields
    // are set one by one below.
    RpAtomic *atomic = (RpAtomic *)RwFreeListAlloc(_rpClumpGetGlobals()->atomicFreeList);
    if (atomic == nullptr) return nullptr;
    RwObject *object = &atomic->object.object;
    object->type = rwATOMIC;
    object->subType = 0;
    object->flags = 0;
    object->privateFlags = 0;
    // The parent and the sync callback are set before the frame setter runs, because that setter
    // works on the object's link to its frame.
    object->parent = nullptr;
    atomic->object.sync = _rpAtomicSync;
    atomic->repEntry = nullptr;
    RpAtomicSetFlags(atomic, rpATOMICVISIBLE | rpATOMICCOLLIDABLE);
    object->privateFlags = rpATOMICPRIVATEWORLDBOUNDDIRTY;
    RpAtomicSetFrame(atomic, nullptr);
    // The flag and frame setters above have already incremented this counter while it held no
    // defined value, so it is reset after them. The render callback setter below increments it
    // again, and a new atomic starts at 1.
    atomic->state = 0;
    atomic->geometry = nullptr;
    atomic->boundingSphere = RwSphere{{0.0f, 0.0f, 0.0f}, 0.0f};
    atomic->worldBoundingSphere = atomic->boundingSphere;
    RpAtomicSetRenderCallBack(atomic, _rpAtomicDefaultRenderCallBack);
    atomic->interpolator.scale = 1.0f;
    atomic->interpolator.recipScale = 1.0f;
    atomic->interpolator.startMorphTarget = 0;
    atomic->interpolator.endMorphTarget = 0;
    atomic->interpolator.value = 0.0f;
    // Both bits start set, so the first use builds the sphere. Until a geometry is attached the
    // resync returns early and leaves its bit pending.
    atomic->interpolator.flags = rpINTERPOLATORREINSTANCE | rpINTERPOLATORRESYNCSPHERE;
    atomic->clump = nullptr;
    atomic->inClumpLink.next = nullptr;
    atomic->inClumpLink.prev = nullptr;
    atomic->renderFrame = 0;
    atomic->collisionStamp = 0;
    rwLinkListInitialize(&atomic->sectorTies);
    // Plugin constructors run last and see a fully initialised atomic. If one fails, giving back
    // the record is enough, because no geometry, frame or clump is held yet.
    if (rwPluginRegistryInitObject(&_rpAtomicRegistry, atomic) == nullptr) {
        RwFreeListFree(_rpClumpGetGlobals()->atomicFreeList, atomic);
        return nullptr;
    }
    return atomic;
}

// Links are undone before the record is freed: clump, cached resource entry, geometry, then frame.
// Plugin destructors therefore see an atomic without geometry or frame, but their data in the
// record is still there.
RwBool RpAtomicDestroy(RpAtomic *atomic) {
    RWAPIFUNCTION();
    ATOMICCHECKS(FALSE, atomic == nullptr);
    // A destroyed atomic must not stay listed in its clump, whose walks and
    // destruction would otherwise reach the freed record.
    if (atomic->clump != nullptr) RpClumpRemoveAtomic(atomic->clump, atomic);
    if (atomic->repEntry != nullptr) RwResourcesFreeResEntry(atomic->repEntry);
    // Setting a null geometry drops the reference this atomic holds. The geometry itself lives on
    // if other atomics share it.
    RpAtomicSetGeometry(atomic, nullptr, 0);
    // Unhooks the atomic from its frame, so that a later synchronisation of the frame cannot call
    // _rpAtomicSync on a freed record.
    rwObjectHasFrameReleaseFrame(atomic);
    rwPluginRegistryDeInitObject(&_rpAtomicRegistry, atomic);
    RwFreeListFree(_rpClumpGetGlobals()->atomicFreeList, atomic);
    return TRUE;
}

// The clone shares the geometry by reference and copies flags, render callback, interpolator and
// plugin data. It gets no frame and no clump, so the caller has to attach it before it can take a
// place in a hierarchy.
RpAtomic *RpAtomicClone(RpAtomic *atomic) {
    RWAPIFUNCTION();
    ATOMICCHECKS(nullptr, atomic == nullptr);
    RpAtomic *clone = RpAtomicCreate();
    if (clone == nullptr) return nullptr;
    clone->object.object.type = atomic->object.object.type;
    clone->object.object.subType = atomic->object.object.subType;
    clone->object.object.flags = atomic->object.object.flags;
    clone->object.object.privateFlags = atomic->object.object.privateFlags;
    // Has to follow the copy of privateFlags: the source may have a clean world sphere, and this
    // call sets the dirty bit again for the clone.
    RpAtomicSetFrame(clone, nullptr);
    RpAtomicSetGeometry(clone, atomic->geometry, 0);
    // Comes after RpAtomicSetGeometry, which has just put the sphere of morph target 0 here. The
    // source may hold a blended sphere or one kept by the caller.
    clone->boundingSphere = atomic->boundingSphere;
    clone->renderCallBack = atomic->renderCallBack;
    clone->interpolator = atomic->interpolator;
    rwPluginRegistryCopyObject(&_rpAtomicRegistry, clone, atomic);
    return clone;
}

RpAtomic *RpAtomicSetGeometry(RpAtomic *atomic, RpGeometry *geometry, RwUInt32 flags) {
    RWAPIFUNCTION();
    ATOMICCHECKS(nullptr, atomic == nullptr);
    // Setting the same geometry again changes nothing: no reference is taken, the sphere is left
    // alone and the state counter does not move.
    if (geometry == atomic->geometry) return atomic;
    if (geometry != nullptr) rpGeometryAddRef(geometry);
    if (atomic->geometry != nullptr) RpGeometryDestroy(atomic->geometry);
    atomic->geometry = geometry;
    if ((flags & rpATOMICKEEPSPHERE) == 0) {
        // Without a geometry there is no sphere to take, so the previous one stays in place.
        if (geometry != nullptr) atomic->boundingSphere = geometry->morphTarget[0].boundingSphere;
        // Queues the frame's objects, and their synchronisation then marks the world sphere stale.
        // An atomic without a frame needs no mark, as its world sphere is copied from the local
        // one at each request.
        if (atomicFrame(atomic) != nullptr) RwFrameUpdateObjects(atomicFrame(atomic));
    }
    atomic->state++;
    return atomic;
}

RpGeometry *RpAtomicGetGeometry(const RpAtomic *atomic) {
    RWAPIFUNCTION();
    ATOMICCHECKS(nullptr, atomic == nullptr);
    return atomic->geometry;
}

RpAtomic *RpAtomicSetFrame(RpAtomic *atomic, RwFrame *frame) {
    RWAPIFUNCTION();
    ATOMICCHECKS(nullptr, atomic == nullptr);
    rwObjectHasFrameSetFrame(atomic, frame);
    // The new frame may have an up-to-date matrix and so not be dirty itself. This bit still makes
    // rpAtomicCalcWorldBoundingSphere compute the sphere anew.
    atomic->object.object.privateFlags |= rpATOMICPRIVATEWORLDBOUNDDIRTY;
    atomic->state++;
    return atomic;
}

RwFrame *RpAtomicGetFrame(const RpAtomic *atomic) {
    RWAPIFUNCTION();
    ATOMICCHECKS(nullptr, atomic == nullptr);
    return atomicFrame(atomic);
}

RpAtomic *RpAtomicSetFlags(RpAtomic *atomic, RwUInt32 flags) {
    RWAPIFUNCTION();
    ATOMICCHECKS(nullptr, atomic == nullptr);
    // Replaces the whole set and keeps the low 8 bits. Passing only rpATOMICVISIBLE, for example,
    // turns rpATOMICCOLLIDABLE off; to change one flag, start from RpAtomicGetFlags.
    atomic->object.object.flags = (RwUInt8)flags;
    atomic->state++;
    return atomic;
}

RwUInt32 RpAtomicGetFlags(const RpAtomic *atomic) {
    RWAPIFUNCTION();
    ATOMICCHECKS(0, atomic == nullptr);
    return atomic->object.object.flags;
}

// The counter moves when the geometry, frame, flags or render callback are set; interpolator
// changes use their own flags instead. It is returned in 8 bits and repeats after 256 changes, so
// compare two values for equality and not for order.
RwUInt8 RpAtomicGetState(const RpAtomic *atomic) {
    RWAPIFUNCTION();
    ATOMICCHECKS(0, atomic == nullptr);
    return atomic->state;
}

RpClump *RpAtomicGetClump(const RpAtomic *atomic) {
    RWAPIFUNCTION();
    ATOMICCHECKS(nullptr, atomic == nullptr);
    return atomic->clump;
}

// Gives the sphere in the atomic's own space, bringing it up to date first if an interpolator
// change is pending. That is why the atomic is not const. The pointer leads into the atomic and
// ends with it.
RwSphere *RpAtomicGetBoundingSphere(RpAtomic *atomic) {
    RWAPIFUNCTION();
    ATOMICCHECKS(nullptr, atomic == nullptr);
    if ((atomic->interpolator.flags & rpINTERPOLATORRESYNCSPHERE) != 0) {
        _rpAtomicResyncInterpolatedSphere(atomic);
    }
    return &atomic->boundingSphere;
}

RpAtomic *RpAtomicSetRenderCallBack(RpAtomic *atomic, RpAtomicRenderCallBack callback) {
    RWAPIFUNCTION();
    // A null callback is refused as well as a null atomic, which lets RpAtomicRender call through
    // the pointer without a test.
    ATOMICCHECKS(nullptr, atomic == nullptr || callback == nullptr);
    atomic->renderCallBack = callback;
    atomic->state++;
    return atomic;
}

RpAtomicRenderCallBack RpAtomicGetRenderCallBack(const RpAtomic *atomic) {
    RWAPIFUNCTION();
    ATOMICCHECKS(nullptr, atomic == nullptr);
    return atomic->renderCallBack;
}

RwRenderPipeline *RpAtomicGetRenderPipeline(void) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpClumpModule.numInstances, rpCLUMPMODULEID, nullptr);
    return _rpClumpGetGlobals()->atomicPipeline;
}

RpAtomic *RpAtomicRender(RpAtomic *atomic) {
    RWAPIFUNCTION();
    ATOMICCHECKS(nullptr, atomic == nullptr);
    // Only null or not null counts in the callback's result. On success the caller gets this
    // atomic back, whatever pointer the callback returned.
    return atomic->renderCallBack(atomic) != nullptr ? atomic : nullptr;
}

// The interpolator setters receive only the interpolator and cannot reach the atomic or its frame.
// The frame's objects are therefore queued here, before the caller makes changes; a pointer kept
// from earlier sets the flags but queues nothing.
RpInterpolator *RpAtomicGetInterpolator(RpAtomic *atomic) {
    RWAPIFUNCTION();
    ATOMICCHECKS(nullptr, atomic == nullptr);
    RwFrame *frame = atomicFrame(atomic);
    if (frame != nullptr) {
        // Queue the objects for synchronisation without declaring the
        // matrices stale: the LTM bits are put back as they were.
        RwFrame *root = frame->root;
        bool rootLTMWasSet = (root->object.privateFlags & rwFRAMEDIRTYROOTLTM) != 0;
        bool frameLTMWasSet = (frame->object.privateFlags & rwFRAMEDIRTYLTM) != 0;
        RwFrameUpdateObjects(frame);
        // Only a bit that was clear before the call is cleared again. Clearing one that was
        // already set would lose a real matrix change that still waits to be processed.
        if (!rootLTMWasSet) root->object.privateFlags &= (RwUInt8)~rwFRAMEDIRTYROOTLTM;
        if (!frameLTMWasSet) frame->object.privateFlags &= (RwUInt8)~rwFRAMEDIRTYLTM;
    }
    return &atomic->interpolator;
}

// ---- Interpolators ----------------------------------------------------------------

RwInt32 RpInterpolatorGetStartMorphTarget(const RpInterpolator *interpolator) {
    RWAPIFUNCTION();
    ATOMICCHECKS(-1, interpolator == nullptr);
    return interpolator->startMorphTarget;
}

RwInt32 RpInterpolatorGetEndMorphTarget(const RpInterpolator *interpolator) {
    RWAPIFUNCTION();
    ATOMICCHECKS(-1, interpolator == nullptr);
    return interpolator->endMorphTarget;
}

// Zero is returned on failure but is also the value a new atomic starts with, so only the error
// tells the two apart.
RwReal RpInterpolatorGetValue(const RpInterpolator *interpolator) {
    RWAPIFUNCTION();
    ATOMICCHECKS(0.0f, interpolator == nullptr);
    return interpolator->value;
}

// Zero can mean only a failed check here, since RpInterpolatorSetScale refuses a scale of zero.
RwReal RpInterpolatorGetScale(const RpInterpolator *interpolator) {
    RWAPIFUNCTION();
    ATOMICCHECKS(0.0f, interpolator == nullptr);
    return interpolator->scale;
}

RpInterpolator *RpInterpolatorSetStartMorphTarget(RpInterpolator *interpolator,
                                                  RwInt32 morphTarget) {
    RWAPIFUNCTION();
    return setMorphTarget(interpolator, morphTarget, true);
}

RpInterpolator *RpInterpolatorSetEndMorphTarget(RpInterpolator *interpolator, RwInt32 morphTarget) {
    RWAPIFUNCTION();
    return setMorphTarget(interpolator, morphTarget, false);
}

// The value is not limited to the range from 0 to the scale. Outside it the sphere is extrapolated
// past the start or end morph target.
RpInterpolator *RpInterpolatorSetValue(RpInterpolator *interpolator, RwReal value) {
    RWAPIFUNCTION();
    ATOMICCHECKS(nullptr, interpolator == nullptr);
    interpolator->value = value;
    return interpolatorChanged(interpolator);
}

RpInterpolator *RpInterpolatorSetScale(RpInterpolator *interpolator, RwReal scale) {
    RWAPIFUNCTION();
    ATOMICCHECKS(nullptr, interpolator == nullptr);
    // The blend factor is value x 1 / scale: a scale without a finite
    // reciprocal would turn every later sphere and vertex into inf or NaN.
    RwReal recipScale = scale != 0.0f ? 1.0f / scale : INFINITY;
    // Catches more than zero: 1e-39 is a valid float, but its reciprocal exceeds the float range,
    // and NaN stays NaN. A refused scale leaves the old pair untouched.
    if (!std::isfinite(recipScale)) {
        RWERRORID(rpCLUMPMODULEID, E_RW_BADPARAM, "Invalid interpolator scale");
        return nullptr;
    }
    // Scale and reciprocal are stored together, because the blend uses only the reciprocal while
    // RpInterpolatorGetScale reports the scale.
    interpolator->scale = scale;
    interpolator->recipScale = recipScale;
    return interpolatorChanged(interpolator);
}

// ---- Internal -----------------------------------------------------------------------

void _rpAtomicResyncInterpolatedSphere(RpAtomic *atomic) {
    RWAPIFUNCTION();
    const RpGeometry *geometry = atomic->geometry;
    // The resync bit stays set on this path, so the sphere is built once a geometry is there.
    if (geometry == nullptr) return;
    RpInterpolator *interpolator = &atomic->interpolator;
    RwInt32 start = interpolator->startMorphTarget;
    RwInt32 end = interpolator->endMorphTarget;
    RwInt32 count = geometry->numMorphTargets;
    // Three cases: two different valid targets are blended, one target used as both start and end
    // gives its own sphere, and a number past the last target falls back to target 0.
    if (start != end && start < count && end < count) {
        const RwSphere *from = &geometry->morphTarget[start].boundingSphere;
        const RwSphere *to = &geometry->morphTarget[end].boundingSphere;
        // With value 0.5 and scale 2 the factor is 0.5 * 0.5 = 0.25, so radii of 2 and 4 blend to
        // 2.5. The centre moves by the same fraction.
        RwReal t = interpolator->value * interpolator->recipScale;
        atomic->boundingSphere.radius = from->radius + (to->radius - from->radius) * t;
        RwV3d delta;
        RwV3dSub(&delta, &to->center, &from->center);
        RwV3dScale(&delta, &delta, t);
        RwV3dAdd(&atomic->boundingSphere.center, &from->center, &delta);
    } else if (start < count && end < count) {
        atomic->boundingSphere = geometry->morphTarget[start].boundingSphere;
    } else {
        atomic->boundingSphere = geometry->morphTarget[0].boundingSphere;
    }
    // Only the sphere request is done. The re-instance bit is left set, because the vertices have
    // not been interpolated here.
    interpolator->flags &= ~(RwUInt32)rpINTERPOLATORRESYNCSPHERE;
    // The world sphere is derived from the one just written, so it is stale now even if the frame
    // has not moved.
    atomic->object.object.privateFlags |= rpATOMICPRIVATEWORLDBOUNDDIRTY;
}

RwSphere *rpAtomicCalcWorldBoundingSphere(RpAtomic *atomic) {
    RWAPIFUNCTION();
    // The local sphere is settled first, because the resync sets the dirty bit that is tested
    // below.
    if ((atomic->interpolator.flags & rpINTERPOLATORRESYNCSPHERE) != 0) {
        _rpAtomicResyncInterpolatedSphere(atomic);
    }
    RwFrame *frame = atomicFrame(atomic);
    if (frame == nullptr) {
        // Without a frame, local and world space are the same. The copy is made at each call, and
        // the dirty bit is not consulted or cleared.
        atomic->worldBoundingSphere = atomic->boundingSphere;
    } else if (RwFrameDirty(frame) ||
               (atomic->object.object.privateFlags & rpATOMICPRIVATEWORLDBOUNDDIRTY) != 0) {
        const RwMatrix *ltm = RwFrameGetLTM(frame);
        RwV3dTransformPoints(&atomic->worldBoundingSphere.center, &atomic->boundingSphere.center, 1,
                             ltm);
        // The sphere must hold the scaled model whichever axis stretches it
        // most.
        RwReal squared = RwV3dDotProduct(&ltm->right, &ltm->right);
        RwReal up = RwV3dDotProduct(&ltm->up, &ltm->up);
        RwReal at = RwV3dDotProduct(&ltm->at, &ltm->at);
        // Squared axis lengths are compared, so one root at the end is enough. Axes scaled by 1, 3
        // and 2 give 1, 9 and 4; 9 wins, and a local radius of 2 becomes 6.
        if (up > squared) squared = up;
        if (at > squared) squared = at;
        atomic->worldBoundingSphere.radius = atomic->boundingSphere.radius * _rwRSqrt(&squared);
        // Cleared only after centre and radius are both written. While the frame also stays clean,
        // later calls return the stored sphere.
        atomic->object.object.privateFlags &= (RwUInt8)~rpATOMICPRIVATEWORLDBOUNDDIRTY;
    }
    return &atomic->worldBoundingSphere;
}

// The sync callback that RpAtomicCreate installs, for the frame code to call. It refreshes the
// local sphere but only marks the world sphere. The mark is needed because the frame may no longer
// be dirty when the world sphere is next asked for.
RwObjectHasFrame *_rpAtomicSync(RwObjectHasFrame *object) {
    RpAtomic *atomic = (RpAtomic *)object;
    if ((atomic->interpolator.flags & rpINTERPOLATORRESYNCSPHERE) != 0) {
        _rpAtomicResyncInterpolatedSphere(atomic);
    }
    atomic->object.object.privateFlags |= rpATOMICPRIVATEWORLDBOUNDDIRTY;
    return object;
}

RpAtomic *_rpAtomicDefaultRenderCallBack(RpAtomic *atomic) {
    RWAPIFUNCTION();
    // When the push fails there is no context to pop, so this path returns directly.
    if (RwRenderPipelinePushContext(_rpClumpGetGlobals()->atomicPipeline) == nullptr)
        return nullptr;
    void *result = RwRenderPipelineExecute(atomic);
    // The pop runs whether or not the pipeline succeeded, so each successful push is matched. The
    // result is kept until after it.
    RwRenderPipelinePopContext();
    return (RpAtomic *)result;
}

// ---- Plugins -------------------------------------------------------------------

RwInt32 RpAtomicRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                               RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    RWAPIFUNCTION();
    // The plugin's data becomes part of the atomic record, so `size` adds to what each atomic
    // takes. The module's instance count goes along so that the shared helper can take the
    // module's state into account.
    return _rpObjectRegisterPlugin(&_rpAtomicRegistry, _rpClumpModule.numInstances, rpCLUMPMODULEID,
                                   size, pluginID, constructCB, destructCB, copyCB);
}

// Adds stream callbacks under a plugin ID in the same registry. It takes no size, so it reserves
// no space in the atomic.
RwInt32 RpAtomicRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                     RwPluginStreamWriteFn writeCB,
                                     RwPluginStreamGetSizeFn getSizeCB) {
    RWAPIFUNCTION();
    return _rpObjectRegisterPluginStream(&_rpAtomicRegistry, rpCLUMPMODULEID, pluginID, readCB,
                                         writeCB, getSizeCB);
}

// Needs no atomic and makes no check that the module is open, because the offset is a property of
// the registry and is the same in all atomics.
RwInt32 RpAtomicGetPluginOffset(RwInt32 pluginID) {
    RWAPIFUNCTION();
    return rwPluginRegistryGetPluginOffset(&_rpAtomicRegistry, pluginID);
}

RwBool RpAtomicValidatePlugins(const RpAtomic *atomic) {
    RWAPIFUNCTION();
    ATOMICCHECKS(FALSE, atomic == nullptr);
    return rwPluginRegistryValidateObject(&_rpAtomicRegistry, atomic);
}
