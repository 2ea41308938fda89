// The world stream: worlds in the binary chunk stream (.bsp files). The
// world stream module (0x50B, no globals).
//
// A world chunk (0xb) holds a struct of the world's fields and totals, the
// material list chunk, the sector tree as nested plane sector (0xa) and
// atomic sector (0x9) chunks in tree order (left subtree first), and the
// world's extension chunk. A streamed world lives in one memory block.
//
// Public operations fail with E_RW_PLUGINNOTINIT while the module is
// closed and with E_RW_NULLP for a null world or stream.
#pragma once

#include "rpworldobj.h"
#include "rwstream.h"

#define rpBINWORLDMODULEID 0x50B

// Engine module open and close: count the module open and closed. Both
// return `instance`.
void *_rpBinaryWorldOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpBinaryWorldClose(void *instance, RwInt32 offset, RwInt32 size);

// The module's instance count (0 while closed).
RwInt32 _rpBinaryWorldGetNumInstances(void);

// ---- Writing --------------------------------------------------------------------

// Body length of the world chunk: 100 + the material list chunk's body +
// the root sector chunk's body + the world's plugin data; 0 on failure.
RwUInt32 RpWorldStreamGetSize(const RpWorld *world);

// Body length of an atomic sector chunk (0x9) with the world flags
// `flags`: its struct chunk's length (below) + 24 + its plugin data.
RwUInt32 _rpWorldSectorStreamGetSize(const RpWorldSector *sector, const RpWorld *world,
                                     RwUInt32 flags);

// Length of an atomic sector's struct chunk: 44 + the per-vertex arrays the
// flags name + 4 per polygon + 384 when it has a collision tree.
RwUInt32 _rpWorldSectorStreamGetSizeActual(const RpWorldSector *sector, const RpWorld *world,
                                           RwUInt32 flags);

// Body length of a plane sector chunk (0xa): 60 + its children's bodies.
RwUInt32 _rpPlaneSectorStreamGetSize(const RpPlaneSector *plane, const RpWorld *world,
                                     RwUInt32 flags);

// Writes the whole world chunk, header included. The world; null when a
// write fails, when the sector tree is deeper than 64 plane sectors
// (E_RW_BADPARAM), or when a sector lacks an array its world's flags name
// (E_RW_BADPARAM).
const RpWorld *RpWorldStreamWrite(const RpWorld *world, RwStream *stream);

// Write one atomic sector or plane sector chunk (a plane with its subtree),
// header included. The sector; null when a write fails or as above.
const RpWorldSector *_rpWorldSectorStreamWrite(const RpWorldSector *sector, RwStream *stream,
                                               const RpWorld *world, RwUInt32 flags);
const RpPlaneSector *_rpPlaneSectorStreamWrite(const RpPlaneSector *plane, RwStream *stream,
                                               const RpWorld *world, RwUInt32 flags);

// ---- Reading --------------------------------------------------------------------

// Reads a world chunk's body (the caller has found its header) into one
// memory block: the world, every sector and every array. The world, its
// meshes built, state 3; null when a chunk is missing or short, of another
// version (E_RW_BADVERSION), when the block cannot be had (E_RW_NOMEM) or
// when the data do not hold together (E_RW_READ): negative totals, more
// sectors, vertices, polygons or collision data than the totals promise,
// counts or a window base outside 0..65535, a polygon naming a vertex or
// material that does not exist, a split axis other than x, y or z, plane
// sectors nested deeper than 64, or a collision tree whose nodes name
// nodes, polygons or vertices that do not exist. Nothing read is kept
// after a failure. A world without vertices takes the box its sectors'
// boxes span.
RpWorld *RpWorldStreamRead(RwStream *stream);
