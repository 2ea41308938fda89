// Frames of the graphics engine: trees of transforms whose local-to-world
// matrices are brought up to date lazily, once per camera update, and the
// header of the objects that hang on a frame.
#pragma once

#include "rwlist.h"
#include "rwmatrix.h"
#include "rwmem.h"
#include "rwobject.h"
#include "rwtypes.h"

#define rwID_FRAMEMODULE 0x403

typedef struct RwFrame RwFrame;

// The frame module's globals in the engine instance.
typedef struct rwFrameGlobals {
    RwFreeList *frames;
} rwFrameGlobals;

#define rwFRAMEGLOBALSSIZE ((RwInt32)sizeof(rwFrameGlobals))

// Engine module open: creates the frame free list and empties the
// instance's dirty-frame list. Returns `instance`, or null when the free
// list cannot be created or `size` is too small.
void *_rwFrameOpen(void *instance, RwInt32 offset, RwInt32 size);

// Engine module close: destroys the free list. Returns `instance`.
void *_rwFrameClose(void *instance, RwInt32 offset, RwInt32 size);
