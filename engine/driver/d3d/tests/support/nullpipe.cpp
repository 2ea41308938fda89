/*
 * Answers the engine's polygon pipe entry points with callbacks that touch nothing and an
 * initialiser that hands each pipeline back unchanged, while two file-level variables hold what
 * the tests read back.
 */
#include "nullpipe.h"

#include "d3ddrv.h"

namespace {

// Module id of the polygon pipe.
const RwInt32 pipeModuleID = 0x40E;

long initCalls = 0;
RwRenderPipeline *lastPipeline = nullptr;

void *openPipe(void *instance, RwInt32, RwInt32) { return instance; }
void *closePipe(void *instance, RwInt32, RwInt32) { return instance; }

// Size 0 asks for no room in the engine instance, so the module takes part only through its open
// and close callbacks.
RwInt32 attachPipe(void) { return RwEngineRegisterPlugin(0, pipeModuleID, openPipe, closePipe); }
void initForCamera(void *) {}
void initForRenderState(RwInt32, void *) {}
RwBool initIm3DPipe(RwRenderPipeline *pipeline) { return pipeline != nullptr; }

const RwCorePipeInterface nullPipeInterface = {attachPipe, initForCamera, initForRenderState,
                                               initIm3DPipe, nullptr};

}  // namespace

const RwCorePipeInterface *rwGetCorePipeInterface(void) { return &nullPipeInterface; }

RwRenderPipeline *_rwRenderPipelineInitDefaults(RwRenderPipeline *pipeline) {
    ++initCalls;
    lastPipeline = pipeline;
    return pipeline;
}

namespace kztest {

long NullPipeInitCalls() { return initCalls; }
RwRenderPipeline *NullPipeLastPipeline() { return lastPipeline; }

}  // namespace kztest
