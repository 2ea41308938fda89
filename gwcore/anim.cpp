// Animated clumps: numbered sequences played, queued, cut to or blended
// into over one second, in range mode (time ranges of one long "default"
// sequence, from DFFANIMS.INI) or named mode (the clump's own sequences).
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "gwcore.h"
#include "rpanim.h"
#include "rpbone.h"

namespace {

// Name shared by the per-frame sequences that addBlendSequences creates and by the clump sequence
// that GWAnimClumpInit registers. Starting "blend" on the clump is what plays the keys
// setBlendKeys wrote.
const RwChar *const blendName = "blend";
const RwChar *const defaultName = "default";
const RwChar *const iniFile = "DFFANIMS.INI";
// Passed to GWIniGetInt as the default, so an absent key can be told from one that holds 0.
const RwInt32 iniMissing = 4321;

// Packed table: the records in use are those below recordCount. GWAnimClumpRemove shifts later
// ones down, so a pointer into it holds only until the next removal.
GWAnimClump records[GWANIMMAXCLUMPS];
RwInt32 recordCount = 0;

// The pose a range-mode blend goes to, one entry per frame below the root.
struct PoseBuffer {
    RpQuat rotation[GWANIMMAXFRAMES];
    RwV3d position[GWANIMMAXFRAMES];
    RwInt32 count;
};
// Scratch space filled and used up within one blendToRange call; no pose is kept here for a clump
// between calls.
PoseBuffer pose;

// Linear search by clump pointer. Null finds nothing, so the public functions and end callbacks
// built on it take a null or unregistered clump as "no record".
GWAnimClump *findRecord(const RpClump *clump) {
    if (clump == nullptr) return nullptr;
    for (RwInt32 i = 0; i < recordCount; i++) {
        if (records[i].clump == clump) return &records[i];
    }
    return nullptr;
}

// Guards the indexing of names or ranges. GWAnimPlay checks it before a number is queued or made a
// blend target, so the code that later takes it from there indexes without checking again.
RwBool knownSequence(const GWAnimClump *record, RwUInt8 sequence) {
    return sequence < (record->named ? record->nameCount : record->rangeCount);
}

RwBool start(GWAnimClump *record, const RwChar *name, RwReal time) {
    return RpAnimClumpStartSequence(record->clump, name, 1, 0, time) != nullptr;
}

// Starts "default" at the start of range `sequence`; the time follows.
RwBool startRange(GWAnimClump *record, RwUInt8 sequence) {
    RwReal at = record->ranges[sequence].start;
    if (!start(record, defaultName, at)) return FALSE;
    record->time = at;
    return TRUE;
}

// Callback for RpAnimClumpForAllSequences; returning the sequence keeps the iteration going, and
// the clump arrives through the data pointer.
RpAnimClumpSequence *stopRunning(RpAnimClumpSequence *sequence, RwBool running, void *clump) {
    if (running) RpAnimClumpStopSequence((RpClump *)clump, RpAnimClumpSequenceGetName(sequence));
    return sequence;
}

// Starts numbered sequence `sequence` from its beginning: its own name at
// 0 in named mode, "default" at its range's start in range mode. On
// success it is the current sequence and the time follows.
RwBool startNumbered(GWAnimClump *record, RwUInt8 sequence) {
    if (record->named) {
        if (!start(record, record->names[sequence], 0.0f)) return FALSE;
        record->time = 0.0f;
    } else if (!startRange(record, sequence)) {
        return FALSE;
    }
    record->current = sequence;
    return TRUE;
}

void stopAll(RpClump *clump) { RpAnimClumpForAllSequences(clump, stopRunning, clump); }

// Needs at least one entry: with queueCount 0 the size passed to memmove would wrap round. Callers
// test the count first, and pop only once the next sequence has started. A queue of 3, 5, 2
// becomes 5, 2.
void popQueue(GWAnimClump *record) {
    std::memmove(record->queue, record->queue + 1, (size_t)record->queueCount - 1);
    record->queueCount--;
}

// Calls `visit` for every frame below `frame`, each before its children.
template <typename Visit>
void walkFrames(RwFrame *frame, Visit &visit) {
    // The frame callback is a plain function pointer, which cannot carry a capturing lambda, so
    // the visitor travels through the data pointer and step casts it back. The starting frame
    // itself is not visited. The order is the same on every walk of an unchanged hierarchy, and
    // blendToRange relies on that to match poses to frames.
    struct Walk {
        static RwFrame *step(RwFrame *child, void *data) {
            Visit &visit = *(Visit *)data;
            visit(child);
            RwFrameForAllChildren(child, step, data);
            return child;
        }
    };
    RwFrameForAllChildren(frame, Walk::step, &visit);
}

RpQuat rotationOf(RwFrame *frame) {
    RpQuat quat = {0.0f, 0.0f, 0.0f, 1.0f};
    RpAnimQuatConvertFromMatrix(&quat, RwFrameGetMatrix(frame));
    return quat;
}

RwV3d positionOf(RwFrame *frame) { return *RwMatrixGetPos(RwFrameGetMatrix(frame)); }

// ---- Making a clump animated -------------------------------------------------------

struct Collect {
    GWAnimClump *record;
};

// Declared ahead because collectSequence registers namedEnd before its definition.
RpClump *namedEnd(RpClump *clump, RpAnimClumpSequence *sequence, RwReal time, void *data);
RpClump *blendEndNamed(RpClump *clump, RpAnimClumpSequence *sequence, RwReal time, void *data);
RpClump *blendEndDefault(RpClump *clump, RpAnimClumpSequence *sequence, RwReal time, void *data);

// Runs for each animation sequence of each frame and registers its name on the clump. Range mode
// gives no end callback, since updateRecord watches the time itself. Named mode also numbers each
// new name in order of first appearance; that number is what GWAnimPlay takes.
RpAnimSequence *collectSequence(RpAnimSequence *sequence, void *data) {
    GWAnimClump *record = ((Collect *)data)->record;
    const RwChar *name = RpAnimSequenceGetName(sequence);
    if (!record->named) {
        RpAnimClumpAddSequence(record->clump, name, nullptr, nullptr);
        return sequence;
    }
    // Eight characters and the terminator: "walkcycle" is cut to "walkcycl", so names that agree
    // in their first eight characters share one number.
    RwChar shortName[9];
    std::snprintf(shortName, sizeof shortName, "%s", name);
    RwBool known = FALSE;
    for (RwInt32 i = 0; i < record->nameCount && !known; i++) {
        known = std::strcmp(record->names[i], shortName) == 0;
    }
    // Names past the table's capacity get no number.
    if (!known && record->nameCount < GWANIMMAXNAMES) {
        std::memcpy(record->names[record->nameCount], shortName, sizeof shortName);
        record->nameCount++;
    }
    RpAnimClumpAddSequence(record->clump, shortName, namedEnd, nullptr);
    return sequence;
}

// Gives the frame a two-key "blend" rotation and translation taking one second.
void addBlendSequences(RwFrame *frame) {
    // Placeholder keys, which setBlendKeys overwrites before a blend starts. The single
    // interpolator runs from key 0 to key 1 in 1.0, the length updateRecord also uses to end a
    // range-mode blend.
    const RpQuat still = {0.0f, 0.0f, 0.0f, 1.0f};
    const RwV3d zero = {0.0f, 0.0f, 0.0f};
    for (RwInt32 type : {(RwInt32)rpANIMSEQUENCEROTATE, (RwInt32)rpANIMSEQUENCETRANSLATE}) {
        RpAnimSequence *sequence = RpAnimSequenceCreate(blendName, type, 2, 1);
        if (sequence == nullptr) continue;
        for (RwInt32 key = 0; key < 2; key++) {
            if (type == rpANIMSEQUENCEROTATE) {
                RpAnimSequenceSetRotateKey(sequence, key, &still);
            } else {
                RpAnimSequenceSetTranslateKey(sequence, key, &zero);
            }
        }
        RpAnimSequenceSetInterpolator(sequence, 0, 0, 1, 1.0f);
        // Once added, the sequence stays with the frame until GWAnimClumpRemove takes it off and
        // destroys it; if the frame refuses it, it must be destroyed here.
        if (RpAnimFrameAddSequence(frame, sequence) == nullptr) RpAnimSequenceDestroy(sequence);
    }
}

// With no section, or no usable count, rangeCount ends at 0 and knownSequence refuses every number
// in range mode.
void readRanges(GWAnimClump *record, const RwChar *section) {
    if (section == nullptr) return;
    RwInt32 count = GWIniGetInt(section, "SequenceCount", iniMissing, iniFile);
    if (count == iniMissing || count < 0) count = 0;
    if (count > GWANIMMAXRANGES) count = GWANIMMAXRANGES;
    for (RwInt32 i = 0; i < count; i++) {
        RwChar key[32];
        std::snprintf(key, sizeof key, "SequenceStart%d", (int)i);
        RwInt32 first = GWIniGetInt(section, key, iniMissing, iniFile);
        std::snprintf(key, sizeof key, "SequenceEnd%d", (int)i);
        RwInt32 last = GWIniGetInt(section, key, iniMissing, iniFile);
        if (first == iniMissing) first = 0;
        if (last == iniMissing) last = 100;
        // The file's numbers are divided by 30 to give times in "default": a start of 45 and an
        // end of 90 become 1.5 and 3.0. Without its keys a range runs from 0 to 100 / 30, about
        // 3.33.
        record->ranges[i].start = (RwReal)(first / 30.0);
        record->ranges[i].end = (RwReal)(last / 30.0);
    }
    record->rangeCount = (RwUInt8)count;
}

// ---- Blends ------------------------------------------------------------------------------

// Keys of the frame's "blend" sequences: from where it is to the given pose.
void setBlendKeys(RwFrame *frame, const RpQuat *toRotation, const RwV3d *toPosition) {
    // Key 0 is read from the frame's matrix at this moment, so the clump must already stand in the
    // pose the blend leaves from. A null target leaves both keys of that sequence as they were.
    RpAnimSequence *rotation = RpAnimFrameGetRotationSequence(frame, blendName);
    if (rotation != nullptr && toRotation != nullptr) {
        RpQuat now = rotationOf(frame);
        RpAnimSequenceSetRotateKey(rotation, 0, &now);
        RpAnimSequenceSetRotateKey(rotation, 1, toRotation);
    }
    RpAnimSequence *translation = RpAnimFrameGetTranslationSequence(frame, blendName);
    if (translation != nullptr && toPosition != nullptr) {
        RwV3d now = positionOf(frame);
        RpAnimSequenceSetTranslateKey(translation, 0, &now);
        RpAnimSequenceSetTranslateKey(translation, 1, toPosition);
    }
}

// Range mode: "blend" carries each frame from where it is now to where
// range `sequence` begins.
void blendToRange(GWAnimClump *record, RwUInt8 sequence) {
    // The target pose is found by really putting the clump there: "default" is started at the
    // range's start, the frames are read into pose, then "default" is started again at
    // record->time to bring the present pose back. Only then are the keys set, so key 0 holds the
    // present pose and key 1 the stored one. record->time must therefore still be the old playing
    // time; GWAnimPlay resets it afterwards.
    record->blendTarget = sequence;
    RwFrame *root = RpClumpGetFrame(record->clump);
    stopAll(record->clump);
    start(record, defaultName, record->ranges[sequence].start);
    pose.count = 0;
    auto store = [](RwFrame *frame) {
        // Frames past the buffer's capacity are not stored, and the tests against pose.count below
        // then give them no target.
        if (pose.count >= GWANIMMAXFRAMES) return;
        pose.rotation[pose.count] = rotationOf(frame);
        pose.position[pose.count] = positionOf(frame);
        pose.count++;
    };
    walkFrames(root, store);
    stopAll(record->clump);
    start(record, defaultName, record->time);
    stopAll(record->clump);
    RwInt32 rotations = 0, positions = 0;
    auto setKeys = [&](RwFrame *frame) {
        const RpQuat *toRotation = nullptr;
        const RwV3d *toPosition = nullptr;
        if (RpAnimFrameGetRotationSequence(frame, blendName) != nullptr && rotations < pose.count) {
            toRotation = &pose.rotation[rotations++];
        }
        if (RpAnimFrameGetTranslationSequence(frame, blendName) != nullptr && positions < pose.count) {
            toPosition = &pose.position[positions++];
        }
        setBlendKeys(frame, toRotation, toPosition);
    };
    walkFrames(root, setKeys);
}

// Named mode: "blend" carries each frame to the first key of its sequence
// `name`, or holds it where it is.
void blendToNamed(GWAnimClump *record, const RwChar *name) {
    auto setKeys = [name](RwFrame *frame) {
        // Both targets start as the present pose, so a frame without a first key for `name` gets
        // two equal keys and stays still during the blend.
        RpQuat toRotation = rotationOf(frame);
        RwV3d toPosition = positionOf(frame);
        RpAnimSequence *rotation = RpAnimFrameGetRotationSequence(frame, name);
        if (rotation != nullptr && RpAnimSequenceGetRotateKey(rotation, 0) != nullptr) {
            toRotation = *RpAnimSequenceGetRotateKey(rotation, 0);
        }
        RpAnimSequence *translation = RpAnimFrameGetTranslationSequence(frame, name);
        if (translation != nullptr && RpAnimSequenceGetTranslateKey(translation, 0) != nullptr) {
            toPosition = *RpAnimSequenceGetTranslateKey(translation, 0);
        }
        setBlendKeys(frame, &toRotation, &toPosition);
    };
    walkFrames(RpClumpGetFrame(record->clump), setKeys);
}

// ---- End callbacks ----------------------------------------------------------------------

// A named sequence ended: it loops, or the first queued one follows.
RpClump *namedEnd(RpClump *clump, RpAnimClumpSequence *sequence, RwReal, void *) {
    GWAnimClump *record = findRecord(clump);
    if (record == nullptr) return clump;
    // An empty queue means looping: the sequence that ended is started again under its own name,
    // and current stays as it is.
    if (record->queueCount == 0) {
        start(record, RpAnimClumpSequenceGetName(sequence), 0.0f);
        return clump;
    }
    RwUInt8 next = record->queue[0];
    // If the start fails, the entry stays at the head of the queue and current is unchanged.
    if (start(record, record->names[next], 0.0f)) {
        record->current = next;
        popQueue(record);
    }
    return clump;
}

// A named-mode blend ended: its target plays on from the time passed.
RpClump *blendEndNamed(RpClump *clump, RpAnimClumpSequence *, RwReal time, void *) {
    GWAnimClump *record = findRecord(clump);
    if (record == nullptr) return clump;
    if (start(record, record->names[record->blendTarget], time)) {
        record->time = 0.0f;
        record->current = record->blendTarget;
    } else {
        stopAll(clump);
    }
    return clump;
}

// The end of a range-mode blend is GWAnimUpdate's.
RpClump *blendEndDefault(RpClump *clump, RpAnimClumpSequence *, RwReal, void *) { return clump; }

// Advances one clump by its step. Named mode leaves the ends of sequences and blends to the end
// callbacks; range mode has to find them here by comparing record->time with the range's end or
// the blend's length.
void updateRecord(GWAnimClump *record) {
    RpAnimClumpAddTime(record->clump, record->step);
    record->time += record->step;
    // Read after the time is added, because an end callback may have changed current, as
    // blendEndNamed does when its target starts.
    if (record->current != GWANIMSEQBLEND) {
        RwUInt8 playing = record->current;
        // With a range from 1.0 to 2.0, the first update that takes the time past 2.0 restarts it
        // at exactly 1.0, or at the start of the first queued range; the overshoot is dropped. If
        // a queued range fails to start, the time stays past the end, so the next update tries
        // again.
        if (!record->named && playing != GWANIMSEQNONE && playing < record->rangeCount &&
            record->time > record->ranges[playing].end) {
            stopAll(record->clump);
            if (record->queueCount > 0) {
                RwUInt8 next = record->queue[0];
                if (startRange(record, next)) {
                    record->current = next;
                    popQueue(record);
                }
            } else {
                startRange(record, playing);
            }
        }
        RpBoneClumpSkinUpdate(record->clump);
        return;
    }
    // A named-mode blend ends through its end callback.
    if (!record->named && record->time >= 1.0f) {
        stopAll(record->clump);
        if (startRange(record, record->blendTarget)) record->current = record->blendTarget;
        return;
    }
    RpBoneClumpSkinUpdate(record->clump);
}

}  // namespace

// Returns null for a null clump or a full table. Mode 1 selects named mode, any other value range
// mode; `section` is read only in range mode.
RpClump *GWAnimClumpInit(RpClump *clump, const RwChar *section, RwInt32 mode) {
    if (clump == nullptr || recordCount >= GWANIMMAXCLUMPS) return nullptr;
    RpBoneClumpInitialize(clump);
    GWAnimClump *record = &records[recordCount];
    std::memset(record, 0, sizeof *record);
    record->named = mode == 1 ? 1u : 0u;
    record->clump = clump;
    record->step = 0.01f;
    record->current = GWANIMSEQNONE;
    RwFrame *root = RpClumpGetFrame(clump);
    Collect collect = {record};
    auto collectFrame = [&collect](RwFrame *frame) {
        RpAnimFrameForAllSequences(frame, collectSequence, &collect);
    };
    // The clump's own sequences must be collected before the blend ones are added; otherwise
    // "blend" would take a number in named mode and be registered with namedEnd as its callback.
    walkFrames(root, collectFrame);
    auto addBlend = [](RwFrame *frame) { addBlendSequences(frame); };
    walkFrames(root, addBlend);
    if (record->named) {
        RpAnimClumpAddSequence(clump, blendName, blendEndNamed, nullptr);
    } else {
        RpAnimClumpAddSequence(clump, blendName, blendEndDefault, nullptr);
        readRanges(record, section);
    }
    // Counted only once the record is filled in, so findRecord does not see it before then.
    recordCount++;
    return clump;
}

// Answers 1 for an unregistered clump too. The clump itself is not destroyed.
RwInt32 GWAnimClumpRemove(RpClump *clump) {
    GWAnimClump *record = findRecord(clump);
    if (record == nullptr) return 1;
    // Only a stopped sequence can be removed: a clump taken out in the middle
    // of a blend would keep its frames' blend sequences for ever.
    RpAnimClumpStopSequence(clump, blendName);
    if (RpAnimClumpRemoveSequence(clump, blendName) != nullptr) {
        auto removeBlend = [](RwFrame *frame) {
            for (RpAnimSequence *sequence : {RpAnimFrameGetRotationSequence(frame, blendName),
                                             RpAnimFrameGetTranslationSequence(frame, blendName)}) {
                if (sequence == nullptr) continue;
                // Detached first, then destroyed, so the frame is not left holding a freed
                // sequence.
                RpAnimFrameRemoveSequence(frame, sequence);
                RpAnimSequenceDestroy(sequence);
            }
        };
        walkFrames(RpClumpGetFrame(clump), removeBlend);
    }
    RwInt32 index = (RwInt32)(record - records);
    // Closes the gap: removing index 1 of 3 moves one record down. For the last record the size is
    // 0 and nothing moves.
    std::memmove(&records[index], &records[index + 1],
                 sizeof(GWAnimClump) * (size_t)(recordCount - index - 1));
    recordCount--;
    std::memset(&records[recordCount], 0, sizeof records[recordCount]);
    return 1;
}

// Answers 0 for an unregistered clump, an unknown number or a failed start. An unknown mode, or a
// blend asked for during a blend, changes nothing and still answers 1, before the number is
// checked.
RwInt32 GWAnimPlay(RpClump *clump, RwUInt8 sequence, RwInt32 mode) {
    GWAnimClump *record = findRecord(clump);
    if (record == nullptr) return 0;
    if (mode != GWANIMPLAY_QUEUE && mode != GWANIMPLAY_BLEND && mode != GWANIMPLAY_CUT) return 1;
    if (mode == GWANIMPLAY_BLEND && record->current == GWANIMSEQBLEND) return 1;
    if (!knownSequence(record, sequence)) return 0;
    if (mode == GWANIMPLAY_QUEUE) {
        // A request waits while anything is current, a blend included, and is played at once only
        // when nothing is. When the queue is full the request is dropped, yet the answer is still
        // 1.
        if (record->current != GWANIMSEQNONE) {
            if (record->queueCount < GWANIMMAXQUEUE) record->queue[record->queueCount++] = sequence;
            return 1;
        }
        return startNumbered(record, sequence) ? 1 : 0;
    }
    if (mode == GWANIMPLAY_BLEND) {
        if (record->named) {
            stopAll(clump);
            blendToNamed(record, record->names[sequence]);
            record->blendTarget = sequence;
        } else {
            blendToRange(record, sequence);
        }
        // The keys must be in place before "blend" starts. The time is reset only now because
        // blendToRange needed the old value, and updateRecord measures a range-mode blend from 0.
        if (!start(record, blendName, 0.0f)) return 0;
        record->current = GWANIMSEQBLEND;
        record->time = 0.0f;
        record->queueCount = 0;
        return 1;
    }
    // A cut: everything stops and the sequence starts from its beginning. The queue is emptied
    // only if that start succeeds.
    stopAll(clump);
    if (!startNumbered(record, sequence)) return 0;
    record->queueCount = 0;
    return 1;
}

// During a blend this gives GWANIMSEQBLEND, not the sequence being blended to.
RwUInt8 GWAnimGetSequence(RpClump *clump) {
    GWAnimClump *record = findRecord(clump);
    return record != nullptr ? record->current : (RwUInt8)GWANIMSEQNONE;
}

// The step is the time added per GWAnimUpdate call, so the playing speed depends on how often that
// is called.
void GWAnimSetStep(RpClump *clump, RwReal step) {
    GWAnimClump *record = findRecord(clump);
    if (record != nullptr) record->step = step;
}

RwReal GWAnimGetStep(RpClump *clump) {
    GWAnimClump *record = findRecord(clump);
    return record != nullptr ? record->step : 0.0f;
}

void GWAnimUpdate(void) {
    for (RwInt32 i = 0; i < recordCount; i++) updateRecord(&records[i]);
}

RwInt32 GWAnimClumpCount(void) { return recordCount; }

// The pointer leads into the table itself; after a removal it may show another clump's record.
const GWAnimClump *GWAnimClumpGet(RwInt32 index) {
    return index >= 0 && index < recordCount ? &records[index] : nullptr;
}

// Removing the first record shifts the others down, so index 0 is always the next to go. The loop
// ends because GWAnimClumpInit never stores a null clump, so each record is found. The clumps must
// still exist, since their frames are walked.
void _gwAnimReset(void) {
    while (recordCount > 0) GWAnimClumpRemove(records[0].clump);
    std::memset(records, 0, sizeof records);
    recordCount = 0;
}
