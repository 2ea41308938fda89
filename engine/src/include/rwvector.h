// Vectors of the graphics engine: 2D and 3D arithmetic, the table-driven
// square root and reciprocal square root, and the bulk transform of point
// and direction arrays by a matrix.
//
// Public operations (Rw names) refuse to work while the vector module is
// closed (E_RW_PLUGINNOTINIT) and refuse null pointers (E_RW_NULLP); they
// then change nothing and return the failure value named in their comment.
// Internal operations (_rw, rw names) check nothing.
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

// ---- 2D -------------------------------------------------------------------

// out = a + b; out = a - b; out = in * scalar (out may be an input).
void RwV2dAdd(RwV2d *out, const RwV2d *ina, const RwV2d *inb);
void RwV2dSub(RwV2d *out, const RwV2d *ina, const RwV2d *inb);
void RwV2dScale(RwV2d *out, const RwV2d *in, RwReal scalar);

// a.x*b.x + a.y*b.y; -1.0 on failure.
RwReal RwV2dDotProduct(const RwV2d *ina, const RwV2d *inb);

// out = (-in.y, in.x), x written first: with out == in both become -in.y.
void RwV2dPerp(RwV2d *out, const RwV2d *in);

// Exact (correctly rounded) length of `in`; 0.0 on failure.
RwReal RwV2dLength(const RwV2d *in);

// out = in scaled to unit length (table roots); returns the table length.
// A zero vector gives (0, 0), E_RW_ZEROLENGTH and 0.0. 0.0 on failure.
RwReal RwV2dNormalize(RwV2d *out, const RwV2d *in);

// out = unit normal of the line from ina to inb: (ina.y - inb.y,
// inb.x - ina.x) normalised. out must be neither input; coincident points
// give (0, 0) and E_RW_ZEROLENGTH.
void RwV2dLineNormal(RwV2d *out, const RwV2d *ina, const RwV2d *inb);

// ---- 3D -------------------------------------------------------------------

// out = a + b; a - b; in * scalar; out + in * scalar; -in (out may be an
// input).
void RwV3dAdd(RwV3d *out, const RwV3d *ina, const RwV3d *inb);
void RwV3dSub(RwV3d *out, const RwV3d *ina, const RwV3d *inb);
void RwV3dScale(RwV3d *out, const RwV3d *in, RwReal scalar);
void RwV3dIncrementScaled(RwV3d *out, const RwV3d *in, RwReal scalar);
void RwV3dNegate(RwV3d *out, const RwV3d *in);

// a.x*b.x + a.y*b.y + a.z*b.z; -1.0 on failure.
RwReal RwV3dDotProduct(const RwV3d *ina, const RwV3d *inb);

// out = ina x inb. An out that is one of the inputs is refused with
// E_RW_BADPARAM, out unchanged.
void RwV3dCrossProduct(RwV3d *out, const RwV3d *ina, const RwV3d *inb);

// Table-root length of `in`; 0.0 on failure.
RwReal RwV3dLength(const RwV3d *in);

// out = in scaled to unit length (table roots); returns the table length.
// A zero vector gives (0, 0, 0), E_RW_ZEROLENGTH and 0.0. 0.0 on failure.
RwReal RwV3dNormalize(RwV3d *out, const RwV3d *in);

// Unchecked normalise: out = in * _rwRInvSqrt(in.in); returns that
// reciprocal length (0.0, with out zero, for a zero vector). No error.
RwReal _rwV3dNormalize(RwV3d *out, const RwV3d *in);

// Table square root and reciprocal square root of *value (the sign is
// ignored; +0.0 gives 0.0 for both). Relative error about 2^-12.
RwReal _rwRSqrt(const RwReal *value);
RwReal _rwRInvSqrt(const RwReal *value);

// Transforms `numPoints` points (with translation) or vectors (without) by
// `matrix` through the installed transform functions; `out` may be `in`.
// Returns `out`; null on failure.
RwV3d *RwV3dTransformPoints(RwV3d *pointsOut, const RwV3d *pointsIn, RwInt32 numPoints,
                            const RwMatrix *matrix);
RwV3d *RwV3dTransformVectors(RwV3d *vectorsOut, const RwV3d *vectorsIn, RwInt32 numPoints,
                             const RwMatrix *matrix);

// Installs the point and vector transforms of the current instance; null
// installs the default for that slot. Returns TRUE.
RwBool rwVectorSetMultFn(rwVectorMultFn multPoint, rwVectorMultFn multVector);

// The default transforms (row vector times the 3x4 matrix).
RwV3d *_rwVectorMultPoint(RwV3d *out, const RwV3d *in, RwInt32 count, const RwMatrix *matrix);
RwV3d *_rwVectorMultVector(RwV3d *out, const RwV3d *in, RwInt32 count, const RwMatrix *matrix);

// Builds a root table of 2 * rwSQRTTABLESIZE words through the memory
// interface; null with E_RW_NOMEM.
RwUInt32 *_rwSqrtTableCreate(void);
RwUInt32 *_rwInvSqrtTableCreate(void);

// Engine module open: installs the default transforms and builds both root
// tables. Returns `instance`; null (E_RW_NOMEM) when a table cannot be
// allocated, or when `size` is too small for the globals.
void *_rwVectorOpen(void *instance, RwInt32 offset, RwInt32 size);

// Engine module close: frees the tables. Returns `instance`.
void *_rwVectorClose(void *instance, RwInt32 offset, RwInt32 size);
