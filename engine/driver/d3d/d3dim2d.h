// Immediate-mode 2D drawing of the Direct3D driver and the sorting of
// translucent primitives: while alpha-primitive buffering is on (with z
// testing and vertex or texture alpha), primitives are held back in data
// blocks, each with the render state it was drawn in, and drawn far to
// near when the camera's update ends. Portable: drawing goes through the
// device calls of d3drenderstate.h on the device of the camera in update.
#pragma once

#include "d3ddatablk.h"
#include "d3drenderstate.h"

// A buffered primitive's block starts with this header; the vertices and
// then the u16 indices follow it.
typedef struct rwD3DPrimBlockHeader {
    rwD3DSavedRenderState renState;
    RwUInt32 primType;     // Direct3D primitive type
    RwUInt32 numVertices;  // vertices kept in the block
    RwUInt32 numIndices;
} rwD3DPrimBlockHeader;

static_assert(!rwPOINTER32 || sizeof(rwD3DPrimBlockHeader) == 80, "primitive block header");

// One line or triangle of a buffered primitive, in the sort array.
typedef struct rwD3DSortEntry {
    rwD3DPrimBlockHeader *block;
    RwUInt16 *indices;   // the entry's first index inside the block
    RwUInt16 numIndices; // 2 or 3
    RwUInt16 primType;   // line list or triangle list
    RwReal key;          // sum of the screen z of the entry's vertices
} rwD3DSortEntry;

static_assert(!rwPOINTER32 || sizeof(rwD3DSortEntry) == 16, "sort entry is 16 bytes");

// The device record's immediate-mode 2D slots. Each answers FALSE without a
// camera in update and draws nothing; the primitive functions answer FALSE
// for a type outside 1..5. Otherwise TRUE, whatever Direct3D answers (its
// failures are reported).
RwBool rwD3DRenderLine(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 index1,
                       RwInt32 index2);
RwBool rwD3DRenderTriangle(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 index1,
                           RwInt32 index2, RwInt32 index3);
RwBool rwD3DIm2DRenderPrimitive(RwInt32 primType, RwIm2DVertex *vertices, RwInt32 numVertices);
RwBool rwD3DIm2DRenderIndexedPrimitive(RwInt32 primType, RwIm2DVertex *vertices,
                                       RwInt32 numVertices, RwUInt16 *indices,
                                       RwInt32 numIndices);

// Draws everything held back, the sorted primitives far to near, then
// empties the buffer and brings the render state back to what it was. The
// buffer is emptied also when memory runs out on the way.
void replayBufferedAlphaPolys(void);

// A raster being destroyed: the buffered primitives that hold it as their
// texture are drawn untextured at the replay instead of binding it.
void _rwD3DIm2DForgetRaster(const RwRaster *raster);

// The sort order: negative when `first` is drawn before `second` (its key,
// read as a signed 32-bit integer, is larger), positive when after, 0 for
// equal keys.
int comparePrims(const void *first, const void *second);

// Resizes the replay's index buffer to `count` entries; FALSE (the buffer
// kept) when it cannot be had.
RwBool resizeIndexBuffer(RwInt32 count);

// Lines or triangles of `count` vertices or indices of engine primitive
// type `primType` (1..5); 0 for any other type and for too few vertices.
RwUInt32 _rwD3DIm2DPrimitiveCount(RwInt32 primType, RwInt32 count);

// Bytes of a primitive block of `numVertices` vertices and `numIndices`
// indices, computed where they cannot wrap; 0 when the block could never be
// carved from the data block manager's 32-bit buffer.
RwUInt32 _rwD3DIm2DBlockSize(RwUInt32 numVertices, RwUInt32 numIndices);

// Render-order hint: 1 recalls buffered blocks in the order they were made,
// 2 in reverse (standard function 22).
extern RwInt32 d3dRenderOrderHint;
RwBool _rwD3DHintRenderFront2Back(void *unused, void *unused2, RwInt32 frontToBack);

// What the buffering holds, for tests.
typedef struct RwD3DIm2DBuffers {
    RwDataBlockMgr *blockMgr;
    RwUInt32 sortCapacity;   // entries the sort array holds
    RwUInt32 sortReserved;   // entries the buffered primitives need
    RwUInt32 indexCapacity;  // entries of the replay's index buffer
    RwUInt32 remapCapacity;  // entries of each remap table
} RwD3DIm2DBuffers;

RwD3DIm2DBuffers _rwD3DIm2DGetBuffers(void);
