// Render pipelines: records from a free list, the stack of current
// pipelines and the hooks into the driver side's polygon pipe.
#include "rwpipeline.h"

#include "rwdevice.h"
#include "rwengine.h"
#include "rwerror.h"

namespace {

// Allocates render pipelines from a free list and runs objects through whichever pipeline is on
// top of a stack. A created pipeline starts with do-nothing stages that the device may replace;
// pushing makes it current, executing passes the instance stage's data through the remaining
// stages, and popping uncovers the one below. The free list, stack and context hooks live in the
// engine globals at an offset recorded on open, so opening must come first, and the
// RwRenderPipeline calls do no work while the instance count is zero. Pushes and pops are also
// refused until rwRenderPipeSetContextFns installs real hooks.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} pipeModule;

#define RWPIPEGLOBAL(field) (RWENGINEGLOBALS(rwPipeGlobals, pipeModule.globalsOffset)->field)

// Pipeline records per free-list block.
const RwInt32 pipelinesPerBlock = 5;

// Until the polygon pipe opens, no context can be opened or closed.
RwBool nullPushContextFunction(RwRenderPipeline * /*pipeline*/) { return FALSE; }
RwBool nullPopContextFunction(void) { return FALSE; }

}  // namespace

// Execute stops after a null instance result, so a pipeline still holding this default runs no
// further stage.
void *_rwPipeNULLInstance(void * /*object*/) { return nullptr; }

void _rwPipeNULLPipeStage(void * /*data*/) {}

void _rwPipeNULLApplyLight(void * /*data*/) {}

// The apply function arrives as an argument and is ignored here; Execute itself never calls it, so
// fpApplyLight takes effect only through a fpLight that uses it.
void _rwPipeNULLLight(void * /*data*/, RwPipeApplyLightFn /*applyLight*/) {}

// The instance is counted only after everything has succeeded, so a failed open leaves
// numInstances as it was and the other calls keep refusing.
void *_rwRenderPipelineOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rwPIPEGLOBALSSIZE) {
        return nullptr;
    }
    pipeModule.globalsOffset = offset;
    rwPipeGlobals *globals = RWENGINEGLOBALS(rwPipeGlobals, offset);
    globals->pipelineFreeList =
        RwFreeListCreate((RwInt32)sizeof(RwRenderPipeline), pipelinesPerBlock);
    if (globals->pipelineFreeList == nullptr) {
        return nullptr;
    }
    globals->fpPushContext = nullPushContextFunction;
    globals->fpPopContext = nullPopContextFunction;
    globals->pipeDepth = 0;
    pipeModule.numInstances++;
    return instance;
}

void *_rwRenderPipelineClose(void *instance, RwInt32 offset, RwInt32 /*size*/) {
    rwPipeGlobals *globals = RWENGINEGLOBALS(rwPipeGlobals, offset);
    if (globals->pipelineFreeList != nullptr) {
        RwFreeListDestroy(globals->pipelineFreeList);
        globals->pipelineFreeList = nullptr;
    }
    pipeModule.numInstances--;
    return instance;
}

// Both hooks must be non-null because push and pop call them without a test.
void rwRenderPipeSetContextFns(RwPipePushContextFn pushContext, RwPipePopContextFn popContext) {
    RWASSERT(pushContext != nullptr);
    RWASSERT(popContext != nullptr);
    RWPIPEGLOBAL(fpPushContext) = pushContext;
    RWPIPEGLOBAL(fpPopContext) = popContext;
}

RwRenderPipeline *RwRenderPipelineCreate(void) {
    RWAPIFUNCTION();
    if (pipeModule.numInstances == 0) {
        RWERROR(E_RW_PLUGINNOTINIT);
        return nullptr;
    }
    RwRenderPipeline *pipeline =
        static_cast<RwRenderPipeline *>(RwFreeListAlloc(RWPIPEGLOBAL(pipelineFreeList)));
    if (pipeline == nullptr) {
        return nullptr;
    }
    // Execute calls the stages without null checks, so each one gets a callable default. This must
    // precede the device request, or the defaults would overwrite what the device installs.
    pipeline->fpInstance = _rwPipeNULLInstance;
    pipeline->fpTransform = _rwPipeNULLPipeStage;
    pipeline->fpPreLight = _rwPipeNULLPipeStage;
    pipeline->fpApplyLight = _rwPipeNULLApplyLight;
    pipeline->fpLight = _rwPipeNULLLight;
    pipeline->fpPostLight = _rwPipeNULLPipeStage;
    pipeline->fpRender = _rwPipeNULLPipeStage;
    if (!_rwDeviceSystemRequest(&RWSRCGLOBAL(device), rwDEVICESYSTEMINITPIPELINE, nullptr,
                                pipeline, 0)) {
        // A record the device refused goes back to the list, since the caller gets no pointer with
        // which to destroy it.
        RwFreeListFree(RWPIPEGLOBAL(pipelineFreeList), pipeline);
        return nullptr;
    }
    return pipeline;
}

RwBool RwRenderPipelineDestroy(RwRenderPipeline *pipeline) {
    RWAPIFUNCTION();
    if (pipeModule.numInstances == 0) {
        RWERROR(E_RW_PLUGINNOTINIT);
        return FALSE;
    }
    if (pipeline == nullptr) {
        RWERROR(E_RW_NULLP);
        return FALSE;
    }
    RwFreeListFree(RWPIPEGLOBAL(pipelineFreeList), pipeline);
    return TRUE;
}

// The stack keeps the pointer, not a copy, so a pipeline has to stay alive for as long as it is
// pushed.
RwRenderPipeline *RwRenderPipelinePushContext(RwRenderPipeline *pipeline) {
    RWAPIFUNCTION();
    if (pipeline == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    if (pipeModule.numInstances == 0) {
        return nullptr;
    }
    rwPipeGlobals *globals = RWENGINEGLOBALS(rwPipeGlobals, pipeModule.globalsOffset);
    // Depth counts used entries: it runs from 0 to rwMAXPIPECONTEXT, and the next free slot is
    // pipeStack[pipeDepth].
    if (globals->pipeDepth >= rwMAXPIPECONTEXT) {
        return nullptr;
    }
    globals->pipeStack[globals->pipeDepth] = pipeline;
    globals->pipeDepth++;
    // The hook runs with the new pipeline already on top, so rwRenderPipelineGetCurrent returns it
    // from inside the hook.
    if (!globals->fpPushContext(pipeline)) {
        // Callers never pop after a refused push, so the entry must not stay.
        globals->pipeDepth--;
        return nullptr;
    }
    return pipeline;
}

// Returns the object even when the instance stage yields nothing; null means that no pipeline was
// current, the object was null or the module was not open.
void *RwRenderPipelineExecute(void *object) {
    RWAPIFUNCTION();
    if (pipeModule.numInstances == 0) {
        RWERROR(E_RW_PLUGINNOTINIT);
        return nullptr;
    }
    rwPipeGlobals *globals = RWENGINEGLOBALS(rwPipeGlobals, pipeModule.globalsOffset);
    if (globals->pipeDepth < 1 || globals->pipeDepth > rwMAXPIPECONTEXT) {
        return nullptr;
    }
    if (object == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    const RwRenderPipeline *pipeline = globals->pipeStack[globals->pipeDepth - 1];
    void *data = pipeline->fpInstance(object);
    if (data != nullptr) {
        // The stages share one data pointer and run in this fixed order, each seeing what earlier
        // ones left in it.
        pipeline->fpTransform(data);
        pipeline->fpPreLight(data);
        pipeline->fpLight(data, pipeline->fpApplyLight);
        pipeline->fpPostLight(data);
        pipeline->fpRender(data);
    }
    return object;
}

RwRenderPipeline *RwRenderPipelinePopContext(void) {
    RWAPIFUNCTION();
    if (pipeModule.numInstances == 0) {
        return nullptr;
    }
    rwPipeGlobals *globals = RWENGINEGLOBALS(rwPipeGlobals, pipeModule.globalsOffset);
    if (globals->pipeDepth < 1) {
        return nullptr;
    }
    // The hook is asked before the depth changes, so a refused pop leaves the same pipeline
    // current.
    if (!globals->fpPopContext()) {
        return nullptr;
    }
    globals->pipeDepth--;
    // After the decrement the depth indexes the entry just removed. With two pushed, depth goes
    // from 2 to 1 and pipeStack[1] is returned, while pipeStack[0] becomes current.
    return globals->pipeStack[globals->pipeDepth];
}

RwRenderPipeline *rwRenderPipelineGetCurrent(void) {
    if (pipeModule.numInstances == 0) {
        return nullptr;
    }
    rwPipeGlobals *globals = RWENGINEGLOBALS(rwPipeGlobals, pipeModule.globalsOffset);
    return globals->pipeDepth > 0 ? globals->pipeStack[globals->pipeDepth - 1] : nullptr;
}

RwInt32 rwPipeAttach(void) { return rwGetCorePipeInterface()->attachGenericPipe(); }

void rwPipeInitForCamera(RwCamera *camera) {
    rwGetCorePipeInterface()->initGenericPipeForCamera(camera);
}

// The result is a fixed TRUE; the setup itself is left to the core interface.
RwBool rwPipeSetupIm3DPipe(RwRenderPipeline *pipeline) {
    rwGetCorePipeInterface()->initGenericIm3DPipe(pipeline);
    return TRUE;
}
