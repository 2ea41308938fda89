#include "rwframe.h"

#include "rwengine.h"

namespace {

// Process-wide: where this module's globals sit and how many instances
// have it open.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} moduleFrame;

}  // namespace

void *_rwFrameOpen(void *instance, RwInt32 offset, RwInt32 /*size*/) {
    moduleFrame.globalsOffset = offset;
    moduleFrame.numInstances++;
    return instance;
}

void *_rwFrameClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    moduleFrame.numInstances--;
    return instance;
}
