// Animation sequences: the named keys and interpolators of one frame's
// translation or rotation, reference counted.
#include <cstdint>

#include "animmod.h"

namespace {

// Bytes of one key of a sequence type; 0 for a type that has none.
size_t keySize(RwInt32 type) {
    // The type can come straight from a stream, so any integer may arrive here; the 0 for an
    // unknown one is what makes RpAnimSequenceCreate refuse it.
    switch (type) {
    case rpANIMSEQUENCETRANSLATE: return sizeof(RwV3d);
    case rpANIMSEQUENCEROTATE: return sizeof(RpQuat);
    default: return 0;
    }
}

// `count` records of `size` bytes through the engine's memory, or null;
// an empty array is no allocation.
bool allocateArray(void **array, RwInt32 count, size_t size) {
    *array = nullptr;
    // Success with a null array: callers must go by the result, not the pointer, to tell an empty
    // array from a failed allocation.
    if (count == 0) return true;
    *array = RwMalloc((size_t)count * size);
    return *array != nullptr;
}

bool keyInRange(const RpAnimSequence *sequence, RwInt32 index) {
    return index >= 0 && index < sequence->numKeys;
}

// Key `index` of a sequence of `type`, or null for another type or a key
// outside the array.
void *keyAddress(RpAnimSequence *sequence, RwInt32 type, RwInt32 index) {
    // The type test also protects the callers' casts: a rotation key is never handed out as an
    // RwV3d, and keySize below is never 0.
    if (sequence->type != type || !keyInRange(sequence, index)) return nullptr;
    // Keys are packed without gaps, so key 3 of a rotation sequence starts 3 * sizeof(RpQuat)
    // bytes in.
    return (RwUInt8 *)sequence->keys + (size_t)index * keySize(type);
}

}  // namespace

RpAnimSequence *RpAnimSequenceCreate(const RwChar *name, RwInt32 type, RwInt32 numKeys,
                                     RwInt32 numInterpolators) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, name == nullptr);
    // The order of the tests below matters: size is known to be non-zero before it divides, and
    // the counts to be non-negative before they are cast. With a 32-bit size_t and 12-byte keys
    // the limit is 357913941; one key more would need 4294967304 bytes, which wraps to 8.
    const size_t size = keySize(type);
    // Sizes are multiplied in size_t, which is 32 bits wide on some targets.
    if (size == 0 || numKeys < 0 || numInterpolators < 0 || (size_t)numKeys > SIZE_MAX / size ||
        (size_t)numInterpolators > SIZE_MAX / sizeof(RpAnimInterpolator)) {
        return nullptr;
    }
    RpAnimSequence *sequence = (RpAnimSequence *)RwMalloc(sizeof(RpAnimSequence));
    if (sequence == nullptr) return nullptr;
    *sequence = RpAnimSequence{1, nullptr, type, 0, nullptr, 0, nullptr};
    const RwOsStringInterface &strings = RWSRCGLOBAL(stringInterface);
    sequence->name = (RwChar *)RwMalloc(strings.rwstrlen(name) + 1);
    if (sequence->name == nullptr || !allocateArray(&sequence->keys, numKeys, size) ||
        !allocateArray((void **)&sequence->interpolators, numInterpolators,
                       sizeof(RpAnimInterpolator))) {
        // The record started with null pointers and allocateArray leaves null on failure, so
        // whichever allocation failed, this frees just the ones that were made.
        _rpAnimSequenceDeinit(sequence);
        RwFree(sequence);
        return nullptr;
    }
    strings.rwstrcpy(sequence->name, name);
    // The counts are set only once both arrays exist. The caller still has to fill every key and
    // interpolator before anything reads them.
    sequence->numKeys = numKeys;
    sequence->numInterpolators = numInterpolators;
    return sequence;
}

// Makes no module or null check, so the caller must pass a live sequence and own the reference it
// gives up.
void _rpAnimSequenceRelease(RpAnimSequence *sequence) {
    if (--sequence->refCount == 0) {
        _rpAnimSequenceDeinit(sequence);
        RwFree(sequence);
    }
}

RwBool RpAnimSequenceDestroy(RpAnimSequence *sequence) {
    RWAPIFUNCTION();
    ANIMCHECKS(FALSE, sequence == nullptr);
    _rpAnimSequenceRelease(sequence);
    return TRUE;
}

// Empties the record but leaves the record itself to the caller, which is why both callers here
// follow with RwFree. With the pointers nulled, a second call finds nothing to free.
RpAnimSequence *_rpAnimSequenceDeinit(RpAnimSequence *sequence) {
    if (sequence->name != nullptr) RwFree(sequence->name);
    if (sequence->keys != nullptr) RwFree(sequence->keys);
    if (sequence->interpolators != nullptr) RwFree(sequence->interpolators);
    sequence->name = nullptr;
    sequence->keys = nullptr;
    sequence->interpolators = nullptr;
    // Zero counts match the null arrays: keyInRange then rejects every index and loops over the
    // interpolators do not run.
    sequence->numKeys = 0;
    sequence->numInterpolators = 0;
    return sequence;
}

const RwChar *RpAnimSequenceGetName(const RpAnimSequence *sequence) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, sequence == nullptr);
    // This is the sequence's own string, not a copy, so it must not be freed or used after the
    // sequence is gone.
    return sequence->name;
}

RwInt32 RpAnimSequenceGetType(const RpAnimSequence *sequence) {
    RWAPIFUNCTION();
    // 0 is neither sequence type, so here a failure can be told from a real answer; for the two
    // counts below, 0 may also mean an empty array.
    ANIMCHECKS(0, sequence == nullptr);
    return sequence->type;
}

RwInt32 RpAnimSequenceGetNumKeys(const RpAnimSequence *sequence) {
    RWAPIFUNCTION();
    ANIMCHECKS(0, sequence == nullptr);
    return sequence->numKeys;
}

RwInt32 RpAnimSequenceGetNumInterpolators(const RpAnimSequence *sequence) {
    RWAPIFUNCTION();
    ANIMCHECKS(0, sequence == nullptr);
    return sequence->numInterpolators;
}

RpAnimSequence *RpAnimSequenceSetTranslateKey(RpAnimSequence *sequence, RwInt32 index,
                                              const RwV3d *trans) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, sequence == nullptr || trans == nullptr);
    // One null covers both a rotation sequence and a bad index.
    RwV3d *key = (RwV3d *)keyAddress(sequence, rpANIMSEQUENCETRANSLATE, index);
    if (key == nullptr) return nullptr;
    *key = *trans;
    return sequence;
}

RpAnimSequence *RpAnimSequenceSetRotateKey(RpAnimSequence *sequence, RwInt32 index,
                                           const RpQuat *quat) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, sequence == nullptr || quat == nullptr);
    RpQuat *key = (RpQuat *)keyAddress(sequence, rpANIMSEQUENCEROTATE, index);
    if (key == nullptr) return nullptr;
    *key = *quat;
    return sequence;
}

RwV3d *RpAnimSequenceGetTranslateKey(RpAnimSequence *sequence, RwInt32 index) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, sequence == nullptr);
    // The pointer leads into the shared array, so writing through it changes the key for every
    // holder of the sequence.
    return (RwV3d *)keyAddress(sequence, rpANIMSEQUENCETRANSLATE, index);
}

RpQuat *RpAnimSequenceGetRotateKey(RpAnimSequence *sequence, RwInt32 index) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, sequence == nullptr);
    return (RpQuat *)keyAddress(sequence, rpANIMSEQUENCEROTATE, index);
}

// The duration is stored as given; the stream reader rejects negative and non-finite ones before
// it calls this. A span may start and end on the same key.
RpAnimSequence *RpAnimSequenceSetInterpolator(RpAnimSequence *sequence, RwInt32 index,
                                              RwInt32 startKey, RwInt32 endKey, RwReal duration) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, sequence == nullptr);
    // Playback reads the keys an interpolator names without looking again.
    if (index < 0 || index >= sequence->numInterpolators || !keyInRange(sequence, startKey) ||
        !keyInRange(sequence, endKey)) {
        return nullptr;
    }
    sequence->interpolators[index] = RpAnimInterpolator{startKey, endKey, duration};
    return sequence;
}

RwReal _rpAnimSequenceGetDuration(const RpAnimSequence *sequence) {
    RWAPIFUNCTION();
    ANIMCHECKS(0.0f, sequence == nullptr);
    RwReal duration = 0.0f;
    // Seven spans of 0.1 s add up to about 0.7, whatever keys they join.
    for (RwInt32 i = 0; i < sequence->numInterpolators; ++i) {
        duration += sequence->interpolators[i].duration;
    }
    return duration;
}
