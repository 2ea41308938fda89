// The world pipelines of kzcontent-make: the tool only writes files, so its
// pipelines set up stages that are never run.
#include "rpworld.h"

namespace {

RwBool attachPipes(void) { return TRUE; }
void setupNoPipe(RwRenderPipeline *) {}
void setupNoLight(RpLight *) {}
const RpWorldPipeInterface contentPipes = {attachPipes, setupNoPipe, setupNoPipe, setupNoLight};

}  // namespace

const RpWorldPipeInterface *rpGetWorldPipeInterface(void) { return &contentPipes; }
