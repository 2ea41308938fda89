// The polygon pipe module: its state, pipeline contexts, the growth of the
// vertex arrays, index buffers and tag table, the indexed primitives, the
// per-camera and per-render-state set-up and the set-up table.
#include <cstring>

#include "rwpolypipe.h"

// The one state that every stage shares. _rwPolyPipeOpen resets it and fills in its function
// pointers, the camera set-up loads projection, screen and fog values, and the current context
// decides which part of the vertex arrays devVerts and pipeVerts show. Submitted primitives
// collect in the two index buffers until _rwDrawIndexedPrim hands them to the device.
rwPipeState _rwPipeState;

namespace {

void *pipeAlloc(size_t bytes) { return RWSRCGLOBAL(memoryInterface).rwmalloc(bytes); }
void *pipeRealloc(void *block, size_t bytes) {
    // The vertex arrays and the tag table start as null, so their first growth has to be a plain
    // allocation.
    return block != nullptr ? RWSRCGLOBAL(memoryInterface).rwrealloc(block, bytes)
                            : RWSRCGLOBAL(memoryInterface).rwmalloc(bytes);
}
void pipeFree(void *block) {
    if (block != nullptr) RWSRCGLOBAL(memoryInterface).rwfree(block);
}

void *word(intptr_t value) { return reinterpret_cast<void *>(value); }

// Points the state's array pointers at the current context's first vertex.
void pointAtCurrentContext(void) {
    // Must run after every change of the current context or of either array; otherwise devVerts
    // and pipeVerts would still point at the previous place.
    rwPipeState &s = _rwPipeState;
    if (s.current == nullptr) {
        s.devVerts = nullptr;
        s.pipeVerts = nullptr;
        return;
    }
    s.devVerts = s.devVertexArray != nullptr ? s.devVertexArray + s.current->firstVertex : nullptr;
    s.pipeVerts =
        s.pipeVertexArray != nullptr ? s.pipeVertexArray + s.current->firstVertex : nullptr;
}

}  // namespace

// ---- Contexts ---------------------------------------------------------------------

RwBool rwPolyPipePushContext(RwRenderPipeline *pipeline) {
    rwPipeState &s = _rwPipeState;
    RWASSERT(pipeline);
    RWASSERT(_rwPipeState.contextDepth < rwMAXPIPECONTEXT);
    if (pipeline == nullptr || s.contextDepth >= rwMAXPIPECONTEXT) {
        return FALSE;
    }
    // A nested context starts after every vertex of the one it is in, so
    // that contexts at any depth never share vertices.
    const RwPipeContext *enclosing = s.current;
    RwPipeContext &context = s.contexts[s.contextDepth];
    // Slots are used again by later pushes, so the old block, counts and clip codes are cleared.
    // The overload that does nothing stands in until another is chosen, which lets the transform
    // call it without a test.
    context = RwPipeContext{};
    context.overload = _rwCamDevNULLFromInst;
    // With the enclosing context at 100 and 24 vertices in it, this one starts at 124. The
    // enclosing numVertices therefore has to be set before the push.
    context.firstVertex =
        enclosing != nullptr ? enclosing->firstVertex + enclosing->numVertices : 0;
    s.current = &context;
    s.contextDepth++;
    pointAtCurrentContext();
    return TRUE;
}

RwBool rwPolyPipePopContext(void) {
    rwPipeState &s = _rwPipeState;
    RWASSERT(_rwPipeState.contextDepth > 0);
    if (s.contextDepth <= 0) {
        return FALSE;
    }
    s.contextDepth--;
    // Push writes only to the new slot, so the enclosing context comes back with its block and
    // counts as they were.
    s.current = s.contextDepth > 0 ? &s.contexts[s.contextDepth - 1] : nullptr;
    pointAtCurrentContext();
    return TRUE;
}

// ---- Growth -----------------------------------------------------------------------

RwBool _rwResizePipe(RwInt32 extra) {
    // The argument counts vertices from the current context's start, not on top of the present
    // capacity: 74 in a context that starts at 100 asks for 174. Growth can move both arrays, so
    // references into them taken before the call must not be used after it.
    rwPipeState &s = _rwPipeState;
    const RwInt32 first = s.current != nullptr ? (RwInt32)s.current->firstVertex : 0;
    if (extra < 0) {
        return FALSE;
    }
    const RwInt32 wanted = first + extra;
    if (wanted <= s.capacity) {
        return TRUE;  // the arrays only grow
    }
    // Each array that could be had replaces the old one at once, so that a
    // failure of the second leaves no pointer into a freed block.
    RwIm2DVertex *dev =
        (RwIm2DVertex *)pipeRealloc(s.devVertexArray, sizeof(RwIm2DVertex) * (size_t)wanted);
    if (dev != nullptr) {
        // Only the new tail is cleared; the vertices already in the array keep their values.
        std::memset(dev + s.capacity, 0, sizeof(RwIm2DVertex) * (size_t)(wanted - s.capacity));
        s.devVertexArray = dev;
    }
    RwPipeVertex *pipe =
        (RwPipeVertex *)pipeRealloc(s.pipeVertexArray, sizeof(RwPipeVertex) * (size_t)wanted);
    if (pipe != nullptr) {
        std::memset(pipe + s.capacity, 0, sizeof(RwPipeVertex) * (size_t)(wanted - s.capacity));
        s.pipeVertexArray = pipe;
    }
    // Comes before the failure test because the first array may have moved even when the second
    // could not grow.
    pointAtCurrentContext();
    if (dev == nullptr || pipe == nullptr) {
        return FALSE;
    }
    // Raised only when both arrays have the new size. After a half failure it still gives the
    // length both are sure to have, and the next call tries both again.
    s.capacity = wanted;
    return TRUE;
}

RwBool initializePipeIndexBuffer(RwPipeIndexBuffer *buffer) {
    RWASSERT(buffer);
    if (buffer == nullptr) {
        return FALSE;
    }
    // A single index is enough to make the pointer valid; the first submitted primitive grows the
    // buffer to a useful size.
    buffer->indices = (RwUInt16 *)pipeAlloc(sizeof(RwUInt16));
    buffer->capacity = buffer->indices != nullptr ? 1 : 0;
    buffer->count = 0;
    return buffer->indices != nullptr;
}

void deinitializePipeIndexBuffer(RwPipeIndexBuffer *buffer) {
    RWASSERT(buffer);
    if (buffer == nullptr) {
        return;
    }
    pipeFree(buffer->indices);
    buffer->indices = nullptr;
    buffer->capacity = 0;
    buffer->count = 0;
}

// Capacity is counted in indices, not bytes, and never shrinks. On failure the buffer keeps its
// old pointer and capacity.
RwBool _rwResizePipeIndexBuffer(RwPipeIndexBuffer *buffer, RwInt32 capacity) {
    RWASSERT(buffer);
    if (buffer == nullptr || capacity < 0) {
        return FALSE;
    }
    if (capacity <= buffer->capacity) {
        return TRUE;
    }
    RwUInt16 *indices =
        (RwUInt16 *)pipeRealloc(buffer->indices, sizeof(RwUInt16) * (size_t)capacity);
    if (indices == nullptr) {
        return FALSE;
    }
    buffer->indices = indices;
    buffer->capacity = capacity;
    return TRUE;
}

RwBool _rwResizeVertexTagTable(RwInt32 numVertices) {
    rwPipeState &s = _rwPipeState;
    if (numVertices < 0) {
        return FALSE;
    }
    // Room for one bit per vertex, rounded up far enough to hold whole 32-bit words: 33 vertices
    // give 64 / 8 = 8 bytes, 100 give 131 / 8 = 16.
    const size_t bytes = ((size_t)numVertices + 31) / 8;
    RwUInt8 *tags = (RwUInt8 *)pipeRealloc(s.vertexTags, bytes > 0 ? bytes : 1);
    if (tags == nullptr) {
        return FALSE;
    }
    // The whole table is cleared on every call, even when the size stays the same, so no tag
    // outlives a resize. The size stored below counts vertices, not bytes.
    std::memset(tags, 0, bytes);
    s.vertexTags = tags;
    s.vertexTagsSize = numVertices;
    return TRUE;
}

// ---- Indexed primitives ----------------------------------------------------------------

void _rwResetIndexedPrim(void) {
    rwPipeState &s = _rwPipeState;
    if (s.current != nullptr) {
        // Clip vertices are numbered from numVertices upwards, so this discards those of the
        // previous primitive. It has to follow the setting of numVertices and come before the
        // first triangle or line is submitted.
        s.current->nextVertex = s.current->numVertices;
    }
    s.triangles.count = 0;
    s.lines.count = 0;
}

RwBool _rwSubmitIndexedTriangle(RwUInt32 a, RwUInt32 b, RwUInt32 c) {
    RwPipeIndexBuffer &buffer = _rwPipeState.triangles;
    // Three indices are written, but room for six is asked for. From the initial capacity of 1 the
    // buffer grows to 66, and it grows again at a count of 63, to 129.
    if (buffer.count + 6 > buffer.capacity &&
        !_rwResizePipeIndexBuffer(&buffer, buffer.count + 66)) {
        return FALSE;  // no room: the triangle is dropped
    }
    // The numbers count from the current context's first vertex, as devVerts does, and have to fit
    // in 16 bits; takeClipVertex keeps to the same limit for the vertices it adds.
    buffer.indices[buffer.count] = (RwUInt16)a;
    buffer.indices[buffer.count + 1] = (RwUInt16)b;
    buffer.indices[buffer.count + 2] = (RwUInt16)c;
    buffer.count += 3;
    return TRUE;
}

RwBool _rwSubmitIndexedLine(RwUInt32 a, RwUInt32 b) {
    RwPipeIndexBuffer &buffer = _rwPipeState.lines;
    // The same scheme with two indices written and room for four asked for: the first growth gives
    // 64, the next comes at a count of 62 and gives 126.
    if (buffer.count + 4 > buffer.capacity &&
        !_rwResizePipeIndexBuffer(&buffer, buffer.count + 64)) {
        return FALSE;
    }
    buffer.indices[buffer.count] = (RwUInt16)a;
    buffer.indices[buffer.count + 1] = (RwUInt16)b;
    buffer.count += 2;
    return TRUE;
}

void _rwDrawIndexedPrim(void) {
    rwPipeState &s = _rwPipeState;
    if (s.current == nullptr) {
        return;
    }
    // Uses nextVertex rather than numVertices so that clip vertices are included: 24 vertices and
    // 3 made by clipping give 27.
    const RwInt32 numVertices = (RwInt32)s.current->nextVertex;
    // An empty list makes no device call. The counts are left standing, so _rwResetIndexedPrim
    // must run before the next primitive or these indices would be drawn again.
    if (s.triangles.count != 0) {
        RwIm2DRenderIndexedPrimitive(rwIMPRIMTRILIST, s.devVerts, numVertices,
                                     s.triangles.indices, s.triangles.count);
    }
    if (s.lines.count != 0) {
        RwIm2DRenderIndexedPrimitive(rwIMPRIMLINELIST, s.devVerts, numVertices, s.lines.indices,
                                     s.lines.count);
    }
}

// ---- Overloads ---------------------------------------------------------------------------

void _rwSetPolygonOverload(RwUInt32 typeCode) { _rwPipeState.setOverload(typeCode); }

void _rwPipeSetOverload(RwUInt32 typeCode) {
    RwPipeContext *context = _rwPipeState.current;
    RWASSERT(context);
    if (context == nullptr) {
        return;
    }
    // Only the UV bit matters here. The choice belongs to the current context and is lost when it
    // is popped, so it has to be made after each push.
    context->overload = (typeCode & rwPIPETYPEUV) != 0 ? _rwCamDevUVFromInst : _rwCamDevNULLFromInst;
}

void _rwCamDevNULLFromInst(repEntry * /*block*/) {}

// The transform calls this once clip codes and clipOr are stored, since both decide which device
// vertices are written. The pipe vertices always receive u and v, because clipping interpolates
// from them even when an end lies outside.
void _rwCamDevUVFromInst(repEntry *block) {
    rwPipeState &s = _rwPipeState;
    RWASSERT(block);
    if (block == nullptr || s.current == nullptr) {
        return;
    }
    const bool someClipped = s.current->clipOr != 0;
    const RwUInt8 *source = block->vertices + rwPIPEUVOFFSET;
    for (RwUInt32 i = 0; i < block->numVertices; i++, source += block->stride) {
        RwReal uv[2];
        std::memcpy(uv, source, sizeof uv);
        RwPipeVertex &vertex = s.pipeVerts[i];
        vertex.u = uv[0];
        vertex.v = uv[1];
        // With clipOr at 0 no vertex was outside and the single codes need not be looked at.
        if (!someClipped || vertex.clipCode == 0) {
            s.devVerts[i].u = uv[0];
            s.devVerts[i].v = uv[1];
        }
    }
}

// ---- Set-up -----------------------------------------------------------------------------

void initGenericPipeForCamera(void *cameraObject) {
    rwPipeState &s = _rwPipeState;
    RwCamera *camera = (RwCamera *)cameraObject;
    RWASSERT(camera);
    if (camera == nullptr) {
        return;
    }
    if (((const RwObject *)camera)->type != rwCAMERA) {
        _rwDebugMessage(rwDEBUGASSERT, RWFILENAME, __LINE__, __func__,
                        "(((const RwObject *)(camera))->type)==(4)");
        return;
    }
    // Has to agree with the projection stored next: the clippers and cullers chosen here work
    // beside the transform and projectClipVertex, which read s.projection.
    s.setClipAndCull(camera->projection);
    s.projection = camera->projection;
    s.zScale = camera->zScale;
    s.zShift = camera->zShift;
    const RwRaster *raster = RwCameraGetRaster(camera);
    // A camera without a raster leaves the previous screen size and offset in place.
    if (raster != nullptr) {
        s.width = (RwReal)raster->width;
        s.height = (RwReal)raster->height;
        s.xOffset = (RwReal)raster->offsetX;
        s.yOffset = (RwReal)raster->offsetY;
    }
    s.nearPlane = camera->nearPlane;
    s.farPlane = camera->farPlane;
    s.nearScreenZ = RwIm2DGetNearScreenZ();
    s.farScreenZ = RwIm2DGetFarScreenZ();

    // Fog runs from the camera's fog distance to its far plane; the colour
    // of each step carries the device's fog table in its alpha.
    s.fogPlane = camera->fogDistance;
    s.fogFarPlane = camera->farPlane;
    // Fog steps per unit of depth. When both distances are equal this divides by zero, but
    // _rwPipeFogIndex then returns 0 or 255 before it reaches the scale.
    s.fogScale = 255.0f / (s.fogFarPlane - s.fogPlane);
    const RwUInt8 *table = nullptr;
    if (!RwRenderStateGet(rwRENDERSTATEFOGTABLE, &table)) {
        // Without a table every step counts as fog 0, which gives an alpha of 255.
        table = nullptr;
    }
    for (RwInt32 i = 0; i < rwPIPEFOGTABLESIZE; i++) {
        const RwUInt32 fog = table != nullptr ? table[i] : 0;
        // The alpha is the inverse of the table's value: 55 becomes 200, stored as 0xC8000000 with
        // the colour channels at 0.
        s.fogColours[i] = (255u - fog) << 24;
    }

    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, word(TRUE));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, word(TRUE));
}

void initGenericPipeForRenderState(RwInt32 state, void *value) {
    // Other states pass through without effect. With gouraud at 0 the clipper makes sure that a
    // clipped primitive keeps the colour of its first input vertex.
    if (state == rwRENDERSTATESHADEMODE) {
        _rwPipeState.gouraud = reinterpret_cast<intptr_t>(value) == rwSHADEMODEGOURAUD ? 1 : 0;
    }
}

RwRenderPipeline *_rwRenderPipelineInitDefaults(RwRenderPipeline *pipeline) {
    RWASSERT(pipeline);
    if (pipeline != nullptr) {
        pipeline->fpTransform = _rwD3DPipeTransform;
    }
    return pipeline;
}

// ---- Module ---------------------------------------------------------------------------------

void *_rwPolyPipeOpen(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    rwPipeState &s = _rwPipeState;
    // Drops whatever the state held without freeing it, so a module opened before must have been
    // closed first. The null pointers it leaves are what the failure paths below rely on.
    s = rwPipeState{};
    s.setClipAndCull = _rwPipeSetClipAndCull;
    s.setOverload = _rwPipeSetOverload;
    s.resetIndexedPrim = _rwResetIndexedPrim;
    s.submitTriangle = _rwSubmitIndexedTriangle;
    s.submitLine = _rwSubmitIndexedLine;
    s.drawIndexedPrim = _rwDrawIndexedPrim;
    s.projection = rwPERSPECTIVE;
    _rwPipeSetClipAndCull(rwPERSPECTIVE);
    s.gouraud = 1;
    if (!initializePipeIndexBuffer(&s.triangles) || !initializePipeIndexBuffer(&s.lines)) {
        // Both are released whichever one failed; a buffer not yet set up has null indices, which
        // pipeFree ignores.
        deinitializePipeIndexBuffer(&s.triangles);
        deinitializePipeIndexBuffer(&s.lines);
        return nullptr;
    }
    // Immediate mode's block and the matrix it points at for a transform
    // with an object matrix.
    s.im3DBlock = (repEntry *)pipeAlloc(sizeof(repEntry));
    // A failed block leaves the matrix null too, so the one test below covers both allocations.
    s.im3DMatrix = s.im3DBlock != nullptr ? (RwMatrix *)pipeAlloc(sizeof(RwMatrix)) : nullptr;
    if (s.im3DMatrix == nullptr) {
        pipeFree(s.im3DBlock);
        s.im3DBlock = nullptr;
        deinitializePipeIndexBuffer(&s.triangles);
        deinitializePipeIndexBuffer(&s.lines);
        return nullptr;
    }
    *s.im3DBlock = repEntry{};
    // Lets the transform step through an array of RwIm3DVertex.
    s.im3DBlock->stride = sizeof(RwIm3DVertex);
    std::memset(s.im3DMatrix, 0, sizeof(RwMatrix));

    // The engine and device learn of the module only after every allocation has succeeded, so a
    // failed open leaves no pointers to it behind.
    rwRenderPipeSetContextFns(rwPolyPipePushContext, rwPolyPipePopContext);
    RwDevice &device = RWSRCGLOBAL(device);
    device.fpIm3DRenderLine = _rwIm3DRenderLine;
    device.fpIm3DRenderTriangle = _rwIm3DRenderTriangle;
    device.fpIm3DRenderPrimitive = _rwIm3DRenderPrimitive;
    device.fpIm3DRenderIndexedPrimitive = _rwIm3DRenderIndexedPrimitive;
    return instance;
}

void *_rwPolyPipeClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    rwPipeState &s = _rwPipeState;
    // The tag table and vertex arrays are allocated on demand and may still be null here, which
    // pipeFree accepts.
    pipeFree(s.vertexTags);
    pipeFree(s.devVertexArray);
    pipeFree(s.pipeVertexArray);
    pipeFree(s.im3DBlock);
    pipeFree(s.im3DMatrix);
    deinitializePipeIndexBuffer(&s.triangles);
    deinitializePipeIndexBuffer(&s.lines);
    s.vertexTags = nullptr;
    s.vertexTagsSize = 0;
    s.devVertexArray = nullptr;
    s.pipeVertexArray = nullptr;
    s.im3DBlock = nullptr;
    s.im3DMatrix = nullptr;
    // Has to be cleared along with the arrays; otherwise _rwResizePipe would report room in arrays
    // that no longer exist.
    s.capacity = 0;
    s.contextDepth = 0;
    s.current = nullptr;
    pointAtCurrentContext();
    RwDevice &device = RWSRCGLOBAL(device);
    device.fpIm3DRenderLine = nullptr;
    device.fpIm3DRenderTriangle = nullptr;
    device.fpIm3DRenderPrimitive = nullptr;
    device.fpIm3DRenderIndexedPrimitive = nullptr;
    return instance;
}

RwInt32 attachGenericPipe(void) {
    // Asks for no space of its own in the engine's data, since everything lives in _rwPipeState;
    // only the open and close functions are registered here.
    return RwEngineRegisterPlugin(0, rwID_POLYPIPEMODULE, _rwPolyPipeOpen, _rwPolyPipeClose);
}

namespace {

// Filled by position, so the entries must stay in the order of the fields of RwCorePipeInterface.
const RwCorePipeInterface corePipeInterface = {attachGenericPipe, initGenericPipeForCamera,
                                               initGenericPipeForRenderState, initGenericIm3DPipe,
                                               nullptr};

}  // namespace

const RwCorePipeInterface *rwGetCorePipeInterface(void) { return &corePipeInterface; }
