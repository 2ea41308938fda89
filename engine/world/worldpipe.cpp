// The world pipeline set-up: each call fetches the world pipelines' table
// anew, so whichever set a program links answers.
#include "rpworldpipe.h"

#include "rwerror.h"

RwInt32 rpWorldPipeAttach(void) {
    RWAPIFUNCTION();
    return rpGetWorldPipeInterface()->attach();
}

void rpPipeSetupAtomPipe(RwRenderPipeline *pipeline) {
    RWAPIFUNCTION();
    rpGetWorldPipeInterface()->setupAtomicPipe(pipeline);
}

void rpPipeSetupSectPipe(RwRenderPipeline *pipeline) {
    RWAPIFUNCTION();
    rpGetWorldPipeInterface()->setupSectorPipe(pipeline);
}

void rpPipeSetupLightApply(RpLight *light) {
    RWAPIFUNCTION();
    rpGetWorldPipeInterface()->setupLightApply(light);
}
