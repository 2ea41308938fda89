// The immediate-mode 3D module: its globals in the engine instance, open
// and close.
#include "rwim3d.h"

#include "rwengine.h"

namespace {

// Process-wide: where the module's globals sit and how many instances
// have it open.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} immediModule = {-1, 0};

}  // namespace

void *_rwIm3DOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rwIM3DGLOBALSSIZE) return nullptr;
    immediModule.globalsOffset = offset;
    RWENGINEGLOBALS(rwIm3DGlobals, offset)->pipeline = nullptr;
    immediModule.numInstances++;
    return instance;
}

void *_rwIm3DClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    immediModule.numInstances--;
    return instance;
}
