#include "rwcolour.h"

#include "rwengine.h"

namespace {

// Process-wide: where this module's globals sit and how many instances
// have it open.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} moduleColor;

}  // namespace

void *_rwColorOpen(void *instance, RwInt32 offset, RwInt32 /*size*/) {
    moduleColor.globalsOffset = offset;
    moduleColor.numInstances++;
    return instance;
}

void *_rwColorClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    moduleColor.numInstances--;
    return instance;
}
