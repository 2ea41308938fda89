// Immediate-mode 3D: the module's pipeline, pushed and run by the
// transform and popped by the end, and the render calls that reach the
// polygon pipe's functions in the device record.
#include "rwim3d.h"

#include "rwdevice.h"
#include "rwengine.h"
#include "rwerror.h"
#include "rwim2d.h"

namespace {

// Keeps one render pipeline in the module's block of engine globals and brackets immediate-mode
// drawing with it. RwIm3DTransform pushes a context for that pipeline and executes it on the
// caller's vertices. On success the context stays pushed, so the render calls that follow run
// under it until RwIm3DEnd pops it. Each render call takes its function from the device record,
// refreshes the pipe's shading state and hands its arguments on. A successful transform therefore
// needs one matching RwIm3DEnd, and a failed one needs none.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} immediModule;

#define RWIM3DGLOBAL(field) (RWENGINEGLOBALS(rwIm3DGlobals, immediModule.globalsOffset)->field)

// Tells the polygon pipe whether vertices that clipping creates get
// interpolated colours (smooth shading) or a copy of a vertex colour.
void im3DUpdateShading(void) {
    // The value word is pointer-sized: some states hold addresses.
    void *shadeMode = reinterpret_cast<void *>((intptr_t)rwSHADEMODEGOURAUD);
    // The result of the query is not looked at, so the Gouraud preset reaches the pipe if the
    // device leaves the word unwritten.
    RwRenderStateGet(rwRENDERSTATESHADEMODE, &shadeMode);
    rwGetCorePipeInterface()->initGenericPipeForRenderState(rwRENDERSTATESHADEMODE, shadeMode);
}

}  // namespace

void *_rwIm3DOpen(void *instance, RwInt32 offset, RwInt32 size) {
    // The pipeline pointer is written through this block below, so a block too small for the
    // globals is refused first.
    if (size < rwIM3DGLOBALSSIZE) {
        return nullptr;
    }
    immediModule.globalsOffset = offset;
    rwIm3DGlobals *globals = RWENGINEGLOBALS(rwIm3DGlobals, offset);
    globals->pipeline = RwRenderPipelineCreate();
    if (globals->pipeline == nullptr) {
        return nullptr;
    }
    rwPipeSetupIm3DPipe(globals->pipeline);
    // Counted only once the pipeline exists, because the public calls take a non-zero count as
    // proof that the pipeline can be used.
    immediModule.numInstances++;
    return instance;
}

void *_rwIm3DClose(void *instance, RwInt32 offset, RwInt32 /*size*/) {
    rwIm3DGlobals *globals = RWENGINEGLOBALS(rwIm3DGlobals, offset);
    if (globals->pipeline != nullptr) {
        RwRenderPipelineDestroy(globals->pipeline);
        globals->pipeline = nullptr;
    }
    immediModule.numInstances--;
    return instance;
}

RwRenderPipeline *RwIm3DGetRenderPipeline(void) {
    RWAPIFUNCTION();
    if (immediModule.numInstances == 0) {
        RWERROR(E_RW_PLUGINNOTINIT);
        return nullptr;
    }
    return RWIM3DGLOBAL(pipeline);
}

void *RwIm3DTransform(RwIm3DVertex *vertices, RwInt32 numVertices, RwMatrix *matrix,
                      RwUInt32 flags) {
    RWAPIFUNCTION();
    if (immediModule.numInstances == 0) {
        RWERROR(E_RW_PLUGINNOTINIT);
        return nullptr;
    }
    if (vertices == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    // Indices are 16-bit, so a larger set could not be addressed.
    if (numVertices < 0 || numVertices > rwIM3DMAXVERTICES) {
        RWERROR(E_RW_P2_TOOMANYVERTS);
        return nullptr;
    }
    // The request lists flags before matrix, the reverse of the parameters. It lives on this stack
    // frame, so it is valid only while the pipeline executes.
    RwIm3DTransformRequest request = {vertices, numVertices, flags, matrix};
    if (RwRenderPipelinePushContext(RWIM3DGLOBAL(pipeline)) == nullptr) {
        return nullptr;
    }
    if (RwRenderPipelineExecute(&request) == nullptr) {
        // The context is already pushed here, so a failed run has to pop it. The caller sees null
        // and must not call RwIm3DEnd as well.
        RwRenderPipelinePopContext();
        return nullptr;
    }
    return vertices;
}

RwBool RwIm3DRenderLine(RwInt32 vert1, RwInt32 vert2) {
    RWAPIFUNCTION();
    RwIm3DRenderLineFunction line = RWSRCGLOBAL(device).fpIm3DRenderLine;
    RWASSERT(line != nullptr);
    if (line == nullptr) {
        return FALSE;
    }
    // The shade mode may have changed since the transform or the last draw, so it is read again
    // before each render call.
    im3DUpdateShading();
    return line(vert1, vert2);
}

RwBool RwIm3DRenderTriangle(RwInt32 vert1, RwInt32 vert2, RwInt32 vert3) {
    RWAPIFUNCTION();
    RwIm3DRenderTriangleFunction triangle = RWSRCGLOBAL(device).fpIm3DRenderTriangle;
    RWASSERT(triangle != nullptr);
    if (triangle == nullptr) {
        return FALSE;
    }
    im3DUpdateShading();
    return triangle(vert1, vert2, vert3);
}

RwBool RwIm3DRenderPrimitive(RwInt32 primType) {
    RWAPIFUNCTION();
    RwIm3DRenderPrimitiveFunction primitive = RWSRCGLOBAL(device).fpIm3DRenderPrimitive;
    RWASSERT(primitive != nullptr);
    if (primitive == nullptr) {
        return FALSE;
    }
    im3DUpdateShading();
    return primitive(primType);
}

RwBool RwIm3DRenderIndexedPrimitive(RwInt32 primType, RwUInt16 *indices, RwInt32 numIndices) {
    RWAPIFUNCTION();
    RwIm3DRenderIndexedPrimitiveFunction indexed =
        RWSRCGLOBAL(device).fpIm3DRenderIndexedPrimitive;
    // A null index list is accepted only with a count of 0: null with 0 goes on to the device
    // function, null with 3 returns FALSE.
    const bool indicesOk = numIndices >= 0 && (numIndices == 0 || indices != nullptr);
    RWASSERT(indexed != nullptr);
    RWASSERT(indicesOk);
    if (indexed == nullptr || !indicesOk) {
        return FALSE;
    }
    im3DUpdateShading();
    return indexed(primType, indices, numIndices);
}

RwBool RwIm3DEnd(void) {
    RWAPIFUNCTION();
    return RwRenderPipelinePopContext() != nullptr ? TRUE : FALSE;
}
