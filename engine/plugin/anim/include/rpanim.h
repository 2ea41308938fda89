// The keyframe animation plugin: quaternions and their conversions to and
// from matrices, spherical interpolation, and named sequences of keys and
// interpolators that animate one frame each.
//
// Public operations fail with E_RW_PLUGINNOTINIT (under rpANIMPLUGINID)
// while the animation module is closed and with E_RW_NULLP for a null
// pointer, returning null, FALSE, 0 or -1 as their comment says; range and
// type checks answer null without an error.
#pragma once

#include "rpworld.h"

#define rpANIMPLUGINID 0x108

// The plugin's own error codes (without the top bit).
enum RpAnimErrorCode : RwInt32 {
    E_RP_ANIMSEQ = 0,
    rpANIMERRORCOUNT_END
};

// The code's name, " : " and its message formatted with the arguments, in
// a static buffer valid until the next call; an unknown code yields a text
// that says so.
const RwChar *_rpAnimErrorText(RwInt32 code, ...);

// ---- Quaternions ------------------------------------------------------------

// Vector part x, y, z, then the scalar part w.
typedef struct RpQuat {
    RwReal x;
    RwReal y;
    RwReal z;
    RwReal w;
} RpQuat;

// The set-up of one rotation span for _rpQuatSlerp.
typedef struct RpAnimSlerpCache {
    RwReal cosTheta;     // |cosine| of the angle between the keys
    RwReal theta;        // acos(cosTheta), in radians
    RwReal invSinTheta;  // 1 / sin(theta); infinite for equal keys
    RpQuat endQuat;      // the end key, negated when the cosine was negative
} RpAnimSlerpCache;

// Writes the quaternion of the matrix's rotation (its nine rotation
// elements only). TRUE; FALSE, no error, when an argument is null.
RwBool RpAnimQuatConvertFromMatrix(RpQuat *quat, const RwMatrix *matrix);

// The three dominant-diagonal cases of that conversion. Return `quat`.
RpQuat *QuatFromXDiagDomMatrix(RpQuat *quat, const RwMatrix *matrix);
RpQuat *QuatFromYDiagDomMatrix(RpQuat *quat, const RwMatrix *matrix);
RpQuat *QuatFromZDiagDomMatrix(RpQuat *quat, const RwMatrix *matrix);

// Writes the rotation of the quaternion (of any non-zero length) into the
// matrix, zeroes its position and marks it orthonormal. TRUE.
RwBool _rpQuatConvertToMatrix(const RpQuat *quat, RwMatrix *matrix);

// Fills the cache for the span start -> end, taking the shorter arc: an
// end key on the far side is negated first. Checks nothing.
void _rpQuatSetupSlerpCache(const RpQuat *start, const RpQuat *end, RpAnimSlerpCache *cache);

// The rotation at t of the span the cache was set up for: `start` for
// t <= 0, `end` as passed for t >= 1, linear for nearly parallel keys,
// spherical otherwise; not normalised. TRUE.
RwBool _rpQuatSlerp(RpQuat *result, const RpQuat *start, const RpQuat *end, RwReal t,
                    const RpAnimSlerpCache *cache);

// blend = start + (end - start) x t, t not clamped. Returns `blend`.
RwV3d *_rpTranslateKeyBlend(RwV3d *blend, const RwV3d *start, const RwV3d *end, RwReal t);

// ---- Sequences --------------------------------------------------------------

enum RpAnimSequenceType : RwInt32 {
    rpANIMSEQUENCETRANSLATE = 1,  // keys are RwV3d
    rpANIMSEQUENCEROTATE = 2      // keys are RpQuat
};

// One span of a sequence: from key startKey to key endKey in `duration`
// seconds.
typedef struct RpAnimInterpolator {
    RwInt32 startKey;
    RwInt32 endKey;
    RwReal duration;
} RpAnimInterpolator;

// The keys and spans of one frame's translation or rotation; reference
// counted (the creator and every frame holding it).
typedef struct RpAnimSequence {
    RwInt32 refCount;
    RwChar *name;  // owned copy
    RwInt32 type;  // RpAnimSequenceType
    RwInt32 numKeys;
    void *keys;    // numKeys RwV3d or RpQuat; null when numKeys is 0
    RwInt32 numInterpolators;
    RpAnimInterpolator *interpolators;  // null when numInterpolators is 0
} RpAnimSequence;

// A sequence of one reference with uninitialised keys and interpolators.
// Null: the module closed or a null name (errors as above); without an
// error for a type other than 1 or 2, a negative count, storage too large
// to address, or memory running out (nothing kept).
RpAnimSequence *RpAnimSequenceCreate(const RwChar *name, RwInt32 type, RwInt32 numKeys,
                                     RwInt32 numInterpolators);

// Drops one reference, freeing the sequence at the last. TRUE.
RwBool RpAnimSequenceDestroy(RpAnimSequence *sequence);

// Frees name, keys and interpolators and sets both counts to 0. Returns
// `sequence`.
RpAnimSequence *_rpAnimSequenceDeinit(RpAnimSequence *sequence);

// The fields; null or 0 on failure.
const RwChar *RpAnimSequenceGetName(const RpAnimSequence *sequence);
RwInt32 RpAnimSequenceGetType(const RpAnimSequence *sequence);
RwInt32 RpAnimSequenceGetNumKeys(const RpAnimSequence *sequence);
RwInt32 RpAnimSequenceGetNumInterpolators(const RpAnimSequence *sequence);

// Copy a key into / give the address of key `index` of a translation (type
// 1) or rotation (type 2) sequence; the address holds until the sequence is
// freed. Null, nothing written, for the other type or an index outside
// 0..numKeys - 1.
RpAnimSequence *RpAnimSequenceSetTranslateKey(RpAnimSequence *sequence, RwInt32 index,
                                              const RwV3d *trans);
RpAnimSequence *RpAnimSequenceSetRotateKey(RpAnimSequence *sequence, RwInt32 index,
                                           const RpQuat *quat);
RwV3d *RpAnimSequenceGetTranslateKey(RpAnimSequence *sequence, RwInt32 index);
RpQuat *RpAnimSequenceGetRotateKey(RpAnimSequence *sequence, RwInt32 index);

// Stores interpolator `index`. Null, nothing written, for an index outside
// 0..numInterpolators - 1 or a key index outside 0..numKeys - 1.
RpAnimSequence *RpAnimSequenceSetInterpolator(RpAnimSequence *sequence, RwInt32 index,
                                              RwInt32 startKey, RwInt32 endKey, RwReal duration);

// The sum of the interpolators' durations (0 with none); 0 on failure.
RwReal _rpAnimSequenceGetDuration(const RpAnimSequence *sequence);

// One place of a sequence in a frame's list.
typedef struct RpAnimSequenceLink {
    RpAnimSequence *sequence;
    struct RpAnimSequenceLink *next;
} RpAnimSequenceLink;

// ---- Frames -------------------------------------------------------------------

// A frame's own sequences, in two lists, most recently added first.
typedef struct RpFrameAnim {
    RwInt32 numTranslationSequences;
    RpAnimSequenceLink *translationSequences;
    RwInt32 numRotationSequences;
    RpAnimSequenceLink *rotationSequences;
} RpFrameAnim;

// The animation data of every frame.
typedef struct RpAnimFrameData {
    RpFrameAnim *frameAnim;  // null while the frame has no sequence
    RwInt32 updatePriority;  // highest priority applied in the current RpAnimClumpAddTime
    RwInt32 tag;             // -1: none
} RpAnimFrameData;

// Walk callback over a frame's sequences: the sequence to go on, null to
// stop.
typedef RpAnimSequence *(*RpAnimSequenceCallBack)(RpAnimSequence *sequence, void *data);

// Adds a reference to the sequence and puts it at the head of the frame's
// list of its type, unless that list holds a sequence of the same name
// (then nothing changes). Returns `frame`; null when memory runs out.
RwFrame *RpAnimFrameAddSequence(RwFrame *frame, RpAnimSequence *sequence);

// Takes that very sequence out of the frame's list and drops the frame's
// reference without freeing it (the caller destroys its own). Returns
// `frame`; null when the frame does not hold it.
RwFrame *RpAnimFrameRemoveSequence(RwFrame *frame, RpAnimSequence *sequence);

// Lengths of the frame's lists; -1 for a frame that never held a sequence
// and on failure.
RwInt32 RpAnimFrameGetNumTranslationSequences(RwFrame *frame);
RwInt32 RpAnimFrameGetNumRotationSequences(RwFrame *frame);

// The frame's first sequence of that name (case-sensitive), or null.
RpAnimSequence *RpAnimFrameGetTranslationSequence(RwFrame *frame, const RwChar *name);
RpAnimSequence *RpAnimFrameGetRotationSequence(RwFrame *frame, const RwChar *name);

// Calls back for each rotation sequence, then each translation sequence,
// each list from its head, until a null result. Returns `frame`.
RwFrame *RpAnimFrameForAllSequences(RwFrame *frame, RpAnimSequenceCallBack callback, void *data);

// The frame's tag, and storing it; neither checks nor reports anything.
RwInt32 RpAnimFrameGetTag(const RwFrame *frame);
RwFrame *RpAnimFrameSetTag(RwFrame *frame, RwInt32 tag);

// ---- Clump sequences ------------------------------------------------------------

// The playback of one sequence on one frame.
typedef struct RpAnimState {
    RpAnimSequence *sequence;  // not referenced
    RwInt32 currentInterp;     // index of the interpolator being played
    RwReal time;               // seconds into it
} RpAnimState;

// Frame state flags.
enum RpAnimFrameStateFlag : RwInt32 {
    rpANIMFRAMESTATEUPDATED = 1,      // posed since the last start
    rpANIMFRAMESTATESLERPSTALE = 2    // the slerp cache needs setting up
};

// The playback of one frame within a clump sequence.
typedef struct RpAnimFrameState {
    RwInt32 flags;
    RpAnimSlerpCache slerpCache;
    RpAnimState *translateState;  // null: no translation of the name
    RpAnimState *rotateState;     // null: no rotation of the name
} RpAnimFrameState;

typedef struct RpAnimFrameListEntry {
    RwFrame *frame;
    RpAnimFrameState state;
    struct RpAnimFrameListEntry *next;
} RpAnimFrameListEntry;

typedef struct RpAnimClumpSequence RpAnimClumpSequence;

// End callback: called when a running sequence passes its duration (it is
// already stopped) with the time wrapped into the sequence.
typedef RpClump *(*RpAnimClumpSequenceCallBack)(RpClump *clump, RpAnimClumpSequence *sequence,
                                                RwReal time, void *data);

// Walk callback over a clump's sequences: the sequence to go on, null to
// stop.
typedef RpAnimClumpSequence *(*RpAnimClumpSequenceForAllCallBack)(RpAnimClumpSequence *sequence,
                                                                  RwBool running, void *data);

// The sequences of one name on every frame of a clump, played together.
struct RpAnimClumpSequence {
    RwChar *name;     // owned copy
    RwReal duration;  // longest of the frames' sequences, fixed when added
    RwReal currentTime;
    RwInt32 forward;   // 0: backwards
    RwInt32 priority;  // against the other running sequences
    RpAnimFrameListEntry *frameList;
    RpAnimClumpSequenceCallBack callback;
    void *callbackData;
    RpAnimClumpSequence *next;
};

// The animation data of every clump.
typedef struct RpAnimClumpData {
    RwInt32 numAnimClumpSequences;  // sentinels not counted
    rwFrameList frameList;          // every frame of the hierarchy, from the first add
    RpAnimClumpSequence *stoppedSequences;  // sentinel heads, most recent first
    RpAnimClumpSequence *runningSequences;
} RpAnimClumpData;

// Gathers the frames of the clump's hierarchy that hold a translation or
// rotation sequence of `name` with at least one interpolator into a stopped
// clump sequence; `callback` null installs the looping default. Returns
// `clump`; null when the name is taken, the clump has no frame, no frame
// takes part or memory runs out (nothing made).
RpClump *RpAnimClumpAddSequence(RpClump *clump, const RwChar *name,
                                RpAnimClumpSequenceCallBack callback, void *data);

// Destroys the stopped sequence of that name. Returns `clump`; null when no
// stopped sequence has the name.
RpClump *RpAnimClumpRemoveSequence(RpClump *clump, const RwChar *name);

// Starts the stopped sequence at `time` seconds, forwards unless `forward`
// is 0, with `priority`, and poses its frames at once (or ends it at once
// when the time lies beyond its duration). Returns `clump`; null when no
// stopped sequence has the name (a running one included).
RpClump *RpAnimClumpStartSequence(RpClump *clump, const RwChar *name, RwInt32 forward,
                                  RwInt32 priority, RwReal time);

// Stops the running sequence; its frames keep their pose. Returns `clump`;
// null when no running sequence has the name.
RpClump *RpAnimClumpStopSequence(RpClump *clump, const RwChar *name);

// Advances every running sequence by `deltaTime` seconds; a frame takes
// the pose of the highest priority among the sequences playing it (of
// equal ones, the one started earliest). Returns `clump`.
RpClump *RpAnimClumpAddTime(RpClump *clump, RwReal deltaTime);

// Calls back for each running sequence with TRUE, then each stopped one
// with FALSE, reading the next before each call, until a null result.
// Returns `clump`.
RpClump *RpAnimClumpForAllSequences(RpClump *clump, RpAnimClumpSequenceForAllCallBack callback,
                                    void *data);

const RwChar *RpAnimClumpSequenceGetName(const RpAnimClumpSequence *sequence);

// The default end callback: restarts the sequence forwards at the time
// wrapped into it, with its own priority. Returns `clump`.
RpClump *_rpAnimClumpSequenceDefaultCallBack(RpClump *clump, RpAnimClumpSequence *sequence,
                                             RwReal time, void *data);

// Advances one running sequence: past its duration it is stopped, its time
// wrapped and its callback called; otherwise its frames are posed.
// Returns `sequence`.
RpAnimClumpSequence *_rpAnimClumpSequenceAddTime(RpAnimClumpSequence *sequence, RpClump *clump,
                                                 RwReal deltaTime);

// A clump sequence record: a copy of the name, forwards, all else 0; null
// when memory runs out. Destroy frees it with its frame entries. TRUE.
RpAnimClumpSequence *_rpAnimClumpSequenceCreate(const RwChar *name);
RwBool _rpAnimClumpSequenceDestroy(RpAnimClumpSequence *sequence);

// `time` wrapped into a sequence of `duration` as repeated subtraction
// would leave it, in one step: the remainder, or the duration for a
// remainder of 0; 0 when the duration is not a positive finite number or
// the time is not finite.
RwReal _rpAnimWrapTime(RwReal time, RwReal duration);

// ---- Key optimiser ------------------------------------------------------------

// Shrinks the keyframe data of the clump sequence `name`: on each of its
// frames, runs of consecutive interpolators that one straight (translation)
// or spherical (rotation) blend from the run's first key to its last
// reproduces within `tolerance` on every component of every inner key are
// merged into one interpolator (never across the last and the first), and
// keys no interpolator uses any more are dropped. The sequences change in
// place, so every clump sharing them plays the reduced data (their
// playback goes on from the nearest interpolator that still exists); this
// clump's states of the name restart at their first interpolator. Returns
// `clump`; null, without an error, when no clump sequence has the name. A
// sequence whose new arrays cannot be allocated stays as it was.
RpClump *RpAnimClumpSequenceOptimize(RpClump *clump, const RwChar *name, RwReal tolerance);

// ---- Plugin -----------------------------------------------------------------

// The module's globals in the engine instance.
typedef struct rpAnimGlobals {
    RwFreeList *linkFreeList;  // RpAnimSequenceLink entries, 50 a block
} rpAnimGlobals;

// Registers the animation plugin: its engine module, then its clump and
// frame extensions and the frame's stream data. Call after RwEngineInit and
// before RwEngineOpen (after the world plugin's attach). FALSE when a
// registration fails (earlier ones stay).
RwBool RpAnimPluginAttach(void);

// Engine module open (creates the link free list at the first instance)
// and close (destroys it at the last). Return `instance`; open answers null
// when the free list cannot be made.
void *_rpAnimOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpAnimClose(void *instance, RwInt32 offset, RwInt32 size);

// Extension callbacks of frames (RpAnimFrameData: no sequences, priority
// 0, tag -1) and clumps (RpAnimClumpData: no sequences, two "_dummy_"
// sentinels), as the registries call them. The frame copy shares the
// source's sequences (rotations, then translations) but not its tag; the
// clump copy adds every clump sequence of the source, stopped, to the
// copy, whose frames must already be the copied ones. Null for a null
// object (E_RW_NULLP) or when memory runs out.
void *_rpAnimFrameCtor(void *object, RwInt32 offset, RwInt32 size);
void *_rpAnimFrameDtor(void *object, RwInt32 offset, RwInt32 size);
void *_rpAnimFrameCopy(void *dstObject, const void *srcObject, RwInt32 offset, RwInt32 size);
void *_rpAnimClumpCtor(void *object, RwInt32 offset, RwInt32 size);
void *_rpAnimClumpDtor(void *object, RwInt32 offset, RwInt32 size);
void *_rpAnimClumpCopy(void *dstObject, const void *srcObject, RwInt32 offset, RwInt32 size);

// ---- Stream ---------------------------------------------------------------------
//
// A frame's animation chunk (0x108) in its extension chunk: tag, then a
// has-animation flag (0: nothing follows), the update priority, the number
// of translation and of rotation sequences and those sequences, each list
// from its head. One sequence: name length N with its zero, the name, type,
// key count, interpolator count, the keys as reals and the interpolators
// (start key, end key, duration). Reading pushes each sequence at the head
// of its list, so a frame reads back with its lists reversed.

// Length of the frame's chunk body: 8 without sequences, else 20 and the
// sequences' sizes. -1 for a null object.
RwInt32 _rpAnimFrameSizeStream(const void *object, RwInt32 offset, RwInt32 size);

// Writes the frame's chunk body. Returns `stream`; null when a write
// fails.
RwStream *_rpAnimFrameWriteStream(RwStream *stream, RwInt32 binaryLength, const void *object,
                                  RwInt32 offset, RwInt32 size);

// Reads a frame's chunk body of `binaryLength` bytes, skipping any bytes
// after the last sequence. Returns `stream`; null with E_RW_READ for a
// body that does not hold what it claims (a count, name length or key
// index out of range, a negative or non-finite duration, a type other than
// 1 or 2) or when a read or an add fails. Sequences added before the
// failure stay on the frame.
RwStream *_rpAnimFrameReadStream(RwStream *stream, RwInt32 binaryLength, void *object,
                                 RwInt32 offset, RwInt32 size);

// One sequence's stored length.
RwInt32 _rpAnimSequenceSize(const RpAnimSequence *animSeq);

// Writes one sequence and sets *bytesWritten to its length. Returns
// `stream`; null when a write fails.
RwStream *_rpAnimSequenceWrite(const RpAnimSequence *animSeq, RwStream *stream,
                               RwInt32 *bytesWritten);

// Reads one sequence from at most *bytesLeft bytes, lowering *bytesLeft by
// what it read. A new sequence of one reference; null (nothing kept) as
// for the frame's read.
RpAnimSequence *_rpAnimSequenceRead(RwStream *stream, RwInt32 *bytesLeft);
