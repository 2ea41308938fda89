// The collision module.
#include "rpcollision.h"

namespace {

// Process-wide: where the module's globals sit and how many instances have
// it open.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} collisionModule = {-1, 0};

}  // namespace

void *_rpCollisionOpen(void *instance, RwInt32 offset, RwInt32) {
    collisionModule.globalsOffset = offset;
    collisionModule.numInstances++;
    return instance;
}

void *_rpCollisionClose(void *instance, RwInt32, RwInt32) {
    collisionModule.numInstances--;
    return instance;
}

RwInt32 _rpCollisionGetNumInstances(void) { return collisionModule.numInstances; }
