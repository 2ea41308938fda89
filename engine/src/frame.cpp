// The frame hierarchy: frame records, building and cutting trees, copies,
// transforms, iteration, frame plugins and the module's open and close.
#include "framepriv.h"
#include "rwengine.h"
#include "rwerror.h"

rwFrameModule _rwFrameModule;

RwPluginRegistry _rwFramePluginRegistry = rwPLUGINREGISTRYINIT((RwInt32)sizeof(RwFrame), 0);

namespace {

const RwInt32 kFramesPerBlock = 40;

#define FRAMEGLOBAL(field) (RWENGINEGLOBALS(rwFrameGlobals, _rwFrameModule.globalsOffset)->field)

RwFrame *parentOf(const RwFrame *frame) { return (RwFrame *)frame->object.parent; }

// A record with the fixed fields of a lone root; plugin data not yet
// constructed.
RwFrame *allocateFrame(void) {
    RwFrame *frame = (RwFrame *)RwFreeListAlloc(FRAMEGLOBAL(frames));
    if (frame == nullptr) return nullptr;
    frame->object = RwObject{rwFRAME, 0, 0, 0, nullptr};
    frame->state = 0;
    rwLinkListInitialize(&frame->objectList);
    frame->modelling.flags = rwMATRIXFLAGORTHONORMAL;
    frame->modelling.state = 0;
    RwMatrixSetIdentity(&frame->modelling);
    // A clean root's LTM is its modelling matrix: children added before the
    // root is ever moved build on it, and no pass would fill it in.
    frame->ltm = frame->modelling;
    frame->ltm.flags = rwMATRIXFLAGORTHONORMAL;
    frame->ltm.state = 0;
    frame->child = nullptr;
    frame->next = nullptr;
    frame->root = frame;
    return frame;
}

void unlinkChild(RwFrame *parent, RwFrame *child) {
    if (parent->child == child) {
        parent->child = child->next;
        return;
    }
    RwFrame *before = parent->child;
    while (before->next != child) before = before->next;
    before->next = child->next;
}

// Copies `source` and its subtree; `top` is the copy of the hierarchy's top
// (null when `source` is the top). Each source frame's root is left naming
// its copy. Null when a record runs out; what was copied is destroyed.
RwFrame *cloneRecurse(RwFrame *source, RwFrame *top) {
    RwFrame *copy = (RwFrame *)RwFreeListAlloc(FRAMEGLOBAL(frames));
    if (copy == nullptr) return nullptr;
    copy->object = source->object;
    copy->object.parent = nullptr;
    // The copy is in no dirty list, whatever the source is.
    copy->object.privateFlags &= (RwUInt8)~rwFRAMEDIRTYROOT;
    copy->state = 0;
    rwLinkListInitialize(&copy->objectList);
    RwMatrixCopy(&copy->modelling, &source->modelling);
    copy->ltm.flags = rwMATRIXFLAGORTHONORMAL;
    copy->ltm.state = 0;
    copy->child = nullptr;
    copy->next = nullptr;
    copy->root = top ? top : copy;
    // The plugin data is constructed before the children are copied, so
    // that a failed copy can be destroyed like any frame.
    if (rwPluginRegistryInitObject(&_rwFramePluginRegistry, copy) == nullptr) {
        RwFreeListFree(FRAMEGLOBAL(frames), copy);
        return nullptr;
    }
    source->root = copy;
    for (RwFrame *child = source->child; child != nullptr; child = child->next) {
        RwFrame *childCopy = cloneRecurse(child, copy->root);
        if (childCopy == nullptr) {
            RwFrameDestroyHierarchy(copy);
            return nullptr;
        }
        childCopy->next = copy->child;
        copy->child = childCopy;
        childCopy->object.parent = copy;
    }
    rwPluginRegistryCopyObject(&_rwFramePluginRegistry, copy, source);
    return copy;
}

void destroyRecurse(RwFrame *frame) {
    RwFrame *child = frame->child;
    while (child != nullptr) {
        RwFrame *next = child->next;
        destroyRecurse(child);
        child = next;
    }
    RwFrameDestroy(frame);
}

// A transform of the modelling matrix has been made: flag and count it.
RwFrame *modellingChanged(RwFrame *frame) {
    rwFrameFlagDirty(frame);
    frame->state++;
    return frame;
}

}  // namespace

// ---- Creation and destruction -----------------------------------------------

RwFrame *RwFrameCreate(void) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    RwFrame *frame = allocateFrame();
    if (frame == nullptr) return nullptr;
    if (rwPluginRegistryInitObject(&_rwFramePluginRegistry, frame) == nullptr) {
        RwFreeListFree(FRAMEGLOBAL(frames), frame);
        return nullptr;
    }
    return frame;
}

RwBool RwFrameDestroy(RwFrame *frame) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(FALSE);
    FRAMECHECKNULL(frame == nullptr, FALSE);
    rwPluginRegistryDeInitObject(&_rwFramePluginRegistry, frame);
    if (frame->object.parent != nullptr) RwFrameRemoveChild(frame);
    if (frame->object.privateFlags & rwFRAMEDIRTYROOT) rwLLLinkRemove(&frame->dirtyLink);
    // Each orphan becomes a root of its own; it is flagged so that its LTMs
    // and objects lose the destroyed parent's transform at the next pass.
    RwFrame *child = frame->child;
    while (child != nullptr) {
        RwFrame *next = child->next;
        child->object.parent = nullptr;
        child->next = nullptr;
        rwSetHierarchyRoot(child, child);
        rwFrameFlagDirty(child);
        child = next;
    }
    RwFreeListFree(FRAMEGLOBAL(frames), frame);
    return TRUE;
}

RwBool RwFrameDestroyHierarchy(RwFrame *frame) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(FALSE);
    FRAMECHECKNULL(frame == nullptr, FALSE);
    destroyRecurse(frame);
    return TRUE;
}

RwFrame *rwFrameCloneAndLinkClones(RwFrame *root) {
    FRAMECHECKNULL(root == nullptr, nullptr);
    RwFrame *copy = cloneRecurse(root, nullptr);
    if (copy == nullptr) {
        rwFramePurgeClone(root);
        return nullptr;
    }
    copy->object.privateFlags = 0;
    rwFrameFlagDirty(copy);
    return copy;
}

void rwFramePurgeClone(RwFrame *root) {
    FRAMECHECKNULL(root == nullptr, );
    RwFrame *parent = parentOf(root);
    rwSetHierarchyRoot(root, parent ? parent->root : root);
}

RwFrame *RwFrameCloneHierarchy(RwFrame *root) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(root == nullptr, nullptr);
    RwFrame *copy = rwFrameCloneAndLinkClones(root);
    rwFramePurgeClone(root);
    return copy;
}

// ---- Building and cutting hierarchies -------------------------------------

void rwSetHierarchyRoot(RwFrame *frame, RwFrame *root) {
    FRAMECHECKNULL(frame == nullptr || root == nullptr, );
    frame->root = root;
    frame->state++;
    for (RwFrame *child = frame->child; child != nullptr; child = child->next) {
        rwSetHierarchyRoot(child, root);
    }
}

RwBool rwFrameIsAParentOf(const RwFrame *frame, const RwFrame *child) {
    FRAMECHECKNULL(frame == nullptr || child == nullptr, FALSE);
    for (const RwFrame *up = parentOf(child); up != nullptr; up = parentOf(up)) {
        if (up == frame) return TRUE;
        if (parentOf(up) == up) break;
    }
    return FALSE;
}

RwFrame *RwFrameAddChild(RwFrame *parent, RwFrame *child) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(parent == nullptr || child == nullptr, nullptr);
    // A frame under itself or under one of its descendants would close a
    // loop that every walk of the hierarchy would follow for ever.
    if (child == parent || rwFrameIsAParentOf(child, parent)) return nullptr;
    if (child->object.parent != nullptr) RwFrameRemoveChild(child);
    child->next = parent->child;
    parent->child = child;
    child->object.parent = parent;
    if (child->object.privateFlags & rwFRAMEDIRTYROOT) {
        rwLLLinkRemove(&child->dirtyLink);
        child->object.privateFlags = 0;
    }
    rwSetHierarchyRoot(child, parent->root);
    rwFrameFlagDirty(child);
    child->state++;
    parent->state++;
    return parent;
}

RwFrame *RwFrameRemoveChild(RwFrame *child) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(child == nullptr, nullptr);
    RwFrame *parent = parentOf(child);
    if (parent == nullptr) {
        RWERRORID(rwID_FRAMEMODULE, E_RW_NOPARENT);
        return nullptr;
    }
    parent->state++;
    child->state++;
    RwFrame *oldRoot = child->root;
    rwSetHierarchyRoot(child, child);
    rwFrameFlagDirty(child);
    unlinkChild(parent, child);
    child->object.parent = nullptr;
    child->next = nullptr;
    rwFrameFlagDirty(oldRoot);
    return child;
}

RwFrame *RwFrameGetParent(const RwFrame *frame) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(frame == nullptr, nullptr);
    return parentOf(frame);
}

RwFrame *_rwFrameGetParent(const RwFrame *frame) { return parentOf(frame); }

RwFrame *RwFrameGetRoot(const RwFrame *frame) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(frame == nullptr, nullptr);
    return frame->root;
}

// ---- Matrices and transforms -----------------------------------------------

RwMatrix *RwFrameGetMatrix(RwFrame *frame) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(frame == nullptr, nullptr);
    return &frame->modelling;
}

RwMatrix *RwFrameGetLTM(RwFrame *frame) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(frame == nullptr, nullptr);
    if (frame->root->object.privateFlags & rwFRAMEDIRTYROOTLTM) {
        _rwFrameSyncHierarchyLTM(frame->root);
    }
    return &frame->ltm;
}

RwUInt8 RwFrameGetState(const RwFrame *frame) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(0);
    FRAMECHECKNULL(frame == nullptr, 0);
    return frame->state;
}

RwFrame *RwFrameTranslate(RwFrame *frame, const RwV3d *v, RwCombineOp combine) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(frame == nullptr || v == nullptr, nullptr);
    if (RwMatrixTranslate(&frame->modelling, v, combine) == nullptr) return nullptr;
    return modellingChanged(frame);
}

RwFrame *RwFrameScale(RwFrame *frame, const RwV3d *v, RwCombineOp combine) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(frame == nullptr || v == nullptr, nullptr);
    if (RwMatrixScale(&frame->modelling, v, combine) == nullptr) return nullptr;
    return modellingChanged(frame);
}

RwFrame *RwFrameTransform(RwFrame *frame, const RwMatrix *m, RwCombineOp combine) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(frame == nullptr || m == nullptr, nullptr);
    if (RwMatrixTransform(&frame->modelling, m, combine) == nullptr) return nullptr;
    return modellingChanged(frame);
}

RwFrame *RwFrameRotate(RwFrame *frame, const RwV3d *axis, RwReal angle, RwCombineOp combine) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(frame == nullptr || axis == nullptr, nullptr);
    if (RwMatrixRotate(&frame->modelling, axis, angle, combine) == nullptr) return nullptr;
    return modellingChanged(frame);
}

RwFrame *RwFrameSetIdentity(RwFrame *frame) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(frame == nullptr, nullptr);
    RwMatrixSetIdentity(&frame->modelling);
    return modellingChanged(frame);
}

RwFrame *RwFrameOrthoNormalize(RwFrame *frame) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(frame == nullptr, nullptr);
    RwMatrixOrthoNormalize(&frame->modelling, &frame->modelling);
    return modellingChanged(frame);
}

// ---- Iteration and queries ----------------------------------------------------

RwFrame *RwFrameForAllChildren(RwFrame *frame, RwFrameCallBack callBack, void *data) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(frame == nullptr || callBack == nullptr, nullptr);
    RwFrame *child = frame->child;
    while (child != nullptr) {
        RwFrame *next = child->next;
        if (callBack(child, data) == nullptr) break;
        child = next;
    }
    return frame;
}

RwFrame *RwFrameForAllObjects(RwFrame *frame, RwObjectCallBack callBack, void *data) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(frame == nullptr || callBack == nullptr, nullptr);
    RwLLLink *end = rwLinkListGetTerminator(&frame->objectList);
    RwLLLink *link = rwLinkListGetFirstLLLink(&frame->objectList);
    while (link != end) {
        RwLLLink *next = link->next;
        RwObjectHasFrame *object = rwLLLinkGetData(link, RwObjectHasFrame, frameLink);
        if (callBack(&object->object, data) == nullptr) break;
        link = next;
    }
    return frame;
}

namespace {

RwInt32 countRecurse(const RwFrame *frame) {
    RwInt32 count = 1;
    for (const RwFrame *child = frame->child; child != nullptr; child = child->next) {
        count += countRecurse(child);
    }
    return count;
}

}  // namespace

RwInt32 RwFrameCount(RwFrame *frame) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(0);
    FRAMECHECKNULL(frame == nullptr, 0);
    return countRecurse(frame);
}

// ---- Plugins ----------------------------------------------------------------

RwInt32 RwFrameRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                              RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    RWAPIFUNCTION();
    if (_rwFrameModule.numInstances != 0) {
        RWERRORID(rwID_FRAMEMODULE, E_RW_PLUGININIT);
        return -1;
    }
    if (size < 0) {
        RWERRORID(rwID_FRAMEMODULE, E_RW_BADPARAM, "Invalid data block size specified");
        return -1;
    }
    return rwPluginRegistryAddPlugin(&_rwFramePluginRegistry, size, pluginID, constructCB,
                                     destructCB, copyCB);
}

RwInt32 RwFrameGetPluginOffset(RwInt32 pluginID) {
    RWAPIFUNCTION();
    return rwPluginRegistryGetPluginOffset(&_rwFramePluginRegistry, pluginID);
}

RwBool RwFrameValidatePlugins(const RwFrame *frame) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(FALSE);
    FRAMECHECKNULL(frame == nullptr, FALSE);
    return rwPluginRegistryValidateObject(&_rwFramePluginRegistry, frame);
}

// ---- Module -------------------------------------------------------------------

void *_rwFrameOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rwFRAMEGLOBALSSIZE) {
        RWERRORID(rwID_FRAMEMODULE, E_RW_BADPARAM, "Invalid data block size specified");
        return nullptr;
    }
    _rwFrameModule.globalsOffset = offset;
    rwFrameGlobals *globals = RWENGINEGLOBALS(rwFrameGlobals, offset);
    globals->frames = RwFreeListCreate(_rwFramePluginRegistry.totalSize, kFramesPerBlock);
    if (globals->frames == nullptr) return nullptr;
    rwLinkListInitialize(&((RwEngineInstance *)instance)->dirtyFrameList);
    _rwFrameModule.numInstances++;
    return instance;
}

void *_rwFrameClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    rwFrameGlobals *globals = RWENGINEGLOBALS(rwFrameGlobals, _rwFrameModule.globalsOffset);
    if (globals->frames != nullptr) RwFreeListDestroy(globals->frames);
    globals->frames = nullptr;
    _rwFrameModule.numInstances--;
    return instance;
}
