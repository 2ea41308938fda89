/*
 * Provides 2D and 3D vector arithmetic, transforms of point and vector arrays by a matrix, and
 * fast approximate square roots. The roots come from two tables, built when the module opens and
 * freed when it closes; 3D lengths and both kinds of normalising depend on them, while the 2D
 * length calls std::sqrt. Array transforms go through two function pointers in the globals, which
 * can be replaced and fall back to the plain loops here. The RwV2d and RwV3d functions check for
 * an open module and null pointers; the helpers with a leading underscore leave that to their
 * callers.
 */
#include "rwvector.h"

#include <bit>
#include <cmath>

#include "rwmodcheck.h"
#include "rwengine.h"
#include "rwerror.h"
#include "rwmatrix.h"
#include "rwmem.h"

namespace {

// Process-wide: where the module's globals sit and how many instances have
// it open.
struct {
    // Both fields start at zero as static data, so the module counts as closed until _rwVectorOpen
    // succeeds.
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} moduleVector;

#define VECTORGLOBAL(field) (RWENGINEGLOBALS(rwVectorGlobals, moduleVector.globalsOffset)->field)

// Functions without a return value pass an empty `failure`; the others pass the value to hand
// back.
#define CHECKOPEN(failure) RWCHECKOPEN(moduleVector.numInstances, rwID_VECTORMODULE, failure)
#define CHECKNULL(isNull, failure) RWCHECKNULL(isNull, rwID_VECTORMODULE, failure)

// tableIndex yields 0 to 4095, so the two halves must make up 4096 entries together.
const RwInt32 kTableWords = 2 * rwSQRTTABLESIZE;
const RwInt32 kTableBytes = kTableWords * (RwInt32)sizeof(RwUInt32);

// Bias that moves a root from the table's exponent into place: the odd
// half (x in [1, 2)) and the even half (x in [2, 4)) differ by half an
// exponent step.
const RwUInt32 kOddBias = 0x1FC00000u;
const RwUInt32 kEvenBias = 0x20000000u;

RwUInt32 realBits(RwReal value) { return std::bit_cast<RwUInt32>(value); }
RwReal bitsReal(RwUInt32 bits) { return std::bit_cast<RwReal>(bits); }

// The real whose bits the table entry `index` was built from: the odd
// half starts at 1.0, the even half at 2.0, 2^-11 of a binade per entry.
RwReal tableArgument(RwInt32 index) {
    // The odd half sits in the upper entries because the lowest exponent bit, the top bit of the
    // index, is 1 for 1.0 (0x3F800000) and 0 for 2.0 (0x40000000). Entry 2048 stands for 1.0,
    // entry 2049 for 1 + 1/2048, entry 0 for 2.0.
    if (index >= rwSQRTTABLESIZE) {
        return bitsReal(0x3F800000u + (RwUInt32)(index - rwSQRTTABLESIZE) * 0x1000u);
    }
    return bitsReal(0x40000000u + (RwUInt32)index * 0x1000u);
}

// Index of the table entry for the real with bits `rounded` (already
// rounded to the table's precision): lowest exponent bit and the 11
// leading mantissa bits.
inline RwUInt32 tableIndex(RwUInt32 rounded) { return (rounded >> rwSQRTTABLESHIFT) & 0xFFFu; }

RwUInt32 *allocateTable(void) {
    RwUInt32 *table = (RwUInt32 *)RwMalloc((size_t)kTableBytes);
    if (table == nullptr) RWERRORID(rwID_VECTORMODULE, E_RW_NOMEM, kTableBytes);
    return table;
}

}  // namespace

// ---- Square roots ---------------------------------------------------------

RwUInt32 *_rwSqrtTableCreate(void) {
    RwUInt32 *table = allocateTable();
    if (table == nullptr) return nullptr;
    for (RwInt32 i = 0; i < kTableWords; i++) {
        // Rounded once, from a correctly rounded double root.
        const RwReal root = (RwReal)std::sqrt((double)tableArgument(i));
        // Takes off the part of the exponent that _rwRSqrt adds back from its argument. For entry
        // 2048 the root 1.0 is 0x3F800000 and is stored as 0x1FC00000.
        table[i] = realBits(root) - (i >= rwSQRTTABLESIZE ? kOddBias : kEvenBias);
    }
    return table;
}

RwUInt32 *_rwInvSqrtTableCreate(void) {
    RwUInt32 *table = allocateTable();
    if (table == nullptr) return nullptr;
    for (RwInt32 i = 0; i < kTableWords; i++) {
        const RwReal root = (RwReal)(1.0 / std::sqrt((double)tableArgument(i)));
        // The biases trade places compared with the square root table, because _rwRInvSqrt adds
        // half of the complemented exponent. For entry 2048, 0x3F800000 is stored as 0x1F800000.
        table[i] = realBits(root) - (i >= rwSQRTTABLESIZE ? kEvenBias : kOddBias);
    }
    return table;
}

RwReal _rwRSqrt(const RwReal *value) {
    const RwUInt32 bits = realBits(*value);
    // Zero has no entry: the sum below would turn it into a small positive number, and
    // RwV3dNormalize relies on an exact 0 to spot a vector without length.
    if (bits == 0) return 0.0f;
    // Adds half a table step to pick the nearest entry. A carry into the exponent is harmless:
    // just under 2.0, 0x3FFFFFFF becomes 0x400007FF and lands on entry 0, which stands for 2.0.
    const RwUInt32 rounded = bits + 0x800u;
    // Halves the exponent with a shift and adds it to the entry. For 4.0 (0x40800000) the entry is
    // 0x1FC00000 and the shifted exponent 0x20400000, which add up to 0x40000000, or 2.0.
    return bitsReal(VECTORGLOBAL(sqrtTable)[tableIndex(rounded)] +
                    ((rounded >> 1) & 0x3FC00000u));
}

RwReal _rwRInvSqrt(const RwReal *value) {
    const RwUInt32 bits = realBits(*value);
    // Gives 0 instead of infinity, so scaling a zero vector by the result leaves it zero.
    if (bits == 0) return 0.0f;
    const RwUInt32 rounded = bits + 0x800u;
    // The complement makes the exponent fall as the argument grows. For 4.0 the entry 0x1F800000
    // plus 0x1F800000 gives 0x3F000000, or 0.5.
    return bitsReal(VECTORGLOBAL(invSqrtTable)[tableIndex(rounded)] +
                    ((~rounded >> 1) & 0x3FC00000u));
}

// ---- 2D -------------------------------------------------------------------

void RwV2dAdd(RwV2d *out, const RwV2d *ina, const RwV2d *inb) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(out == nullptr || ina == nullptr || inb == nullptr, );
    out->x = ina->x + inb->x;
    out->y = ina->y + inb->y;
}

void RwV2dSub(RwV2d *out, const RwV2d *ina, const RwV2d *inb) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(out == nullptr || ina == nullptr || inb == nullptr, );
    out->x = ina->x - inb->x;
    out->y = ina->y - inb->y;
}

void RwV2dScale(RwV2d *out, const RwV2d *in, RwReal scalar) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(out == nullptr || in == nullptr, );
    out->x = in->x * scalar;
    out->y = in->y * scalar;
}

RwReal RwV2dDotProduct(const RwV2d *ina, const RwV2d *inb) {
    RWAPIFUNCTION();
    // -1.0f is also a possible dot product, so the value alone does not prove a failure.
    CHECKOPEN(-1.0f);
    CHECKNULL(ina == nullptr || inb == nullptr, -1.0f);
    return ina->x * inb->x + ina->y * inb->y;
}

void RwV2dPerp(RwV2d *out, const RwV2d *in) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(out == nullptr || in == nullptr, );
    out->x = -in->y;
    out->y = in->x;
}

RwReal RwV2dLength(const RwV2d *in) {
    RWAPIFUNCTION();
    CHECKOPEN(0.0f);
    CHECKNULL(in == nullptr, 0.0f);
    // Square root is correctly rounded in IEEE arithmetic, so every build
    // agrees on the result.
    return std::sqrt(in->x * in->x + in->y * in->y);
}

RwReal RwV2dNormalize(RwV2d *out, const RwV2d *in) {
    RWAPIFUNCTION();
    CHECKOPEN(0.0f);
    CHECKNULL(out == nullptr || in == nullptr, 0.0f);
    const RwReal squared = in->x * in->x + in->y * in->y;
    // Also taken when the squares underflow: components around 1e-30 have squares too small for a
    // float and count as no length.
    if (squared == 0.0f) {
        out->x = 0.0f;
        out->y = 0.0f;
        RWERRORID(rwID_VECTORMODULE, E_RW_ZEROLENGTH);
        return 0.0f;
    }
    const RwReal recip = _rwRInvSqrt(&squared);
    out->x = in->x * recip;
    out->y = in->y * recip;
    // This length comes from the table, so its low digits can differ from what RwV2dLength gives
    // for the same vector.
    return _rwRSqrt(&squared);
}

void RwV2dLineNormal(RwV2d *out, const RwV2d *ina, const RwV2d *inb) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(out == nullptr || ina == nullptr || inb == nullptr, );
    // The direction from `ina` to `inb` turned a quarter counterclockwise: (0, 0) to (3, 0) gives
    // (0, 3), which normalises to about (0, 1). Equal points give a zero vector and
    // E_RW_ZEROLENGTH.
    out->x = ina->y - inb->y;
    out->y = inb->x - ina->x;
    RwV2dNormalize(out, out);
}

// ---- 3D -------------------------------------------------------------------

void RwV3dAdd(RwV3d *out, const RwV3d *ina, const RwV3d *inb) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(out == nullptr || ina == nullptr || inb == nullptr, );
    out->x = ina->x + inb->x;
    out->y = ina->y + inb->y;
    out->z = ina->z + inb->z;
}

void RwV3dSub(RwV3d *out, const RwV3d *ina, const RwV3d *inb) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(out == nullptr || ina == nullptr || inb == nullptr, );
    out->x = ina->x - inb->x;
    out->y = ina->y - inb->y;
    out->z = ina->z - inb->z;
}

void RwV3dScale(RwV3d *out, const RwV3d *in, RwReal scalar) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(out == nullptr || in == nullptr, );
    out->x = in->x * scalar;
    out->y = in->y * scalar;
    out->z = in->z * scalar;
}

void RwV3dIncrementScaled(RwV3d *out, const RwV3d *in, RwReal scalar) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(out == nullptr || in == nullptr, );
    out->x = out->x + in->x * scalar;
    out->y = out->y + in->y * scalar;
    out->z = out->z + in->z * scalar;
}

void RwV3dNegate(RwV3d *out, const RwV3d *in) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(out == nullptr || in == nullptr, );
    out->x = -in->x;
    out->y = -in->y;
    out->z = -in->z;
}

RwReal RwV3dDotProduct(const RwV3d *ina, const RwV3d *inb) {
    RWAPIFUNCTION();
    CHECKOPEN(-1.0f);
    CHECKNULL(ina == nullptr || inb == nullptr, -1.0f);
    return ina->x * inb->x + ina->y * inb->y + ina->z * inb->z;
}

void RwV3dCrossProduct(RwV3d *out, const RwV3d *ina, const RwV3d *inb) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(out == nullptr || ina == nullptr || inb == nullptr, );
    // Each line below reads components that an earlier line has written, so working in place would
    // mix old and new values. On this error `out` is left untouched.
    if (out == ina || out == inb) {
        RWERRORID(rwID_VECTORMODULE, E_RW_BADPARAM, "The output is the same as one of the inputs");
        return;
    }
    out->x = ina->y * inb->z - ina->z * inb->y;
    out->y = ina->z * inb->x - ina->x * inb->z;
    out->z = ina->x * inb->y - ina->y * inb->x;
}

RwReal RwV3dLength(const RwV3d *in) {
    RWAPIFUNCTION();
    CHECKOPEN(0.0f);
    CHECKNULL(in == nullptr, 0.0f);
    const RwReal squared = in->x * in->x + in->y * in->y + in->z * in->z;
    return _rwRSqrt(&squared);
}

RwReal _rwV3dNormalize(RwV3d *out, const RwV3d *in) {
    const RwReal squared = in->x * in->x + in->y * in->y + in->z * in->z;
    const RwReal recip = _rwRInvSqrt(&squared);
    out->x = in->x * recip;
    out->y = in->y * recip;
    out->z = in->z * recip;
    // Returns the reciprocal of the length, not the length as RwV3dNormalize does. A zero vector
    // gives a zero vector and 0, with no error raised.
    return recip;
}

RwReal RwV3dNormalize(RwV3d *out, const RwV3d *in) {
    RWAPIFUNCTION();
    CHECKOPEN(0.0f);
    CHECKNULL(out == nullptr || in == nullptr, 0.0f);
    const RwReal squared = in->x * in->x + in->y * in->y + in->z * in->z;
    // Both roots are taken before `out` is written, so `out` may be the same vector as `in`.
    const RwReal length = _rwRSqrt(&squared);
    const RwReal recip = _rwRInvSqrt(&squared);
    out->x = in->x * recip;
    out->y = in->y * recip;
    out->z = in->z * recip;
    if (length == 0.0f) RWERRORID(rwID_VECTORMODULE, E_RW_ZEROLENGTH);
    return length;
}

// ---- Transforms -----------------------------------------------------------

RwV3d *_rwVectorMultPoint(RwV3d *out, const RwV3d *in, RwInt32 count, const RwMatrix *matrix) {
    // The matrix rows are copied first, so writing the results cannot change them midway. Each
    // point is read whole before its result is stored, so `out` may equal `in`. A count of zero or
    // less does nothing.
    const RwV3d r = matrix->right, u = matrix->up, a = matrix->at, p = matrix->pos;
    for (RwInt32 i = 0; i < count; i++) {
        const RwReal x = in[i].x, y = in[i].y, z = in[i].z;
        out[i].x = x * r.x + y * u.x + z * a.x + p.x;
        out[i].y = x * r.y + y * u.y + z * a.y + p.y;
        out[i].z = x * r.z + y * u.z + z * a.z + p.z;
    }
    return out;
}

RwV3d *_rwVectorMultVector(RwV3d *out, const RwV3d *in, RwInt32 count, const RwMatrix *matrix) {
    // Leaves out matrix->pos: directions turn and scale with the matrix but do not move with it.
    const RwV3d r = matrix->right, u = matrix->up, a = matrix->at;
    for (RwInt32 i = 0; i < count; i++) {
        const RwReal x = in[i].x, y = in[i].y, z = in[i].z;
        out[i].x = x * r.x + y * u.x + z * a.x;
        out[i].y = x * r.y + y * u.y + z * a.y;
        out[i].z = x * r.z + y * u.z + z * a.z;
    }
    return out;
}

RwV3d *RwV3dTransformPoints(RwV3d *pointsOut, const RwV3d *pointsIn, RwInt32 numPoints,
                            const RwMatrix *matrix) {
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(pointsOut == nullptr || pointsIn == nullptr || matrix == nullptr, nullptr);
    return VECTORGLOBAL(multPoint)(pointsOut, pointsIn, numPoints, matrix);
}

RwV3d *RwV3dTransformVectors(RwV3d *vectorsOut, const RwV3d *vectorsIn, RwInt32 numPoints,
                             const RwMatrix *matrix) {
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(vectorsOut == nullptr || vectorsIn == nullptr || matrix == nullptr, nullptr);
    return VECTORGLOBAL(multVector)(vectorsOut, vectorsIn, numPoints, matrix);
}

RwBool rwVectorSetMultFn(rwVectorMultFn multPoint, rwVectorMultFn multVector) {
    // Null selects the plain loop for that pointer, so the two can be replaced separately.
    // _rwVectorOpen calls this before the module counts as open, so it must not test for that;
    // only globalsOffset has to be set.
    VECTORGLOBAL(multPoint) = multPoint ? multPoint : _rwVectorMultPoint;
    VECTORGLOBAL(multVector) = multVector ? multVector : _rwVectorMultVector;
    return TRUE;
}

// ---- Module ---------------------------------------------------------------

void *_rwVectorOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rwVECTORGLOBALSSIZE) {
        RWERRORID(rwID_VECTORMODULE, E_RW_BADPARAM, "Invalid data block size specified");
        return nullptr;
    }
    moduleVector.globalsOffset = offset;
    rwVectorGlobals *globals = RWENGINEGLOBALS(rwVectorGlobals, offset);
    // Both pointers are cleared first so that the single test of invSqrtTable below catches a
    // failure of either table.
    globals->sqrtTable = nullptr;
    globals->invSqrtTable = nullptr;
    rwVectorSetMultFn(nullptr, nullptr);
    globals->sqrtTable = _rwSqrtTableCreate();
    if (globals->sqrtTable != nullptr) globals->invSqrtTable = _rwInvSqrtTableCreate();
    if (globals->invSqrtTable == nullptr) {
        if (globals->sqrtTable != nullptr) RwFree(globals->sqrtTable);
        globals->sqrtTable = nullptr;
        return nullptr;
    }
    // Counted only once everything is in place, so a failed open leaves the module closed.
    moduleVector.numInstances++;
    return instance;
}

void *_rwVectorClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    rwVectorGlobals *globals = RWENGINEGLOBALS(rwVectorGlobals, moduleVector.globalsOffset);
    if (globals->invSqrtTable != nullptr) RwFree(globals->invSqrtTable);
    globals->invSqrtTable = nullptr;
    if (globals->sqrtTable != nullptr) RwFree(globals->sqrtTable);
    globals->sqrtTable = nullptr;
    moduleVector.numInstances--;
    return instance;
}
