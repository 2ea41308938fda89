// Immediate-mode 2D and render states: each call goes to the function the
// driver placed in the engine instance's copy of the device record.
#include "rwim2d.h"

#include "rwdevice.h"
#include "rwengine.h"
#include "rwerror.h"

namespace {

// A vertex number the device may index with.
bool im2DVertexOk(RwInt32 vert, RwInt32 numVertices) { return vert >= 0 && vert < numVertices; }

// An array of `count` elements: present unless empty.
bool im2DArrayOk(const void *array, RwInt32 count) {
    // A count of zero passes even with a null array, while a negative count fails whatever the
    // pointer is.
    return count >= 0 && (count == 0 || array != nullptr);
}

}  // namespace

RwReal RwIm2DGetNearScreenZ(void) {
    RWAPIFUNCTION();
    return RWSRCGLOBAL(device).zBufferNear;
}

RwReal RwIm2DGetFarScreenZ(void) {
    RWAPIFUNCTION();
    return RWSRCGLOBAL(device).zBufferFar;
}

// Needs a current camera: without one the call records E_RW_NOCAMERA and returns FALSE before the
// driver is reached.
RwBool RwRenderStateSet(RwInt32 state, void *value) {
    RWAPIFUNCTION();
    if (RWSRCGLOBAL(curCamera) == nullptr) {
        RWERROR(E_RW_NOCAMERA);
        return FALSE;
    }
    RwRenderStateSetFunction set = RWSRCGLOBAL(device).fpRenderStateSet;
    RWASSERT(set != nullptr);
    // Tested again apart from the assertion, so an empty driver slot gives FALSE instead of a call
    // through a null pointer.
    return set != nullptr ? set(state, value) : FALSE;
}

// Unlike setting a state, reading one does not require a current camera; the result is whatever
// the driver's function returns.
RwBool RwRenderStateGet(RwInt32 state, void *value) {
    RWAPIFUNCTION();
    RwRenderStateGetFunction get = RWSRCGLOBAL(device).fpRenderStateGet;
    RWASSERT(get != nullptr);
    return get != nullptr ? get(state, value) : FALSE;
}

RwBool RwIm2DRenderLine(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1,
                        RwInt32 vert2) {
    RWAPIFUNCTION();
    RwIm2DRenderLineFunction line = RWSRCGLOBAL(device).fpIm2DRenderLine;
    // Both ends must lie inside the array: with numVertices 4, numbers 0 to 3 pass and 4 or -1
    // fails. Equal ends are not rejected here.
    const bool verticesOk = vertices != nullptr && im2DVertexOk(vert1, numVertices) &&
                            im2DVertexOk(vert2, numVertices);
    RWASSERT(line != nullptr);
    RWASSERT(verticesOk);
    if (line == nullptr || !verticesOk) {
        return FALSE;
    }
    return line(vertices, numVertices, vert1, vert2);
}

RwBool RwIm2DRenderTriangle(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1,
                            RwInt32 vert2, RwInt32 vert3) {
    RWAPIFUNCTION();
    RwIm2DRenderTriangleFunction triangle = RWSRCGLOBAL(device).fpIm2DRenderTriangle;
    // Repeated corners pass, since each number is only checked against the range.
    const bool verticesOk = vertices != nullptr && im2DVertexOk(vert1, numVertices) &&
                            im2DVertexOk(vert2, numVertices) && im2DVertexOk(vert3, numVertices);
    RWASSERT(triangle != nullptr);
    RWASSERT(verticesOk);
    if (triangle == nullptr || !verticesOk) {
        return FALSE;
    }
    return triangle(vertices, numVertices, vert1, vert2, vert3);
}

RwBool RwIm2DRenderPrimitive(RwInt32 primType, RwIm2DVertex *vertices, RwInt32 numVertices) {
    RWAPIFUNCTION();
    RwIm2DRenderPrimitiveFunction primitive = RWSRCGLOBAL(device).fpIm2DRenderPrimitive;
    // An empty primitive counts as valid and still goes to the driver, possibly with a null array;
    // primType is handed on unchecked.
    const bool verticesOk = im2DArrayOk(vertices, numVertices);
    RWASSERT(primitive != nullptr);
    RWASSERT(verticesOk);
    if (primitive == nullptr || !verticesOk) {
        return FALSE;
    }
    return primitive(primType, vertices, numVertices);
}

RwBool RwIm2DRenderIndexedPrimitive(RwInt32 primType, RwIm2DVertex *vertices,
                                    RwInt32 numVertices, RwUInt16 *indices, RwInt32 numIndices) {
    RWAPIFUNCTION();
    RwIm2DRenderIndexedPrimitiveFunction indexed =
        RWSRCGLOBAL(device).fpIm2DRenderIndexedPrimitive;
    // The arrays are checked first because the loop below runs only while this holds, so it cannot
    // read through null indices.
    bool indicesOk = im2DArrayOk(vertices, numVertices) && im2DArrayOk(indices, numIndices);
    for (RwInt32 i = 0; indicesOk && i < numIndices; i++) {
        // Indices are unsigned, so only the upper bound needs a test. With numVertices 3, the
        // indices 0, 1, 3 fail at the last one, and with no vertices the first index already
        // fails.
        indicesOk = indices[i] < numVertices;
    }
    RWASSERT(indexed != nullptr);
    RWASSERT(indicesOk);
    if (indexed == nullptr || !indicesOk) {
        return FALSE;
    }
    return indexed(primType, vertices, numVertices, indices, numIndices);
}
