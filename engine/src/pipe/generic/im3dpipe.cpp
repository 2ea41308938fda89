// Immediate-mode 3D: a pipeline that instances the caller's vertex array in
// place and colours it from the vertices' own colours, and the device
// functions that draw lines, triangles and primitive lists out of the
// transformed set through the clip-and-buffer path.
#include <cstring>

#include "rwpolypipe.h"

namespace {

// Runs immediate-mode 3D in two phases that share the current pipeline context. The pipeline's
// instance stage records the caller's vertices as a block, the transform stage fills in device
// vertices and clip codes, and the post-light stage adds the colours. The render stage draws
// nothing; the device functions come afterwards and send lines and triangles over that transformed
// set to the clip-and-buffer functions, between a reset and a draw of the index buffers. They work
// only while the context still holds the immediate-mode block.
RwUInt32 packedColour(const RwRGBA &c) {
    return (RwUInt32)c.alpha << 24 | (RwUInt32)c.red << 16 | (RwUInt32)c.green << 8 |
           (RwUInt32)c.blue;
}

// Vertices of the last transform in the current context; 0 without one.
RwUInt32 transformedCount(void) {
    const RwPipeContext *context = _rwPipeState.current;
    // A block left by another pipeline is not an immediate-mode transform, so it counts as no
    // vertices.
    return context != nullptr && context->block == _rwPipeState.im3DBlock ? context->numVertices
                                                                           : 0;
}

// Reads the current context without a null test, so callers must first have established that there
// is one.
bool drawsNothing(void) { return _rwPipeState.current->clipAnd != 0; }

void beginPrimitives(void) { _rwPipeState.resetIndexedPrim(); }
void endPrimitives(void) { _rwPipeState.drawIndexedPrim(); }

// Emits the primitives of `primType` over `n` vertex numbers, each taken
// through `vertexAt`.
template <typename VertexAt>
bool emitPrimitives(RwInt32 primType, RwInt32 n, VertexAt vertexAt) {
    switch (primType) {
    case rwIMPRIMLINELIST:
        for (RwInt32 i = 0; i + 1 < n; i += 2) _rwClipAndBufferLine(vertexAt(i), vertexAt(i + 1));
        return true;
    case rwIMPRIMPOLYLINE:
        for (RwInt32 i = 0; i + 1 < n; i++) _rwClipAndBufferLine(vertexAt(i), vertexAt(i + 1));
        return true;
    case rwIMPRIMTRILIST:
        for (RwInt32 i = 0; i + 2 < n; i += 3) {
            _rwClipAndBufferTriangle(vertexAt(i), vertexAt(i + 1), vertexAt(i + 2));
        }
        return true;
    case rwIMPRIMTRISTRIP:
        for (RwInt32 k = 0; k + 2 < n; k++) {
            // Each step along a strip reverses the winding, so odd triangles swap their last two
            // vertices to keep the same facing for the culler. Five vertices give 0-1-2, 1-3-2 and
            // 2-3-4.
            if ((k & 1) == 0) {
                _rwClipAndBufferTriangle(vertexAt(k), vertexAt(k + 1), vertexAt(k + 2));
            } else {
                _rwClipAndBufferTriangle(vertexAt(k), vertexAt(k + 2), vertexAt(k + 1));
            }
        }
        return true;
    case rwIMPRIMTRIFAN:
        // Vertex 0 is shared by every triangle: 5 vertices give 0-1-2, 0-2-3 and 0-3-4.
        for (RwInt32 i = 1; i + 1 < n; i++) {
            _rwClipAndBufferTriangle(vertexAt(0), vertexAt(i), vertexAt(i + 1));
        }
        return true;
    default:
        return false;
    }
}

// A plain range test, which relies on these two constants bounding the types that emitPrimitives
// handles. Callers use it before the buffers are reset.
bool knownPrimitive(RwInt32 primType) {
    return primType >= rwIMPRIMLINELIST && primType <= rwIMPRIMTRIFAN;
}

}  // namespace

// ---- Pipeline stages --------------------------------------------------------------------

RwBool initGenericIm3DPipe(RwRenderPipeline *pipe) {
    RWASSERT(pipe);
    if (pipe == nullptr) {
        return FALSE;
    }
    pipe->fpInstance = rwImmediateModeInstance;
    pipe->fpPreLight = rwImmediateModePreLight;
    pipe->fpPostLight = rwImmediateModePostLight;
    pipe->fpRender = rwPipeNULLRender;
    return TRUE;
}

void *rwImmediateModeInstance(void *object) {
    rwPipeState &s = _rwPipeState;
    const RwIm3DTransformRequest *request = (const RwIm3DTransformRequest *)object;
    RWASSERT(object);
    RwPipeContext *context = s.current;
    const RwCamera *camera = (const RwCamera *)RWSRCGLOBAL(curCamera);
    RWASSERT(camera);
    if (request == nullptr || context == nullptr || camera == nullptr || s.im3DBlock == nullptr ||
        request->numVertices < 0) {
        return nullptr;
    }
    // Cleared ahead of the steps that can fail, so that a failed resize leaves no earlier
    // transform for the device functions to draw.
    context->numVertices = 0;
    context->block = nullptr;
    _rwSetPolygonOverload((request->flags & rwIM3DVERTEXUV) != 0 ? rwPIPETYPEUV : 0);
    repEntry &block = *s.im3DBlock;
    // The array is not copied: it must stay in place until the post-light stage has read its
    // colours.
    block.vertices = (RwUInt8 *)request->vertices;
    block.numVertices = (RwUInt32)request->numVertices;
    block.litFlag = 0;
    if (request->matrix != nullptr) {
        // Combines object-to-world and view into one object-to-camera matrix; without an object
        // matrix the vertices are taken as world space and the view matrix serves alone.
        RwMatrixMultiply(s.im3DMatrix, request->matrix, &camera->viewMatrix);
        block.cameraMatrix = s.im3DMatrix;
    } else {
        block.cameraMatrix = &camera->viewMatrix;
    }
    const RwInt32 count = request->numVertices;
    // A quarter more than the vertices themselves as room for those that clipping generates: 100
    // vertices reserve 125.
    const RwInt32 room = count + count / 4;
    if ((RwInt32)context->firstVertex + room > s.capacity && !_rwResizePipe(room)) {
        return nullptr;  // nothing is transformed, so nothing can be drawn
    }
    context->numVertices = (RwUInt32)count;
    // Vertices made by clipping are numbered from here, after the caller's own, so they do not
    // overwrite the transformed set.
    context->nextVertex = (RwUInt32)count;
    context->block = &block;
    return &block;
}

void rwImmediateModePreLight(void * /*data*/) {}

void rwImmediateModePostLight(void * /*data*/) {
    rwPipeState &s = _rwPipeState;
    const RwPipeContext *context = s.current;
    const repEntry *block = context != nullptr ? context->block : nullptr;
    // clipAnd comes from the transform stage, so this has to run after it. When all vertices lie
    // beyond one plane nothing will be drawn, and the colours are not needed.
    if (block == nullptr || context->clipAnd != 0) {
        return;
    }
    const RwUInt8 *source = block->vertices + rwPIPECOLOROFFSET;
    for (RwUInt32 i = 0; i < block->numVertices; i++, source += block->stride) {
        RwRGBA colour;
        // Copied bytewise, since source is only a byte address within a vertex.
        std::memcpy(&colour, source, sizeof colour);
        // Red 255, green 128, blue 0 and alpha 255 pack to 0xFFFF8000.
        s.devVerts[i].emissiveColor = packedColour(colour);
    }
}

void rwPipeNULLRender(void * /*data*/) {}

// ---- Device functions ---------------------------------------------------------------------------

RwBool _rwIm3DRenderLine(RwInt32 vert1, RwInt32 vert2) {
    const RwUInt32 count = transformedCount();
    // With no transform count is 0 and every vertex number is refused, which also guarantees a
    // current context for drawsNothing.
    if (vert1 < 0 || vert2 < 0 || (RwUInt32)vert1 >= count || (RwUInt32)vert2 >= count) {
        return FALSE;
    }
    if (drawsNothing()) {
        return TRUE;
    }
    beginPrimitives();
    _rwClipAndBufferLine((RwUInt32)vert1, (RwUInt32)vert2);
    endPrimitives();
    return TRUE;
}

RwBool _rwIm3DRenderTriangle(RwInt32 vert1, RwInt32 vert2, RwInt32 vert3) {
    const RwUInt32 count = transformedCount();
    if (vert1 < 0 || vert2 < 0 || vert3 < 0 || (RwUInt32)vert1 >= count ||
        (RwUInt32)vert2 >= count || (RwUInt32)vert3 >= count) {
        return FALSE;
    }
    if (drawsNothing()) {
        return TRUE;
    }
    beginPrimitives();
    _rwClipAndBufferTriangle((RwUInt32)vert1, (RwUInt32)vert2, (RwUInt32)vert3);
    endPrimitives();
    return TRUE;
}

RwBool _rwIm3DRenderPrimitive(RwInt32 primType) {
    const RwUInt32 count = transformedCount();
    if (!knownPrimitive(primType) || _rwPipeState.current == nullptr) {
        return FALSE;
    }
    // An empty set is a success here, provided that the type is known and a context exists.
    if (count == 0 || drawsNothing()) {
        return TRUE;
    }
    beginPrimitives();
    emitPrimitives(primType, (RwInt32)count, [](RwInt32 i) { return (RwUInt32)i; });
    endPrimitives();
    return TRUE;
}

RwBool _rwIm3DRenderIndexedPrimitive(RwInt32 primType, RwUInt16 *indices, RwInt32 numIndices) {
    const RwUInt32 count = transformedCount();
    if (!knownPrimitive(primType) || _rwPipeState.current == nullptr || numIndices < 0 ||
        (numIndices > 0 && indices == nullptr)) {
        return FALSE;
    }
    // All indices are checked before the first primitive is submitted, so a bad one near the end
    // cannot leave a partly drawn list.
    for (RwInt32 i = 0; i < numIndices; i++) {
        if (indices[i] >= count) {
            return FALSE;
        }
    }
    if (numIndices == 0 || drawsNothing()) {
        return TRUE;
    }
    beginPrimitives();
    // Maps a position in the list to its vertex number, so strips and fans follow the order of the
    // indices and not that of the vertices.
    emitPrimitives(primType, numIndices, [indices](RwInt32 i) { return (RwUInt32)indices[i]; });
    endPrimitives();
    return TRUE;
}
