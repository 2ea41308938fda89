// The recording polygon pipe: contexts that nest up to rwMAXPIPECONTEXT
// deep, an immediate-mode 3D instance stage that takes the transform
// request without touching the vertices, and render calls that check what
// they are asked to draw and log it in the memory driver in place of
// drawing.
#include "rwpiperec.h"

#include "rwdrvmemrec.h"
#include "rwengine.h"
#include "rwim2d.h"
#include "rwim3d.h"

namespace {

// One context per pushed pipeline: its vertices follow the enclosing
// context's.
struct PipeContext {
    RwRenderPipeline *pipeline;
    RwInt32 firstVertex;
    RwInt32 numVertices;  // transformed by the last instancing
};

struct {
    RwInt32 depth;
    PipeContext contexts[rwMAXPIPECONTEXT];
    RwBool gouraud;  // clip vertices would get interpolated colours
    RwMemDriverTransform lastTransform;
    // The caller's vertices of the last transform, in use until its end;
    // the driver's log copies them for the primitives it keeps.
    const RwIm3DVertex *lastVertices;
    RwMatrix lastMatrix;
} polyPipe;

PipeContext *currentContext(void) {
    return polyPipe.depth > 0 ? &polyPipe.contexts[polyPipe.depth - 1] : nullptr;
}

RwBool polyPipePushContext(RwRenderPipeline *pipeline) {
    if (pipeline == nullptr || polyPipe.depth >= rwMAXPIPECONTEXT) {
        return FALSE;
    }
    const PipeContext *enclosing = currentContext();
    PipeContext &context = polyPipe.contexts[polyPipe.depth];
    context.pipeline = pipeline;
    context.firstVertex =
        enclosing != nullptr ? enclosing->firstVertex + enclosing->numVertices : 0;
    context.numVertices = 0;
    polyPipe.depth++;
    return TRUE;
}

RwBool polyPipePopContext(void) {
    if (polyPipe.depth <= 0) {
        return FALSE;
    }
    polyPipe.depth--;
    return TRUE;
}

// Instance stage of the immediate-mode pipeline: takes the transform
// request into the current context. The vertices are not copied; the
// render calls only check and record what they are asked to draw.
void *im3DInstance(void *object) {
    const RwIm3DTransformRequest *request = (const RwIm3DTransformRequest *)object;
    PipeContext *context = currentContext();
    if (request == nullptr || context == nullptr) {
        return nullptr;
    }
    context->numVertices = request->numVertices;
    polyPipe.lastTransform.numVertices = request->numVertices;
    polyPipe.lastTransform.flags = request->flags;
    polyPipe.lastTransform.matrix = request->matrix;
    polyPipe.lastTransform.camera = (RwCamera *)RWSRCGLOBAL(curCamera);
    polyPipe.lastTransform.count++;
    polyPipe.lastVertices = request->vertices;
    if (request->matrix != nullptr) {
        polyPipe.lastMatrix = *request->matrix;
    }
    return context;
}

RwInt32 transformedVertices(void) {
    const PipeContext *context = currentContext();
    return context != nullptr ? context->numVertices : 0;
}

bool vertexOk(RwInt32 vert, RwInt32 numVertices) { return vert >= 0 && vert < numVertices; }

// Vertices a primitive needs at the least: fewer draw nothing.
RwInt32 minimumVertices(RwInt32 primType) {
    return primType == rwIMPRIMLINELIST || primType == rwIMPRIMPOLYLINE ? 2 : 3;
}

void record(RwInt32 call, RwInt32 primType, RwInt32 numVertices, const RwUInt16 *indices,
            RwInt32 numIndices, RwInt32 v0, RwInt32 v1, RwInt32 v2) {
    const RwMemDriverPrimitive primitive = {
        3, call, primType, numVertices, numIndices, {v0, v1, v2}, polyPipe.gouraud};
    RwMemDriverPrimitiveData drawnFrom = {};
    drawnFrom.vertices3D = polyPipe.lastVertices;
    drawnFrom.numVertices = polyPipe.lastTransform.numVertices;
    drawnFrom.indices = indices;
    drawnFrom.numIndices = numIndices;
    drawnFrom.hasMatrix = polyPipe.lastTransform.matrix != nullptr;
    drawnFrom.matrix = polyPipe.lastMatrix;
    drawnFrom.flags = polyPipe.lastTransform.flags;
    _rwMemDriverRecordPrimitiveData(&primitive, &drawnFrom);
}

RwBool im3DLine(RwInt32 v1, RwInt32 v2) {
    const RwInt32 count = transformedVertices();
    if (!vertexOk(v1, count) || !vertexOk(v2, count)) {
        return FALSE;
    }
    record(rwMEMDRIVERLINE, 0, count, nullptr, 0, v1, v2, -1);
    return TRUE;
}

RwBool im3DTriangle(RwInt32 v1, RwInt32 v2, RwInt32 v3) {
    const RwInt32 count = transformedVertices();
    if (!vertexOk(v1, count) || !vertexOk(v2, count) || !vertexOk(v3, count)) {
        return FALSE;
    }
    record(rwMEMDRIVERTRIANGLE, 0, count, nullptr, 0, v1, v2, v3);
    return TRUE;
}

RwBool im3DPrimitive(RwInt32 primType) {
    if (!_rwMemDriverPrimTypeOk(primType)) {
        return FALSE;
    }
    const RwInt32 count = transformedVertices();
    if (count >= minimumVertices(primType)) {
        record(rwMEMDRIVERPRIMITIVE, primType, count, nullptr, 0, -1, -1, -1);
    }
    return TRUE;
}

RwBool im3DIndexedPrimitive(RwInt32 primType, RwUInt16 *indices, RwInt32 numIndices) {
    const RwInt32 count = transformedVertices();
    if (!_rwMemDriverPrimTypeOk(primType) || !_rwMemDriverIndicesOk(indices, numIndices, count)) {
        return FALSE;
    }
    record(rwMEMDRIVERINDEXED, primType, count, indices, numIndices,
           numIndices > 0 ? indices[0] : -1, -1, -1);
    return TRUE;
}

void *polyPipeOpen(void *instance, RwInt32, RwInt32) {
    polyPipe.depth = 0;
    polyPipe.gouraud = TRUE;
    polyPipe.lastTransform = RwMemDriverTransform{};
    polyPipe.lastVertices = nullptr;
    rwRenderPipeSetContextFns(polyPipePushContext, polyPipePopContext);
    RwDevice &device = RWSRCGLOBAL(device);
    device.fpIm3DRenderLine = im3DLine;
    device.fpIm3DRenderTriangle = im3DTriangle;
    device.fpIm3DRenderPrimitive = im3DPrimitive;
    device.fpIm3DRenderIndexedPrimitive = im3DIndexedPrimitive;
    return instance;
}

void *polyPipeClose(void *instance, RwInt32, RwInt32) {
    polyPipe.depth = 0;
    RwDevice &device = RWSRCGLOBAL(device);
    device.fpIm3DRenderLine = nullptr;
    device.fpIm3DRenderTriangle = nullptr;
    device.fpIm3DRenderPrimitive = nullptr;
    device.fpIm3DRenderIndexedPrimitive = nullptr;
    return instance;
}

RwInt32 attachPolyPipe(void) {
    return RwEngineRegisterPlugin(0, rwID_POLYPIPEMODULE, polyPipeOpen, polyPipeClose);
}

void initPolyPipeForCamera(void *camera) {
    (void)camera;
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void *>((intptr_t)TRUE));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void *>((intptr_t)TRUE));
}

void initPolyPipeForRenderState(RwInt32 state, void *value) {
    if (state == rwRENDERSTATESHADEMODE) {
        polyPipe.gouraud = (RwInt32)reinterpret_cast<intptr_t>(value) == rwSHADEMODEGOURAUD;
    }
}

RwBool initPolyPipeIm3D(RwRenderPipeline *pipeline) {
    if (pipeline == nullptr) {
        return FALSE;
    }
    pipeline->fpInstance = im3DInstance;
    return TRUE;
}

const RwCorePipeInterface recordingPipeInterface = {attachPolyPipe, initPolyPipeForCamera,
                                                    initPolyPipeForRenderState, initPolyPipeIm3D,
                                                    nullptr};

}  // namespace

const RwCorePipeInterface *rwGetCorePipeInterface(void) { return &recordingPipeInterface; }

// The recording pipe transforms nothing: pipelines keep the stages they
// were created with.
RwRenderPipeline *_rwRenderPipelineInitDefaults(RwRenderPipeline *pipeline) { return pipeline; }

RwInt32 _rwMemDriverGetPipeDepth(void) { return polyPipe.depth; }

const RwMemDriverTransform *_rwMemDriverGetLastTransform(void) { return &polyPipe.lastTransform; }
