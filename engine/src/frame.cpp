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

// A copy of `source`'s own fields, plugin data constructed, in no
// hierarchy yet; `top` is the copy of the hierarchy's top (null when
// `source` is the top). The source frame's root is left naming its copy.
// Null when a record runs out.
RwFrame *copyFrame(RwFrame *source, RwFrame *top) {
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
    return copy;
}

// The first frame below `frame` in `top`'s subtree in post-order: down the
// first children to a leaf.
RwFrame *firstInPostOrder(RwFrame *frame) {
    while (frame->child != nullptr) frame = frame->child;
    return frame;
}

// The frame after `frame` in a post-order walk of `top`'s subtree (children
// in list order before their parent); null after `top`.
RwFrame *nextInPostOrder(RwFrame *frame, RwFrame *top) {
    if (frame == top) return nullptr;
    return frame->next != nullptr ? firstInPostOrder(frame->next) : parentOf(frame);
}

// Copies `source` and its subtree: each copy's children stand in the
// reverse order of the source's, and each copy's plugin data is copied
// only after its children are copied. Each source frame's root is left
// naming its copy. Null when a record runs out; what was copied is
// destroyed. The walks follow the frames' own links, so a hierarchy of any
// depth is copied without recursion.
RwFrame *cloneHierarchy(RwFrame *source) {
    RwFrame *top = copyFrame(source, nullptr);
    if (top == nullptr) return nullptr;
    for (RwFrame *frame = _rwFrameNextInSubtree(source, source); frame != nullptr;
         frame = _rwFrameNextInSubtree(frame, source)) {
        RwFrame *copy = copyFrame(frame, top);
        if (copy == nullptr) {
            RwFrameDestroyHierarchy(top);
            return nullptr;
        }
        // The parent was copied before it, and its root names that copy.
        RwFrame *parentCopy = parentOf(frame)->root;
        copy->next = parentCopy->child;
        parentCopy->child = copy;
        copy->object.parent = parentCopy;
    }
    for (RwFrame *frame = firstInPostOrder(source); frame != nullptr;
         frame = nextInPostOrder(frame, source)) {
        rwPluginRegistryCopyObject(&_rwFramePluginRegistry, frame->root, frame);
    }
    return top;
}

// Destroys `top` and its subtree bottom-up, children in list order, each
// while its parent still exists; without recursion.
void destroyHierarchy(RwFrame *top) {
    RwFrame *frame = firstInPostOrder(top);
    for (;;) {
        // Destroying a leaf unlinks it, so its parent's next child (or the
        // parent itself, once childless) comes next.
        RwFrame *parent = frame == top ? nullptr : parentOf(frame);
        RwFrameDestroy(frame);
        if (parent == nullptr) return;
        frame = firstInPostOrder(parent);
    }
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
    destroyHierarchy(frame);
    return TRUE;
}

RwFrame *rwFrameCloneAndLinkClones(RwFrame *root) {
    FRAMECHECKNULL(root == nullptr, nullptr);
    RwFrame *copy = cloneHierarchy(root);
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

RwFrame *_rwFrameNextInSubtree(RwFrame *frame, const RwFrame *top) {
    if (frame->child != nullptr) return frame->child;
    while (frame != top) {
        if (frame->next != nullptr) return frame->next;
        frame = parentOf(frame);
    }
    return nullptr;
}

void rwSetHierarchyRoot(RwFrame *frame, RwFrame *root) {
    FRAMECHECKNULL(frame == nullptr || root == nullptr, );
    for (RwFrame *each = frame; each != nullptr; each = _rwFrameNextInSubtree(each, frame)) {
        each->root = root;
        each->state++;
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
    _rwFrameLinkChild(parent, child);
    return parent;
}

void _rwFrameLinkChild(RwFrame *parent, RwFrame *child) {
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

RwInt32 RwFrameCount(RwFrame *frame) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(0);
    FRAMECHECKNULL(frame == nullptr, 0);
    RwInt32 count = 0;
    for (RwFrame *each = frame; each != nullptr; each = _rwFrameNextInSubtree(each, frame)) ++count;
    return count;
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
