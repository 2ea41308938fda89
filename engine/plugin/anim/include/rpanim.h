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
