// Matrices of the graphics engine: the 3x4 transform applied to row vectors,
// with a type hint (orthonormal or not), an identity hint and a change
// counter that let products and inverses take short cuts.
#pragma once

#include "rwmem.h"
#include "rwtypes.h"
#include "rwvector.h"

#define rwID_MATRIXMODULE 0x402

// A point p maps to p.x * right + p.y * up + p.z * at + pos.
struct RwMatrix {
    RwV3d right;
    RwV3d up;
    RwV3d at;
    RwV3d pos;
    RwUInt32 flags;  // rwMATRIXFLAG* hints; other bits are carried along
    RwUInt8 state;   // change counter, wraps at 256
};

// dst = a * b; writes dst's four rows only. dst must be neither input.
typedef void (*rwMatrixMultFn)(RwMatrix *dst, const RwMatrix *a, const RwMatrix *b);

// The matrix module's globals in the engine instance.
typedef struct rwMatrixGlobals {
    RwFreeList *matrixFreeList;
    RwUInt32 optimizations;
    rwMatrixMultFn multiply;
} rwMatrixGlobals;

#define rwMATRIXGLOBALSSIZE ((RwInt32)sizeof(rwMatrixGlobals))

// Engine module open: creates the matrix free list. Returns `instance`, or
// null when the free list cannot be created or `size` is too small.
void *_rwMatrixOpen(void *instance, RwInt32 offset, RwInt32 size);

// Engine module close: destroys the free list. Returns `instance`.
void *_rwMatrixClose(void *instance, RwInt32 offset, RwInt32 size);
