// The collision module's queries against the triangles of one atomic,
// tested in the atomic's own space.
#include <cmath>

#include "rpcollision.h"
#include "worldmod.h"

namespace {

// Where a query's triangles take their corners from: one morph target, or
// two blended by the interpolator.
struct MorphSource {
    const RwV3d *start;
    const RwV3d *end;  // null unless blending
    RwReal blend;
};

// An index below 0 or past the last morph target is answered with false instead of being read, so
// the interpolator's indices can be passed in unchecked.
bool morphHasPositions(const RpGeometry *geometry, RwInt32 index) {
    return index >= 0 && index < geometry->numMorphTargets &&
           geometry->morphTarget[index].verts != nullptr;
}

// FALSE when the geometry has no positions to test.
bool chooseMorphSource(const RpAtomic *atomic, MorphSource *source) {
    const RpGeometry *geometry = atomic->geometry;
    const RpInterpolator &in = atomic->interpolator;
    source->end = nullptr;
    source->blend = 0.0f;
    // Both ends must have positions. If either lacks them, the query falls back to target 0 alone,
    // even when the other end is usable.
    if (morphHasPositions(geometry, in.startMorphTarget) &&
        morphHasPositions(geometry, in.endMorphTarget)) {
        source->start = geometry->morphTarget[in.startMorphTarget].verts;
        if (in.startMorphTarget != in.endMorphTarget) {
            source->end = geometry->morphTarget[in.endMorphTarget].verts;
            // The blend is the fraction of the way from start to end: a value of 0.5 with a
            // recipScale of 2 gives 1, the end target itself. It is not clamped here.
            source->blend = in.value * in.recipScale;
        }
        return true;
    }
    if (!morphHasPositions(geometry, 0)) return false;
    source->start = geometry->morphTarget[0].verts;
    return true;
}

// The corners are copied into `out`, so the geometry's own vertices stay untouched. When blending,
// the same vertex index is used in both targets.
void trianglePositions(const MorphSource &source, const RpTriangle &triangle, RwV3d out[3]) {
    for (int i = 0; i < 3; ++i) {
        const RwV3d &s = source.start[triangle.vertIndex[i]];
        if (source.end == nullptr) {
            out[i] = s;
            continue;
        }
        const RwV3d &e = source.end[triangle.vertIndex[i]];
        // With s.x = 2, e.x = 6 and a blend of 0.25, x becomes 2 + 4 * 0.25 = 3.
        out[i] = RwV3d{s.x + (e.x - s.x) * source.blend, s.y + (e.y - s.y) * source.blend,
                       s.z + (e.z - s.z) * source.blend};
    }
}

// The inverse of the atomic's frame's LTM; identity without a frame.
void worldToAtomic(const RpAtomic *atomic, RwMatrix *inverse) {
    RwFrame *frame = (RwFrame *)atomic->object.object.parent;
    if (frame == nullptr) {
        *inverse = RwMatrix{};
        // The matrix was cleared just above, so setting the diagonal is enough and the translation
        // stays zero.
        inverse->right.x = inverse->up.y = inverse->at.z = 1.0f;
        inverse->flags = rwMATRIXFLAGORTHONORMAL | rwMATRIXFLAGIDENTITY;
        return;
    }
    RwMatrixInvert(inverse, RwFrameGetLTM(frame));
}

// The largest scale the matrix applies along any of its axes.
RwReal largestAxis(const RwMatrix &m) {
    return std::fmax(RwV3dLength(&m.right), std::fmax(RwV3dLength(&m.up), RwV3dLength(&m.at)));
}

// The caller must have filled in `hit->normal`. The vertex pointers lead into the caller's
// `corners`, which last for one loop pass, so a callback that keeps them must copy the positions.
// False means the callback returned null and the walk must end.
bool reportTriangle(RpIntersection *intersection, RpIntersectionCallBackAtomicTriangle callBack,
                    void *data, RpCollisionTriangle *hit, RwInt32 index, RwV3d corners[3],
                    RwReal distance) {
    hit->point = corners[0];
    hit->index = index;
    for (int i = 0; i < 3; ++i) hit->vertices[i] = &corners[i];
    return callBack(intersection, hit, distance, data) != nullptr;
}

void lineTriangles(RpAtomic *atomic, const MorphSource &source, const RwMatrix &inverse,
                   RpIntersection *intersection, RpIntersectionCallBackAtomicTriangle callBack,
                   void *data) {
    RwV3d start, end, dir;
    // Both ends are transformed as points, so the direction and length derived from them are in
    // the atomic's space, with any frame scale already included.
    RwV3dTransformPoints(&start, &intersection->t.line.start, 1, &inverse);
    RwV3dTransformPoints(&end, &intersection->t.line.end, 1, &inverse);
    RwV3dSub(&dir, &end, &start);
    const RwReal length = RwV3dLength(&dir);
    if (!(length > 0.0f)) return;  // a line of no length meets nothing
    RwV3dScale(&dir, &dir, 1.0f / length);
    const RpGeometry *geometry = atomic->geometry;
    for (RwInt32 i = 0; i < geometry->numTriangles; ++i) {
        RwV3d p[3];
        trianglePositions(source, geometry->triangles[i], p);
        RwV3d e1, e2, n;
        RwV3dSub(&e1, &p[1], &p[0]);
        RwV3dSub(&e2, &p[2], &p[0]);
        RwV3dCrossProduct(&n, &e1, &e2);
        const RwReal nn = RwV3dDotProduct(&n, &n);
        // A triangle whose corners coincide or lie on one line has a zero cross product, hence no
        // normal to scale to unit length.
        if (!(nn > 0.0f)) continue;
        RwReal distance;
        if (!_rpPolygonLineCollision(&start, &dir, length, &p[0], &p[1], &p[2], &distance)) {
            continue;
        }
        RpCollisionTriangle hit;
        // Edges (2,0,0) and (0,2,0) give n = (0,0,4) and nn = 16; scaling by 1/4 yields the unit
        // normal (0,0,1). Its side follows the order of the corners.
        RwV3dScale(&hit.normal, &n, _rwRInvSqrt(&nn));
        if (!reportTriangle(intersection, callBack, data, &hit, i, p, distance)) return;
    }
}

void sphereTriangles(RpAtomic *atomic, const MorphSource &source, const RwMatrix &inverse,
                     const RwSphere &world, RpIntersection *intersection,
                     RpIntersectionCallBackAtomicTriangle callBack, void *data) {
    // A scaled frame stretches the sphere unevenly; its largest axis keeps
    // every point the sphere covers inside the one tested.
    const RwReal scale = largestAxis(inverse);
    RwSphere local;
    RwV3dTransformPoints(&local.center, &world.center, 1, &inverse);
    local.radius = world.radius * scale;
    // Distances are reported as fractions of the radius: 0.5 with a local radius of 2 gives 0.25.
    // A zero radius reports 0 instead of dividing by zero.
    const RwReal perRadius = local.radius > 0.0f ? 1.0f / local.radius : 0.0f;
    const RpGeometry *geometry = atomic->geometry;
    for (RwInt32 i = 0; i < geometry->numTriangles; ++i) {
        RwV3d p[3];
        trianglePositions(source, geometry->triangles[i], p);
        RpCollisionTriangle hit;
        RwReal distance;
        if (!_rpPolygonSphereCollision(&local, &hit.normal, &p[0], &p[1], &p[2], &distance)) {
            continue;
        }
        if (!reportTriangle(intersection, callBack, data, &hit, i, p, distance * perRadius)) {
            return;
        }
    }
}

}  // namespace

// Returns the atomic even when nothing was hit, there was nothing to test or the callback ended
// the walk early, so the result does not tell whether there was a hit.
RpAtomic *RpAtomicForAllIntersections(RpAtomic *atomic, RpIntersection *intersection,
                                      RpIntersectionCallBackAtomicTriangle callBack, void *data) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpCollisionGetNumInstances(), rpCOLLISIONMODULEID, nullptr);
    RPCHECKNULL(atomic == nullptr || intersection == nullptr || callBack == nullptr,
                rpCOLLISIONMODULEID, nullptr);
    RwSphere sphere = {};
    switch (intersection->type) {
    case rpINTERSECTLINE:
        break;
    case rpINTERSECTSPHERE:
        sphere = intersection->t.sphere;
        break;
    // The other atomic is represented by its world bounding sphere alone; its triangles are not
    // looked at.
    case rpINTERSECTATOMIC: {
        RpAtomic *object = (RpAtomic *)intersection->t.object;
        RPCHECKNULL(object == nullptr, rpCOLLISIONMODULEID, nullptr);
        sphere = *rpAtomicCalcWorldBoundingSphere(object);
        break;
    }
    default:
        RPWORLDERROR(rpCOLLISIONMODULEID, E_RP_WORLD_INVINTERSECTION);
        return nullptr;
    }
    MorphSource source;
    // The order matters: chooseMorphSource reads through the geometry pointer without checking it.
    if (atomic->geometry == nullptr || atomic->geometry->triangles == nullptr ||
        !chooseMorphSource(atomic, &source)) {
        return atomic;
    }
    RwMatrix inverse;
    worldToAtomic(atomic, &inverse);
    if (intersection->type == rpINTERSECTLINE) {
        lineTriangles(atomic, source, inverse, intersection, callBack, data);
    } else {
        sphereTriangles(atomic, source, inverse, sphere, intersection, callBack, data);
    }
    return atomic;
}
