// The world stream module.
#include "rpworldstream.h"

namespace {

// Process-wide: where the module's globals sit and how many instances have
// it open.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} binWorldModule = {-1, 0};

}  // namespace

void *_rpBinaryWorldOpen(void *instance, RwInt32 offset, RwInt32) {
    binWorldModule.globalsOffset = offset;
    binWorldModule.numInstances++;
    return instance;
}

void *_rpBinaryWorldClose(void *instance, RwInt32, RwInt32) {
    binWorldModule.numInstances--;
    return instance;
}

RwInt32 _rpBinaryWorldGetNumInstances(void) { return binWorldModule.numInstances; }
