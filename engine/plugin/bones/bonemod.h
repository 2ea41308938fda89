// What the bone plugin's files share: the opening checks of its public
// operations and the small frame and skin helpers.
#pragma once

#include "rpbone.h"
#include "rwmodcheck.h"

#define BONECHECKS(failure, isNull)                                     \
    RWCHECKOPEN(_rpBoneModule.numInstances, rpBONEPLUGINID, failure); \
    RWCHECKNULL(isNull, rpBONEPLUGINID, failure)

// Raises E_RW_NOMEM for `bytes`, the count clamped to the message's signed
// 32-bit field.
#define BONENOMEM(bytes)                                                          \
    RWERRORID(rpBONEPLUGINID, E_RW_NOMEM,                                         \
              (RwInt32)((RwUInt64)(bytes) > 0x7FFFFFFFu ? 0x7FFFFFFFu : (bytes)))

// The first atomic attached to the frame, or null.
RpAtomic *FrameGetAtomic(RwFrame *frame);

// The first atomic attached to the frame whose geometry has bone data, or
// null.
RpAtomic *FrameGetSkinAtomic(RwFrame *frame);

// Sets the geometry's bone data pointer.
void _rpBoneGeometrySetData(RpGeometry *geometry, RpBoneGeometryData *data);

// A bone of the frame (not yet stored in it): identity matrices, flags 5;
// null when memory runs out.
RpBone *_rpBoneCreate(RwFrame *frame);

// The inverse of the modelling matrix of the frame, into `inverse`.
void _rpBoneLocalInverse(RwMatrix *inverse, RwFrame *frame);

// Calls `visit` for every frame below `root`, depth first, each frame
// before its children.
void _rpBoneWalkBelow(RwFrame *root, void (*visit)(RwFrame *frame, void *data), void *data);

// A geometry's empty bone data, listed and stored in the geometry; null
// (E_RW_NOMEM) when memory runs out. Destroy unlists it and frees it with
// the arrays it owns.
RpBoneGeometryData *_rpBoneGeometryDataCreate(RpGeometry *geometry);
void _rpBoneGeometryDataDestroy(RpBoneGeometryData *data);

// TRUE when the list's runs fit a skin of `numVertices` vertices: no
// negative field, none past the count, in order and not overlapping.
RwBool _rpBoneListFits(const RpBoneList *boneList, RwInt32 numVertices);
