// What the animation plugin's files share: the module record, its globals
// and the opening checks of its public operations.
#pragma once

#include "rpanim.h"
#include "rwmodcheck.h"

// Process-wide: where the module's globals sit and how many instances have
// it open.
struct rpAnimModuleRecord {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
    // The link free list of the last instance closed while frames (of
    // clumps that later modules destroy at engine close) still held links;
    // destroyed when the last of them comes back, or taken up again by
    // the next open.
    RwFreeList *closedLinks;
};

extern rpAnimModuleRecord _rpAnimModule;

inline rpAnimGlobals *_rpAnimGetGlobals() {
    return RWENGINEGLOBALS(rpAnimGlobals, _rpAnimModule.globalsOffset);
}

#define ANIMCHECKS(failure, isNull)                                     \
    RWCHECKOPEN(_rpAnimModule.numInstances, rpANIMPLUGINID, failure); \
    RWCHECKNULL(isNull, rpANIMPLUGINID, failure)

// Offsets of the frame's and the clump's animation data, as registered.
extern RwInt32 _rpAnimFrameOffset;
extern RwInt32 _rpAnimClumpOffset;

inline RpAnimFrameData *_rpAnimFrameGetData(RwFrame *frame) {
    return (RpAnimFrameData *)(static_cast<void *>((RwUInt8 *)frame + _rpAnimFrameOffset));
}
inline const RpAnimFrameData *_rpAnimFrameGetData(const RwFrame *frame) {
    return (const RpAnimFrameData *)(static_cast<const void *>((const RwUInt8 *)frame +
                                                               _rpAnimFrameOffset));
}
inline RpAnimClumpData *_rpAnimClumpGetData(RpClump *clump) {
    return (RpAnimClumpData *)(static_cast<void *>((RwUInt8 *)clump + _rpAnimClumpOffset));
}

// Drops one reference of the sequence, freeing it at the last; works while
// the module is closed too (frames outliving it release their sequences).
void _rpAnimSequenceRelease(RpAnimSequence *sequence);

// A link for a frame's list from the module's free list, and giving one
// back (to the free list of a closed module too).
RpAnimSequenceLink *_rpAnimLinkAlloc(void);
void _rpAnimLinkFree(RpAnimSequenceLink *link);

// A frame's empty sequence lists; null when memory runs out. Destroy
// releases every sequence the lists hold and frees them.
RpFrameAnim *_rpFrameAnimCreate(void);
void _rpFrameAnimDestroy(RpFrameAnim *frameAnim);
