// The camera module: its globals in the engine instance, open and close.
#include "rwcamera.h"

#include "rwengine.h"

namespace {

// Process-wide: where the module's globals sit and how many instances
// have it open.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} cameraModule = {-1, 0};

}  // namespace

void *_rwCameraOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rwCAMERAGLOBALSSIZE) return nullptr;
    cameraModule.globalsOffset = offset;
    RWENGINEGLOBALS(rwCameraGlobals, offset)->cameraFreeList = nullptr;
    cameraModule.numInstances++;
    return instance;
}

void *_rwCameraClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    cameraModule.numInstances--;
    return instance;
}
