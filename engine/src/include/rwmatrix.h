// Matrices of the graphics engine: the 3x4 transform applied to row vectors,
// with a type hint (orthonormal or not), an identity hint and a change
// counter that let products and inverses take short cuts.
//
// Public operations (Rw names) refuse to work while the matrix module is
// closed (E_RW_PLUGINNOTINIT) and refuse null pointers (E_RW_NULLP); they
// then change nothing and return null (FALSE, 0 or nothing where their
// comment says so). "state +1" below: the matrix's change counter is
// incremented after the write. Internal operations (_rw, rw names) check
// nothing.
#pragma once

#include "rwmem.h"
#include "rwtypes.h"
#include "rwvector.h"

#define rwID_MATRIXMODULE 0x402

// Matrix flags: the two type bits are always set and cleared together.
#define rwMATRIXFLAGORTHONORMAL 0x00000003u
#define rwMATRIXFLAGIDENTITY 0x00020000u

// `optimizations` bit: products and inverses honour the identity flag.
#define rwMATRIXOPTIMIZEIDENTITY 0x00020000u

// A point p maps to p.x * right + p.y * up + p.z * at + pos; a direction
// omits pos. right, up and at are the images of the x, y and z axes.
struct RwMatrix {
    RwV3d right;
    RwV3d up;
    RwV3d at;
    RwV3d pos;
    RwUInt32 flags;  // rwMATRIXFLAG* hints; other bits are carried along
    RwUInt8 state;   // change counter, wraps at 256
};

// How a new transform N combines with a matrix M.
enum RwCombineOp : RwInt32 {
    rwCOMBINEOPREPLACE = 0,  // M = N
    rwCOMBINEOPBEFORE = 1,   // M = N x M (N acts first)
    rwCOMBINEOPAFTER = 2     // M = M x N (N acts after M)
};

// dst = a x b; writes dst's four rows only. dst must be neither input.
typedef void (*rwMatrixMultFn)(RwMatrix *dst, const RwMatrix *a, const RwMatrix *b);

// The matrix module's globals in the engine instance.
typedef struct rwMatrixGlobals {
    RwFreeList *matrixFreeList;
    RwUInt32 optimizations;  // rwMATRIXOPTIMIZEIDENTITY or 0
    rwMatrixMultFn multiply;
} rwMatrixGlobals;

#define rwMATRIXGLOBALSSIZE ((RwInt32)sizeof(rwMatrixGlobals))

// Tolerances of the debug build's checks on matrices it trusts.
#define _IDENTITY_TOL 0.01f
#define _ORTHONORMAL_TOL 0.01f

// A new identity matrix (flags 0x20003, state 0) from the matrix free list;
// null when the free list cannot allocate.
RwMatrix *RwMatrixCreate(void);

// Returns `matrix` to the free list. TRUE; FALSE on failure.
RwBool RwMatrixDestroy(RwMatrix *matrix);

// Copies the whole record (rows, flags, state), then state +1.
void RwMatrixCopy(RwMatrix *dstMatrix, const RwMatrix *srcMatrix);

// Makes `matrix` the identity: flags gain 0x20003; state +1.
void RwMatrixSetIdentity(RwMatrix *matrix);

// The rows inside `matrix`; null on failure.
RwV3d *RwMatrixGetRight(RwMatrix *matrix);
RwV3d *RwMatrixGetUp(RwMatrix *matrix);
RwV3d *RwMatrixGetAt(RwMatrix *matrix);
RwV3d *RwMatrixGetPos(RwMatrix *matrix);

// The change counter; 0 on failure.
RwUInt8 RwMatrixGetState(const RwMatrix *matrix);

// Declares rows changed by the caller: flags lose 0x20003; state +1.
// Returns `matrix`.
RwMatrix *RwMatrixUpdate(RwMatrix *matrix);

// matrixOut = matrixIn1 x matrixIn2 through the installed product (an
// identity-flagged operand makes it a copy of the other, then state +1).
// matrixOut must differ from both inputs. Returns matrixOut.
RwMatrix *RwMatrixMultiply(RwMatrix *matrixOut, const RwMatrix *matrixIn1,
                           const RwMatrix *matrixIn2);

// matrixOut = inverse of matrixIn (copy for an identity, transpose for an
// orthonormal matrix, else adjugate / determinant; a singular matrix gives
// the unscaled adjugate, no error). matrixOut must differ from matrixIn.
// Returns matrixOut.
RwMatrix *RwMatrixInvert(RwMatrix *matrixOut, const RwMatrix *matrixIn);

// matrixOut = orthonormal matrix rebuilt from matrixIn's rows (pos kept);
// may work in place. Returns matrixOut.
RwMatrix *RwMatrixOrthoNormalize(RwMatrix *matrixOut, const RwMatrix *matrixIn);

// Rotation by `angle` degrees about `axis` (normalised here), combined by
// `combineOp`. A combine value outside 0..2 is refused with E_RW_BADPARAM,
// the matrix unchanged. Returns `matrix`; null on failure.
RwMatrix *RwMatrixRotate(RwMatrix *matrix, const RwV3d *axis, RwReal angle,
                         RwCombineOp combineOp);

// Rotation about the unit axis given 1 - cos and sin of the angle, combined
// by `combineOp`. Returns `matrix`; null on failure.
RwMatrix *RwMatrixRotateOneMinusCosineSine(RwMatrix *matrix, const RwV3d *unitAxis,
                                           RwReal oneMinusCosine, RwReal sine,
                                           RwCombineOp combineOp);

// Scaling by `scale` per axis, combined by `combineOp` (replace: a pure
// scale; before: scales right, up, at; after: scales every row, pos too).
// Flags lose 0x20003. Returns `matrix`; null on failure.
RwMatrix *RwMatrixScale(RwMatrix *matrix, const RwV3d *scale, RwCombineOp combineOp);

// Translation by `translation`, combined by `combineOp`. Returns `matrix`;
// null on failure.
RwMatrix *RwMatrixTranslate(RwMatrix *matrix, const RwV3d *translation, RwCombineOp combineOp);

// The whole of `transform` combined by `combineOp`. Returns `matrix`; null
// on failure.
RwMatrix *RwMatrixTransform(RwMatrix *matrix, const RwMatrix *transform, RwCombineOp combineOp);

// The rotation `matrix` performs: its unit axis ((0, 0, 0) for none), angle
// in degrees (0 to 180) and the point on the axis nearest the origin.
// Returns `matrix`; null on failure.
const RwMatrix *RwMatrixQueryRotate(const RwMatrix *matrix, RwV3d *unitAxis, RwReal *angle,
                                    RwV3d *center);

// Installs the product (null: the default _rwMatrixMultiply). TRUE.
RwBool rwMatrixSetMultFn(rwMatrixMultFn multMat);

// Stores the optimisation flags (rwMATRIXOPTIMIZEIDENTITY or 0). TRUE.
RwBool rwMatrixSetOptimizations(RwUInt32 optimizeFlags);

// The default product: dst's rows = a x b; flags and state untouched.
void _rwMatrixMultiply(RwMatrix *dst, const RwMatrix *a, const RwMatrix *b);

// Error measures: right . (up x at); sum of (row . row - 1)^2; sum of the
// squared dot products of the row pairs; sum of the squared differences of
// all twelve entries from the identity.
RwReal rwMatrixDeterminant(const RwMatrix *matrix);
RwReal rwMatrixNormalError(const RwMatrix *matrix);
RwReal rwMatrixOrthogonalError(const RwMatrix *matrix);
RwReal rwMatrixIdentityError(const RwMatrix *matrix);

// TRUE when the identity error is at most `tolerance`; TRUE when the normal
// and orthogonal errors are each at most `tolerance` and the determinant at
// least 1 - `tolerance`.
RwBool rwMatrixIsIdentity(const RwMatrix *matrix, RwReal tolerance);
RwBool rwMatrixIsOrthonormalPositive(const RwMatrix *matrix, RwReal tolerance);

// Engine module open: creates the matrix free list. Returns `instance`, or
// null when the free list cannot be created or `size` is too small.
void *_rwMatrixOpen(void *instance, RwInt32 offset, RwInt32 size);

// Engine module close: destroys the free list. Returns `instance`.
void *_rwMatrixClose(void *instance, RwInt32 offset, RwInt32 size);
