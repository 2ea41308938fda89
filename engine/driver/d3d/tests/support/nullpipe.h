// A polygon pipe that does nothing, for the driver's test programs: the
// engine module registers and opens, and the pipeline initialiser leaves
// every pipeline as created, counting its calls.
#pragma once

#include "rwcore.h"

namespace kztest {

// Calls of the pipeline initialiser since the program started, and the
// pipeline it was last given.
long NullPipeInitCalls();
RwRenderPipeline *NullPipeLastPipeline();

}  // namespace kztest
