// The animation plugin's registration with the engine, its module open and
// close, the animation data of frames and clumps, and its error texts.
#include <cstdarg>
#include <cstdio>

#include "animmod.h"

// Attaches animation data to every frame and clump through the engine's plugin registry, and owns
// the free list that frame links come from. Attaching stores the offsets at which the inline
// accessors later find that data, so it must come before any use of them. The first open instance
// sets up the free list and the last close retires it. Because frames can outlive that close, a
// list with links still in use is parked in the module record, where late frees find it and a new
// open can adopt it.
rpAnimModuleRecord _rpAnimModule = {-1, 0, nullptr};
RwInt32 _rpAnimFrameOffset = -1;
RwInt32 _rpAnimClumpOffset = -1;

namespace {

struct AnimErrorText {
    const RwChar *name;
    const RwChar *message;
};

const AnimErrorText animErrors[] = {
    {"E_RP_ANIMSEQ", "AnimSeq error"},
};
// Ties the table's length to the enum, so the range check in _rpAnimErrorText is enough to keep
// its index inside the table.
static_assert(sizeof animErrors / sizeof animErrors[0] == rpANIMERRORCOUNT_END,
              "one text per animation error code");

}  // namespace

// The result sits in one static buffer: the next call overwrites it, so a caller that needs the
// text for longer must copy it.
const RwChar *_rpAnimErrorText(RwInt32 code, ...) {
    static RwChar text[rwDEBUGBUFFERSIZE];
    if (code < 0 || code >= rpANIMERRORCOUNT_END) {
        std::snprintf(text, sizeof text, "Unknown animation plugin error code %d", (int)code);
        return text;
    }
    va_list args;
    va_start(args, code);
    // The return value is the prefix length, and the message is written from there over the
    // terminator. For code 0 the prefix "E_RP_ANIMSEQ : " takes 15 characters, so the message
    // starts at text + 15 with 15 bytes less room.
    const int used = std::snprintf(text, sizeof text, "%s : ", animErrors[code].name);
    std::vsnprintf(text + used, sizeof text - (size_t)used, animErrors[code].message, args);
    va_end(args);
    return text;
}

// ---- Frame extension ----------------------------------------------------------

void *_rpAnimFrameCtor(void *object, RwInt32 offset, RwInt32) {
    RWCHECKNULL(object == nullptr, rpANIMPLUGINID, nullptr);
    RWASSERT(((RwObject *)(object))->type == (rwFRAME));
    *(RpAnimFrameData *)(static_cast<void *>((RwUInt8 *)object + offset)) =
        RpAnimFrameData{nullptr, 0, -1};
    return object;
}

void *_rpAnimFrameDtor(void *object, RwInt32 offset, RwInt32) {
    RWCHECKNULL(object == nullptr, rpANIMPLUGINID, nullptr);
    RWASSERT(((RwObject *)(object))->type == (rwFRAME));
    RpAnimFrameData *data = (RpAnimFrameData *)(static_cast<void *>((RwUInt8 *)object + offset));
    // May run after the module has closed, when clumps are destroyed late; the links then go back
    // to the parked free list.
    if (data->frameAnim != nullptr) _rpFrameAnimDestroy(data->frameAnim);
    *data = RpAnimFrameData{nullptr, 0, -1};
    return object;
}

// Carries over the sequences only; the source frame's tag is not copied. A null return reports
// that memory ran out or an add was refused, and sequences added up to then stay on the
// destination for its destructor to release.
void *_rpAnimFrameCopy(void *dstObject, const void *srcObject, RwInt32 offset, RwInt32) {
    RWCHECKNULL(dstObject == nullptr || srcObject == nullptr, rpANIMPLUGINID, nullptr);
    RWASSERT(((const RwObject *)(dstObject))->type == (rwFRAME));
    RWASSERT(((const RwObject *)(srcObject))->type == (rwFRAME));
    const RpAnimFrameData *source =
        (const RpAnimFrameData *)(static_cast<const void *>((const RwUInt8 *)srcObject + offset));
    RpAnimFrameData *destination =
        (RpAnimFrameData *)(static_cast<void *>((RwUInt8 *)dstObject + offset));
    // Leaves the destination without a record, so that its sequence counts read -1 just as the
    // source's do.
    if (source->frameAnim == nullptr) return dstObject;
    if (destination->frameAnim == nullptr) {
        destination->frameAnim = _rpFrameAnimCreate();
        if (destination->frameAnim == nullptr) return nullptr;
    }
    // Shared, not duplicated: each sequence gains the copy's reference.
    const RpAnimSequenceLink *lists[] = {source->frameAnim->rotationSequences,
                                         source->frameAnim->translationSequences};
    for (const RpAnimSequenceLink *link : lists) {
        for (; link != nullptr; link = link->next) {
            // Each add goes to the front of its list, so the copy holds the sequences in reverse:
            // A, B becomes B, A.
            if (RpAnimFrameAddSequence((RwFrame *)dstObject, link->sequence) == nullptr) {
                return nullptr;
            }
        }
    }
    return dstObject;
}

// ---- Clump extension ----------------------------------------------------------

void *_rpAnimClumpCtor(void *object, RwInt32 offset, RwInt32) {
    RWCHECKNULL(object == nullptr, rpANIMPLUGINID, nullptr);
    RWASSERT(((RwObject *)(object))->type == (rwCLUMP));
    RpAnimClumpData *data = (RpAnimClumpData *)(static_cast<void *>((RwUInt8 *)object + offset));
    *data = RpAnimClumpData{0, {nullptr, 0}, nullptr, nullptr};
    // Each list starts with a placeholder entry that is not a real sequence and isn't counted in
    // numAnimClumpSequences. Code that walks the real ones must start at its next.
    data->stoppedSequences = _rpAnimClumpSequenceCreate("_dummy_");
    if (data->stoppedSequences == nullptr) return nullptr;
    data->runningSequences = _rpAnimClumpSequenceCreate("_dummy_");
    if (data->runningSequences == nullptr) {
        // A failed constructor must leave nothing behind, so the first placeholder is undone when
        // the second can't be made.
        _rpAnimClumpSequenceDestroy(data->stoppedSequences);
        data->stoppedSequences = nullptr;
        return nullptr;
    }
    return object;
}

void *_rpAnimClumpDtor(void *object, RwInt32 offset, RwInt32) {
    RWCHECKNULL(object == nullptr, rpANIMPLUGINID, nullptr);
    RWASSERT(((RwObject *)(object))->type == (rwCLUMP));
    RpAnimClumpData *data = (RpAnimClumpData *)(static_cast<void *>((RwUInt8 *)object + offset));
    RpAnimClumpSequence *lists[] = {data->stoppedSequences, data->runningSequences};
    // Starts at the placeholders themselves, so they are destroyed along with the real sequences.
    for (RpAnimClumpSequence *sequence : lists) {
        while (sequence != nullptr) {
            RpAnimClumpSequence *next = sequence->next;
            _rpAnimClumpSequenceDestroy(sequence);
            data->numAnimClumpSequences--;
            sequence = next;
        }
    }
    // The two placeholders were never counted but were subtracted above. With three real sequences
    // the count goes from 3 through five decrements to -2; another result means the count and the
    // lists had drifted apart.
    RWASSERT(data->numAnimClumpSequences == -2);
    data->stoppedSequences = nullptr;
    data->runningSequences = nullptr;
    data->numAnimClumpSequences = 0;
    rwFrameListDeinitialize(&data->frameList);
    return object;
}

void *_rpAnimClumpCopy(void *dstObject, const void *srcObject, RwInt32 offset, RwInt32) {
    RWCHECKNULL(dstObject == nullptr || srcObject == nullptr, rpANIMPLUGINID, nullptr);
    RWASSERT(((const RwObject *)(dstObject))->type == (rwCLUMP));
    RWASSERT(((const RwObject *)(srcObject))->type == (rwCLUMP));
    const RpAnimClumpData *source =
        (const RpAnimClumpData *)(static_cast<const void *>((const RwUInt8 *)srcObject + offset));
    // The clone's frames, copied before this runs, already share the
    // source frames' sequences; every copy starts stopped.
    const RpAnimClumpSequence *lists[] = {source->stoppedSequences, source->runningSequences};
    for (const RpAnimClumpSequence *sentinel : lists) {
        // Starting after the placeholder keeps it from being added as a real sequence; the
        // destination has its own from its constructor.
        for (const RpAnimClumpSequence *s = sentinel->next; s != nullptr; s = s->next) {
            // The copy gets the same callbackData pointer as the source, so both clumps' callbacks
            // work on the same data.
            RpAnimClumpAddSequence((RpClump *)dstObject, s->name, s->callback, s->callbackData);
        }
    }
    return dstObject;
}

// ---- Module ---------------------------------------------------------------------

void *_rpAnimOpen(void *instance, RwInt32 offset, RwInt32 size) {
    RWCHECKNULL(instance == nullptr, rpANIMPLUGINID, nullptr);
    if (size < (RwInt32)sizeof(rpAnimGlobals)) return nullptr;
    // Must be stored before _rpAnimGetGlobals is used below, since that finds the globals through
    // this offset.
    _rpAnimModule.globalsOffset = offset;
    if (_rpAnimModule.numInstances == 0) {
        // Links still held by surviving frames belong to the parked list, so it is taken up again
        // rather than replaced; they can then be returned to it in the normal way.
        RwFreeList *links = _rpAnimModule.closedLinks;
        if (links == nullptr) links = RwFreeListCreate((RwInt32)sizeof(RpAnimSequenceLink), 50);
        // Leaves before the instance is counted, so a failed open does not make the module look
        // open.
        if (links == nullptr) return nullptr;
        // The globals now hold the list. If this pointer stayed, a later close that destroys the
        // list would leave it dangling.
        _rpAnimModule.closedLinks = nullptr;
        _rpAnimGetGlobals()->linkFreeList = links;
    }
    _rpAnimModule.numInstances++;
    return instance;
}

void *_rpAnimClose(void *instance, RwInt32, RwInt32) {
    RWCHECKNULL(instance == nullptr, rpANIMPLUGINID, nullptr);
    // Only the last close touches the list. The count is already zero from here on, which sends
    // later link frees to closedLinks.
    if (--_rpAnimModule.numInstances == 0) {
        RwFreeList *links = _rpAnimGetGlobals()->linkFreeList;
        _rpAnimGetGlobals()->linkFreeList = nullptr;
        // The clump module closes after this one and destroys the clumps
        // still alive, whose frames then give their links back.
        if (links->totalEntries - (links->freeTop + 1) > 0) {
            _rpAnimModule.closedLinks = links;
        } else {
            RwFreeListDestroy(links);
        }
    }
    return instance;
}

// Needs an open module, as there is no fallback to the parked list; RpAnimFrameAddSequence makes
// that check before calling.
RpAnimSequenceLink *_rpAnimLinkAlloc(void) {
    return (RpAnimSequenceLink *)RwFreeListAlloc(_rpAnimGetGlobals()->linkFreeList);
}

void _rpAnimLinkFree(RpAnimSequenceLink *link) {
    if (_rpAnimModule.numInstances > 0) {
        RwFreeListFree(_rpAnimGetGlobals()->linkFreeList, link);
        return;
    }
    RwFreeList *links = _rpAnimModule.closedLinks;
    RWASSERT(links != nullptr);
    if (links == nullptr) return;
    RwFreeListFree(links, link);
    // freeTop is the index of the last free entry, so freeTop + 1 entries are free and the
    // difference is what frames still hold. With 50 entries and freeTop 46, 47 are free and 3 are
    // out; at freeTop 49 none are, and the list can go.
    if (links->totalEntries - (links->freeTop + 1) == 0) {
        RwFreeListDestroy(links);
        // Cleared so that the next open creates a new list instead of adopting the destroyed one.
        _rpAnimModule.closedLinks = nullptr;
    }
}

// Stops at the first registration that reports a negative result. Those made before it are not
// undone, so FALSE can leave the plugin partly registered.
RwBool RpAnimPluginAttach(void) {
    RWAPIFUNCTION();
    if (RwEngineRegisterPlugin((RwInt32)sizeof(rpAnimGlobals), rpANIMPLUGINID, _rpAnimOpen,
                               _rpAnimClose) < 0) {
        return FALSE;
    }
    _rpAnimClumpOffset = RpClumpRegisterPlugin((RwInt32)sizeof(RpAnimClumpData), rpANIMPLUGINID,
                                               _rpAnimClumpCtor, _rpAnimClumpDtor,
                                               _rpAnimClumpCopy);
    if (_rpAnimClumpOffset < 0) return FALSE;
    _rpAnimFrameOffset = RwFrameRegisterPlugin((RwInt32)sizeof(RpAnimFrameData), rpANIMPLUGINID,
                                               _rpAnimFrameCtor, _rpAnimFrameDtor,
                                               _rpAnimFrameCopy);
    if (_rpAnimFrameOffset < 0) return FALSE;
    // Comes after the frame data is registered, because the stream functions are attached to that
    // data under the same plugin ID.
    if (RwFrameRegisterPluginStream(rpANIMPLUGINID, _rpAnimFrameReadStream,
                                    _rpAnimFrameWriteStream, _rpAnimFrameSizeStream) < 0) {
        return FALSE;
    }
    return TRUE;
}
