// Render pipelines: seven stage functions that turn one object into drawn
// primitives, a stack of current pipelines, and the driver's set-up table
// through which the driver side fills stages and registers its polygon pipe.
#pragma once

#include "rwmem.h"
#include "rwtypes.h"

#define rwID_PIPEMODULE 0x409

// Depth of the pipeline context stack.
#define rwMAXPIPECONTEXT 10

// Stage shapes. The instance stage turns an object into pipe data (null:
// nothing to draw); the later stages receive that data.
typedef void *(*RwPipeInstanceFn)(void *object);
typedef void (*RwPipeStageFn)(void *data);
// Applies the lights to the pipe data; handed to the light stage only.
typedef void (*RwPipeApplyLightFn)(void *data);
typedef void (*RwPipeLightFn)(void *data, RwPipeApplyLightFn applyLight);

typedef struct RwRenderPipeline {
    RwPipeInstanceFn fpInstance;
    RwPipeStageFn fpTransform;
    RwPipeStageFn fpPreLight;
    RwPipeApplyLightFn fpApplyLight;
    RwPipeLightFn fpLight;
    RwPipeStageFn fpPostLight;
    RwPipeStageFn fpRender;
} RwRenderPipeline;

// Opens a context on the pipeline just pushed / closes the innermost one;
// TRUE on success.
typedef RwBool (*RwPipePushContextFn)(RwRenderPipeline *pipeline);
typedef RwBool (*RwPipePopContextFn)(void);

// The pipeline module's globals in the engine instance.
typedef struct rwPipeGlobals {
    RwFreeList *pipelineFreeList;  // pipeline records, 5 a block
    RwPipePushContextFn fpPushContext;
    RwPipePopContextFn fpPopContext;
    RwInt32 pipeDepth;  // entries on the stack
    RwRenderPipeline *pipeStack[rwMAXPIPECONTEXT];
} rwPipeGlobals;

#define rwPIPEGLOBALSSIZE ((RwInt32)sizeof(rwPipeGlobals))

// The driver side's set-up functions, in this order; rwGetCorePipeInterface
// returns the driver's constant table.
typedef struct RwCorePipeInterface {
    // Registers the polygon pipe module with the engine: the registration's
    // result (offset 0 or more, negative on failure).
    RwInt32 (*attachGenericPipe)(void);
    // Prepares the polygon pipe for the camera beginning its update.
    void (*initGenericPipeForCamera)(void *camera);
    // Notes a render-state change that concerns the polygon pipe.
    void (*initGenericPipeForRenderState)(RwInt32 state, void *value);
    // Fills the immediate-mode stages of `pipeline`; FALSE for null.
    RwBool (*initGenericIm3DPipe)(RwRenderPipeline *pipeline);
    void *terminator;  // always null
} RwCorePipeInterface;

// Defined by the driver a program links: its set-up table. Never null.
const RwCorePipeInterface *rwGetCorePipeInterface(void);

// Lets the driver register its polygon pipe module (the table's first
// entry); returns that registration's result. Engine initialisation calls
// it right after registering the pipeline module.
RwInt32 rwPipeAttach(void);

// Engine module open: creates the pipeline free list, installs context
// functions that refuse every push and pop, and empties the stack. Returns
// `instance`, or null when the free list cannot be created. Close destroys
// the free list and returns `instance`.
void *_rwRenderPipelineOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwRenderPipelineClose(void *instance, RwInt32 offset, RwInt32 size);
