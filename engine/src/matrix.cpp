/*
 * Creates, combines, inverts and queries 3x4 transforms whose rows right, up, at and pos act on
 * row vectors, so the left factor of a product applies first. Flag hints (identity, orthonormal)
 * select shortcuts in products and inverses; operations that change rows drop hints they can no
 * longer vouch for and advance a state counter. Rotations and RwMatrixTransform combine through
 * RwMatrixMultiply into a local matrix and copy its rows back. _rwMatrixOpen must set up the
 * engine globals holding the free list, multiply function and optimisation mask before the public
 * Rw functions will work.
 */
#include "rwmatrix.h"

#include <cmath>

#include "rwmodcheck.h"
#include "realmath.h"
#include "rwengine.h"
#include "rwerror.h"

namespace {

// Process-wide: where the module's globals sit and how many instances have
// it open.
struct {
    // One offset serves the whole process: each successful size check in _rwMatrixOpen overwrites
    // it, and MATRIXGLOBAL and _rwMatrixClose read it back.
    RwInt32 globalsOffset;
    // Zero means closed, which is also the starting value since static storage begins as zero.
    RwInt32 numInstances;
} moduleMatrix;

// Usable only after _rwMatrixOpen has recorded the offset; the result is an lvalue, so the setters
// assign through it.
#define MATRIXGLOBAL(field) (RWENGINEGLOBALS(rwMatrixGlobals, moduleMatrix.globalsOffset)->field)

// The argument is what the calling function returns when the check fails; functions returning void
// leave it empty.
#define CHECKOPEN(failure) RWCHECKOPEN(moduleMatrix.numInstances, rwID_MATRIXMODULE, failure)
#define CHECKNULL(isNull, failure) RWCHECKNULL(isNull, rwID_MATRIXMODULE, failure)

// The debug build checks the matrices whose hints it is about to trust.
#ifndef NDEBUG
#define MATRIXCHECK(condition) RWASSERT(condition)
#else
// The condition is not evaluated here, so it must never carry a side effect the code depends on.
#define MATRIXCHECK(condition) ((void)0)
#endif

// Set together when the rows become the identity, and cleared together when nothing is known about
// the rows any more.
const RwUInt32 kTypeAndIdentity = rwMATRIXFLAGORTHONORMAL | rwMATRIXFLAGIDENTITY;
const RwInt32 kMatricesPerBlock = 5;

// pi / 180 and 180 / pi as the engine has always rounded them.
const RwReal kDegreesToRadians = 0.017453292f;
const RwReal kRadiansToDegrees = 57.29578f;

// Callers run this before touching the matrix, so an unknown operation leaves it unchanged.
bool validCombine(RwCombineOp op) {
    if (op == rwCOMBINEOPREPLACE || op == rwCOMBINEOPBEFORE || op == rwCOMBINEOPAFTER) return true;
    RWERRORID(rwID_MATRIXMODULE, E_RW_BADPARAM, "Invalid combination type");
    return false;
}

RwReal dot(const RwV3d &a, const RwV3d &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Operand order sets the sign: for identity rows cross(right, up) gives at, cross(up, at) gives
// right and cross(at, right) gives up. The row rebuilding in RwMatrixOrthoNormalize relies on this
// cycle.
RwV3d cross(const RwV3d &a, const RwV3d &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Leaves flags and state alone; callers that want the identity hint must set it themselves.
void setIdentityRows(RwMatrix *m) {
    m->right = {1.0f, 0.0f, 0.0f};
    m->up = {0.0f, 1.0f, 0.0f};
    m->at = {0.0f, 0.0f, 1.0f};
    m->pos = {0.0f, 0.0f, 0.0f};
}

// Unlike RwMatrixCopy this keeps the flags and state of dst, so a result built in a local matrix
// can be moved in without losing the destination's own bookkeeping.
void copyRows(RwMatrix *dst, const RwMatrix *src) {
    dst->right = src->right;
    dst->up = src->up;
    dst->at = src->at;
    dst->pos = src->pos;
}

// General inverse: the adjugate of the 3x3 part scaled by 1 / determinant,
// left unscaled for a singular matrix. Rows and the identity bit of `out`
// only; `out` must not be `in`.
void invertGeneric(RwMatrix *out, const RwMatrix *in) {
    // These are references, not copies, and r is read again for the determinant after out has been
    // written. That is why out must be a different matrix.
    const RwV3d &r = in->right, &u = in->up, &a = in->at;
    // Columns of the adjugate are the cofactors of the rows of `in`.
    const RwV3d c0 = cross(u, a), c1 = cross(a, r), c2 = cross(r, u);
    // Row r of the input times these columns gives (det, 0, 0), hence the division below. For a
    // diagonal of 2, 4, 5, c0 is (20, 0, 0) and det is 40, so right.x ends as 20 / 40 = 0.5.
    out->right = {c0.x, c1.x, c2.x};
    out->up = {c0.y, c1.y, c2.y};
    out->at = {c0.z, c1.z, c2.z};
    const RwReal det = dot(r, c0);
    // A zero determinant skips the division, so no infinities arise. RwMatrixQueryRotate depends
    // on this when there is no rotation at all.
    if (det != 0.0f) {
        const RwReal recip = 1.0f / det;
        RwV3d *rows[3] = {&out->right, &out->up, &out->at};
        for (RwV3d *row : rows) {
            row->x *= recip;
            row->y *= recip;
            row->z *= recip;
        }
    }
    const RwV3d p = in->pos;
    // The inverse translation is -pos times the inverted 3x3 part, so it has to come after the
    // rows have been scaled.
    out->pos.x = -(p.x * out->right.x + p.y * out->up.x + p.z * out->at.x);
    out->pos.y = -(p.x * out->right.y + p.y * out->up.y + p.z * out->at.y);
    out->pos.z = -(p.x * out->right.z + p.y * out->up.z + p.z * out->at.z);
}

// Rotation by (1 - cos, sin) about `axis`, combined into `matrix`, which
// keeps its previous flags less the identity bit. `orthonormal` is false
// when the axis was not unit length, and the result then claims no type.
void rotateCombine(RwMatrix *matrix, const RwV3d *axis, RwReal t, RwReal s, RwCombineOp op,
                   bool orthonormal) {
    const RwReal ax = axis->x, ay = axis->y, az = axis->z;
    RwMatrix rotation;
    // A quarter turn about z has t = 1 and s = 1: right becomes (0, 1, 0) and up becomes (-1, 0,
    // 0), so positive angles carry x towards y.
    rotation.right = {1.0f - t * (1.0f - ax * ax), t * ax * ay + s * az, t * ax * az - s * ay};
    rotation.up = {t * ax * ay - s * az, 1.0f - t * (1.0f - ay * ay), t * ay * az + s * ax};
    rotation.at = {t * ax * az + s * ay, t * ay * az - s * ax, 1.0f - t * (1.0f - az * az)};
    rotation.pos = {0.0f, 0.0f, 0.0f};
    rotation.flags = rwMATRIXFLAGORTHONORMAL;
    rotation.state = 0;
    if (orthonormal) MATRIXCHECK(rwMatrixIsOrthonormalPositive(&rotation, _ORTHONORMAL_TOL));

    // Saved here and written back at the end, because the combined matrix keeps its own hints and
    // counter rather than those of the product.
    const RwUInt32 flags = matrix->flags;
    const RwUInt8 state = matrix->state;
    if (op == rwCOMBINEOPREPLACE) {
        copyRows(matrix, &rotation);
    } else {
        RwMatrix product;
        // RwMatrixMultiply only clears bits and increments the counter on its general path, so
        // both fields need a defined value beforehand.
        product.flags = 0;
        product.state = 0;
        if (op == rwCOMBINEOPBEFORE) {
            RwMatrixMultiply(&product, &rotation, matrix);
        } else {
            RwMatrixMultiply(&product, matrix, &rotation);
        }
        copyRows(matrix, &product);
    }
    // An orthonormal matrix stays so under a true rotation, so that hint survives if it was set.
    // It is not added when it was missing, even for a replace.
    matrix->flags = flags & ~rwMATRIXFLAGIDENTITY;
    if (!orthonormal) matrix->flags &= ~rwMATRIXFLAGORTHONORMAL;
    matrix->state = (RwUInt8)(state + 1);
}

// Axis of a half turn, from the diagonal: a rotation by pi is symmetric
// and its antisymmetric part (from which the axis is otherwise read) is
// zero.
void degenerateUnitAxis(const RwMatrix *m, RwV3d *unitAxis) {
    // For a half turn about unit n the matrix is 2 n n^T - I, so each w below is 4 times one
    // component of n times n itself. Picking the largest diagonal entry picks the largest
    // component and keeps w well away from zero. A half turn about z has diagonal -1, -1, 1,
    // giving w = (0, 0, 4) and the axis (0, 0, 1).
    RwV3d w;
    if (m->right.x > m->up.y && m->right.x > m->at.z) {
        w = {2.0f * (m->right.x + 1.0f), m->up.x + m->right.y, m->at.x + m->right.z};
    } else if (m->right.x <= m->up.y && m->up.y > m->at.z) {
        w = {m->up.x + m->right.y, 2.0f * (m->up.y + 1.0f), m->at.y + m->up.z};
    } else {
        w = {m->at.x + m->right.z, m->at.y + m->up.z, 2.0f * (m->at.z + 1.0f)};
    }
    _rwV3dNormalize(unitAxis, &w);
}

}  // namespace

// ---- Creation and plain access --------------------------------------------

RwMatrix *RwMatrixCreate(void) {
    // Rows, flags and state are all assigned, so a new matrix is an identity with state 0 whatever
    // its list entry held before.
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    RwMatrix *matrix = (RwMatrix *)RwFreeListAlloc(MATRIXGLOBAL(matrixFreeList));
    if (matrix == nullptr) return nullptr;
    setIdentityRows(matrix);
    matrix->flags = kTypeAndIdentity;
    matrix->state = 0;
    return matrix;
}

// The matrix goes back to the module's free list, so it must have come from RwMatrixCreate and not
// from the stack.
RwBool RwMatrixDestroy(RwMatrix *matrix) {
    RWAPIFUNCTION();
    CHECKOPEN(FALSE);
    CHECKNULL(matrix == nullptr, FALSE);
    RwFreeListFree(MATRIXGLOBAL(matrixFreeList), matrix);
    return TRUE;
}

// The whole record is copied, flags and state included, so the destination's earlier count is
// lost: a source at state 7 leaves the destination at 8.
void RwMatrixCopy(RwMatrix *dstMatrix, const RwMatrix *srcMatrix) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(dstMatrix == nullptr || srcMatrix == nullptr, );
    *dstMatrix = *srcMatrix;
    dstMatrix->state++;
}

// The hints are added with OR, so other flag bits of the matrix survive.
void RwMatrixSetIdentity(RwMatrix *matrix) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(matrix == nullptr, );
    setIdentityRows(matrix);
    matrix->flags |= kTypeAndIdentity;
    matrix->state++;
}

// Returns a pointer into the matrix, as do the three getters below. Writing through it changes
// neither hints nor state, so the caller must follow such edits with RwMatrixUpdate.
RwV3d *RwMatrixGetRight(RwMatrix *matrix) {
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(matrix == nullptr, nullptr);
    return &matrix->right;
}

RwV3d *RwMatrixGetUp(RwMatrix *matrix) {
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(matrix == nullptr, nullptr);
    return &matrix->up;
}

RwV3d *RwMatrixGetAt(RwMatrix *matrix) {
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(matrix == nullptr, nullptr);
    return &matrix->at;
}

RwV3d *RwMatrixGetPos(RwMatrix *matrix) {
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(matrix == nullptr, nullptr);
    return &matrix->pos;
}

// The counter is 8 bits wide and wraps from 255 to 0, so compare a remembered value for
// inequality, not for order.
RwUInt8 RwMatrixGetState(const RwMatrix *matrix) {
    RWAPIFUNCTION();
    CHECKOPEN(0);
    CHECKNULL(matrix == nullptr, 0);
    return matrix->state;
}

// Needed after editing rows directly. Without it a matrix still flagged as identity would be
// skipped as a factor by RwMatrixMultiply, and one still flagged orthonormal would be inverted by
// transposing.
RwMatrix *RwMatrixUpdate(RwMatrix *matrix) {
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(matrix == nullptr, nullptr);
    matrix->flags &= ~kTypeAndIdentity;
    matrix->state++;
    return matrix;
}

// ---- Products and inverses ------------------------------------------------

void _rwMatrixMultiply(RwMatrix *dst, const RwMatrix *a, const RwMatrix *b) {
    // dst must not be b: writing the first row would change b->right before the remaining rows
    // have used it. Only rows are written; RwMatrixMultiply settles the flags.
    const RwV3d *rows[4] = {&a->right, &a->up, &a->at, &a->pos};
    RwV3d *out[4] = {&dst->right, &dst->up, &dst->at, &dst->pos};
    for (int i = 0; i < 4; i++) {
        const RwReal x = rows[i]->x, y = rows[i]->y, z = rows[i]->z;
        out[i]->x = x * b->right.x + y * b->up.x + z * b->at.x;
        out[i]->y = x * b->right.y + y * b->up.y + z * b->at.y;
        out[i]->z = x * b->right.z + y * b->up.z + z * b->at.z;
    }
    // The implied fourth column is 0, 0, 0, 1, so the translation of b reaches the pos row alone.
    dst->pos.x += b->pos.x;
    dst->pos.y += b->pos.y;
    dst->pos.z += b->pos.z;
}

// Gives matrixIn1 followed by matrixIn2. On the general path the flags of matrixOut are only ever
// reduced, so it needs initialised flags and does not gain an orthonormal hint from its factors.
RwMatrix *RwMatrixMultiply(RwMatrix *matrixOut, const RwMatrix *matrixIn1,
                           const RwMatrix *matrixIn2) {
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(matrixOut == nullptr || matrixIn1 == nullptr || matrixIn2 == nullptr, nullptr);
    RWASSERT(matrixOut != matrixIn1 && matrixOut != matrixIn2);
    // Zero when the identity optimisation is switched off, which makes both shortcut tests below
    // fail and sends flagged identities through the full multiply.
    const RwUInt32 honoured = MATRIXGLOBAL(optimizations) & rwMATRIXFLAGIDENTITY;
    if (matrixIn1->flags & honoured) {
        MATRIXCHECK(rwMatrixIsIdentity(matrixIn1, _IDENTITY_TOL));
        // The copy brings over the other factor's hints along with its rows, and they stay true
        // because the product equals that factor.
        RwMatrixCopy(matrixOut, matrixIn2);
    } else if (matrixIn2->flags & honoured) {
        MATRIXCHECK(rwMatrixIsIdentity(matrixIn2, _IDENTITY_TOL));
        RwMatrixCopy(matrixOut, matrixIn1);
    } else {
        MATRIXGLOBAL(multiply)(matrixOut, matrixIn1, matrixIn2);
        matrixOut->flags &= ~rwMATRIXFLAGIDENTITY;
        if ((matrixIn1->flags & rwMATRIXFLAGORTHONORMAL) == 0 ||
            (matrixIn2->flags & rwMATRIXFLAGORTHONORMAL) == 0) {
            matrixOut->flags &= ~rwMATRIXFLAGORTHONORMAL;
        }
    }
    matrixOut->state++;
    return matrixOut;
}

// Picks the cheapest method the hints of the input allow: a copy for an identity, a transpose for
// an orthonormal matrix, otherwise the determinant-based inverse. A wrong hint therefore yields a
// wrong inverse.
RwMatrix *RwMatrixInvert(RwMatrix *matrixOut, const RwMatrix *matrixIn) {
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(matrixOut == nullptr || matrixIn == nullptr, nullptr);
    RWASSERT(matrixOut != matrixIn);
    if (matrixIn->flags & MATRIXGLOBAL(optimizations) & rwMATRIXFLAGIDENTITY) {
        MATRIXCHECK(rwMatrixIsIdentity(matrixIn, _IDENTITY_TOL));
        RwMatrixCopy(matrixOut, matrixIn);
        return matrixOut;
    }
    if ((matrixIn->flags & rwMATRIXFLAGORTHONORMAL) == rwMATRIXFLAGORTHONORMAL) {
        MATRIXCHECK(rwMatrixIsOrthonormalPositive(matrixIn, _ORTHONORMAL_TOL));
        const RwV3d r = matrixIn->right, u = matrixIn->up, a = matrixIn->at, p = matrixIn->pos;
        // The inverse of an orthonormal 3x3 part is its transpose, so the columns of the input
        // become rows.
        matrixOut->right = {r.x, u.x, a.x};
        matrixOut->up = {r.y, u.y, a.y};
        matrixOut->at = {r.z, u.z, a.z};
        // This is -pos times the transpose. With right (0, 1, 0), up (-1, 0, 0) and pos (3, 4, 0)
        // it gives (-4, 3, 0).
        matrixOut->pos = {-dot(p, r), -dot(p, u), -dot(p, a)};
        matrixOut->flags = (matrixOut->flags & ~rwMATRIXFLAGIDENTITY) | rwMATRIXFLAGORTHONORMAL;
        MATRIXCHECK(rwMatrixIsOrthonormalPositive(matrixOut, _ORTHONORMAL_TOL));
    } else {
        invertGeneric(matrixOut, matrixIn);
        // The input claims no type, so neither may its inverse.
        matrixOut->flags &= ~kTypeAndIdentity;
    }
    matrixOut->state++;
    return matrixOut;
}

// The rows are worked out in locals, so matrixOut may be matrixIn. The handedness is fixed by the
// cross products: a mirrored input comes out with a positive determinant.
RwMatrix *RwMatrixOrthoNormalize(RwMatrix *matrixOut, const RwMatrix *matrixIn) {
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(matrixOut == nullptr || matrixIn == nullptr, nullptr);
    RwV3d right, up, at;
    const RwReal rR = _rwV3dNormalize(&right, &matrixIn->right);
    const RwReal rU = _rwV3dNormalize(&up, &matrixIn->up);
    const RwReal rA = _rwV3dNormalize(&at, &matrixIn->at);
    matrixOut->pos = matrixIn->pos;

    // Keep the row that is most nearly perpendicular to the other two (or
    // the one that a zero row leaves trustworthy) and rebuild the rest
    // from it.
    enum { keepRight, keepUp, keepAt } keep;
    // A zero row cannot take part in a cross product, so each of these cases selects the rebuild
    // that uses only the other two rows.
    if (rR <= 0.0f) {
        keep = keepUp;
    } else if (rU <= 0.0f) {
        keep = keepAt;
    } else if (rA <= 0.0f) {
        keep = keepRight;
    } else {
        // Rows are unit length by now, so these are the absolute cosines between pairs, and the
        // smallest marks the pair closest to a right angle. When all three are equal, as for
        // perpendicular rows, the right row is kept.
        const RwReal a = std::abs(dot(up, at)), b = std::abs(dot(at, right)),
                     c = std::abs(dot(right, up));
        if (a < b && a < c) {
            keep = keepUp;
        } else if (a >= b && b < c) {
            keep = keepAt;
        } else {
            keep = keepRight;
        }
    }
    RwV3d built;
    switch (keep) {
        case keepUp:
            // The kept row stays as normalised; its partner only fixes the plane. The first cross
            // product gives the third row and the second one squares up the partner. The other
            // cases do the same with the rows rotated.
            built = cross(up, at);
            _rwV3dNormalize(&right, &built);
            built = cross(right, up);
            _rwV3dNormalize(&at, &built);
            break;
        case keepAt:
            built = cross(at, right);
            _rwV3dNormalize(&up, &built);
            built = cross(up, at);
            _rwV3dNormalize(&right, &built);
            break;
        case keepRight:
            built = cross(right, up);
            _rwV3dNormalize(&at, &built);
            built = cross(at, right);
            _rwV3dNormalize(&up, &built);
            break;
    }
    matrixOut->right = right;
    matrixOut->up = up;
    matrixOut->at = at;
    matrixOut->flags = (matrixOut->flags & ~rwMATRIXFLAGIDENTITY) | rwMATRIXFLAGORTHONORMAL;
    MATRIXCHECK(rwMatrixIsOrthonormalPositive(matrixOut, _ORTHONORMAL_TOL));
    matrixOut->state++;
    return matrixOut;
}

// ---- Combined transforms --------------------------------------------------

RwMatrix *RwMatrixRotateOneMinusCosineSine(RwMatrix *matrix, const RwV3d *unitAxis,
                                           RwReal oneMinusCosine, RwReal sine,
                                           RwCombineOp combineOp) {
    // The axis must already have unit length, because the result may keep an orthonormal hint on
    // the strength of it. Callers that have only an arbitrary axis should use RwMatrixRotate.
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(matrix == nullptr || unitAxis == nullptr, nullptr);
    if (!validCombine(combineOp)) return nullptr;
    rotateCombine(matrix, unitAxis, oneMinusCosine, sine, combineOp, true);
    return matrix;
}

// The angle is in degrees and the axis may have any length, since it is normalised here.
RwMatrix *RwMatrixRotate(RwMatrix *matrix, const RwV3d *axis, RwReal angle,
                         RwCombineOp combineOp) {
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(matrix == nullptr || axis == nullptr, nullptr);
    if (!validCombine(combineOp)) return nullptr;
    const RwReal radians = angle * kDegreesToRadians;
    double sine, cosine;
    rwRealSinCos((double)radians, &sine, &cosine);
    RwV3d unitAxis;
    // A zero axis leaves cos(angle) times the identity, which is no
    // rotation: the result must not claim to be orthonormal.
    const bool unit = _rwV3dNormalize(&unitAxis, axis) != 0.0f;
    rotateCombine(matrix, &unitAxis, 1.0f - (RwReal)cosine, (RwReal)sine, combineOp, unit);
    return matrix;
}

// Before scales the rows and leaves the translation alone; after scales the columns, translation
// included. With pos (1, 0, 0) and a scale of 2, before keeps pos.x at 1 and after makes it 2.
RwMatrix *RwMatrixScale(RwMatrix *matrix, const RwV3d *scale, RwCombineOp combineOp) {
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(matrix == nullptr || scale == nullptr, nullptr);
    if (!validCombine(combineOp)) return nullptr;
    // Copied first because scale may point at a row of this same matrix, which the code below
    // overwrites.
    const RwV3d s = *scale;
    switch (combineOp) {
        case rwCOMBINEOPREPLACE:
            RwMatrixSetIdentity(matrix);
            matrix->right.x = s.x;
            matrix->up.y = s.y;
            matrix->at.z = s.z;
            break;
        case rwCOMBINEOPBEFORE:
            matrix->right = {matrix->right.x * s.x, matrix->right.y * s.x, matrix->right.z * s.x};
            matrix->up = {matrix->up.x * s.y, matrix->up.y * s.y, matrix->up.z * s.y};
            matrix->at = {matrix->at.x * s.z, matrix->at.y * s.z, matrix->at.z * s.z};
            break;
        case rwCOMBINEOPAFTER: {
            RwV3d *rows[4] = {&matrix->right, &matrix->up, &matrix->at, &matrix->pos};
            for (RwV3d *row : rows) {
                row->x *= s.x;
                row->y *= s.y;
                row->z *= s.z;
            }
            break;
        }
    }
    // Both hints go whatever the factors are, even for a scale of 1 on each axis.
    matrix->flags &= ~kTypeAndIdentity;
    matrix->state++;
    return matrix;
}

RwMatrix *RwMatrixTranslate(RwMatrix *matrix, const RwV3d *translation, RwCombineOp combineOp) {
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(matrix == nullptr || translation == nullptr, nullptr);
    if (!validCombine(combineOp)) return nullptr;
    // A local copy, as translation may be a row of this matrix, such as the pos that
    // RwMatrixSetIdentity would clear.
    const RwV3d t = *translation;
    switch (combineOp) {
        case rwCOMBINEOPREPLACE:
            RwMatrixSetIdentity(matrix);
            matrix->pos = t;
            break;
        case rwCOMBINEOPBEFORE:
            // A translation applied first is expressed in the matrix's own axes: with right (0, 1,
            // 0), a shift of (2, 0, 0) moves pos by (0, 2, 0).
            matrix->pos.x += t.x * matrix->right.x + t.y * matrix->up.x + t.z * matrix->at.x;
            matrix->pos.y += t.x * matrix->right.y + t.y * matrix->up.y + t.z * matrix->at.y;
            matrix->pos.z += t.x * matrix->right.z + t.y * matrix->up.z + t.z * matrix->at.z;
            break;
        case rwCOMBINEOPAFTER:
            matrix->pos.x += t.x;
            matrix->pos.y += t.y;
            matrix->pos.z += t.z;
            break;
    }
    // The 3x3 part is untouched, or was just set to the identity, so an orthonormal hint remains
    // true.
    matrix->flags &= ~rwMATRIXFLAGIDENTITY;
    matrix->state++;
    return matrix;
}

// Before and after build the product in a local matrix, so transform may be matrix itself. Both
// hints are then dropped, even when the two factors were orthonormal.
RwMatrix *RwMatrixTransform(RwMatrix *matrix, const RwMatrix *transform, RwCombineOp combineOp) {
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(matrix == nullptr || transform == nullptr, nullptr);
    if (!validCombine(combineOp)) return nullptr;
    if (combineOp == rwCOMBINEOPREPLACE) {
        // The rows are the transform's, so its hints describe them.
        RwMatrixCopy(matrix, transform);
        matrix->state++;
        return matrix;
    }
    const RwUInt32 flags = matrix->flags;
    const RwUInt8 state = matrix->state;
    RwMatrix product;
    product.flags = 0;
    product.state = 0;
    if (combineOp == rwCOMBINEOPBEFORE) {
        RwMatrixMultiply(&product, transform, matrix);
    } else {
        RwMatrixMultiply(&product, matrix, transform);
    }
    copyRows(matrix, &product);
    matrix->flags = flags & ~kTypeAndIdentity;
    matrix->state = (RwUInt8)(state + 1);
    return matrix;
}

// ---- Rotation query -------------------------------------------------------

const RwMatrix *RwMatrixQueryRotate(const RwMatrix *matrix, RwV3d *unitAxis, RwReal *angle,
                                    RwV3d *center) {
    RWAPIFUNCTION();
    CHECKOPEN(nullptr);
    CHECKNULL(matrix == nullptr || unitAxis == nullptr || angle == nullptr || center == nullptr,
              nullptr);
    const RwMatrix *m = matrix;
    // For a rotation c is twice the cosine, taken from the trace, and v is the axis times twice
    // the sine. A quarter turn about z gives c = 0 and v = (0, 0, 2), hence atan2(2, 0), or 90
    // degrees.
    const RwReal c = m->right.x + m->up.y + m->at.z - 1.0f;
    const RwV3d v = {m->up.z - m->at.y, m->at.x - m->right.z, m->right.y - m->up.x};
    // A length is never negative, so the angle falls between 0 and 180 degrees; a turn of 270
    // about z is reported as about 90 around -z.
    const RwReal s = RwV3dLength(&v);
    if (s > 0.0f) {
        const RwReal recip = 1.0f / s;
        *unitAxis = {v.x * recip, v.y * recip, v.z * recip};
    } else {
        *unitAxis = {0.0f, 0.0f, 0.0f};
    }
    *angle = (RwReal)rwRealAtan2((double)s, (double)c) * kRadiansToDegrees;
    // A small s occurs near both no turn and a half turn. The sign of c tells them apart: it is
    // near 2 for no turn and near -2 for a half turn.
    if (s <= 0.01f && c <= 0.0f) degenerateUnitAxis(m, unitAxis);

    // The centre c satisfies c (I - R) = pos, but I - R is singular along
    // the axis n. Solve in the plane perpendicular to n: add the projector
    // onto n to I - R (which makes it invertible for any real rotation),
    // and drop pos's component along n, the part no centre can produce.
    const RwV3d n = *unitAxis;
    // The axis comes from table roots and is only nearly unit length, so the projections below
    // divide by its squared length. Zero here means no axis was found.
    const RwReal nn = dot(n, n);
    RwMatrix d;
    // Only the rows of d are filled in, as invertGeneric reads no flags. For a quarter turn about
    // z with pos (2, 0, 0), the rows here are (1, -1, 0), (1, 1, 0) and zero; the projector
    // supplies the missing z, and the centre comes out near (1, 1, 0).
    d.right = {1.0f - m->right.x, -m->right.y, -m->right.z};
    d.up = {-m->up.x, 1.0f - m->up.y, -m->up.z};
    d.at = {-m->at.x, -m->at.y, 1.0f - m->at.z};
    d.pos = {0.0f, 0.0f, 0.0f};
    RwV3d p = m->pos;
    if (nn > 0.0f) {
        const RwReal along = dot(p, n) / nn;
        p = {p.x - along * n.x, p.y - along * n.y, p.z - along * n.z};
        const RwReal k[3] = {n.x / nn, n.y / nn, n.z / nn};
        RwV3d *rows[3] = {&d.right, &d.up, &d.at};
        for (int i = 0; i < 3; i++) {
            rows[i]->x += k[i] * n.x;
            rows[i]->y += k[i] * n.y;
            rows[i]->z += k[i] * n.z;
        }
    }
    RwMatrix inverse;
    // For a pure translation d is all zero and no projector was added. Its adjugate is zero too
    // and is left unscaled, so the centre is (0, 0, 0).
    invertGeneric(&inverse, &d);
    center->x = p.x * inverse.right.x + p.y * inverse.up.x + p.z * inverse.at.x;
    center->y = p.x * inverse.right.y + p.y * inverse.up.y + p.z * inverse.at.y;
    center->z = p.x * inverse.right.z + p.y * inverse.up.z + p.z * inverse.at.z;
    return matrix;
}

// ---- Settings and measures ------------------------------------------------

RwBool rwMatrixSetMultFn(rwMatrixMultFn multMat) {
    // Writes the module's globals directly, so the module must be open. The installed function is
    // reached only from the general path of RwMatrixMultiply, and null restores the default.
    MATRIXGLOBAL(multiply) = multMat ? multMat : _rwMatrixMultiply;
    return TRUE;
}

// RwMatrixMultiply and RwMatrixInvert look only at the identity bit of this mask; 0 turns off
// their identity shortcuts.
RwBool rwMatrixSetOptimizations(RwUInt32 optimizeFlags) {
    MATRIXGLOBAL(optimizations) = optimizeFlags;
    return TRUE;
}

RwReal rwMatrixDeterminant(const RwMatrix *matrix) {
    return dot(matrix->right, cross(matrix->up, matrix->at));
}

// Sums the squares of (squared row length - 1), so the tolerance compared with it is on a squared
// scale: one row of length 2 contributes 3 * 3 = 9.
RwReal rwMatrixNormalError(const RwMatrix *matrix) {
    const RwReal r = dot(matrix->right, matrix->right) - 1.0f;
    const RwReal u = dot(matrix->up, matrix->up) - 1.0f;
    const RwReal a = dot(matrix->at, matrix->at) - 1.0f;
    return r * r + u * u + a * a;
}

// Zero when the three rows are mutually perpendicular. The dot products are not divided by row
// lengths, so long rows enlarge the error.
RwReal rwMatrixOrthogonalError(const RwMatrix *matrix) {
    const RwReal ua = dot(matrix->up, matrix->at);
    const RwReal ar = dot(matrix->at, matrix->right);
    const RwReal ru = dot(matrix->right, matrix->up);
    return ua * ua + ar * ar + ru * ru;
}

// Sum of the squared differences over all twelve elements, translation included: a pos of (0.1, 0,
// 0) alone gives about 0.01.
RwReal rwMatrixIdentityError(const RwMatrix *matrix) {
    RwMatrix identity;
    setIdentityRows(&identity);
    const RwV3d *rows[4] = {&matrix->right, &matrix->up, &matrix->at, &matrix->pos};
    const RwV3d *ideal[4] = {&identity.right, &identity.up, &identity.at, &identity.pos};
    RwReal sum = 0.0f;
    for (int i = 0; i < 4; i++) {
        const RwV3d d = {rows[i]->x - ideal[i]->x, rows[i]->y - ideal[i]->y,
                         rows[i]->z - ideal[i]->z};
        sum += dot(d, d);
    }
    return sum;
}

RwBool rwMatrixIsIdentity(const RwMatrix *matrix, RwReal tolerance) {
    return rwMatrixIdentityError(matrix) <= tolerance;
}

// The first two tests also accept a mirrored matrix, whose determinant is near -1; the determinant
// test rejects it.
RwBool rwMatrixIsOrthonormalPositive(const RwMatrix *matrix, RwReal tolerance) {
    return rwMatrixNormalError(matrix) <= tolerance && rwMatrixOrthogonalError(matrix) <= tolerance &&
           rwMatrixDeterminant(matrix) >= 1.0f - tolerance;
}

// ---- Module ---------------------------------------------------------------

void *_rwMatrixOpen(void *instance, RwInt32 offset, RwInt32 size) {
    // Checked before anything is stored, so a block that is too small leaves the module as it was.
    if (size < rwMATRIXGLOBALSSIZE) {
        RWERRORID(rwID_MATRIXMODULE, E_RW_BADPARAM, "Invalid data block size specified");
        return nullptr;
    }
    moduleMatrix.globalsOffset = offset;
    rwMatrixGlobals *globals = RWENGINEGLOBALS(rwMatrixGlobals, offset);
    globals->matrixFreeList = RwFreeListCreate((RwInt32)sizeof(RwMatrix), kMatricesPerBlock);
    // Returns before the instance is counted, so a failed allocation does not open the module.
    if (globals->matrixFreeList == nullptr) return nullptr;
    globals->optimizations = rwMATRIXOPTIMIZEIDENTITY;
    globals->multiply = _rwMatrixMultiply;
    moduleMatrix.numInstances++;
    return instance;
}

// Finds the globals through the stored offset, not its parameter, and clears the list pointer
// after destroying the list. Once the count falls to zero, CHECKOPEN fails in the public
// functions.
void *_rwMatrixClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    rwMatrixGlobals *globals = RWENGINEGLOBALS(rwMatrixGlobals, moduleMatrix.globalsOffset);
    if (globals->matrixFreeList != nullptr) RwFreeListDestroy(globals->matrixFreeList);
    globals->matrixFreeList = nullptr;
    moduleMatrix.numInstances--;
    return instance;
}
