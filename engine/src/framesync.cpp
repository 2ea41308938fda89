// Flagging frames dirty, the synchronisation pass and the objects that hang
// on frames.
#include "framepriv.h"
#include "rwengine.h"

namespace {

RwFrame *frameOfDirtyLink(RwLLLink *link) { return rwLLLinkGetData(link, RwFrame, dirtyLink); }

void syncObjects(RwFrame *frame) { RwFrameForAllObjects(frame, _rwSyncObject, nullptr); }

void rebuildLTM(RwFrame *frame) {
    RwMatrixMultiply(&frame->ltm, &frame->modelling, &((RwFrame *)frame->object.parent)->ltm);
}

}  // namespace

void rwFrameFlagDirty(RwFrame *frame) {
    frame->object.privateFlags |= rwFRAMEDIRTYSUBTREE;
    RwFrame *root = frame->root;
    if ((root->object.privateFlags & rwFRAMEDIRTYROOT) == 0) {
        rwLinkListAddLLLink(&RWSRCGLOBAL(dirtyFrameList), &root->dirtyLink);
    }
    root->object.privateFlags |= rwFRAMEDIRTYROOT;
}

RwFrame *RwFrameUpdateObjects(RwFrame *frame) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(nullptr);
    FRAMECHECKNULL(frame == nullptr, nullptr);
    rwFrameFlagDirty(frame);
    return frame;
}

RwBool RwFrameDirty(const RwFrame *frame) {
    RWAPIFUNCTION();
    FRAMECHECKOPEN(FALSE);
    FRAMECHECKNULL(frame == nullptr, FALSE);
    return (frame->root->object.privateFlags & rwFRAMEDIRTYROOT) != 0;
}

RwObject *_rwSyncObject(RwObject *object, void * /*data*/) {
    RwObjectHasFrame *hasFrame = (RwObjectHasFrame *)object;
    hasFrame->sync(hasFrame);
    return object;
}

void _rwFrameSyncHierarchyRecurse(RwFrame *frame, RwInt32 inherited) {
    for (; frame != nullptr; frame = frame->next) {
        const RwInt32 dirty = (frame->object.privateFlags & rwFRAMEDIRTYSUBTREE) | inherited;
        if (dirty != 0) {
            if (dirty & rwFRAMEDIRTYLTM) rebuildLTM(frame);
            frame->object.privateFlags = 0;
            syncObjects(frame);
        }
        _rwFrameSyncHierarchyRecurse(frame->child, dirty);
    }
}

RwBool rwFrameSyncDirty(void) {
    // Walk a detached copy of the list: a root flagged while the pass runs
    // (a sync callback may move a frame) then lands on the fresh list and
    // is synchronised by the next pass instead of keeping its dirty bits
    // unlisted for ever.
    RwLinkList *dirty = &RWSRCGLOBAL(dirtyFrameList);
    if (rwLinkListEmpty(dirty)) return TRUE;
    RwLinkList pending;
    pending.link = dirty->link;
    pending.link.next->prev = &pending.link;
    pending.link.prev->next = &pending.link;
    rwLinkListInitialize(dirty);

    while (!rwLinkListEmpty(&pending)) {
        // Each root leaves the pending list before it is handled, so that
        // whatever the callbacks re-flag or detach, the list stays whole.
        RwLLLink *link = rwLinkListGetFirstLLLink(&pending);
        rwLLLinkRemove(link);
        RwFrame *root = frameOfDirtyLink(link);
        const RwInt32 flags = root->object.privateFlags;
        root->object.privateFlags = 0;
        if (flags & rwFRAMEDIRTYSUBTREE) {
            if (flags & rwFRAMEDIRTYLTM) RwMatrixCopy(&root->ltm, &root->modelling);
            syncObjects(root);
        }
        _rwFrameSyncHierarchyRecurse(root->child, flags & rwFRAMEDIRTYSUBTREE);
    }
    return TRUE;
}

void _rwFrameSyncHierarchyLTMRecurse(RwFrame *frame, RwInt32 inherited) {
    for (; frame != nullptr; frame = frame->next) {
        const RwInt32 dirty = (frame->object.privateFlags & rwFRAMEDIRTYLTM) | inherited;
        if (dirty != 0) {
            rebuildLTM(frame);
            frame->object.privateFlags &= (RwUInt8)~rwFRAMEDIRTYLTM;
        }
        _rwFrameSyncHierarchyLTMRecurse(frame->child, dirty);
    }
}

void _rwFrameSyncHierarchyLTM(RwFrame *root) {
    const RwInt32 flags = root->object.privateFlags;
    root->object.privateFlags &= (RwUInt8)~(rwFRAMEDIRTYROOTLTM | rwFRAMEDIRTYLTM);
    if (flags & rwFRAMEDIRTYLTM) RwMatrixCopy(&root->ltm, &root->modelling);
    _rwFrameSyncHierarchyLTMRecurse(root->child, flags & rwFRAMEDIRTYLTM);
}

void rwObjectHasFrameSetFrame(void *object, RwFrame *frame) {
    RwObjectHasFrame *hasFrame = (RwObjectHasFrame *)object;
    if (hasFrame->object.parent != nullptr) rwLLLinkRemove(&hasFrame->frameLink);
    hasFrame->object.parent = frame;
    if (frame != nullptr) {
        rwLinkListAddLLLink(&frame->objectList, &hasFrame->frameLink);
        RwFrameUpdateObjects(frame);
    }
}

void rwObjectHasFrameReleaseFrame(void *object) {
    RwObjectHasFrame *hasFrame = (RwObjectHasFrame *)object;
    if (hasFrame->object.parent != nullptr) rwLLLinkRemove(&hasFrame->frameLink);
}
