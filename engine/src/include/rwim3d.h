// Immediate-mode 3D: drawing lines and triangles from vertices in object
// space through the module's render pipeline.
#pragma once

#include "rwpipeline.h"
#include "rwtypes.h"

#define rwID_IM3DMODULE 0x40A

// The immediate-mode 3D module's globals in the engine instance.
typedef struct rwIm3DGlobals {
    RwRenderPipeline *pipeline;  // the module's pipeline
} rwIm3DGlobals;

#define rwIM3DGLOBALSSIZE ((RwInt32)sizeof(rwIm3DGlobals))

// Engine module open and close; both return `instance` (open: null when
// `size` is too small for the globals).
void *_rwIm3DOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwIm3DClose(void *instance, RwInt32 offset, RwInt32 size);
