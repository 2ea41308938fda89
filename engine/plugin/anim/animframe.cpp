// The sequences a frame holds: two lists, translations and rotations, of
// links from the module's free list, each holding a reference.
#include "animmod.h"

namespace {


// Keeps each frame's animation sequences in two linked lists, picked by the sequence's type. The
// list record is created on the first add and stays until the frame's data is destroyed, so a null
// record means nothing was ever added. Adding takes a link and one reference; removing, or
// destroying the whole record, gives both back. Lookups go by name within one list, while removal
// goes by pointer. The public operations check that the module is open and their pointers are set
// before touching the frame's data; the two tag accessors go straight to it.
bool sameName(const RwChar *a, const RwChar *b) {
    return RWSRCGLOBAL(stringInterface).rwstrcmp(a, b) == 0;
}

// The list head and count of the frame's sequences of `type`; false for a
// type that has no list.
bool listOfType(RpFrameAnim *frameAnim, RwInt32 type, RpAnimSequenceLink ***head, RwInt32 **count) {
    switch (type) {
    case rpANIMSEQUENCETRANSLATE:
        *head = &frameAnim->translationSequences;
        *count = &frameAnim->numTranslationSequences;
        return true;
    case rpANIMSEQUENCEROTATE:
        *head = &frameAnim->rotationSequences;
        *count = &frameAnim->numRotationSequences;
        return true;
    default: return false;
    }
}

RpAnimSequence *findByName(const RpAnimSequenceLink *link, const RwChar *name) {
    for (; link != nullptr; link = link->next) {
        if (sameName(link->sequence->name, name)) return link->sequence;
    }
    return nullptr;
}

// Used for teardown, when no list head or count has to stay correct. It depends on nothing but the
// release and free calls, both of which also work after the module has closed.
void releaseList(RpAnimSequenceLink *link) {
    while (link != nullptr) {
        // Read before the link goes back to the free list, after which its fields may no longer be
        // used.
        RpAnimSequenceLink *next = link->next;
        _rpAnimSequenceRelease(link->sequence);
        _rpAnimLinkFree(link);
        link = next;
    }
}

// The frame's first sequence of the name in the list of `type`.
RpAnimSequence *frameSequence(RwFrame *frame, RwInt32 type, const RwChar *name) {
    // A type other than translation is looked up among the rotations here, unlike listOfType,
    // which refuses unknown types.
    RpFrameAnim *frameAnim = _rpAnimFrameGetData(frame)->frameAnim;
    if (frameAnim == nullptr) return nullptr;
    return findByName(type == rpANIMSEQUENCETRANSLATE ? frameAnim->translationSequences
                                                      : frameAnim->rotationSequences,
                      name);
}

// Walks one list, reading the next link before each call; false when the
// callback stopped the walk.
bool forAllInList(RpAnimSequenceLink *link, RpAnimSequenceCallBack callback, void *data) {
    while (link != nullptr) {
        RpAnimSequenceLink *next = link->next;
        if (callback(link->sequence, data) == nullptr) return false;
        link = next;
    }
    return true;
}

}  // namespace

RpFrameAnim *_rpFrameAnimCreate(void) {
    RpFrameAnim *frameAnim = (RpFrameAnim *)RwMalloc(sizeof(RpFrameAnim));
    if (frameAnim != nullptr) *frameAnim = RpFrameAnim{0, nullptr, 0, nullptr};
    return frameAnim;
}

// The record must not be null. Its owner has to clear its own pointer to it afterwards.
void _rpFrameAnimDestroy(RpFrameAnim *frameAnim) {
    releaseList(frameAnim->translationSequences);
    releaseList(frameAnim->rotationSequences);
    RwFree(frameAnim);
}

// Null means a failed check or no memory. The frame comes back both when the sequence was added
// and when it was passed over, so success doesn't prove that a reference was taken.
RwFrame *RpAnimFrameAddSequence(RwFrame *frame, RpAnimSequence *sequence) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, frame == nullptr || sequence == nullptr);
    RpAnimFrameData *data = _rpAnimFrameGetData(frame);
    if (data->frameAnim == nullptr) {
        data->frameAnim = _rpFrameAnimCreate();
        if (data->frameAnim == nullptr) return nullptr;
    }
    RpAnimSequenceLink **head;
    RwInt32 *count;
    if (!listOfType(data->frameAnim, sequence->type, &head, &count)) return frame;
    // Names are unique within one list only: a translation and a rotation sequence may share a
    // name, but a second translation of that name is skipped and its refCount stays as it was.
    if (findByName(*head, sequence->name) != nullptr) return frame;
    RpAnimSequenceLink *link = _rpAnimLinkAlloc();
    if (link == nullptr) return nullptr;
    link->sequence = sequence;
    // New links go to the front, so adding A and then B gives the order B, A.
    link->next = *head;
    *head = link;
    ++*count;
    sequence->refCount++;
    return frame;
}

// Matches the exact sequence object, so another one of the same name is not removed. Null also
// reports that the sequence wasn't on the frame.
RwFrame *RpAnimFrameRemoveSequence(RwFrame *frame, RpAnimSequence *sequence) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, frame == nullptr || sequence == nullptr);
    RpFrameAnim *frameAnim = _rpAnimFrameGetData(frame)->frameAnim;
    RpAnimSequenceLink **head;
    RwInt32 *count;
    if (frameAnim == nullptr || !listOfType(frameAnim, sequence->type, &head, &count)) {
        return nullptr;
    }
    // Walking the address of each pointer lets the first link and a later one be unlinked by the
    // same assignment, with no special case for the head.
    for (RpAnimSequenceLink **at = head; *at != nullptr; at = &(*at)->next) {
        if ((*at)->sequence != sequence) continue;
        RpAnimSequenceLink *link = *at;
        *at = link->next;
        _rpAnimLinkFree(link);
        --*count;
        // Lowers the count directly instead of calling _rpAnimSequenceRelease, so the sequence is
        // not freed here even at zero and the caller's pointer stays usable.
        sequence->refCount--;
        return frame;
    }
    return nullptr;
}

// Gives -1 for a frame that never had a list record as well as for a failed check. After one
// translation is added and removed again the record remains, so the answer is then 0.
RwInt32 RpAnimFrameGetNumTranslationSequences(RwFrame *frame) {
    RWAPIFUNCTION();
    ANIMCHECKS(-1, frame == nullptr);
    const RpFrameAnim *frameAnim = _rpAnimFrameGetData(frame)->frameAnim;
    return frameAnim == nullptr ? -1 : frameAnim->numTranslationSequences;
}

RwInt32 RpAnimFrameGetNumRotationSequences(RwFrame *frame) {
    RWAPIFUNCTION();
    ANIMCHECKS(-1, frame == nullptr);
    const RpFrameAnim *frameAnim = _rpAnimFrameGetData(frame)->frameAnim;
    return frameAnim == nullptr ? -1 : frameAnim->numRotationSequences;
}

RpAnimSequence *RpAnimFrameGetTranslationSequence(RwFrame *frame, const RwChar *name) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, frame == nullptr || name == nullptr);
    return frameSequence(frame, rpANIMSEQUENCETRANSLATE, name);
}

RpAnimSequence *RpAnimFrameGetRotationSequence(RwFrame *frame, const RwChar *name) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, frame == nullptr || name == nullptr);
    return frameSequence(frame, rpANIMSEQUENCEROTATE, name);
}

// Visits rotations first, and translations only if no callback returned null. The frame is
// returned either way, so a caller that must know about an early stop has to record it through
// data. A callback may remove the sequence it is given, but not the one after it, whose link is
// already held.
RwFrame *RpAnimFrameForAllSequences(RwFrame *frame, RpAnimSequenceCallBack callback, void *data) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, frame == nullptr || callback == nullptr);
    RpFrameAnim *frameAnim = _rpAnimFrameGetData(frame)->frameAnim;
    if (frameAnim != nullptr && forAllInList(frameAnim->rotationSequences, callback, data)) {
        forAllInList(frameAnim->translationSequences, callback, data);
    }
    return frame;
}

RwInt32 RpAnimFrameGetTag(const RwFrame *frame) { return _rpAnimFrameGetData(frame)->tag; }

RwFrame *RpAnimFrameSetTag(RwFrame *frame, RwInt32 tag) {
    _rpAnimFrameGetData(frame)->tag = tag;
    return frame;
}
