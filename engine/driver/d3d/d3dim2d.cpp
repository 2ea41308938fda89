// Immediate-mode 2D drawing, alpha-primitive buffering and sorting, and the
// driver's open and close of the buffers they use.
#include "d3dim2d.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "d3dcamera.h"

// Passed to rwDataBlockMgrRecallBlocks at a replay; _rwD3DHintRenderFront2Back sets it to 2 for
// front to back and to 1 otherwise.
RwInt32 d3dRenderOrderHint = 1;

namespace {

// A buffered line or triangle: the state and copies of its vertices.
struct rwD3DLineBlock {
    // The state must stay the first member of a block: _rwD3DIm2DForgetRaster reads the start of a
    // block as an rwD3DSavedRenderState.
    rwD3DSavedRenderState renState;
    RwIm2DVertex vertices[2];
};

struct rwD3DTriangleBlock {
    rwD3DSavedRenderState renState;
    RwIm2DVertex vertices[3];
};

// With 4-byte pointers the state takes 68 bytes and a vertex 32: 68 + 2 * 32 = 132 and 68 + 3 * 32
// = 164.
static_assert(!rwPOINTER32 || sizeof(rwD3DLineBlock) == 132, "line block is 132 bytes");
static_assert(!rwPOINTER32 || sizeof(rwD3DTriangleBlock) == 164, "triangle block is 164 bytes");

// Indices of a buffered primitive are u16: more vertices cannot be told apart.
const RwUInt32 maxBlockVertices = 0x10000;

// Entries of the replay's index buffer at open, and the room added to each
// growth.
const RwInt32 indexBufferStart = 16;
const RwInt32 indexBufferSlack = 20;

RwDataBlockMgr *blockMgr = nullptr;
// The entries point into the blocks of blockMgr, so they are valid only until emptyBuffer runs.
// The array itself is kept between replays and grows when a replay needs more room.
rwD3DSortEntry *sortPrimBuffer = nullptr;
RwUInt32 sizeOfSortPrimBuffer = 0;
// Upper bound of the sort entries the buffered primitives need, summed while buffering.
// replayBufferedAlphaPolys sizes the array from it before the recall. Fans are counted here
// although they add no entry.
RwUInt32 sortReserved = 0;
RwUInt32 sortFillPos = 0;
RwUInt16 *indexBuffer = nullptr;
RwUInt32 indexBufferSize = 0;
// Scratch tables of bufferIndexedPrimitive: vertexToNew maps a caller's vertex number to its
// number in the block, newToVertex maps back. Both hold at least remapSize entries.
RwUInt16 *vertexToNew = nullptr;
RwUInt16 *newToVertex = nullptr;
RwUInt32 remapSize = 0;

// Direct3D primitive type of engine types 1..5.
const RwUInt32 d3dPrimTypes[6] = {0,
                                  rwD3DPTLINELIST,
                                  rwD3DPTLINESTRIP,
                                  rwD3DPTTRIANGLELIST,
                                  rwD3DPTTRIANGLESTRIP,
                                  rwD3DPTTRIANGLEFAN};

#define IMCHECK(result) _rwRePrintErrorDDD3D((result), RWFILENAME, __LINE__)

// curCamExt is used unchecked; the four draw functions return FALSE before this point when it is
// null.
IDirect3DDevice3 *device() { return curCamExt->device; }

// Translucent primitives are held back only while buffering, with z
// testing, and with vertex or texture alpha.
bool buffering() {
    const rwD3DRenderStateCache &c = d3dRenderStateCache;
    return c.alphaPrimitiveBuffer && c.zEnable && (c.vertexAlpha || c.textureAlpha);
}

RwIm2DVertex *blockVertices(rwD3DPrimBlockHeader *block) { return (RwIm2DVertex *)(block + 1); }

// A block is laid out as header, vertices, indices. The indices are found from numVertices, so
// newPrimBlock must have filled the header before this is called.
RwUInt16 *blockIndices(rwD3DPrimBlockHeader *block) {
    return (RwUInt16 *)(blockVertices(block) + block->numVertices);
}

// ---- Recall ------------------------------------------------------------------------------

void *rwD3DRenderDeferredLine(void *block) {
    RWASSERT(block);
    if (block == nullptr) return nullptr;
    rwD3DLineBlock *line = (rwD3DLineBlock *)block;
    // Lines and triangles from the single-primitive calls add no sort entry. They are drawn during
    // the recall itself, and so before the sorted entries.
    restoreRenderState(&line->renState);
    IMCHECK(d3dDeviceCalls->drawPrimitive(device(), rwD3DPTLINELIST, line->vertices, 2));
    return block;
}

void *rwD3DRenderDeferredTriangle(void *block) {
    RWASSERT(block);
    if (block == nullptr) return nullptr;
    rwD3DTriangleBlock *triangle = (rwD3DTriangleBlock *)block;
    restoreRenderState(&triangle->renState);
    IMCHECK(d3dDeviceCalls->drawPrimitive(device(), rwD3DPTTRIANGLELIST, triangle->vertices, 3));
    return block;
}

void addSortEntry(rwD3DPrimBlockHeader *block, RwUInt16 *indices, RwUInt16 numIndices,
                  RwUInt32 primType) {
    RWASSERT(sortFillPos < sizeOfSortPrimBuffer);
    // An entry past the array would overwrite whatever follows it.
    if (sortFillPos >= sizeOfSortPrimBuffer) return;
    const RwIm2DVertex *vertices = blockVertices(block);
    // The key is the sum of the vertex depths, not their mean: depths 0.25, 0.25 and 0.5 give 1.0.
    // There must be at least one index; the callers pass 2 or 3.
    RwReal key = vertices[indices[0]].z;
    for (RwUInt16 i = 1; i < numIndices; ++i) key += vertices[indices[i]].z;
    rwD3DSortEntry &entry = sortPrimBuffer[sortFillPos++];
    entry.block = block;
    entry.indices = indices;
    entry.numIndices = numIndices;
    entry.primType = (RwUInt16)primType;
    entry.key = key;
}

// Cuts a block, unless it is a fan, into single lines or triangles with one sort entry each, so
// that parts of different primitives can be drawn interleaved. Six indices of a triangle list give
// 2 entries, six of a triangle strip give 4, where neighbours share two indices. The bounds add to
// k instead of subtracting from n because n is unsigned and would wrap for short input.
void *rwD3DIm2DPutIndexedPrimInSortList(void *block) {
    RWASSERT(block);
    if (block == nullptr) return nullptr;
    rwD3DPrimBlockHeader *prim = (rwD3DPrimBlockHeader *)block;
    RwUInt16 *indices = blockIndices(prim);
    const RwUInt32 n = prim->numIndices;
    switch (prim->primType) {
    case rwD3DPTLINELIST:
        for (RwUInt32 k = 0; k + 1 < n; k += 2) addSortEntry(prim, indices + k, 2, rwD3DPTLINELIST);
        break;
    case rwD3DPTLINESTRIP:
        for (RwUInt32 k = 0; k + 1 < n; ++k) addSortEntry(prim, indices + k, 2, rwD3DPTLINELIST);
        break;
    case rwD3DPTTRIANGLELIST:
        for (RwUInt32 k = 0; k + 2 < n; k += 3) {
            addSortEntry(prim, indices + k, 3, rwD3DPTTRIANGLELIST);
        }
        break;
    case rwD3DPTTRIANGLESTRIP:
        for (RwUInt32 k = 0; k + 2 < n; ++k) {
            addSortEntry(prim, indices + k, 3, rwD3DPTTRIANGLELIST);
        }
        break;
    case rwD3DPTTRIANGLEFAN:
        // Fans are not sorted: drawn now, whole, in their own state.
        restoreRenderState(&prim->renState);
        IMCHECK(d3dDeviceCalls->drawIndexedPrimitive(device(), rwD3DPTTRIANGLEFAN,
                                                     blockVertices(prim), prim->numVertices,
                                                     indices, n));
        break;
    default:
        break;
    }
    return block;
}

// ---- Buffering -------------------------------------------------------------------------------

// A buffered block for a primitive of the given counts, headed by the
// current render state; NULL when its size does not fit or no block can
// be had.
rwD3DPrimBlockHeader *newPrimBlock(RwInt32 primType, RwUInt32 numVertices,
                                   RwUInt32 numIndices) {
    const RwUInt32 size = _rwD3DIm2DBlockSize(numVertices, numIndices);
    if (size == 0) return nullptr;
    rwD3DPrimBlockHeader *block = (rwD3DPrimBlockHeader *)rwDataBlockMgrCreateBlock(
        blockMgr, size, rwD3DIm2DPutIndexedPrimInSortList);
    if (block == nullptr) return nullptr;
    storeRenderState(&block->renState);
    // primType indexes the table, so it must be 1 to 5; the public functions check it with
    // drawableType. From here on the block holds the Direct3D type.
    block->primType = d3dPrimTypes[primType];
    block->numVertices = numVertices;
    block->numIndices = numIndices;
    return block;
}

// Holds back a primitive of `numVertices` vertices drawn in order. FALSE
// when it cannot be held (it is then drawn at once).
bool bufferPrimitive(RwInt32 primType, const RwIm2DVertex *vertices, RwUInt32 numVertices) {
    // 65536 vertices still fit, numbered 0 to 0xFFFF; one more is refused and drawn at once.
    if (numVertices > maxBlockVertices) return false;
    rwD3DPrimBlockHeader *block = newPrimBlock(primType, numVertices, numVertices);
    if (block == nullptr) return false;
    if (numVertices > 0) {
        std::memcpy(blockVertices(block), vertices, numVertices * sizeof(RwIm2DVertex));
    }
    RwUInt16 *indices = blockIndices(block);
    for (RwUInt32 i = 0; i < numVertices; ++i) indices[i] = (RwUInt16)i;
    // Added after the block exists, so a refused primitive reserves nothing.
    sortReserved += _rwD3DIm2DPrimitiveCount(primType, (RwInt32)numVertices);
    return true;
}

// Grows both remap tables to `count` entries.
bool growRemapTables(RwUInt32 count) {
    if (remapSize >= count) return true;
    const size_t bytes = (size_t)count * sizeof(RwUInt16);
    RwUInt16 *toNew = (RwUInt16 *)(vertexToNew == nullptr ? RwMalloc(bytes)
                                                          : RwRealloc(vertexToNew, bytes));
    if (toNew == nullptr) return false;
    // Stored at once, because RwRealloc may have moved the old table. If the second table then
    // fails, remapSize keeps the old count, which both tables still cover.
    vertexToNew = toNew;
    RwUInt16 *toVertex = (RwUInt16 *)(newToVertex == nullptr ? RwMalloc(bytes)
                                                             : RwRealloc(newToVertex, bytes));
    if (toVertex == nullptr) return false;
    newToVertex = toVertex;
    remapSize = count;
    return true;
}

// Holds back an indexed primitive with only the vertices its indices use,
// renumbered in order of first use. FALSE when it cannot be held.
bool bufferIndexedPrimitive(RwInt32 primType, const RwIm2DVertex *vertices, RwUInt32 numVertices,
                            const RwUInt16 *indices, RwUInt32 numIndices) {
    // u16 indices reach no vertex past the first 65536.
    const RwUInt32 span = numVertices < maxBlockVertices ? numVertices : maxBlockVertices;
    if (!growRemapTables(span)) return false;
    // 0xFFFF marks a vertex that has no number yet.
    for (RwUInt32 v = 0; v < span; ++v) vertexToNew[v] = 0xFFFF;
    RwUInt32 kept = 0;
    // Indices 7, 3, 7, 9 number vertex 7 as 0, vertex 3 as 1 and vertex 9 as 2; the block gets
    // those three vertices and the indices 0, 1, 0, 2.
    for (RwUInt32 i = 0; i < numIndices; ++i) {
        const RwUInt16 v = indices[i];
        RWASSERT(v < span);
        // No block has been created at this point, so there is nothing to undo. The caller then
        // draws the primitive directly.
        if (v >= span) return false;
        // With every u16 number given out, 0xFFFF is a vertex's number.
        if (vertexToNew[v] == 0xFFFF && kept < maxBlockVertices) {
            vertexToNew[v] = (RwUInt16)kept;
            newToVertex[kept] = v;
            ++kept;
        }
    }
    rwD3DPrimBlockHeader *block = newPrimBlock(primType, kept, numIndices);
    if (block == nullptr) return false;
    RwIm2DVertex *keptVertices = blockVertices(block);
    for (RwUInt32 k = 0; k < kept; ++k) keptVertices[k] = vertices[newToVertex[k]];
    RwUInt16 *keptIndices = blockIndices(block);
    for (RwUInt32 i = 0; i < numIndices; ++i) keptIndices[i] = vertexToNew[indices[i]];
    sortReserved += _rwD3DIm2DPrimitiveCount(primType, (RwInt32)numIndices);
    return true;
}

// Draws the sorted entries: neighbours from one block go out in one call.
// FALSE when the index buffer could not grow (the rest stays undrawn).
bool drawSortedEntries() {
    RwUInt32 i = 0;
    while (i < sortFillPos) {
        const rwD3DSortEntry &first = sortPrimBuffer[i];
        rwD3DPrimBlockHeader *block = first.block;
        // The entries of a run share their block's state, so one restore serves the whole run.
        restoreRenderState(&block->renState);
        RwUInt32 end = i + 1;
        while (end < sortFillPos && sortPrimBuffer[end].block == block) ++end;
        if (end - i == 1) {
            IMCHECK(d3dDeviceCalls->drawIndexedPrimitive(device(), first.primType,
                                                         blockVertices(block), block->numVertices,
                                                         first.indices, first.numIndices));
        } else {
            RwUInt32 count = 0;
            for (RwUInt32 k = i; k < end; ++k) {
                const rwD3DSortEntry &entry = sortPrimBuffer[k];
                // With triangles and a buffer of 16 entries, the sixth triangle needs 18, so the
                // buffer grows to 18 + 20 = 38. The growth keeps the indices copied so far.
                const RwUInt32 needed = count + entry.numIndices;
                if (needed > indexBufferSize &&
                    !resizeIndexBuffer((RwInt32)(needed + indexBufferSlack))) {
                    return false;
                }
                std::memcpy(indexBuffer + count, entry.indices,
                            entry.numIndices * sizeof(RwUInt16));
                count = needed;
            }
            // The type of the first entry serves for the run, since a block gives entries of one
            // type.
            IMCHECK(d3dDeviceCalls->drawIndexedPrimitive(device(), first.primType,
                                                         blockVertices(block), block->numVertices,
                                                         indexBuffer, count));
        }
        i = end;
    }
    return true;
}

// Forgets every buffered primitive.
void emptyBuffer() {
    rwDataBlockMgrEmptyBlocks(blockMgr);
    sortReserved = 0;
}

bool drawableType(RwInt32 primType) {
    return primType >= rwIMPRIMLINELIST && primType <= rwIMPRIMTRIFAN;
}

}  // namespace

RwUInt32 _rwD3DIm2DBlockSize(RwUInt32 numVertices, RwUInt32 numIndices) {
    // The sum is made in 64 bits so that it cannot wrap before the comparison. A valid size is at
    // least that of the header, which leaves 0 free to mean too large.
    const RwUInt64 size = (RwUInt64)sizeof(rwD3DPrimBlockHeader) +
                          (RwUInt64)numVertices * sizeof(RwIm2DVertex) +
                          (RwUInt64)numIndices * sizeof(RwUInt16);
    return size > UINT32_MAX ? 0 : (RwUInt32)size;
}

RwUInt32 _rwD3DIm2DPrimitiveCount(RwInt32 primType, RwInt32 count) {
    // Five vertices or indices give 2 lines of a list, 4 of a polyline, 1 triangle of a list and 3
    // of a strip or fan; left-over ones are ignored. Zero and negative counts end here, which
    // keeps the polyline's subtraction from wrapping.
    if (count <= 0) return 0;
    switch (primType) {
    case rwIMPRIMLINELIST:
        return (RwUInt32)count / 2;
    case rwIMPRIMPOLYLINE:
        return (RwUInt32)count - 1;
    case rwIMPRIMTRILIST:
        return (RwUInt32)count / 3;
    case rwIMPRIMTRISTRIP:
    case rwIMPRIMTRIFAN:
        return count > 2 ? (RwUInt32)count - 2 : 0;
    default:
        return 0;
    }
}

// Orders the entries by falling key. The keys are compared through their bit patterns as signed
// integers, which for floats of zero or more gives the same order as the values: 1.5 is 0x3FC00000
// and goes before 1.0, which is 0x3F800000. qsort leaves the order of equal keys open.
int comparePrims(const void *first, const void *second) {
    RwInt32 a;
    RwInt32 b;
    std::memcpy(&a, &((const rwD3DSortEntry *)first)->key, sizeof a);
    std::memcpy(&b, &((const rwD3DSortEntry *)second)->key, sizeof b);
    // Compared, not subtracted: keys of opposite sign would overflow.
    return (b > a) - (b < a);
}

// count is in entries, not bytes. On failure the old buffer and its size stay in place and usable.
RwBool resizeIndexBuffer(RwInt32 count) {
    if (count <= 0) return FALSE;
    const size_t bytes = (size_t)count * sizeof(RwUInt16);
    RwUInt16 *grown =
        (RwUInt16 *)(indexBuffer == nullptr ? RwMalloc(bytes) : RwRealloc(indexBuffer, bytes));
    if (grown == nullptr) return FALSE;
    indexBuffer = grown;
    indexBufferSize = (RwUInt32)count;
    return TRUE;
}

RwBool rwD3DRenderLine(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 index1,
                       RwInt32 index2) {
    RWASSERT(curCamExt);
    if (curCamExt == nullptr) return FALSE;
    // When no block can be had, the line falls through and is drawn at once, ahead of the
    // primitives already held back.
    if (buffering()) {
        rwD3DLineBlock *block = (rwD3DLineBlock *)rwDataBlockMgrCreateBlock(
            blockMgr, sizeof(rwD3DLineBlock), rwD3DRenderDeferredLine);
        if (block != nullptr) {
            storeRenderState(&block->renState);
            // Copied, so the caller can reuse its vertex array before the replay.
            block->vertices[0] = vertices[index1];
            block->vertices[1] = vertices[index2];
            return TRUE;
        }
    }
    // On this path the vertex numbers are cut to 16 bits, so they must be below 65536.
    const RwUInt16 indices[2] = {(RwUInt16)index1, (RwUInt16)index2};
    IMCHECK(d3dDeviceCalls->drawIndexedPrimitive(device(), rwD3DPTLINELIST, vertices,
                                                 (RwUInt32)numVertices, indices, 2));
    return TRUE;
}

RwBool rwD3DRenderTriangle(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 index1,
                           RwInt32 index2, RwInt32 index3) {
    RWASSERT(curCamExt);
    if (curCamExt == nullptr) return FALSE;
    if (buffering()) {
        rwD3DTriangleBlock *block = (rwD3DTriangleBlock *)rwDataBlockMgrCreateBlock(
            blockMgr, sizeof(rwD3DTriangleBlock), rwD3DRenderDeferredTriangle);
        if (block != nullptr) {
            storeRenderState(&block->renState);
            block->vertices[0] = vertices[index1];
            block->vertices[1] = vertices[index2];
            block->vertices[2] = vertices[index3];
            return TRUE;
        }
    }
    const RwUInt16 indices[3] = {(RwUInt16)index1, (RwUInt16)index2, (RwUInt16)index3};
    IMCHECK(d3dDeviceCalls->drawIndexedPrimitive(device(), rwD3DPTTRIANGLELIST, vertices,
                                                 (RwUInt32)numVertices, indices, 3));
    return TRUE;
}

RwBool rwD3DIm2DRenderPrimitive(RwInt32 primType, RwIm2DVertex *vertices, RwInt32 numVertices) {
    RWASSERT(curCamExt);
    if (curCamExt == nullptr || !drawableType(primType)) return FALSE;
    const RwUInt32 count = numVertices > 0 ? (RwUInt32)numVertices : 0;
    if (buffering() && bufferPrimitive(primType, vertices, count)) return TRUE;
    IMCHECK(d3dDeviceCalls->drawPrimitive(device(), d3dPrimTypes[primType], vertices, count));
    return TRUE;
}

RwBool rwD3DIm2DRenderIndexedPrimitive(RwInt32 primType, RwIm2DVertex *vertices,
                                       RwInt32 numVertices, RwUInt16 *indices,
                                       RwInt32 numIndices) {
    RWASSERT(curCamExt);
    if (curCamExt == nullptr || !drawableType(primType)) return FALSE;
    const RwUInt32 vertexCount = numVertices > 0 ? (RwUInt32)numVertices : 0;
    const RwUInt32 indexCount = numIndices > 0 ? (RwUInt32)numIndices : 0;
    if (buffering() &&
        bufferIndexedPrimitive(primType, vertices, vertexCount, indices, indexCount)) {
        return TRUE;
    }
    IMCHECK(d3dDeviceCalls->drawIndexedPrimitive(device(), d3dPrimTypes[primType], vertices,
                                                 vertexCount, indices, indexCount));
    return TRUE;
}

// Draws what was held back in four steps: make room for the sort entries, recall the blocks, sort
// the entries, draw them. Afterwards the buffer is empty, also on failure, and the render state
// saved at the start is put back.
void replayBufferedAlphaPolys(void) {
    if (blockMgr == nullptr) return;
    if (blockMgr->numBlocks == 0) {
        emptyBuffer();
        return;
    }
    rwD3DSavedRenderState saved;
    storeRenderState(&saved);

    // addSortEntry does not grow the array, so it must be large enough before the recall.
    if (sizeOfSortPrimBuffer < sortReserved) {
        const RwUInt64 bytes = (RwUInt64)sortReserved * sizeof(rwD3DSortEntry);
        rwD3DSortEntry *grown = nullptr;
        if (bytes <= SIZE_MAX) {
            grown = (rwD3DSortEntry *)(sortPrimBuffer == nullptr
                                           ? RwMalloc((size_t)bytes)
                                           : RwRealloc(sortPrimBuffer, (size_t)bytes));
        }
        if (grown == nullptr) {
            // Nothing can be sorted this frame: the primitives are dropped.
            emptyBuffer();
            restoreRenderState(&saved);
            return;
        }
        sortPrimBuffer = grown;
        sizeOfSortPrimBuffer = sortReserved;
    }

    // The recall runs the function given to rwDataBlockMgrCreateBlock for the blocks: single
    // lines, single triangles and fans are drawn at once, the rest fill sortPrimBuffer from entry
    // 0.
    sortFillPos = 0;
    rwDataBlockMgrRecallBlocks(blockMgr, d3dRenderOrderHint);
    if (sortFillPos > 1) {
        std::qsort(sortPrimBuffer, sortFillPos, sizeof(rwD3DSortEntry), comparePrims);
    }
    drawSortedEntries();
    // Entries left undrawn by a failed index buffer growth are dropped here as well.
    emptyBuffer();
    restoreRenderState(&saved);
}

// Clears a raster from the saved states of the buffered blocks. It has to run before the raster is
// freed, or the replay would restore a dangling pointer.
void _rwD3DIm2DForgetRaster(const RwRaster *raster) {
    if (blockMgr == nullptr || raster == nullptr) return;
    // Every block, line, triangle or primitive, begins with its state.
    for (RwUInt32 i = 0; i < blockMgr->numBlocks; ++i) {
        rwD3DSavedRenderState *renState =
            (rwD3DSavedRenderState *)(blockMgr->data + blockMgr->offsets[i] + rwDATABLOCKHEADERSIZE);
        if (renState->textureRaster == raster) renState->textureRaster = nullptr;
    }
}

RwBool _rwD3DHintRenderFront2Back(void *, void *, RwInt32 frontToBack) {
    d3dRenderOrderHint = frontToBack != 0 ? 2 : 1;
    return TRUE;
}

RwD3DIm2DBuffers _rwD3DIm2DGetBuffers(void) {
    return RwD3DIm2DBuffers{blockMgr, sizeOfSortPrimBuffer, sortReserved, indexBufferSize,
                            remapSize};
}

RwBool _rwD3DOpen(void) {
    blockMgr = rwDataBlockMgrCreate();
    if (blockMgr == nullptr) return FALSE;
    // The pointers are overwritten without being freed, so an open must be matched by _rwD3DClose
    // before the next one.
    sortPrimBuffer = nullptr;
    sizeOfSortPrimBuffer = sortReserved = sortFillPos = 0;
    vertexToNew = newToVertex = nullptr;
    remapSize = 0;
    if (d3dEngineDevice != nullptr) {
        d3dEngineDevice->fpIm2DRenderLine = rwD3DRenderLine;
        d3dEngineDevice->fpIm2DRenderTriangle = rwD3DRenderTriangle;
        d3dEngineDevice->fpIm2DRenderPrimitive = rwD3DIm2DRenderPrimitive;
        d3dEngineDevice->fpIm2DRenderIndexedPrimitive = rwD3DIm2DRenderIndexedPrimitive;
    }
    d3dFlipPending = FALSE;
    indexBuffer = nullptr;
    indexBufferSize = 0;
    // Without an index buffer the open fails as a whole: the manager is destroyed and blockMgr
    // cleared, so a later replay returns at once.
    if (!resizeIndexBuffer(indexBufferStart)) {
        rwDataBlockMgrDestroy(blockMgr);
        blockMgr = nullptr;
        return FALSE;
    }
    _rwD3DBuildFogTables();
    d3dFogPlane = 0.0f;
    d3dFogFarPlane = 1.0f;
    d3dFogScale = 0.0f;
    return TRUE;
}

void _rwD3DClose(void) {
    RwFree(indexBuffer);
    indexBuffer = nullptr;
    indexBufferSize = 0;
    if (blockMgr != nullptr) rwDataBlockMgrDestroy(blockMgr);
    // With the pointer cleared, replayBufferedAlphaPolys and _rwD3DIm2DForgetRaster return at once
    // after the close.
    blockMgr = nullptr;
    RwFree(vertexToNew);
    RwFree(newToVertex);
    vertexToNew = newToVertex = nullptr;
    remapSize = 0;
    RwFree(sortPrimBuffer);
    sortPrimBuffer = nullptr;
    sizeOfSortPrimBuffer = sortReserved = sortFillPos = 0;
}
