// Clump sequences: the frames of a clump that hold sequences of one name,
// played together; starting, stopping, advancing and posing the frames.
#include <cmath>

#include "animmod.h"

namespace {

// Compares through the engine's string interface, so the engine has to be up.
bool sameName(const RwChar *a, const RwChar *b) {
    return RWSRCGLOBAL(stringInterface).rwstrcmp(a, b) == 0;
}

// Leaves room for the terminator and answers null when memory runs out. The caller owns the copy
// and frees it with RwFree.
RwChar *copyName(const RwChar *name) {
    const RwOsStringInterface &strings = RWSRCGLOBAL(stringInterface);
    RwChar *copy = (RwChar *)RwMalloc(strings.rwstrlen(name) + 1);
    if (copy != nullptr) strings.rwstrcpy(copy, name);
    return copy;
}

// Each list starts with a sentinel that is no sequence itself, so an empty list needs no special
// case. The newest member goes first. The sequence must already be off any other list, because its
// next link is overwritten.
void insertAfter(RpAnimClumpSequence *sentinel, RpAnimClumpSequence *sequence) {
    sequence->next = sentinel->next;
    sentinel->next = sequence;
}

// Unlinks the first member after the sentinel with that name; null when
// none has it.
RpAnimClumpSequence *_rpAnimClumpRemoveSequence(RpAnimClumpSequence *sentinel,
                                                const RwChar *name) {
    // Walks with the member before the candidate, so unlinking is a single store. The removed
    // sequence keeps its old next link until insertAfter sets it again.
    for (RpAnimClumpSequence *before = sentinel; before->next != nullptr; before = before->next) {
        RpAnimClumpSequence *sequence = before->next;
        if (sameName(sequence->name, name)) {
            before->next = sequence->next;
            return sequence;
        }
    }
    return nullptr;
}

// The clump's running or stopped sequence of that name, unlinked; null
// when that list has none.
RpAnimClumpSequence *unlinkNamed(RpClump *clump, const RwChar *name, bool running) {
    RpAnimClumpData *clumpData = _rpAnimClumpGetData(clump);
    return _rpAnimClumpRemoveSequence(
        running ? clumpData->runningSequences : clumpData->stoppedSequences, name);
}

RpAnimClumpSequence *findInList(RpAnimClumpSequence *sentinel, const RwChar *name) {
    for (RpAnimClumpSequence *s = sentinel->next; s != nullptr; s = s->next) {
        if (sameName(s->name, name)) return s;
    }
    return nullptr;
}

// ---- Frame lists ----------------------------------------------------------------

// A state at the start of the sequence; null when memory runs out.
RpAnimState *_rpAnimStateCreate(RpAnimSequence *sequence) {
    RpAnimState *state = (RpAnimState *)RwMalloc(sizeof(RpAnimState));
    // Time is held relative to the current interpolator, not to the whole sequence; here that is
    // the start of interpolator 0.
    if (state != nullptr) *state = RpAnimState{sequence, 0, 0.0f};
    return state;
}

void _rpAnimStateDestroy(RpAnimState *state) {
    if (state != nullptr) RwFree(state);
}

// Frees the entry and its two states, either of which may be null. The frame and the sequences are
// only pointed to and stay.
void _rpAnimFrameListDestroy(RpAnimFrameListEntry *entry) {
    _rpAnimStateDestroy(entry->state.translateState);
    _rpAnimStateDestroy(entry->state.rotateState);
    RwFree(entry);
}

void destroyFrameList(RpAnimFrameListEntry *entry) {
    while (entry != nullptr) {
        // The link is read before the entry that holds it is freed.
        RpAnimFrameListEntry *next = entry->next;
        _rpAnimFrameListDestroy(entry);
        entry = next;
    }
}

// A sequence without interpolators has nothing to play: it takes no part.
RpAnimSequence *playable(RpAnimSequence *sequence) {
    return sequence != nullptr && sequence->numInterpolators > 0 ? sequence : nullptr;
}

// What the frame walk that builds a clump sequence's frame list carries.
struct FrameListBuild {
    const RwChar *name;
    RpAnimFrameListEntry *head;  // reverse walk order
    // Kept apart from the callback's return value because a null return only ends the walk over
    // one frame's children. The levels above learn of the failure from this flag.
    bool failed;
};

// Adds an entry for the frame when it holds a playable sequence of the
// name; false when memory runs out.
bool addFrameEntry(RwFrame *frame, FrameListBuild *build) {
    RpAnimSequence *translation =
        playable(RpAnimFrameGetTranslationSequence(frame, build->name));
    RpAnimSequence *rotation = playable(RpAnimFrameGetRotationSequence(frame, build->name));
    // A frame with nothing to play is no failure, so the walk goes on past it.
    if (translation == nullptr && rotation == nullptr) return true;
    RpAnimFrameListEntry *entry = (RpAnimFrameListEntry *)RwMalloc(sizeof(RpAnimFrameListEntry));
    if (entry == nullptr) return false;
    *entry = RpAnimFrameListEntry{frame, RpAnimFrameState{}, nullptr};
    // The stale flag makes the first rotation work out its slerp cache, which holds nothing usable
    // yet.
    entry->state.flags = rpANIMFRAMESTATEUPDATED | rpANIMFRAMESTATESLERPSTALE;
    if (translation != nullptr) entry->state.translateState = _rpAnimStateCreate(translation);
    if (rotation != nullptr) entry->state.rotateState = _rpAnimStateCreate(rotation);
    // The entry is not linked yet, so destroying it leaves the list built so far whole for the
    // caller to free.
    if ((translation != nullptr && entry->state.translateState == nullptr) ||
        (rotation != nullptr && entry->state.rotateState == nullptr)) {
        _rpAnimFrameListDestroy(entry);
        return false;
    }
    entry->next = build->head;
    build->head = entry;
    return true;
}

// Visits a frame and then, by recursion, everything below it. Once a frame fails, each level
// returns null in turn, which stops its parent's loop over the remaining children.
RwFrame *_rpAnimSetClumpFrameList(RwFrame *frame, void *data) {
    FrameListBuild *build = (FrameListBuild *)data;
    if (!addFrameEntry(frame, build)) {
        build->failed = true;
        return nullptr;
    }
    RwFrameForAllChildren(frame, _rpAnimSetClumpFrameList, build);
    return build->failed ? nullptr : frame;
}

// The longest duration of the entries' sequences of the name, translation
// lists first.
RwReal _rpAnimFrameListGetSequenceDuration(const RpAnimFrameListEntry *entry,
                                           const RwChar *name) {
    // Looks the sequences up by name again instead of going through the entries' states. With a
    // translation of 2.0 and a rotation of 3.0 the answer is 3.0, so the clump sequence lasts
    // until its longest part is done.
    RwReal duration = 0.0f;
    for (const RpAnimFrameListEntry *e = entry; e != nullptr; e = e->next) {
        const RpAnimSequence *translation = RpAnimFrameGetTranslationSequence(e->frame, name);
        if (translation != nullptr) {
            const RwReal d = _rpAnimSequenceGetDuration(translation);
            if (d > duration) duration = d;
        }
    }
    for (const RpAnimFrameListEntry *e = entry; e != nullptr; e = e->next) {
        const RpAnimSequence *rotation = RpAnimFrameGetRotationSequence(e->frame, name);
        if (rotation != nullptr) {
            const RwReal d = _rpAnimSequenceGetDuration(rotation);
            if (d > duration) duration = d;
        }
    }
    return duration;
}

// ---- Playing one frame ----------------------------------------------------------

void _rpAnimStateReset(RpAnimState *state, RwInt32 forward, RwReal time) {
    // Forward play begins at interpolator 0 and backward play at the last, so 3 of 4. The time
    // counts from that end in the direction of play, and it may exceed the first interpolator's
    // duration because advanceState carries the excess on. With no interpolators a backward reset
    // leaves -1, which advanceState does not use as an index.
    if (state == nullptr) return;
    state->time = time;
    state->currentInterp = forward != 0 ? 0 : state->sequence->numInterpolators - 1;
}

// The two keys of an interpolator; false when either lies outside the key
// array (the arrays may have been replaced since the state was made).
bool spanKeys(const RpAnimSequence *sequence, const RpAnimInterpolator *interp, size_t keySize,
              const void **start, const void **end) {
    // Both indexes are checked before any address is formed. On false the outputs are not set, and
    // the callers leave the frame's pose as it was.
    if (interp->startKey < 0 || interp->startKey >= sequence->numKeys || interp->endKey < 0 ||
        interp->endKey >= sequence->numKeys) {
        return false;
    }
    *start = (const RwUInt8 *)sequence->keys + (size_t)interp->startKey * keySize;
    *end = (const RwUInt8 *)sequence->keys + (size_t)interp->endKey * keySize;
    return true;
}

// Moves the state on by deltaTime through its interpolators and answers
// the fraction of the current one reached; false when there is nothing to
// play.
bool advanceState(RpAnimState *state, RpAnimFrameState *frameState, RwInt32 forward,
                  RwReal deltaTime, RwReal *t) {
    frameState->flags |= rpANIMFRAMESTATEUPDATED;
    const RpAnimSequence *sequence = state->sequence;
    const RwInt32 last = sequence->numInterpolators - 1;
    if (last < 0) return false;
    // The interpolators may be fewer than when the state was made, so the index is brought into
    // range before it is used.
    RwInt32 i = state->currentInterp < 0 ? 0 : state->currentInterp > last ? last
                                                                           : state->currentInterp;
    const RpAnimInterpolator *interps = sequence->interpolators;
    state->time += deltaTime;
    const RwInt32 step = forward != 0 ? 1 : -1;
    const RwInt32 end = forward != 0 ? last : 0;
    // Carries time over as many interpolators as it covers. With durations 1.0, 0.5 and 2.0, going
    // forward from 0.75 in the first, a step of 1.0 gives 1.75, then 0.75 in the second, then 0.25
    // in the third, so the fraction is 0.125. The last one in the direction of play is never left.
    while (state->time >= interps[i].duration && i != end) {
        state->time -= interps[i].duration;
        i += step;
        // The slerp cache belongs to one pair of keys, so moving to another interpolator makes it
        // stale.
        frameState->flags |= rpANIMFRAMESTATESLERPSTALE;
    }
    const RwReal duration = interps[i].duration;
    if (state->time >= duration) state->time = duration;  // holds at the end
    state->currentInterp = i;
    // Going backward the time counts from the end of the interpolator: 0.5 into a duration of 2.0
    // is 1.5 from its start, a fraction of 0.75.
    const RwReal spanTime = forward != 0 ? state->time : duration - state->time;
    // A span of no length (or of none that can be divided by) poses its
    // start key.
    *t = duration > 0.0f && std::isfinite(duration) ? spanTime / duration : 0.0f;
    return true;
}

void _rpFrameUpdateTranslate(RpAnimState *state, RwFrame *frame, RwReal t) {
    const void *start, *end;
    if (!spanKeys(state->sequence, &state->sequence->interpolators[state->currentInterp],
                  sizeof(RwV3d), &start, &end)) {
        return;
    }
    RwV3d blend;
    _rpTranslateKeyBlend(&blend, (const RwV3d *)start, (const RwV3d *)end, t);
    // RwFrameTranslate adds to the position, so it is zeroed first and ends up equal to the blend.
    // Going through that call also marks the frame as changed, which a plain write to the matrix
    // would not do.
    RwFrameGetMatrix(frame)->pos = RwV3d{0.0f, 0.0f, 0.0f};
    RwFrameTranslate(frame, &blend, rwCOMBINEOPAFTER);
}

void _rpFrameUpdateRotate(RpAnimState *state, RpAnimFrameState *frameState, RwFrame *frame,
                          RwReal t) {
    const void *start, *end;
    if (!spanKeys(state->sequence, &state->sequence->interpolators[state->currentInterp],
                  sizeof(RpQuat), &start, &end)) {
        return;
    }
    // The cache is rebuilt only when the key pair has changed, so steps within one interpolator
    // reuse it.
    if ((frameState->flags & rpANIMFRAMESTATESLERPSTALE) != 0) {
        _rpQuatSetupSlerpCache((const RpQuat *)start, (const RpQuat *)end, &frameState->slerpCache);
        frameState->flags &= ~rpANIMFRAMESTATESLERPSTALE;
    }
    RwMatrix *matrix = RwFrameGetMatrix(frame);
    // Saved because the quaternion is about to be written over the matrix. RwFrameTranslate then
    // adds it back, which gives the old position only if the conversion leaves the position at
    // zero.
    const RwV3d position = *RwMatrixGetPos(matrix);
    RpQuat q;
    _rpQuatSlerp(&q, (const RpQuat *)start, (const RpQuat *)end, t, &frameState->slerpCache);
    _rpQuatConvertToMatrix(&q, matrix);
    RwFrameTranslate(frame, &position, rwCOMBINEOPAFTER);
}

// The two states move by the same time but each through its own interpolators, so they can be at
// different spans. The rotation keeps the frame's position and the translation then replaces only
// that, so a frame with just one of them keeps the other part of its pose.
void _rpAnimFrameStateAddTime(RpAnimFrameListEntry *entry, RwInt32 forward, RwReal deltaTime) {
    RpAnimFrameState *frameState = &entry->state;
    RwReal t;
    if (frameState->rotateState != nullptr &&
        advanceState(frameState->rotateState, frameState, forward, deltaTime, &t)) {
        _rpFrameUpdateRotate(frameState->rotateState, frameState, entry->frame, t);
    }
    if (frameState->translateState != nullptr &&
        advanceState(frameState->translateState, frameState, forward, deltaTime, &t)) {
        _rpFrameUpdateTranslate(frameState->translateState, entry->frame, t);
    }
}


}  // namespace

// ---- Clump sequences ---------------------------------------------------------------

RwReal _rpAnimWrapTime(RwReal time, RwReal duration) {
    // Written as a negated comparison so that a NaN duration is turned away too, along with zero,
    // negative and infinite ones.
    if (!(duration > 0.0f) || !std::isfinite(duration) || !std::isfinite(time)) return 0.0f;
    const RwReal remainder = std::fmod(time, duration);
    // An exact multiple answers the end rather than the start: with a duration of 2.0, a time of
    // 5.0 gives 1.0 but 4.0 gives 2.0.
    return remainder == 0.0f ? duration : remainder;
}

// The new sequence owns a copy of the name, so the caller's string need not last. If the copy
// fails, the half-made sequence is freed and null is returned.
RpAnimClumpSequence *_rpAnimClumpSequenceCreate(const RwChar *name) {
    RpAnimClumpSequence *sequence = (RpAnimClumpSequence *)RwMalloc(sizeof(RpAnimClumpSequence));
    if (sequence == nullptr) return nullptr;
    *sequence = RpAnimClumpSequence{nullptr, 0.0f, 0.0f, 1, 0, nullptr, nullptr, nullptr, nullptr};
    sequence->name = copyName(name);
    if (sequence->name == nullptr) {
        RwFree(sequence);
        return nullptr;
    }
    return sequence;
}

// Frees the name, the frame list and the sequence but does not unlink it, so it must be off its
// list before this is called.
RwBool _rpAnimClumpSequenceDestroy(RpAnimClumpSequence *sequence) {
    RwFree(sequence->name);
    destroyFrameList(sequence->frameList);
    RwFree(sequence);
    return TRUE;
}

// Adds the sequence in the stopped list; it plays only after RpAnimClumpStartSequence. A name may
// be in use once per clump, across both lists, because the other calls find sequences by name.
// Nothing in the clump's lists changes until all memory has been obtained.
RpClump *RpAnimClumpAddSequence(RpClump *clump, const RwChar *name,
                                RpAnimClumpSequenceCallBack callback, void *data) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, clump == nullptr || name == nullptr);
    RpAnimClumpData *clumpData = _rpAnimClumpGetData(clump);
    if (findInList(clumpData->runningSequences, name) != nullptr ||
        findInList(clumpData->stoppedSequences, name) != nullptr) {
        return nullptr;
    }
    RwFrame *root = RpClumpGetFrame(clump);
    if (root == nullptr) return nullptr;
    // Filled when the first sequence is added and kept for later ones. RpAnimClumpAddTime walks it
    // to reset the frames' priorities.
    if (clumpData->frameList.numFrames == 0 &&
        rwFrameListInitialize(&clumpData->frameList, root) == nullptr) {
        return nullptr;
    }
    // A sequence missing some of its frames would play a broken pose, so a
    // list that runs out of memory half-way is no list.
    FrameListBuild build = {name, nullptr, false};
    _rpAnimSetClumpFrameList(root, &build);
    // A null head without a failure means no frame holds a playable sequence of that name, which
    // is refused as well.
    if (build.failed || build.head == nullptr) {
        destroyFrameList(build.head);
        return nullptr;
    }
    RpAnimClumpSequence *sequence = _rpAnimClumpSequenceCreate(name);
    if (sequence == nullptr) {
        // The frame list still belongs to this function here, as the sequence takes it over only
        // below.
        destroyFrameList(build.head);
        return nullptr;
    }
    sequence->frameList = build.head;
    // Without a callback of its own the sequence repeats, because the default one starts it again
    // at each end.
    sequence->callback = callback != nullptr ? callback : _rpAnimClumpSequenceDefaultCallBack;
    sequence->callbackData = data;
    clumpData->numAnimClumpSequences++;
    insertAfter(clumpData->stoppedSequences, sequence);
    sequence->duration = _rpAnimFrameListGetSequenceDuration(build.head, name);
    return clump;
}

// Looks only among the stopped sequences, so a running one answers null and has to be stopped
// first.
RpClump *RpAnimClumpRemoveSequence(RpClump *clump, const RwChar *name) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, clump == nullptr || name == nullptr);
    RpAnimClumpSequence *sequence = unlinkNamed(clump, name, false);
    if (sequence == nullptr) return nullptr;
    _rpAnimClumpSequenceDestroy(sequence);
    _rpAnimClumpGetData(clump)->numAnimClumpSequences--;
    return clump;
}

// Moves a stopped sequence to the running list and poses it at once. One that is already running
// is not found and answers null, so this cannot restart it midway.
RpClump *RpAnimClumpStartSequence(RpClump *clump, const RwChar *name, RwInt32 forward,
                                  RwInt32 priority, RwReal time) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, clump == nullptr || name == nullptr);
    RpAnimClumpSequence *sequence = unlinkNamed(clump, name, false);
    if (sequence == nullptr) return nullptr;
    sequence->forward = forward;
    sequence->priority = priority;
    insertAfter(_rpAnimClumpGetData(clump)->runningSequences, sequence);
    sequence->currentTime = time;
    for (RpAnimFrameListEntry *entry = sequence->frameList; entry != nullptr; entry = entry->next) {
        // A plain assignment, so the updated flag of the last run is dropped, while the slerp
        // cache is marked stale because the reset may change the key pair.
        entry->state.flags = rpANIMFRAMESTATESLERPSTALE;
        _rpAnimStateReset(entry->state.translateState, forward, time);
        _rpAnimStateReset(entry->state.rotateState, forward, time);
    }
    // The states already hold the start time, so a step of zero is enough to pose the frames. A
    // start time beyond the duration ends the sequence right here and runs its callback. Frame
    // priorities are not reset first, so a frame posed last by a higher priority is left alone.
    _rpAnimClumpSequenceAddTime(sequence, clump, 0.0f);
    return clump;
}

// The frames keep their pose. The states are left where they are too, since the next start resets
// them.
RpClump *RpAnimClumpStopSequence(RpClump *clump, const RwChar *name) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, clump == nullptr || name == nullptr);
    RpAnimClumpSequence *sequence = unlinkNamed(clump, name, true);
    if (sequence == nullptr) return nullptr;
    insertAfter(_rpAnimClumpGetData(clump)->stoppedSequences, sequence);
    return clump;
}

RpClump *RpAnimClumpAddTime(RpClump *clump, RwReal deltaTime) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, clump == nullptr);
    RpAnimClumpData *clumpData = _rpAnimClumpGetData(clump);
    // Priorities count only within one pass, so each frame starts again from 0. A sequence with a
    // priority below 0 therefore poses nothing in this pass.
    for (RwInt32 i = 0; i < clumpData->frameList.numFrames; ++i) {
        _rpAnimFrameGetData(clumpData->frameList.frameArray[i])->updatePriority = 0;
    }
    RpAnimClumpSequence *sequence = clumpData->runningSequences->next;
    while (sequence != nullptr) {
        // Read first because the step may move the sequence to the other list. One restarted by
        // its callback goes in at the head, which the walk has passed, so it is not advanced
        // twice.
        RpAnimClumpSequence *next = sequence->next;
        _rpAnimClumpSequenceAddTime(sequence, clump, deltaTime);
        sequence = next;
    }
    return clump;
}

RpAnimClumpSequence *_rpAnimClumpSequenceAddTime(RpAnimClumpSequence *sequence, RpClump *clump,
                                                 RwReal deltaTime) {
    sequence->currentTime += deltaTime;
    // Only a time past the end finishes the sequence; one exactly equal to the duration still
    // poses the last keys.
    if (sequence->currentTime > sequence->duration) {
        // Moved to the stopped list before the callback, because RpAnimClumpStartSequence looks
        // only there. With a duration of 2.0, a step of 0.3 from 1.9 reaches 2.2, which wraps to
        // about 0.2, and the default callback starts the sequence again from there.
        RpAnimClumpSequence *stopped = unlinkNamed(clump, sequence->name, true);
        if (stopped != nullptr) insertAfter(_rpAnimClumpGetData(clump)->stoppedSequences, stopped);
        sequence->currentTime = _rpAnimWrapTime(sequence->currentTime, sequence->duration);
        sequence->callback(clump, sequence, sequence->currentTime, sequence->callbackData);
        return sequence;
    }
    for (RpAnimFrameListEntry *entry = sequence->frameList; entry != nullptr; entry = entry->next) {
        RpAnimFrameData *frameData = _rpAnimFrameGetData(entry->frame);
        // Equal priority passes, so of two equals the later in the list has the last word on the
        // frame. With priority 1 before 3 both pose and 3 remains; with 3 before 1 the second is
        // skipped, and its states for that frame do not move although its current time does.
        if (sequence->priority < frameData->updatePriority) continue;
        frameData->updatePriority = sequence->priority;
        _rpAnimFrameStateAddTime(entry, sequence->forward, deltaTime);
    }
    return sequence;
}

// Repeats the sequence, always forward, at the same priority. The wrapped time never exceeds the
// duration, so the step of zero inside the start cannot end the sequence again and recurse.
RpClump *_rpAnimClumpSequenceDefaultCallBack(RpClump *clump, RpAnimClumpSequence *sequence,
                                             RwReal time, void *) {
    if (time > sequence->duration) time = _rpAnimWrapTime(time, sequence->duration);
    RpAnimClumpStartSequence(clump, sequence->name, 1, sequence->priority, time);
    return clump;
}

// Visits the running sequences, then the stopped ones, until the callback answers null, which ends
// both lists.
RpClump *RpAnimClumpForAllSequences(RpClump *clump, RpAnimClumpSequenceForAllCallBack callback,
                                    void *data) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, clump == nullptr || callback == nullptr);
    RpAnimClumpData *clumpData = _rpAnimClumpGetData(clump);
    const struct {
        RpAnimClumpSequence *sentinel;
        RwBool running;
    } lists[] = {{clumpData->runningSequences, TRUE}, {clumpData->stoppedSequences, FALSE}};
    for (const auto &list : lists) {
        RpAnimClumpSequence *sequence = list.sentinel->next;
        while (sequence != nullptr) {
            // Read before the callback, which may therefore unlink or destroy the sequence it is
            // given. One that it stops goes into the second list, which is read later, and so is
            // visited again there.
            RpAnimClumpSequence *next = sequence->next;
            if (callback(sequence, list.running, data) == nullptr) return clump;
            sequence = next;
        }
    }
    return clump;
}

// The string is the sequence's own copy and lasts only as long as the sequence.
const RwChar *RpAnimClumpSequenceGetName(const RpAnimClumpSequence *sequence) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, sequence == nullptr);
    return sequence->name;
}
