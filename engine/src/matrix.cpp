#include "rwmatrix.h"

#include "rwengine.h"

namespace {

// Process-wide: where this module's globals sit and how many instances
// have it open.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} moduleMatrix;

}  // namespace

void *_rwMatrixOpen(void *instance, RwInt32 offset, RwInt32 /*size*/) {
    moduleMatrix.globalsOffset = offset;
    moduleMatrix.numInstances++;
    return instance;
}

void *_rwMatrixClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    moduleMatrix.numInstances--;
    return instance;
}
