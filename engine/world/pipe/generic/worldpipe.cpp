// The world pipe interface of the generic world pipelines.
#include "rpworldpipegen.h"

// Provides the table through which the world code sets up its render pipelines with the generic
// stages. Atomic and sector set-ups differ only in the instance stage; the other stages come from
// one shared helper.
RwBool attachWorldPipe(void) { return TRUE; }

namespace {

void fillStages(RwRenderPipeline *pipe, RwPipeInstanceFn instance) {
    // Done on every set-up, before any stage is stored, so the layouts exist by the time a pipe
    // filled here can run. The transform and light stages are not written and keep what the pipe
    // already held.
    _rpPipeBuildVertexLayouts();
    pipe->fpInstance = instance;
    pipe->fpPreLight = _rpPipePreLight;
    pipe->fpApplyLight = reinterpret_cast<RwPipeApplyLightFn>(
        reinterpret_cast<void (*)(void)>(_rpPipeApplyLight));
    pipe->fpPostLight = _rpPipePostLight;
    pipe->fpRender = _rpPipeRender;
}

void setupAtomicPipe(RwRenderPipeline *pipe) { initGenericAtomPipe(pipe); }
void setupSectorPipe(RwRenderPipeline *pipe) { initGenericSectPipe(pipe); }

const RpWorldPipeInterface genericInterface = {attachWorldPipe, setupAtomicPipe, setupSectorPipe,
                                               initGenericLightApply, nullptr};

}  // namespace

RwBool initGenericAtomPipe(RwRenderPipeline *pipe) {
    RWASSERT(pipe);
    if (pipe == nullptr) return FALSE;
    fillStages(pipe, _rpAtomicInstance);
    return TRUE;
}

RwBool initGenericSectPipe(RwRenderPipeline *pipe) {
    RWASSERT(pipe);
    if (pipe == nullptr) return FALSE;
    fillStages(pipe, _rpWorldSectorInstance);
    return TRUE;
}

const RpWorldPipeInterface *rpGetWorldPipeInterface(void) { return &genericInterface; }
