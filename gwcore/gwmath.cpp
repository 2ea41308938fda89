// Vectors, matrices and the 16-bit random generator of the game engine
// library. Sine and cosine are taken in double and stored as f32.
#include <cmath>
#include <cstdio>

#include "gwcore.h"

namespace {

// Shared by all callers of GWMathRandom; without a call to GWMathSetSeed the sequence starts from
// 0.
RwUInt32 randomSeed = 0;

RwReal sinOf(RwReal angle) { return (RwReal)std::sin((double)angle); }
RwReal cosOf(RwReal angle) { return (RwReal)std::cos((double)angle); }

// Clears the position as well, so a translation has to be set after the rotation or identity that
// calls this.
void setRows(Matrix34 *m, const Vec3D &right, const Vec3D &up, const Vec3D &at) {
    m->right = right;
    m->up = up;
    m->at = at;
    m->pos = {0.0f, 0.0f, 0.0f};
}

// The upper-left 3 x 3 of `rotation`, the rest of the identity's last row
// and column zero except element 15.
void setRotation44(Matrix44 *m, const Matrix34 &rotation) {
    for (RwReal &value : m->m) value = 0.0f;
    const Vec3D *rows[3] = {&rotation.right, &rotation.up, &rotation.at};
    for (int r = 0; r < 3; r++) {
        m->m[4 * r + 0] = rows[r]->x;
        m->m[4 * r + 1] = rows[r]->y;
        m->m[4 * r + 2] = rows[r]->z;
    }
    m->m[15] = 1.0f;
}

// The determinant of the 3 x 3 minor of m without row `row` and column
// `column`, taken as GWMat33Det takes it.
RwReal minorDet(const Matrix44 *m, int row, int column) {
    // Takes the nine remaining elements in row order: without row 0 and column 1 they are elements
    // 4, 6, 7, 8, 10, 11, 12, 14 and 15.
    RwReal v[9];
    int n = 0;
    for (int r = 0; r < 4; r++) {
        if (r == row) continue;
        for (int c = 0; c < 4; c++) {
            if (c == column) continue;
            v[n++] = m->m[4 * r + c];
        }
    }
    // v holds the minor row by row; GWMat33Det expands along its first row
    // with its arguments in columns.
    return GWMat33Det(v[0], v[3], v[6], v[1], v[4], v[7], v[2], v[5], v[8]);
}

const char *const continuation = "                    : ";

}  // namespace

// ---- Random numbers ------------------------------------------------------------

RwInt32 GWMathSetSeed(RwUInt32 seed) {
    randomSeed = seed;
    return 1;
}

// Returns a value from -32768 to 32767, which is also the next seed. From seed 0, t is 3 and the
// result -3; the next t is 65524, giving 32756, and the one after is 32711, giving -32711. The
// negative seed is stored as a wrapped unsigned word, which leaves the remainder modulo 65536
// intact.
RwInt32 GWMathRandom(void) {
    RwUInt32 t = (randomSeed * 5u + 3u) % 65536u;
    RwInt32 result = t > 32768u ? (RwInt32)(t - 32768u) : -(RwInt32)t;
    randomSeed = (RwUInt32)result;
    return result;
}

// ---- Vectors -----------------------------------------------------------------------

RwReal GWVec2Dot(const Vec2D *a, const Vec2D *b) { return a->x * b->x + a->y * b->y; }
RwReal GWVec2Length(const Vec2D *v) { return std::sqrt(GWVec2Dot(v, v)); }
void GWVec2Add(Vec2D *out, const Vec2D *a, const Vec2D *b) { *out = {a->x + b->x, a->y + b->y}; }
void GWVec2Sub(Vec2D *out, const Vec2D *a, const Vec2D *b) { *out = {a->x - b->x, a->y - b->y}; }
// Swaps the components as well as negating them: (3, 4) becomes (-4, -3), a mirroring rather than
// a quarter turn.
void GWVec2SwapNegate(Vec2D *out, const Vec2D *v) { *out = {-v->y, -v->x}; }
void GWVec2NegateX(Vec2D *out, const Vec2D *v) { *out = {-v->x, v->y}; }

// The vector must not have zero length, as its reciprocal is the scale. The factor is computed
// before the write, so out may be v.
void GWVec2Normalize(Vec2D *out, const Vec2D *v) {
    RwReal k = 1.0f / GWVec2Length(v);
    *out = {k * v->x, k * v->y};
}

void GWVec3Add(Vec3D *out, const Vec3D *a, const Vec3D *b) { *out = {a->x + b->x, a->y + b->y, a->z + b->z}; }
void GWVec3Sub(Vec3D *out, const Vec3D *a, const Vec3D *b) { *out = {a->x - b->x, a->y - b->y, a->z - b->z}; }
void GWVec3Scale(Vec3D *out, const Vec3D *v, RwReal s) { *out = {s * v->x, s * v->y, s * v->z}; }
RwReal GWVec3Dot(const Vec3D *a, const Vec3D *b) { return a->x * b->x + a->y * b->y + a->z * b->z; }
RwReal GWVec3Length(const Vec3D *v) { return std::sqrt(GWVec3Dot(v, v)); }

// Needs a vector of non-zero length, like GWVec2Normalize, and can work in place.
void GWVec3Normalize(Vec3D *out, const Vec3D *v) {
    RwReal k = 1.0f / GWVec3Length(v);
    GWVec3Scale(out, v, k);
}

// Moves p along the plane's normal until x, y and z times the normal, plus w, come to 0. Dividing
// by the normal's squared length means it need not be a unit vector, though it must not be zero.
// For plane (0, 2, 0, -4) and p (1, 5, 0), t is 6 / 4 = 1.5 and the result is (1, 2, 0).
void GWVec3ProjectOnPlane(Vec3D *out, const Vec3D *p, const Vec4D *plane) {
    Vec3D n = {plane->x, plane->y, plane->z};
    RwReal t = (GWVec3Dot(&n, p) + plane->w) / GWVec3Dot(&n, &n);
    *out = {p->x - t * n.x, p->y - t * n.y, p->z - t * n.z};
}

void GWVec3Cross(Vec3D *out, const Vec3D *a, const Vec3D *b) {
    // Built in a local first, so out may be a or b.
    Vec3D cross = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = cross;
}

RwReal GWVec3Distance(const Vec3D *a, const Vec3D *b) {
    Vec3D d;
    GWVec3Sub(&d, a, b);
    return GWVec3Length(&d);
}

void GWVec3Set(Vec3D *out, RwReal x, RwReal y, RwReal z) { *out = {x, y, z}; }

// t is not clamped: 0 gives a, 1 gives b up to rounding, and values outside that range extend the
// line beyond the two points.
void GWVec3Lerp(Vec3D *out, const Vec3D *a, const Vec3D *b, RwReal t) {
    *out = {a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t, a->z + (b->z - a->z) * t};
}

void GWVec3Copy(Vec3D *out, const Vec3D *v) { *out = *v; }

void GWVec4Add(Vec4D *out, const Vec4D *a, const Vec4D *b) {
    *out = {a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w};
}

void GWVec4Sub(Vec4D *out, const Vec4D *a, const Vec4D *b) {
    *out = {a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w};
}

RwReal GWVec4Dot(const Vec4D *a, const Vec4D *b) { return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w; }

RwReal GWMathZero(void) { return 0.0f; }
void GWMathNop(void) {}

// ---- Matrices -------------------------------------------------------------------------

void GWMat34Identity(Matrix34 *m) { setRows(m, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}); }
void GWMat34SetPos(Matrix34 *m, const Vec3D *v) { m->pos = *v; }

// Writes just the diagonal and keeps the other elements, so the matrix is a pure scale only if it
// was an identity or diagonal before.
void GWMat34SetScale(Matrix34 *m, const Vec3D *v) {
    m->right.x = v->x;
    m->up.y = v->y;
    m->at.z = v->z;
}

// The rows are the images of the axes: a positive angle turns y towards z. GWMat34RotY turns z
// towards x and GWMat34RotZ turns x towards y. Angles are in radians.
void GWMat34RotX(Matrix34 *m, RwReal angle) {
    RwReal s = sinOf(angle), c = cosOf(angle);
    setRows(m, {1.0f, 0.0f, 0.0f}, {0.0f, c, s}, {0.0f, -s, c});
}

void GWMat34RotY(Matrix34 *m, RwReal angle) {
    RwReal s = sinOf(angle), c = cosOf(angle);
    setRows(m, {c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c});
}

void GWMat34RotZ(Matrix34 *m, RwReal angle) {
    RwReal s = sinOf(angle), c = cosOf(angle);
    setRows(m, {c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f});
}

void GWMat44Identity(Matrix44 *m) {
    // The diagonal elements 0, 5, 10 and 15 are the multiples of 5.
    for (int i = 0; i < 16; i++) m->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// The translation lies in the last row. The GWMat44Rot functions zero it, so they have to be
// called before this one.
void GWMat44SetPos(Matrix44 *m, const Vec3D *v) {
    m->m[12] = v->x;
    m->m[13] = v->y;
    m->m[14] = v->z;
}

void GWMat44RotX(Matrix44 *m, RwReal angle) {
    Matrix34 rotation;
    GWMat34RotX(&rotation, angle);
    setRotation44(m, rotation);
}

void GWMat44RotY(Matrix44 *m, RwReal angle) {
    Matrix34 rotation;
    GWMat34RotY(&rotation, angle);
    setRotation44(m, rotation);
}

void GWMat44RotZ(Matrix44 *m, RwReal angle) {
    Matrix34 rotation;
    GWMat34RotZ(&rotation, angle);
    setRotation44(m, rotation);
}

// Element (r, c) of a times b is stored at 4 * c + r, so out receives the product transposed. The
// inputs are still being read while out is written, so out must be a separate matrix.
void GWMat44Mul(Matrix44 *out, const Matrix44 *a, const Matrix44 *b) {
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            RwReal sum = 0.0f;
            for (int k = 0; k < 4; k++) sum += a->m[4 * r + k] * b->m[4 * k + c];
            out->m[4 * c + r] = sum;
        }
    }
}

// For a row vector (x, y, z, 1) this gives z = 0 and w = 1 - z / distance, using the original z.
// With distance 2 and z = -2, w is 2, so dividing by it halves x and y. The distance must not be
// 0.
void GWMat44Projection(Matrix44 *m, RwReal distance) {
    GWMat44Identity(m);
    m->m[10] = 0.0f;
    m->m[11] = -1.0f / distance;
}

RwReal GWMat22Det(RwReal a, RwReal b, RwReal c, RwReal d) { return a * d - b * c; }

// The letter names a column and the digit a row; the expansion runs along the first row, a1, b1,
// c1, with signs plus, minus, plus.
RwReal GWMat33Det(RwReal a1, RwReal a2, RwReal a3, RwReal b1, RwReal b2, RwReal b3, RwReal c1,
                  RwReal c2, RwReal c3) {
    return a1 * GWMat22Det(b2, b3, c2, c3) - b1 * GWMat22Det(a2, a3, c2, c3) +
           c1 * GWMat22Det(a2, a3, b2, b3);
}

// Expands along the first row, with the sign alternating from plus at column 0.
RwReal GWMat44Det(const Matrix44 *m) {
    RwReal det = 0.0f;
    for (int c = 0; c < 4; c++) {
        RwReal term = m->m[c] * minorDet(m, 0, c);
        det += (c % 2 == 0) ? term : -term;
    }
    return det;
}

// The result is the transposed matrix of cofactors, hence the swapped c and r in the minorDet
// call. Every minor reads m again, so out must not be m.
void GWMat44Adjoint(const Matrix44 *m, Matrix44 *out) {
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            RwReal cofactor = minorDet(m, c, r);
            out->m[4 * r + c] = ((r + c) % 2 == 0) ? cofactor : -cofactor;
        }
    }
}

// Divides the adjoint by the determinant. Both are complete before out is written, so m may be
// inverted in place.
void GWMat44Invert(const Matrix44 *m, Matrix44 *out) {
    Matrix44 adjoint;
    GWMat44Adjoint(m, &adjoint);
    RwReal det = GWMat44Det(m);
    if (std::fabs(det) < 1e-38f) std::printf("Non-singular matrix, no inverse!\n");
    for (int i = 0; i < 16; i++) out->m[i] = adjoint.m[i] / det;
}

// ---- Debug prints ----------------------------------------------------------------------

void GWVec2Print(const Vec2D *v) { std::printf("Vec2D (%p) : %f %f\n", (const void *)v, v->x, v->y); }

void GWVec3Print(const Vec3D *v) {
    std::printf("Vec3D (%p) : %f %f %f\n", (const void *)v, v->x, v->y, v->z);
}

void GWVec4Print(const Vec4D *v) {
    std::printf("Vec4D (%p) : %f %f %f %f\n", (const void *)v, v->x, v->y, v->z, v->w);
}

void GWMat22Print(const Matrix22 *m) {
    std::printf("Matrix22 (%p) : %f %f\n", (const void *)m, m->m[0], m->m[1]);
    std::printf("%s%f %f\n", continuation, m->m[2], m->m[3]);
}

void GWMat33Print(const Matrix33 *m) {
    std::printf("Matrix33 (%p) : %f %f %f\n", (const void *)m, m->m[0], m->m[1], m->m[2]);
    for (int r = 1; r < 3; r++) std::printf("%s%f %f %f\n", continuation, m->m[3 * r], m->m[3 * r + 1], m->m[3 * r + 2]);
}

// Prints one row per line in the order right, up, at, pos, so the translation comes last.
void GWMat34Print(const Matrix34 *m) {
    std::printf("Matrix34 (%p) : %f %f %f\n", (const void *)m, m->right.x, m->right.y, m->right.z);
    const Vec3D *rows[3] = {&m->up, &m->at, &m->pos};
    for (const Vec3D *row : rows) std::printf("%s%f %f %f\n", continuation, row->x, row->y, row->z);
}
