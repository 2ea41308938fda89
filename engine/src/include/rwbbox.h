// Axis-aligned bounding boxes. These functions need no open engine module;
// a null box or point (and an empty point array) is refused with E_RW_NULLP,
// the box unchanged.
#pragma once

#include "rwtypes.h"
#include "rwvector.h"

typedef struct RwBBox {
    RwV3d sup;  // largest x, y and z
    RwV3d inf;  // smallest x, y and z
} RwBBox;

// The smallest box holding the `numVerts` points. Returns boundBox; null on
// failure.
RwBBox *RwBBoxCalculate(RwBBox *boundBox, const RwV3d *verts, RwInt32 numVerts);

// A box of the one point. Returns boundBox; null on failure.
RwBBox *RwBBoxInitialize(RwBBox *boundBox, const RwV3d *vertex);

// Widens the box to hold the point. Returns boundBox; null on failure.
RwBBox *RwBBoxAddPoint(RwBBox *boundBox, const RwV3d *vertex);

// TRUE when the point lies in the box, its faces included; FALSE otherwise
// and on failure.
RwBool RwBBoxContainsPoint(const RwBBox *boundBox, const RwV3d *vertex);
