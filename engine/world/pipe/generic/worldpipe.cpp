// The world pipe interface of the generic world pipelines.
#include "rpworldpipegen.h"

RwBool attachWorldPipe(void) { return TRUE; }

namespace {

void fillStages(RwRenderPipeline *pipe) {
    pipe->fpPreLight = _rpPipePreLight;
    pipe->fpApplyLight = reinterpret_cast<RwPipeApplyLightFn>(
        reinterpret_cast<void (*)(void)>(_rpPipeApplyLight));
    pipe->fpPostLight = _rpPipePostLight;
}

void setupAtomicPipe(RwRenderPipeline *pipe) { initGenericAtomPipe(pipe); }
void setupSectorPipe(RwRenderPipeline *pipe) { initGenericSectPipe(pipe); }

const RpWorldPipeInterface genericInterface = {attachWorldPipe, setupAtomicPipe, setupSectorPipe,
                                               initGenericLightApply};

}  // namespace

RwBool initGenericAtomPipe(RwRenderPipeline *pipe) {
    RWASSERT(pipe);
    if (pipe == nullptr) return FALSE;
    fillStages(pipe);
    return TRUE;
}

RwBool initGenericSectPipe(RwRenderPipeline *pipe) {
    RWASSERT(pipe);
    if (pipe == nullptr) return FALSE;
    fillStages(pipe);
    return TRUE;
}

const RpWorldPipeInterface *rpGetWorldPipeInterface(void) { return &genericInterface; }
