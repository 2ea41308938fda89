// The render pipeline module: its globals in the engine instance, open and
// close, and the attachment of the driver's polygon pipe.
#include "rwpipeline.h"

#include "rwengine.h"

namespace {

// Process-wide: where the module's globals sit and how many instances
// have it open.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} pipeModule = {-1, 0};

// Context functions until the driver's polygon pipe installs its own.
RwBool nullPushContextFunction(RwRenderPipeline * /*pipeline*/) { return FALSE; }
RwBool nullPopContextFunction(void) { return FALSE; }

}  // namespace

void *_rwRenderPipelineOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rwPIPEGLOBALSSIZE) return nullptr;
    pipeModule.globalsOffset = offset;
    rwPipeGlobals *globals = RWENGINEGLOBALS(rwPipeGlobals, offset);
    globals->pipelineFreeList = RwFreeListCreate((RwInt32)sizeof(RwRenderPipeline), 5);
    if (globals->pipelineFreeList == nullptr) return nullptr;
    globals->fpPushContext = nullPushContextFunction;
    globals->fpPopContext = nullPopContextFunction;
    pipeModule.numInstances++;
    globals->pipeDepth = 0;
    return instance;
}

void *_rwRenderPipelineClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    rwPipeGlobals *globals = RWENGINEGLOBALS(rwPipeGlobals, pipeModule.globalsOffset);
    if (globals->pipelineFreeList != nullptr) {
        RwFreeListDestroy(globals->pipelineFreeList);
        globals->pipelineFreeList = nullptr;
    }
    pipeModule.numInstances--;
    return instance;
}

RwInt32 rwPipeAttach(void) { return rwGetCorePipeInterface()->attachGenericPipe(); }
