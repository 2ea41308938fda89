// The pipelines of kzcontent-make: the tool only writes files, so its
// polygon pipe and world pipelines set up stages that are never run.
#include "rpworld.h"

namespace {

RwInt32 attachPolyPipe(void) { return 0; }
void setupNoCamera(void *) {}
void setupNoRenderState(RwInt32, void *) {}
RwBool setupNoIm3D(RwRenderPipeline *pipeline) { return pipeline != nullptr; }
const RwCorePipeInterface contentCorePipes = {attachPolyPipe, setupNoCamera, setupNoRenderState,
                                              setupNoIm3D, nullptr};

RwBool attachPipes(void) { return TRUE; }
void setupNoPipe(RwRenderPipeline *) {}
void setupNoLight(RpLight *) {}
const RpWorldPipeInterface contentPipes = {attachPipes, setupNoPipe, setupNoPipe, setupNoLight, nullptr};

}  // namespace

const RwCorePipeInterface *rwGetCorePipeInterface(void) { return &contentCorePipes; }

RwRenderPipeline *_rwRenderPipelineInitDefaults(RwRenderPipeline *pipeline) { return pipeline; }

const RpWorldPipeInterface *rpGetWorldPipeInterface(void) { return &contentPipes; }
