// The key optimiser: merges runs of interpolators that a single straight
// (or spherical) blend reproduces within a tolerance, then drops the keys
// no interpolator uses any more.
#include <cstring>

#include "animmod.h"

namespace {

// Accepts or refuses the run of interpolators 0..spanEnd of `interps`.
typedef RwBool (*SpanTest)(const RpAnimInterpolator *interps, RwInt32 spanEnd, const void *keys,
                           RwReal tolerance);

bool outside(RwReal a, RwReal b, RwReal tolerance) {
    const RwReal difference = a > b ? a - b : b - a;
    return difference > tolerance;
}

// The blend parameter of each inner key of a run: the run's time up to the
// key over the run's whole time, as playback of the merged interpolator
// will compute it; a run of no length compares against its start key.
struct RunClock {
    RwReal total;
    RwReal elapsed;

    RunClock(const RpAnimInterpolator *interps, RwInt32 spanEnd) : total(0.0f), elapsed(0.0f) {
        for (RwInt32 j = 0; j <= spanEnd; ++j) total += interps[j].duration;
    }
    RwReal Next(const RpAnimInterpolator &interp) {
        elapsed += interp.duration;
        return total > 0.0f ? elapsed / total : 0.0f;
    }
};

RwBool _rpInterpInfoPosSpanTest(const RpAnimInterpolator *interps, RwInt32 spanEnd,
                                const void *keyArray, RwReal tolerance) {
    const RwV3d *keys = (const RwV3d *)keyArray;
    const RwV3d &start = keys[interps[0].startKey], &end = keys[interps[spanEnd].endKey];
    RunClock clock(interps, spanEnd);
    for (RwInt32 j = 0; j < spanEnd; ++j) {
        RwV3d blended;
        _rpTranslateKeyBlend(&blended, &start, &end, clock.Next(interps[j]));
        const RwV3d &key = keys[interps[j].endKey];
        if (outside(key.x, blended.x, tolerance) || outside(key.y, blended.y, tolerance) ||
            outside(key.z, blended.z, tolerance)) {
            return FALSE;
        }
    }
    return TRUE;
}

RwBool _rpInterpInfoOrientationSpanTest(const RpAnimInterpolator *interps, RwInt32 spanEnd,
                                        const void *keyArray, RwReal tolerance) {
    const RpQuat *keys = (const RpQuat *)keyArray;
    const RpQuat &start = keys[interps[0].startKey], &end = keys[interps[spanEnd].endKey];
    const bool same = start.x == end.x && start.y == end.y && start.z == end.z && start.w == end.w;
    RpAnimSlerpCache cache;
    if (!same) _rpQuatSetupSlerpCache(&start, &end, &cache);
    RunClock clock(interps, spanEnd);
    for (RwInt32 j = 0; j < spanEnd; ++j) {
        const RwReal t = clock.Next(interps[j]);
        RpQuat blended = start;
        if (!same) _rpQuatSlerp(&blended, &start, &end, t, &cache);
        const RpQuat &key = keys[interps[j].endKey];
        if (outside(key.x, blended.x, tolerance) || outside(key.y, blended.y, tolerance) ||
            outside(key.z, blended.z, tolerance) || outside(key.w, blended.w, tolerance)) {
            return FALSE;
        }
    }
    return TRUE;
}

// The longest acceptable run from `interps`, found by bisection between
// low and high (positions relative to `interps`); a run of one interpolator
// always stands.
RwInt32 _rpInterpInfoFindSpan(const RpAnimInterpolator *interps, RwInt32 low, RwInt32 high,
                              const void *keys, RwReal tolerance, SpanTest test) {
    for (;;) {
        if (low == high) return low;
        if (high - low == 1) return test(interps, high, keys, tolerance) ? high : low;
        const RwInt32 mid = low + (high - low) / 2;
        if (test(interps, mid, keys, tolerance)) {
            low = mid;
        } else {
            high = mid;
        }
    }
}

// Merges the interpolators of the sequence the state plays and resets the
// state to the first; the sequence is left as it was when memory runs out.
RpAnimState *_rpAnimStateOptimize(RpAnimState *animState, const void *keys, RwReal tolerance,
                                  SpanTest test) {
    RWCHECKNULL(animState == nullptr || keys == nullptr, rpANIMPLUGINID, nullptr);
    RpAnimSequence *sequence = animState->sequence;
    const RwInt32 count = sequence->numInterpolators;
    const RpAnimInterpolator *old = sequence->interpolators;
    RwSList *merged = rwSListCreate((RwInt32)sizeof(RpAnimInterpolator));
    if (merged == nullptr) return animState;
    for (RwInt32 i = 0; i < count;) {
        const RwInt32 s = _rpInterpInfoFindSpan(old + i, 0, count - 1 - i, keys, tolerance, test);
        RpAnimInterpolator *interp = (RpAnimInterpolator *)rwSListGetNewEntry(merged);
        if (interp == nullptr) {
            rwSListDestroy(merged);
            return animState;
        }
        RwReal duration = 0.0f;
        for (RwInt32 j = i; j <= i + s; ++j) duration += old[j].duration;
        *interp = RpAnimInterpolator{old[i].startKey, old[i + s].endKey, duration};
        i += s + 1;
    }
    const RwInt32 newCount = rwSListGetNumEntries(merged);
    RpAnimInterpolator *array = nullptr;
    if (newCount > 0) {
        array = (RpAnimInterpolator *)RwMalloc((size_t)newCount * sizeof(RpAnimInterpolator));
        if (array == nullptr) {
            rwSListDestroy(merged);
            return animState;
        }
        std::memcpy(array, rwSListGetArray(merged), (size_t)newCount * sizeof(RpAnimInterpolator));
    }
    rwSListDestroy(merged);
    if (sequence->interpolators != nullptr) RwFree(sequence->interpolators);
    sequence->interpolators = array;
    sequence->numInterpolators = newCount;
    animState->currentInterp = 0;
    animState->time = 0.0f;
    return animState;
}

// One key of a sequence in compaction. New indices are 32 bits wide: a
// sequence may use more keys than 16 bits count.
struct rpKeyInfo {
    RwInt32 used;
    RwInt32 newIndex;  // -1 while unused
};

rpKeyInfo *_rpKeyInfoArrayCreate(const RpAnimSequence *sequence, RwInt32 numKeys,
                                 RwInt32 *numNewKeys) {
    rpKeyInfo *keyInfo = (rpKeyInfo *)RwMalloc((size_t)(numKeys > 0 ? numKeys : 1) * sizeof(rpKeyInfo));
    if (keyInfo == nullptr) return nullptr;
    for (RwInt32 k = 0; k < numKeys; ++k) keyInfo[k] = rpKeyInfo{0, -1};
    for (RwInt32 i = 0; i < sequence->numInterpolators; ++i) {
        keyInfo[sequence->interpolators[i].startKey].used = 1;
        keyInfo[sequence->interpolators[i].endKey].used = 1;
    }
    RwInt32 next = 0;
    for (RwInt32 k = 0; k < numKeys; ++k) {
        if (keyInfo[k].used) keyInfo[k].newIndex = next++;
    }
    *numNewKeys = next;
    return keyInfo;
}

void _rpAnimInterpolatorsRemap(RpAnimInterpolator *interpolators, RwInt32 numInterpolators,
                               const rpKeyInfo *keyInfo) {
    for (RwInt32 i = 0; i < numInterpolators; ++i) {
        interpolators[i].startKey = keyInfo[interpolators[i].startKey].newIndex;
        interpolators[i].endKey = keyInfo[interpolators[i].endKey].newIndex;
    }
}

// Drops the keys no interpolator of the sequence uses; the sequence is left
// as it was when memory runs out.
RpAnimSequence *_rpAnimOptimizeKeys(RpAnimSequence *sequence, size_t keySize) {
    const RwInt32 numKeys = sequence->numKeys;
    RwInt32 numNewKeys = 0;
    rpKeyInfo *keyInfo = _rpKeyInfoArrayCreate(sequence, numKeys, &numNewKeys);
    if (keyInfo == nullptr) return nullptr;
    if (numNewKeys < numKeys) {
        void *keys = numNewKeys > 0 ? RwMalloc((size_t)numNewKeys * keySize) : nullptr;
        if (numNewKeys > 0 && keys == nullptr) {
            RwFree(keyInfo);
            return nullptr;
        }
        for (RwInt32 k = 0; k < numKeys; ++k) {
            if (keyInfo[k].newIndex < 0) continue;
            std::memcpy((RwUInt8 *)keys + (size_t)keyInfo[k].newIndex * keySize,
                        (const RwUInt8 *)sequence->keys + (size_t)k * keySize, keySize);
        }
        _rpAnimInterpolatorsRemap(sequence->interpolators, sequence->numInterpolators, keyInfo);
        if (sequence->keys != nullptr) RwFree(sequence->keys);
        sequence->keys = keys;
        sequence->numKeys = numNewKeys;
    }
    RwFree(keyInfo);
    return sequence;
}

void RpFrameAnimOptimize(RpAnimFrameListEntry *entry, RwReal tolerance) {
    RpAnimState *translate = entry->state.translateState;
    if (translate != nullptr && translate->sequence->keys != nullptr) {
        _rpAnimStateOptimize(translate, translate->sequence->keys, tolerance,
                             _rpInterpInfoPosSpanTest);
        _rpAnimOptimizeKeys(translate->sequence, sizeof(RwV3d));
    }
    RpAnimState *rotate = entry->state.rotateState;
    if (rotate != nullptr && rotate->sequence->keys != nullptr) {
        _rpAnimStateOptimize(rotate, rotate->sequence->keys, tolerance,
                             _rpInterpInfoOrientationSpanTest);
        _rpAnimOptimizeKeys(rotate->sequence, sizeof(RpQuat));
    }
    // The frame's cached span set-up belongs to the old interpolators.
    entry->state.flags |= rpANIMFRAMESTATESLERPSTALE;
}

struct SequenceSearch {
    const RwChar *name;
    RpAnimClumpSequence *found;
};

RpAnimClumpSequence *_rpAnimClumpFindSeqCallBack(RpAnimClumpSequence *sequence, RwBool,
                                                 void *data) {
    SequenceSearch *search = (SequenceSearch *)data;
    if (RWSRCGLOBAL(stringInterface).rwstrcmp(RpAnimClumpSequenceGetName(sequence), search->name) ==
        0) {
        search->found = sequence;
        return nullptr;
    }
    return sequence;
}

}  // namespace

RpClump *RpAnimClumpSequenceOptimize(RpClump *clump, const RwChar *name, RwReal tolerance) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, clump == nullptr || name == nullptr);
    SequenceSearch search = {name, nullptr};
    RpAnimClumpForAllSequences(clump, _rpAnimClumpFindSeqCallBack, &search);
    if (search.found == nullptr) return nullptr;
    for (RpAnimFrameListEntry *entry = search.found->frameList; entry != nullptr;
         entry = entry->next) {
        if (entry->frame == nullptr) {
            RWERRORID(rpANIMPLUGINID, E_RW_NULLP);
            continue;
        }
        RpFrameAnimOptimize(entry, tolerance);
    }
    return clump;
}
