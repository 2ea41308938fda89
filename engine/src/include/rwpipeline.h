// Render pipelines: the fixed sequence of seven stage functions through
// which one object (an atomic, a world sector, a batch of immediate-mode 3D
// vertices) becomes drawn primitives, the stack of current pipelines and
// the hooks through which the driver side's polygon pipe joins the engine.
#pragma once

#include "rwmem.h"
#include "rwtypes.h"

#define rwID_PIPEMODULE 0x409
// The driver side's polygon pipe module, which registers itself through
// the first entry of its set-up table.
#define rwID_POLYPIPEMODULE 0x40E

typedef struct RwCamera RwCamera;
typedef struct RwRenderPipeline RwRenderPipeline;

// Instance stage: (object) -> pipe data for the later stages, or null when
// there is nothing to draw (the later stages are then skipped).
typedef void *(*RwPipeInstanceFn)(void *object);
// Transform, pre-light, post-light and render stages: (pipe data).
typedef void (*RwPipeStageFn)(void *data);
// Applies lights to the pipe data. Never called by the core: handed to the
// light stage, which calls it in the shape its pipeline's set-up agreed.
typedef void (*RwPipeApplyLightFn)(void *data);
// Light stage: (pipe data, the pipeline's apply-light function).
typedef void (*RwPipeLightFn)(void *data, RwPipeApplyLightFn applyLight);

struct RwRenderPipeline {
    RwPipeInstanceFn fpInstance;
    RwPipeStageFn fpTransform;
    RwPipeStageFn fpPreLight;
    RwPipeApplyLightFn fpApplyLight;
    RwPipeLightFn fpLight;
    RwPipeStageFn fpPostLight;
    RwPipeStageFn fpRender;
};

// Context functions of the driver side's polygon pipe: push opens a
// context for `pipeline`, pop closes the innermost one; TRUE on success.
typedef RwBool (*RwPipePushContextFn)(RwRenderPipeline *pipeline);
typedef RwBool (*RwPipePopContextFn)(void);

// Depth of the pipeline stack.
#define rwMAXPIPECONTEXT 10

// The pipeline module's globals in the engine instance.
typedef struct rwPipeGlobals {
    RwFreeList *pipelineFreeList;
    RwPipePushContextFn fpPushContext;
    RwPipePopContextFn fpPopContext;
    RwInt32 pipeDepth;  // entries on the stack
    RwRenderPipeline *pipeStack[rwMAXPIPECONTEXT];  // entry pipeDepth - 1 is current
} rwPipeGlobals;

static_assert(!rwPOINTER32 || sizeof(rwPipeGlobals) == 56, "pipeline globals are 56 bytes");

#define rwPIPEGLOBALSSIZE ((RwInt32)sizeof(rwPipeGlobals))

// The driver side's set-up table (rwGetCorePipeInterface), entries in this
// order and closed by a null entry.
typedef struct RwCorePipeInterface {
    // Registers the polygon pipe module with the engine: its offset, or a
    // negative value on failure.
    RwInt32 (*attachGenericPipe)(void);
    // Prepares the polygon pipe for the camera (an RwCamera) that begins its
    // update.
    void (*initGenericPipeForCamera)(void *camera);
    // Notes a render-state change that concerns the polygon pipe (the shade
    // mode, which immediate-mode 3D passes on before it draws).
    void (*initGenericPipeForRenderState)(RwInt32 state, void *value);
    // Fills the immediate-mode 3D stages of `pipeline`; FALSE for null.
    RwBool (*initGenericIm3DPipe)(RwRenderPipeline *pipeline);
    void *terminator;  // always null
} RwCorePipeInterface;

// Supplied by the driver side: its constant set-up table. Never null.
const RwCorePipeInterface *rwGetCorePipeInterface(void);

// Supplied by the driver side's polygon pipe, called by the driver for
// every new pipeline (device request 9): fills the stages the pipe provides
// (the transform) and leaves the others. Returns `pipeline`.
RwRenderPipeline *_rwRenderPipelineInitDefaults(RwRenderPipeline *pipeline);

// ---- Module ---------------------------------------------------------------

// Engine module open (id 0x409): creates the pipeline free list, installs
// context functions that refuse every push and pop, and empties the stack.
// Returns `instance`; null when the free list cannot be made or `size` is
// too small.
void *_rwRenderPipelineOpen(void *instance, RwInt32 offset, RwInt32 size);

// Engine module close: destroys the free list; returns `instance`.
void *_rwRenderPipelineClose(void *instance, RwInt32 offset, RwInt32 size);

// Installs the polygon pipe's context functions (both non-null).
void rwRenderPipeSetContextFns(RwPipePushContextFn pushContext, RwPipePopContextFn popContext);

// ---- Pipelines --------------------------------------------------------------

// New pipeline with do-nothing stages, then handed to the driver (device
// request 9), which fills the stages it provides. Null with
// E_RW_PLUGINNOTINIT, when the free list is exhausted, or when the driver
// refuses (E_RW_SYSTEMREQUEST; the record goes back to the free list).
RwRenderPipeline *RwRenderPipelineCreate(void);

// Returns the pipeline to the free list. FALSE with E_RW_PLUGINNOTINIT or
// E_RW_NULLP.
RwBool RwRenderPipelineDestroy(RwRenderPipeline *pipeline);

// Makes `pipeline` current and opens its context in the polygon pipe.
// Returns the pipeline; null with E_RW_NULLP, when ten pipelines are on the
// stack, or when the polygon pipe refuses the context; a refused push
// leaves the stack as it was.
RwRenderPipeline *RwRenderPipelinePushContext(RwRenderPipeline *pipeline);

// Runs the current pipeline on `object`: the instance stage, and when that
// yields pipe data the transform, pre-light, light, post-light and render
// stages. Returns `object` (also when nothing was drawn); null with
// E_RW_PLUGINNOTINIT, with no pipeline on the stack, or with E_RW_NULLP.
void *RwRenderPipelineExecute(void *object);

// Closes the innermost context and takes its pipeline off the stack.
// Returns that pipeline; null when the stack is empty or the polygon pipe
// refuses (the stack is then left as it was).
RwRenderPipeline *RwRenderPipelinePopContext(void);

// The current pipeline, or null when the stack is empty.
RwRenderPipeline *rwRenderPipelineGetCurrent(void);

// The do-nothing stages every new pipeline starts with.
void *_rwPipeNULLInstance(void *object);
void _rwPipeNULLPipeStage(void *data);
void _rwPipeNULLApplyLight(void *data);
void _rwPipeNULLLight(void *data, RwPipeApplyLightFn applyLight);

// ---- Driver-side hooks ------------------------------------------------------

// Lets the polygon pipe register its engine module; its result (an offset,
// negative on failure).
RwInt32 rwPipeAttach(void);

// Prepares the polygon pipe for `camera`, which begins its update.
void rwPipeInitForCamera(RwCamera *camera);

// Lets the polygon pipe fill the immediate-mode 3D stages; TRUE.
RwBool rwPipeSetupIm3DPipe(RwRenderPipeline *pipeline);
