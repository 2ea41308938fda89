// Vectors of the graphics engine: 2D and 3D arithmetic, the table-driven
// square root and reciprocal square root, and the bulk transform of point
// and direction arrays by a matrix.
#pragma once

#include "rwtypes.h"

#define rwID_VECTORMODULE 0x401

typedef struct RwV2d {
    RwReal x;
    RwReal y;
} RwV2d;

// Arrays of RwV3d are packed: element n starts 3n reals after the first.
typedef struct RwV3d {
    RwReal x;
    RwReal y;
    RwReal z;
} RwV3d;

typedef struct RwMatrix RwMatrix;

// Transforms `count` packed vectors of `in` by `matrix` into `out` (which may
// be `in`); nothing for a count of 0 or below. Returns `out`.
typedef RwV3d *(*rwVectorMultFn)(RwV3d *out, const RwV3d *in, RwInt32 count,
                                 const RwMatrix *matrix);

// Mantissa bits below a table index, and entries per half table.
#define rwSQRTTABLESHIFT 12
#define rwSQRTTABLESIZE 2048

// The vector module's globals in the engine instance.
typedef struct rwVectorGlobals {
    RwUInt32 *sqrtTable;     // 2 * rwSQRTTABLESIZE words
    RwUInt32 *invSqrtTable;  // 2 * rwSQRTTABLESIZE words
    rwVectorMultFn multPoint;
    rwVectorMultFn multVector;
} rwVectorGlobals;

// What the engine's module registry reserves for the vector module.
#define rwVECTORGLOBALSSIZE ((RwInt32)sizeof(rwVectorGlobals))

// Engine module open: installs the default transforms and builds both root
// tables. Returns `instance`; null (E_RW_NOMEM) when a table cannot be
// allocated or when `size` is too small for the globals.
void *_rwVectorOpen(void *instance, RwInt32 offset, RwInt32 size);

// Engine module close: frees the tables. Returns `instance`.
void *_rwVectorClose(void *instance, RwInt32 offset, RwInt32 size);
