// Quaternions: conversion from and to rotation matrices, spherical
// interpolation of rotation keys and linear blending of translation keys.
#include <cmath>

#include "animmod.h"

namespace {

// Square root through the engine's own, so every build gets the same bits.
RwReal engineSqrt(RwReal value) { return _rwRSqrt(&value); }

// Rotation element (row, column), rows right, up, at and columns x, y, z.
RwReal element(const RwMatrix *matrix, int row, int column) {
    const RwV3d &r = row == 0 ? matrix->right : row == 1 ? matrix->up : matrix->at;
    return column == 0 ? r.x : column == 1 ? r.y : r.z;
}

// Vector component 0, 1 or 2 of the quaternion.
RwReal &component(RpQuat *quat, int axis) {
    return axis == 0 ? quat->x : axis == 1 ? quat->y : quat->z;
}

// The conversion when diagonal element `i` dominates: the square root is
// taken of the largest of the four candidates, and the other components
// follow from the sums and differences of the off-diagonal pairs. j and k
// are the next two axes in cyclic order.
RpQuat *quatFromDominantDiagonal(RpQuat *quat, const RwMatrix *matrix, int i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const RwReal s =
        engineSqrt(element(matrix, i, i) - (element(matrix, k, k) + element(matrix, j, j)) + 1.0f);
    component(quat, i) = s * 0.5f;
    const RwReal f = 0.5f / s;
    quat->w = (element(matrix, j, k) - element(matrix, k, j)) * f;
    component(quat, j) = (element(matrix, j, i) + element(matrix, i, j)) * f;
    component(quat, k) = (element(matrix, k, i) + element(matrix, i, k)) * f;
    return quat;
}

}  // namespace

RpQuat *QuatFromXDiagDomMatrix(RpQuat *quat, const RwMatrix *matrix) {
    return quatFromDominantDiagonal(quat, matrix, 0);
}

RpQuat *QuatFromYDiagDomMatrix(RpQuat *quat, const RwMatrix *matrix) {
    return quatFromDominantDiagonal(quat, matrix, 1);
}

RpQuat *QuatFromZDiagDomMatrix(RpQuat *quat, const RwMatrix *matrix) {
    return quatFromDominantDiagonal(quat, matrix, 2);
}

RwBool RpAnimQuatConvertFromMatrix(RpQuat *quat, const RwMatrix *matrix) {
    RWAPIFUNCTION();
    if (quat == nullptr || matrix == nullptr) return FALSE;
    const RwReal trace = matrix->right.x + matrix->up.y + matrix->at.z;
    if (trace > 0.0f) {
        const RwReal s = engineSqrt(trace + 1.0f);
        quat->w = s * 0.5f;
        const RwReal f = 0.5f / s;
        quat->x = (matrix->up.z - matrix->at.y) * f;
        quat->y = (matrix->at.x - matrix->right.z) * f;
        quat->z = (matrix->right.y - matrix->up.x) * f;
        return TRUE;
    }
    // The largest diagonal element gives the best-conditioned square root.
    if (matrix->right.x > matrix->up.y) {
        if (matrix->right.x > matrix->at.z) {
            QuatFromXDiagDomMatrix(quat, matrix);
        } else {
            QuatFromZDiagDomMatrix(quat, matrix);
        }
    } else if (matrix->up.y > matrix->at.z) {
        QuatFromYDiagDomMatrix(quat, matrix);
    } else {
        QuatFromZDiagDomMatrix(quat, matrix);
    }
    return TRUE;
}

RwBool _rpQuatConvertToMatrix(const RpQuat *quat, RwMatrix *matrix) {
    RWAPIFUNCTION();
    ANIMCHECKS(FALSE, quat == nullptr || matrix == nullptr);
    const RwReal d = quat->x * quat->x + quat->y * quat->y + quat->z * quat->z + quat->w * quat->w;
    const RwReal s = 2.0f / d;
    const RwV3d a = {quat->x * s, quat->y * s, quat->z * s};
    const RwReal wx = a.x * quat->w, wy = a.y * quat->w, wz = a.z * quat->w;
    const RwReal xx = a.x * quat->x, yy = a.y * quat->y, zz = a.z * quat->z;
    const RwReal xy = a.y * quat->x, xz = a.x * quat->z, yz = a.z * quat->y;
    matrix->right = {1.0f - (yy + zz), xy + wz, xz - wy};
    matrix->up = {xy - wz, 1.0f - (xx + zz), yz + wx};
    matrix->at = {xz + wy, yz - wx, 1.0f - (xx + yy)};
    matrix->pos = {0.0f, 0.0f, 0.0f};
    RwMatrixUpdate(matrix);
    matrix->flags = (matrix->flags & ~rwMATRIXFLAGIDENTITY) | rwMATRIXFLAGORTHONORMAL;
    return TRUE;
}

void _rpQuatSetupSlerpCache(const RpQuat *start, const RpQuat *end, RpAnimSlerpCache *cache) {
    const RwReal c = start->x * end->x + start->y * end->y + start->z * end->z + start->w * end->w;
    // Negating the end key first takes the shorter arc; the angle must then
    // come from the cosine of that arc, or the pose follows the right path
    // with the wrong timing.
    if (c < 0.0f) {
        cache->cosTheta = -c;
        cache->endQuat = {-end->x, -end->y, -end->z, -end->w};
    } else {
        cache->cosTheta = c;
        cache->endQuat = *end;
    }
    // Rounding can lift the cosine of nearly equal unit keys past 1.
    const double cosine = cache->cosTheta > 1.0f ? 1.0 : (double)cache->cosTheta;
    cache->theta = (RwReal)std::acos(cosine);
    cache->invSinTheta = (RwReal)(1.0 / std::sin((double)cache->theta));
}

RwBool _rpQuatSlerp(RpQuat *result, const RpQuat *start, const RpQuat *end, RwReal t,
                    const RpAnimSlerpCache *cache) {
    RWAPIFUNCTION();
    ANIMCHECKS(FALSE, result == nullptr || start == nullptr || end == nullptr);
    if (t <= 0.0f) {
        *result = *start;
        return TRUE;
    }
    if (t >= 1.0f) {
        *result = *end;
        return TRUE;
    }
    RwReal a, b;
    if (1.0f - cache->cosTheta <= 1e-5f) {
        // Nearly parallel keys: sin(theta) is too small to divide by.
        a = 1.0f - t;
        b = t;
    } else {
        a = (RwReal)std::sin((double)((1.0f - t) * cache->theta)) * cache->invSinTheta;
        b = (RwReal)std::sin((double)(t * cache->theta)) * cache->invSinTheta;
    }
    const RpQuat &e = cache->endQuat;
    RpQuat q;
    q.x = start->x * a;
    q.y = start->y * a;
    q.z = start->z * a;
    q.x += e.x * b;
    q.y += e.y * b;
    q.z += e.z * b;
    q.w = a * start->w + b * e.w;
    *result = q;
    return TRUE;
}

RwV3d *_rpTranslateKeyBlend(RwV3d *blend, const RwV3d *start, const RwV3d *end, RwReal t) {
    RWAPIFUNCTION();
    ANIMCHECKS(nullptr, blend == nullptr || start == nullptr || end == nullptr);
    RwV3d v;
    RwV3dSub(&v, end, start);
    RwV3dScale(&v, &v, t);
    RwV3dAdd(blend, &v, start);
    return blend;
}
