// The triangle tests of the collision module: a line, a sphere and a box
// against one triangle.
#include <cmath>

#include "rpcollision.h"

namespace {

// Below this the determinant of the line test counts as zero: the line is
// parallel to the triangle or sees its back.
const RwReal lineParallelLimit = 1e-06f;

RwV3d sub(const RwV3d &a, const RwV3d &b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }
RwV3d cross(const RwV3d &a, const RwV3d &b) {
    return RwV3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
RwReal dot(const RwV3d &a, const RwV3d &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// ---- Sphere ---------------------------------------------------------------------------

// FALSE when all three coordinates lie beyond the radius on the same side:
// the sphere's box misses the triangle's.
bool sphereBoxOverlaps(RwReal a, RwReal b, RwReal d, RwReal radius) {
    if (a > radius && b > radius && d > radius) return false;
    return !(a < -radius && b < -radius && d < -radius);
}

// TRUE when the centre (the origin) lies on the triangle's side of the edge
// from x to y, w being the third corner, or the edge's line comes within
// the radius.
bool edgePasses(const RwV3d &x, const RwV3d &y, const RwV3d &w, RwReal radiusSquared) {
    const RwV3d edge = sub(y, x);
    const RwReal along = dot(edge, x) / dot(edge, edge);
    const RwV3d q{x.x - edge.x * along, x.y - edge.y * along, x.z - edge.z * along};
    const RwReal qq = dot(q, q);
    return qq <= radiusSquared || dot(q, w) <= qq;
}

// ---- Box: the triangle-cube test of Voorhies (Graphics Gems III) ------------------------
// After the mapping, the box is the cube from -0.5 to 0.5.

const RwReal cubeSignTolerance = 1e-4f;

RwUInt32 facePlanes(const RwV3d &p) {
    RwUInt32 code = 0;
    if (p.x > 0.5f) code |= 0x01;
    if (p.x < -0.5f) code |= 0x02;
    if (p.y > 0.5f) code |= 0x04;
    if (p.y < -0.5f) code |= 0x08;
    if (p.z > 0.5f) code |= 0x10;
    if (p.z < -0.5f) code |= 0x20;
    return code;
}

RwUInt32 bevel2d(const RwV3d &p) {
    const RwReal sums[12] = {p.x + p.y, p.x - p.y, -p.x + p.y, -p.x - p.y,
                             p.x + p.z, p.x - p.z, -p.x + p.z, -p.x - p.z,
                             p.y + p.z, p.y - p.z, -p.y + p.z, -p.y - p.z};
    RwUInt32 code = 0;
    for (RwUInt32 i = 0; i < 12; ++i) {
        if (sums[i] > 1.0f) code |= 1u << i;
    }
    return code;
}

RwUInt32 bevel3d(const RwV3d &p) {
    const RwReal sums[8] = {p.x + p.y + p.z,  p.x + p.y - p.z,  p.x - p.y + p.z,
                            p.x - p.y - p.z,  -p.x + p.y + p.z, -p.x + p.y - p.z,
                            -p.x - p.y + p.z, -p.x - p.y - p.z};
    RwUInt32 code = 0;
    for (RwUInt32 i = 0; i < 8; ++i) {
        if (sums[i] > 1.5f) code |= 1u << i;
    }
    return code;
}

// TRUE when the point at `alpha` from p1 towards p2 lies on the cube within
// the faces `mask` names.
bool checkPoint(const RwV3d &p1, const RwV3d &p2, RwReal alpha, RwUInt32 mask) {
    const RwV3d point{p1.x + alpha * (p2.x - p1.x), p1.y + alpha * (p2.y - p1.y),
                      p1.z + alpha * (p2.z - p1.z)};
    return (facePlanes(point) & mask) == 0;
}

// TRUE when the edge from p1 to p2 pierces one of the cube faces whose
// planes its corners' outcodes `diff` say it crosses.
bool checkLine(const RwV3d &p1, const RwV3d &p2, RwUInt32 diff) {
    struct Face {
        RwUInt32 bit;
        RwInt32 axis;  // 0 x, 1 y, 2 z
        RwReal plane;
        RwUInt32 mask;
    };
    static const Face faces[6] = {{0x01, 0, 0.5f, 0x3e},  {0x02, 0, -0.5f, 0x3d},
                                  {0x04, 1, 0.5f, 0x3b},  {0x08, 1, -0.5f, 0x37},
                                  {0x10, 2, 0.5f, 0x2f},  {0x20, 2, -0.5f, 0x1f}};
    const RwReal a[3] = {p1.x, p1.y, p1.z};
    const RwReal b[3] = {p2.x, p2.y, p2.z};
    for (const Face &face : faces) {
        if ((diff & face.bit) == 0) continue;
        const RwReal alpha = (face.plane - a[face.axis]) / (b[face.axis] - a[face.axis]);
        if (checkPoint(p1, p2, alpha, face.mask)) return true;
    }
    return false;
}

RwUInt32 signCode(const RwV3d &v) {
    RwUInt32 code = 0;
    if (v.x < cubeSignTolerance) code |= 4;
    if (v.x > -cubeSignTolerance) code |= 32;
    if (v.y < cubeSignTolerance) code |= 2;
    if (v.y > -cubeSignTolerance) code |= 16;
    if (v.z < cubeSignTolerance) code |= 1;
    if (v.z > -cubeSignTolerance) code |= 8;
    return code;
}

// TRUE when `p`, on the triangle's plane, lies inside the triangle.
bool pointTriangleIntersection(const RwV3d &p, const RwV3d t[3]) {
    if (p.x > std::fmax(t[0].x, std::fmax(t[1].x, t[2].x))) return false;
    if (p.y > std::fmax(t[0].y, std::fmax(t[1].y, t[2].y))) return false;
    if (p.z > std::fmax(t[0].z, std::fmax(t[1].z, t[2].z))) return false;
    if (p.x < std::fmin(t[0].x, std::fmin(t[1].x, t[2].x))) return false;
    if (p.y < std::fmin(t[0].y, std::fmin(t[1].y, t[2].y))) return false;
    if (p.z < std::fmin(t[0].z, std::fmin(t[1].z, t[2].z))) return false;
    const RwUInt32 sign12 = signCode(cross(sub(t[0], t[1]), sub(t[0], p)));
    const RwUInt32 sign23 = signCode(cross(sub(t[1], t[2]), sub(t[1], p)));
    const RwUInt32 sign31 = signCode(cross(sub(t[2], t[0]), sub(t[2], p)));
    return (sign12 & sign23 & sign31) != 0;
}

// The point code of a vertex against the box: bit 1 x > sup.x, 2 x < inf.x,
// 4 and 8 for y, 16 and 32 for z.
RwUInt32 pointPlaneTest(const RwV3d &p, const RwBBox &box) {
    RwUInt32 code = 0;
    if (p.x > box.sup.x) code |= 0x01;
    if (p.x < box.inf.x) code |= 0x02;
    if (p.y > box.sup.y) code |= 0x04;
    if (p.y < box.inf.y) code |= 0x08;
    if (p.z > box.sup.z) code |= 0x10;
    if (p.z < box.inf.z) code |= 0x20;
    return code;
}

// The scale that maps one axis of the box onto the unit cube. A flat box
// (a zero-extent query) would scale by infinity, so it gets the thinnest
// extent its position can carry.
RwReal cubeScale(RwReal inf, RwReal sup) {
    const RwReal extent = sup - inf;
    const RwReal thinnest = 1e-5f * std::fmax(1.0f, std::fmax(std::fabs(inf), std::fabs(sup)));
    return 1.0f / std::fmax(extent, thinnest);
}

// The cube's diagonals against the triangle's plane (normal n, offset d).
bool diagonalsHit(const RwV3d t[3]) {
    const RwV3d n = cross(sub(t[0], t[1]), sub(t[0], t[2]));
    const RwReal d = dot(n, t[0]);
    // The diagonal (sx, sy, sz) * h meets the plane at h = d / (n . s).
    static const RwReal signs[4][3] = {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};
    for (const auto &s : signs) {
        const RwReal denominator = n.x * s[0] + n.y * s[1] + n.z * s[2];
        if (std::fabs(denominator) <= cubeSignTolerance) continue;
        const RwReal h = d / denominator;
        if (std::fabs(h) > 0.5f) continue;
        const RwV3d hit{h * s[0], h * s[1], h * s[2]};
        if (pointTriangleIntersection(hit, t)) return true;
    }
    return false;
}

}  // namespace

RwBool _rpPolygonLineCollision(const RwV3d *start, const RwV3d *dir, RwReal length,
                               const RwV3d *p0, const RwV3d *p1, const RwV3d *p2,
                               RwReal *distance) {
    const RwV3d e1 = sub(*p1, *p0), e2 = sub(*p2, *p0);
    const RwV3d p = cross(*dir, e2);
    const RwReal det = dot(e1, p);
    if (!(det > lineParallelLimit)) return FALSE;
    const RwV3d t = sub(*start, *p0);
    const RwReal u = dot(t, p);
    if (u < 0.0f || u > det) return FALSE;
    const RwV3d q = cross(t, e1);
    const RwReal v = dot(*dir, q);
    if (v < 0.0f || u + v > det) return FALSE;
    const RwReal along = dot(e2, q);
    const RwReal scale = det * length;
    if (along < 0.0f || along > scale) return FALSE;
    *distance = along / scale;
    return TRUE;
}

RwBool _rpPolygonSphereCollision(const RwSphere *sphere, RwV3d *normal, const RwV3d *p0,
                                 const RwV3d *p1, const RwV3d *p2, RwReal *distance) {
    const RwReal r = sphere->radius;
    const RwV3d a = sub(*p0, sphere->center), b = sub(*p1, sphere->center),
                d = sub(*p2, sphere->center);
    if (!sphereBoxOverlaps(a.x, b.x, d.x, r) || !sphereBoxOverlaps(a.y, b.y, d.y, r) ||
        !sphereBoxOverlaps(a.z, b.z, d.z, r)) {
        return FALSE;
    }
    RwV3d n = cross(sub(*p1, *p0), sub(*p2, *p0));
    *normal = n;
    const RwReal nn = dot(n, n);
    if (!(nn > 0.0f)) return FALSE;
    const RwReal inv = _rwRInvSqrt(&nn);
    n = RwV3d{n.x * inv, n.y * inv, n.z * inv};
    *normal = n;
    const RwReal s = dot(a, n);
    if (s < -r || s > r) return FALSE;
    *distance = -s;

    const RwReal rr = r * r;
    const RwReal aa = dot(a, a), bb = dot(b, b), dd = dot(d, d);
    if (aa <= rr || bb <= rr || dd <= rr) return TRUE;

    // The nearest corner; B wins ties over A and D, A over D.
    const RwV3d *k = &b, *o1 = &a, *o2 = &d;
    RwReal kk = bb;
    if (aa < kk) {
        k = &a, o1 = &b, o2 = &d, kk = aa;
    }
    if (dd < kk) {
        k = &d, o1 = &a, o2 = &b, kk = dd;
    }
    if (dot(*k, *o1) > kk && dot(*k, *o2) > kk) return FALSE;

    return edgePasses(a, b, d, rr) && edgePasses(b, d, a, rr) && edgePasses(d, a, b, rr);
}

RwBool _rpPolygonBoxCollision(const RwBBox *box, const RwV3d *p0, const RwV3d *p1,
                              const RwV3d *p2) {
    const RwV3d corners[3] = {*p0, *p1, *p2};
    RwUInt32 codes[3];
    for (int i = 0; i < 3; ++i) {
        codes[i] = pointPlaneTest(corners[i], *box);
        if (codes[i] == 0) return TRUE;
    }
    if ((codes[0] & codes[1] & codes[2]) != 0) return FALSE;

    const RwV3d centre{(box->sup.x + box->inf.x) * 0.5f, (box->sup.y + box->inf.y) * 0.5f,
                       (box->sup.z + box->inf.z) * 0.5f};
    const RwV3d scale{cubeScale(box->inf.x, box->sup.x), cubeScale(box->inf.y, box->sup.y),
                      cubeScale(box->inf.z, box->sup.z)};
    RwV3d t[3];
    for (int i = 0; i < 3; ++i) {
        t[i] = RwV3d{(corners[i].x - centre.x) * scale.x, (corners[i].y - centre.y) * scale.y,
                     (corners[i].z - centre.z) * scale.z};
        codes[i] = facePlanes(t[i]);
    }
    for (int i = 0; i < 3; ++i) codes[i] |= bevel2d(t[i]) << 8;
    if ((codes[0] & codes[1] & codes[2]) != 0) return FALSE;
    for (int i = 0; i < 3; ++i) codes[i] |= bevel3d(t[i]) << 24;
    if ((codes[0] & codes[1] & codes[2]) != 0) return FALSE;

    static const int edges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto &e : edges) {
        const RwUInt32 c1 = codes[e[0]], c2 = codes[e[1]];
        if ((c1 & c2) == 0 && checkLine(t[e[0]], t[e[1]], c1 | c2)) return TRUE;
    }
    return diagonalsHit(t) ? TRUE : FALSE;
}
