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

// Walks `first`, its later siblings and all their subtrees in pre-order,
// handing each frame with the dirty bits it and its ancestors carry (within
// `mask`, plus `inherited`) to `visit`. No recursion: the bits gained down
// a path only grow, so they change at most once a bit, and the frames where
// they grew are all the walk must remember to restore them on the way up.
template <typename Visit>
void walkDirty(RwFrame *first, RwInt32 inherited, RwInt32 mask, Visit visit) {
    struct Gain {
        RwFrame *frame;
        RwInt32 before;
    } gains[2];
    RwInt32 numGains = 0;
    const RwFrame *stop = first != nullptr ? (RwFrame *)first->object.parent : nullptr;
    RwFrame *frame = first;
    while (frame != nullptr) {
        const RwInt32 dirty = (frame->object.privateFlags & mask) | inherited;
        // The frame's next sibling and parent are read after the visit, as
        // the recursive walk did.
        if (dirty != 0) visit(frame, dirty);
        if (frame->child != nullptr) {
            if (dirty != inherited) {
                RWASSERT(numGains < 2);
                gains[numGains++] = {frame, inherited};
                inherited = dirty;
            }
            frame = frame->child;
            continue;
        }
        while (frame != nullptr && frame->next == nullptr) {
            frame = (RwFrame *)frame->object.parent;
            if (frame == stop) frame = nullptr;
            if (frame != nullptr && numGains > 0 && gains[numGains - 1].frame == frame) {
                inherited = gains[--numGains].before;
            }
        }
        if (frame != nullptr) frame = frame->next;
    }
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
    walkDirty(frame, inherited, rwFRAMEDIRTYSUBTREE, [](RwFrame *each, RwInt32 dirty) {
        if (dirty & rwFRAMEDIRTYLTM) rebuildLTM(each);
        each->object.privateFlags = 0;
        syncObjects(each);
    });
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
    walkDirty(frame, inherited, rwFRAMEDIRTYLTM, [](RwFrame *each, RwInt32) {
        rebuildLTM(each);
        each->object.privateFlags &= (RwUInt8)~rwFRAMEDIRTYLTM;
    });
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
