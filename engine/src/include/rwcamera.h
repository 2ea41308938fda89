// Cameras: the engine's viewpoints, each rendering into a frame-buffer
// raster from the frame it hangs on.
#pragma once

#include "rwmem.h"
#include "rwtypes.h"

#define rwID_CAMERAMODULE 0x405

// The camera module's globals in the engine instance.
typedef struct rwCameraGlobals {
    RwFreeList *cameraFreeList;  // camera records
} rwCameraGlobals;

#define rwCAMERAGLOBALSSIZE ((RwInt32)sizeof(rwCameraGlobals))

// Engine module open and close; both return `instance` (open: null when
// `size` is too small for the globals).
void *_rwCameraOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwCameraClose(void *instance, RwInt32 offset, RwInt32 size);
