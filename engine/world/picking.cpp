// The picking module.
#include "rppick.h"

namespace {

// Process-wide: where the module's globals sit and how many instances have
// it open.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} pickModule = {-1, 0};

}  // namespace

void *_rpPickOpen(void *instance, RwInt32 offset, RwInt32) {
    pickModule.globalsOffset = offset;
    pickModule.numInstances++;
    return instance;
}

void *_rpPickClose(void *instance, RwInt32, RwInt32) {
    pickModule.numInstances--;
    return instance;
}

RwInt32 _rpPickGetNumInstances(void) { return pickModule.numInstances; }
