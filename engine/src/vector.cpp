#include "rwvector.h"

#include "rwengine.h"

namespace {

// Process-wide: where this module's globals sit and how many instances
// have it open.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} moduleVector;

}  // namespace

void *_rwVectorOpen(void *instance, RwInt32 offset, RwInt32 /*size*/) {
    moduleVector.globalsOffset = offset;
    moduleVector.numInstances++;
    return instance;
}

void *_rwVectorClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    moduleVector.numInstances--;
    return instance;
}
