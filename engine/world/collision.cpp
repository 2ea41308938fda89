// The collision module: intersection queries against a world's polygons,
// the atomics placed in it, its sectors and the triangles of one atomic.
// The walks keep fixed stacks and allocate nothing.
#include <cmath>
#include <cstring>

#include "collwalk.h"
#include "worldmod.h"
#include "worldobj.h"

namespace {

// Process-wide: where the module's globals sit, how many instances have it
// open, and the atomic query counter. An atomic whose stamp equals the
// counter has been tested in the running query; queries never nest.
struct {
    // Stays -1 until _rpCollisionOpen stores the offset it is handed.
    RwInt32 globalsOffset;
    // Raised by _rpCollisionOpen and lowered by _rpCollisionClose; COLLISIONCHECKS hands it to
    // RPCHECKOPEN at the start of each public query.
    RwInt32 numInstances;
    // Sixteen bits wide: newQuery casts the sum back, so 65535 is followed by 0.
    RwUInt16 queryStamp;
} collisionModule = {-1, 0, 0};

// Expands to two statements with the last semicolon left to the caller, so it must not stand as
// the body of an unbraced if. The open check comes before the null check.
#define COLLISIONCHECKS(failure, isNull)                                             \
    RPCHECKOPEN(collisionModule.numInstances, rpCOLLISIONMODULEID, failure);       \
    RPCHECKNULL(isNull, rpCOLLISIONMODULEID, failure)

bool refuseType(void) {
    RPWORLDERROR(rpCOLLISIONMODULEID, E_RP_WORLD_INVINTERSECTION);
    return false;
}

// Advances the query counter: every atomic stamped before is untested now.
void newQuery(void) { collisionModule.queryStamp = (RwUInt16)(collisionModule.queryStamp + 1); }

// TRUE when the atomic has been tested in this query; stamps it otherwise.
bool alreadyTested(RpAtomic *atomic) {
    // An atomic tied to several sectors is met once in each. If sectors A and B both hold it, the
    // visit from A stamps it and the visit from B stops here, so the callback hears of it once.
    if (atomic->collisionStamp == collisionModule.queryStamp) return true;
    atomic->collisionStamp = collisionModule.queryStamp;
    return false;
}

// ---- Sectors an atomic is tied to ---------------------------------------------------

struct TiedSectorWalk {
    // Answers nullptr to end the walk and any other pointer to go on, the convention the sector
    // callbacks of the tree walks share.
    RpWorldSector *(*inSector)(RpWorldSector *sector, void *work);
    void *work;
    bool stopped;
};

// Adapts inSector to the callback form of RpAtomicForAllWorldSectors, which passes one data
// pointer and stops on nullptr. That pointer carries the TiedSectorWalk, and the caller's own work
// pointer travels inside it.
RpWorldSector *visitTiedSector(RpWorldSector *sector, void *data) {
    TiedSectorWalk *walk = (TiedSectorWalk *)data;
    if (walk->inSector(sector, walk->work) != nullptr) return sector;
    walk->stopped = true;
    return nullptr;
}

// Reaches sectors through the atomic's ties instead of the sector tree, so no shape has to be
// sorted against the planes. It returns nothing: a callback that ends the walk early looks the
// same to the caller as a full walk.
void forAllTiedSectors(RpAtomic *atomic, RpWorldSector *(*inSector)(RpWorldSector *, void *),
                       void *work) {
    TiedSectorWalk walk{inSector, work, false};
    RpAtomicForAllWorldSectors(atomic, visitTiedSector, &walk);
}

// ---- The sector's collidable atomics ------------------------------------------------

// Calls `visit` for each atomic of the sector's collidable ties, with a
// cursor linked in behind the current tie so that the visit may untie it.
// FALSE when a visit answered false.
bool forAllCollidableTies(RpWorldSector *sector, bool (*visit)(RpAtomic *atomic, void *data),
                          void *data) {
    RwLinkList *list = &sector->collAtomicsInWorldSector;
    // Zeroed so that its apAtom is nullptr, which is how another walk over the same list tells a
    // cursor from a real tie. It lives on this stack frame, so it must be unlinked before every
    // return.
    RpTie cursor = {};
    RwLLLink *mark = &cursor.lWorldSector;
    RwLLLink *cur = rwLinkListGetFirstLLLink(list);
    while (cur != rwLinkListGetTerminator(list)) {
        RpAtomic *atomic = rwLLLinkGetData(cur, RpTie, lWorldSector)->apAtom;
        if (atomic == nullptr) {  // another walker's cursor
            cur = cur->next;
            continue;
        }
        // The cursor takes over cur->next before cur->next is redirected to it; in the other order
        // the rest of the list would be lost.
        mark->next = cur->next;
        mark->prev = cur;
        cur->next->prev = mark;
        cur->next = mark;
        const bool goOn = visit(atomic, data);
        // Read from the cursor and not from cur, because the visit may have unlinked or freed the
        // current tie. The cursor is a list member, so its next link stays right even when the
        // visit removes the tie behind it.
        RwLLLink *next = mark->next;
        rwLLLinkRemove(mark);
        // Tested only after the cursor has left the list, so that stopping early leaves no pointer
        // into this stack frame.
        if (!goOn) return false;
        cur = next;
    }
    return true;
}

// ---- Polygon queries of one sector ---------------------------------------------------

struct PolygonQuery {
    // Handed back unchanged to each callback, together with data.
    RpIntersection *intersection;
    RpIntersectionCallBackWorldTriangle callBack;
    void *data;
    // Lines: the whole line's start, unit direction and length.
    RwV3d start;
    // Zero for a line of no length. linePolygons then hits nothing, since the determinant of the
    // line test comes out as zero.
    RwV3d dir;
    RwReal length;
    // Spheres and boxes.
    RwSphere sphere;
    // Steers the sector tree walk for spheres and boxes. An atomic query leaves it zero, so sphere
    // tests must not rely on it.
    RwBBox box;
};

// Fills everything but the normal, which the callers set themselves. The vertices point into the
// sector's own array while point is a copy of the first corner, so the triangle is only good as
// long as the sector's vertices stay in place.
void fillTriangle(RpCollisionTriangle *triangle, RpWorldSector *sector, RwInt32 index,
                  const RwUInt8 corners[3]) {
    for (int i = 0; i < 3; ++i) triangle->vertices[i] = &sector->vertices[corners[i]];
    triangle->point = *triangle->vertices[0];
    triangle->index = index;
}

// The polygon's corners when every index names a vertex of the sector.
bool polygonCorners(const RpWorldSector *sector, RwInt32 index, RwUInt8 corners[3]) {
    for (int i = 0; i < 3; ++i) {
        corners[i] = sector->polygons[index].vertIndex[i];
        // Stops at the first bad index and leaves the later corners unset, so they may be read
        // only after a true answer. Callers pass over such a polygon and carry on with the next.
        if (corners[i] >= sector->numVertices) return false;
    }
    return true;
}

// Tests the node's polygons against the line. FALSE when the callback
// ended the query.
bool linePolygons(PolygonQuery *query, RpWorldSector *sector, RwInt32 first, RwInt32 count) {
    for (RwInt32 i = first; i < first + count; ++i) {
        RwUInt8 c[3];
        if (!polygonCorners(sector, i, c)) continue;
        const RwV3d *v = sector->vertices;
        RwV3d n;
        RwV3d e1, e2;
        RwV3dSub(&e1, &v[c[1]], &v[c[0]]);
        RwV3dSub(&e2, &v[c[2]], &v[c[0]]);
        RwV3dCrossProduct(&n, &e1, &e2);
        const RwReal nn = RwV3dDotProduct(&n, &n);
        // Written as a negated comparison so that a NaN is refused along with zero. Triangles
        // without area have no normal, and the inverse square root below needs a positive value.
        if (!(nn > 0.0f)) continue;
        RwReal distance;
        // The test gets the whole line and not the clipped segment, so distance is a fraction of
        // the full length: a hit 3 units along a line of 12 is reported as 0.25.
        if (!_rpPolygonLineCollision(&query->start, &query->dir, query->length, &v[c[0]],
                                     &v[c[1]], &v[c[2]], &distance)) {
            continue;
        }
        RpCollisionTriangle triangle;
        RwV3dScale(&triangle.normal, &n, _rwRInvSqrt(&nn));
        fillTriangle(&triangle, sector, i, c);
        if (query->callBack(query->intersection, sector, &triangle, distance, query->data) ==
            nullptr) {
            return false;
        }
    }
    return true;
}

// Reports the signed distance from the centre to the triangle's plane in units of the radius,
// between -1 and 1. A centre 1 unit off the plane on the normal's side, with radius 2, gives 0.5.
bool spherePolygons(PolygonQuery *query, RpWorldSector *sector, RwInt32 first, RwInt32 count) {
    const RwReal radius = query->sphere.radius;
    // A sphere of radius zero reports distance 0 instead of dividing by zero.
    const RwReal perRadius = radius > 0.0f ? 1.0f / radius : 0.0f;
    for (RwInt32 i = first; i < first + count; ++i) {
        RwUInt8 c[3];
        if (!polygonCorners(sector, i, c)) continue;
        const RwV3d *v = sector->vertices;
        RpCollisionTriangle triangle;
        RwReal distance;
        // On a hit the test has already written the unit normal into the triangle, so only the
        // remaining fields are filled afterwards. On a miss the normal may hold anything, and the
        // triangle is dropped.
        if (!_rpPolygonSphereCollision(&query->sphere, &triangle.normal, &v[c[0]], &v[c[1]],
                                       &v[c[2]], &distance)) {
            continue;
        }
        fillTriangle(&triangle, sector, i, c);
        if (query->callBack(query->intersection, sector, &triangle, distance * perRadius,
                            query->data) == nullptr) {
            return false;
        }
    }
    return true;
}

// Works like linePolygons, but a box has no single point of contact, so the callback is given a
// distance of 0.
bool boxPolygons(PolygonQuery *query, RpWorldSector *sector, RwInt32 first, RwInt32 count) {
    for (RwInt32 i = first; i < first + count; ++i) {
        RwUInt8 c[3];
        if (!polygonCorners(sector, i, c)) continue;
        const RwV3d *v = sector->vertices;
        RwV3d e1, e2, n;
        RwV3dSub(&e1, &v[c[1]], &v[c[0]]);
        RwV3dSub(&e2, &v[c[2]], &v[c[0]]);
        RwV3dCrossProduct(&n, &e1, &e2);
        const RwReal nn = RwV3dDotProduct(&n, &n);
        if (!(nn > 0.0f)) continue;
        if (!_rpPolygonBoxCollision(&query->box, &v[c[0]], &v[c[1]], &v[c[2]])) continue;
        RpCollisionTriangle triangle;
        RwV3dScale(&triangle.normal, &n, _rwRInvSqrt(&nn));
        fillTriangle(&triangle, sector, i, c);
        if (query->callBack(query->intersection, sector, &triangle, 0.0f, query->data) ==
            nullptr) {
            return false;
        }
    }
    return true;
}

// The segment is the part of the line the sector walk clipped to this sector. It only chooses
// which tree nodes are visited; linePolygons measures against the whole line kept in the query.
RpWorldSector *linePolygonsInSector(RpWorldSector *sector, const RwLine *segment, void *work) {
    PolygonQuery *query = (PolygonQuery *)work;
    auto test = [](void *q, RpWorldSector *s, RwInt32 first, RwInt32 count) {
        return linePolygons((PolygonQuery *)q, s, first, count);
    };
    // Translates between the two stop signals: the tree walk answers false when the callback ended
    // the query, and the sector walk expects nullptr for the same.
    return _rpCollTreeForAllLineNodes(sector, segment, test, query) ? sector : nullptr;
}

RpWorldSector *spherePolygonsInSector(RpWorldSector *sector, void *work) {
    PolygonQuery *query = (PolygonQuery *)work;
    // Built from the sphere and not taken from query->box, because the atomic case of
    // RpWorldForAllIntersections comes here with that box unset.
    RwBBox range;
    const RwReal r = query->sphere.radius;
    const RwV3d &c = query->sphere.center;
    range.inf = RwV3d{c.x - r, c.y - r, c.z - r};
    range.sup = RwV3d{c.x + r, c.y + r, c.z + r};
    auto test = [](void *q, RpWorldSector *s, RwInt32 first, RwInt32 count) {
        return spherePolygons((PolygonQuery *)q, s, first, count);
    };
    return _rpCollTreeForAllBoxNodes(sector, &range, test, query) ? sector : nullptr;
}

RpWorldSector *boxPolygonsInSector(RpWorldSector *sector, void *work) {
    PolygonQuery *query = (PolygonQuery *)work;
    auto test = [](void *q, RpWorldSector *s, RwInt32 first, RwInt32 count) {
        return boxPolygons((PolygonQuery *)q, s, first, count);
    };
    return _rpCollTreeForAllBoxNodes(sector, &query->box, test, query) ? sector : nullptr;
}

// ---- Atomic queries of one sector ------------------------------------------------------

struct AtomicQuery {
    RpIntersection *intersection;
    RpIntersectionCallBackAtomic callBack;
    void *data;
    // Set by the InSector functions before their walk, as the tie visitors receive only the
    // atomic.
    RpWorldSector *sector;  // the sector being walked
    RwV3d start;
    RwV3d dir;              // unit direction (zero for a zero-length line)
    RwReal recipLength;     // 0 for a zero-length line
    RwSphere sphere;
    // Set for atomic queries only; it stays nullptr for the other shapes and then matches no
    // atomic.
    RpAtomic *self;         // never reported
};

// Tests the line against the atomic's world bounding sphere, not its triangles, so a report means
// a possible hit. True means go on, whether the atomic was missed, seen before or accepted by the
// callback.
bool lineAtomic(RpAtomic *atomic, void *work) {
    AtomicQuery *query = (AtomicQuery *)work;
    if (alreadyTested(atomic)) return true;
    const RwSphere *bound = rpAtomicCalcWorldBoundingSphere(atomic);
    RwV3d u;
    RwV3dSub(&u, &bound->center, &query->start);
    const RwReal p = RwV3dDotProduct(&u, &query->dir);
    const RwReal q = RwV3dDotProduct(&u, &u);
    const RwReal rr = bound->radius * bound->radius;
    const RwReal along = p * query->recipLength;
    // A start inside the bound always passes. Otherwise the centre must project ahead of the
    // start, no further than the end, and lie within the radius of the line. Start (0,0,0),
    // direction x, length 10, centre (4,1,0) and radius 2 give p = 4, q = 17 and rr = 4; the last
    // term is 4 - (17 - 16) = 3, so the callback gets 0.4.
    if (rr <= q && !(p > 0.0f && along <= 1.0f && rr - (q - p * p) >= 0.0f)) return true;
    return query->callBack(query->intersection, query->sector, atomic, along, query->data) !=
           nullptr;
}

bool sphereAtomic(RpAtomic *atomic, void *work) {
    AtomicQuery *query = (AtomicQuery *)work;
    // The queried atomic is sorted out before the stamp test, so it is never stamped by its own
    // query.
    if (atomic == query->self || alreadyTested(atomic)) return true;
    const RwSphere *bound = rpAtomicCalcWorldBoundingSphere(atomic);
    const RwReal sum = bound->radius + query->sphere.radius;
    const RwReal s = sum * sum;
    RwV3d between;
    RwV3dSub(&between, &bound->center, &query->sphere.center);
    const RwReal q = RwV3dDotProduct(&between, &between);
    // Strict, so spheres that merely touch are not reported. It also guarantees that s is above
    // zero for the division below, since q cannot be negative.
    if (!(q < s)) return true;
    // The reported distance is the gap between the centres over the sum of the radii. Radii 3 and
    // 2 with centres 3 apart give 9 / 25 = 0.36, whose root is 0.6; the value stays below 1.
    const RwReal fraction = q / s;
    return query->callBack(query->intersection, query->sector, atomic, _rwRSqrt(&fraction),
                           query->data) != nullptr;
}

RpWorldSector *lineAtomicsInSector(RpWorldSector *sector, const RwLine *, void *work) {
    AtomicQuery *query = (AtomicQuery *)work;
    query->sector = sector;
    return forAllCollidableTies(sector, lineAtomic, query) ? sector : nullptr;
}

RpWorldSector *sphereAtomicsInSector(RpWorldSector *sector, void *work) {
    AtomicQuery *query = (AtomicQuery *)work;
    query->sector = sector;
    return forAllCollidableTies(sector, sphereAtomic, query) ? sector : nullptr;
}

// ---- Sector queries ----------------------------------------------------------------------

struct SectorQuery {
    RpIntersection *intersection;
    RpIntersectionCallBackWorldSector callBack;
    void *data;
};

// The user's callback already follows the walk's convention, so its nullptr passes straight
// through and ends the walk.
RpWorldSector *reportSector(RpWorldSector *sector, void *work) {
    SectorQuery *query = (SectorQuery *)work;
    return query->callBack(query->intersection, sector, query->data);
}

RpWorldSector *reportSectorOnLine(RpWorldSector *sector, const RwLine *, void *work) {
    return reportSector(sector, work);
}

// ---- Shapes ---------------------------------------------------------------------------------

// The box of a sphere; FALSE with E_RP_WORLD_INVSPHERE when it reaches a
// negative coordinate (the sector walks order only non-negative values) or
// the radius is negative.
bool sphereBox(const RwSphere *sphere, RwBBox *box) {
    // Only the sign of the radius is judged here; the sign of the coordinates is left to
    // boxInfSound. The box is written before that check, so it is filled even when the answer is
    // false.
    const RwReal r = sphere->radius;
    const RwV3d &c = sphere->center;
    box->inf = RwV3d{c.x - r, c.y - r, c.z - r};
    box->sup = RwV3d{c.x + r, c.y + r, c.z + r};
    if (std::signbit(r)) {
        RPWORLDERROR(rpCOLLISIONMODULEID, E_RP_WORLD_INVSPHERE);
        return false;
    }
    return true;
}

// Uses the sign bit and not a comparison with zero, so -0.0 is refused too. Only inf is looked at,
// since sup is not below it in a well-formed box.
bool boxInfSound(const RwBBox *box) {
    if (std::signbit(box->inf.x) || std::signbit(box->inf.y) || std::signbit(box->inf.z)) {
        RPWORLDERROR(rpCOLLISIONMODULEID, E_RP_WORLD_INVSPHERE);
        return false;
    }
    return true;
}

// Start, unit direction and 1 / length of a line (zero direction and 0 for
// a line of no length); the length.
RwReal lineDirection(const RwLine *line, RwV3d *dir, RwReal *recipLength) {
    RwV3d d;
    RwV3dSub(&d, &line->end, &line->start);
    const RwReal length = RwV3dLength(&d);
    // Without this branch a line whose ends coincide would divide by zero. With the zero
    // direction, lineAtomic still reports bounds that contain the start, at distance 0.
    if (length > 0.0f) {
        RwV3dScale(dir, &d, 1.0f / length);
        *recipLength = 1.0f / length;
    } else {
        *dir = RwV3d{0.0f, 0.0f, 0.0f};
        *recipLength = 0.0f;
    }
    return length;
}

RpAtomic *queryAtomic(RpIntersection *intersection) {
    // The object is cast without a look at its type, so the caller must have put an atomic there
    // when it set the type to rpINTERSECTATOMIC.
    RpAtomic *atomic = (RpAtomic *)intersection->t.object;
    RPCHECKNULL(atomic == nullptr, rpCOLLISIONMODULEID, nullptr);
    return atomic;
}

}  // namespace

void *_rpCollisionOpen(void *instance, RwInt32 offset, RwInt32) {
    collisionModule.globalsOffset = offset;
    collisionModule.numInstances++;
    return instance;
}

void *_rpCollisionClose(void *instance, RwInt32, RwInt32) {
    collisionModule.numInstances--;
    return instance;
}

RwInt32 _rpCollisionGetNumInstances(void) { return collisionModule.numInstances; }

// Works in three stages: the shape is copied into a PolygonQuery, the sector tree or the atomic's
// ties pick the sectors, and each sector's collision tree picks the runs of polygons to test.
// Points are refused as an invalid type. The world comes back even when nothing was hit or the
// callback stopped the query; nullptr stands for a refused request.
RpWorld *RpWorldForAllIntersections(RpWorld *world, RpIntersection *intersection,
                                    RpIntersectionCallBackWorldTriangle callBack, void *data) {
    RWAPIFUNCTION();
    COLLISIONCHECKS(nullptr, world == nullptr || intersection == nullptr || callBack == nullptr);
    PolygonQuery query = {};
    query.intersection = intersection;
    query.callBack = callBack;
    query.data = data;
    switch (intersection->type) {
    case rpINTERSECTLINE: {
        RwReal recip;
        query.start = intersection->t.line.start;
        query.length = lineDirection(&intersection->t.line, &query.dir, &recip);
        newQuery();
        _rpSectorTreeForAllLineSectors(world->rootSector, &intersection->t.line,
                                       linePolygonsInSector, &query);
        return world;
    }
    case rpINTERSECTSPHERE:
        query.sphere = intersection->t.sphere;
        // The order matters: a negative radius is caught first and the second check is then
        // skipped, so one bad sphere raises one error.
        if (!sphereBox(&query.sphere, &query.box) || !boxInfSound(&query.box)) return nullptr;
        newQuery();
        _rpSectorTreeForAllBoxSectors(world->rootSector, &query.box, spherePolygonsInSector,
                                      &query);
        return world;
    case rpINTERSECTBOX:
        query.box = intersection->t.box;
        if (!boxInfSound(&query.box)) return nullptr;
        newQuery();
        _rpSectorTreeForAllBoxSectors(world->rootSector, &query.box, boxPolygonsInSector,
                                      &query);
        return world;
    case rpINTERSECTATOMIC: {
        RpAtomic *atomic = queryAtomic(intersection);
        if (atomic == nullptr) return nullptr;
        // The atomic stands in as its world bounding sphere, copied so that the query holds its
        // own. The sectors come from its ties, so no box has to pass the checks made for a plain
        // sphere.
        query.sphere = *rpAtomicCalcWorldBoundingSphere(atomic);
        newQuery();
        forAllTiedSectors(atomic, spherePolygonsInSector, &query);
        return world;
    }
    default:
        refuseType();
        return nullptr;
    }
}

// Both sector walks end in forAllCollidableTies, so only atomics on a sector's collidable list are
// found. Reports are made on bounding spheres alone.
RpWorld *RpWorldForAllAtomicIntersections(RpWorld *world, RpIntersection *intersection,
                                          RpIntersectionCallBackAtomic callBack, void *data) {
    RWAPIFUNCTION();
    COLLISIONCHECKS(nullptr, world == nullptr || intersection == nullptr || callBack == nullptr);
    AtomicQuery query = {};
    query.intersection = intersection;
    query.callBack = callBack;
    query.data = data;
    switch (intersection->type) {
    case rpINTERSECTLINE:
        query.start = intersection->t.line.start;
        lineDirection(&intersection->t.line, &query.dir, &query.recipLength);
        // Must come before the walk, or atomics stamped by the previous query would be taken as
        // tested and skipped.
        newQuery();
        _rpSectorTreeForAllLineSectors(world->rootSector, &intersection->t.line,
                                       lineAtomicsInSector, &query);
        return world;
    case rpINTERSECTPOINT: {
        query.sphere.center = intersection->t.point;
        query.sphere.radius = 0.0f;
        // A box without extent lets the box walk serve points as well. With radius 0, sphereAtomic
        // then keeps the atomics whose bounding sphere strictly contains the point.
        RwBBox box{query.sphere.center, query.sphere.center};
        newQuery();
        _rpSectorTreeForAllBoxSectors(world->rootSector, &box, sphereAtomicsInSector, &query);
        return world;
    }
    case rpINTERSECTSPHERE: {
        query.sphere = intersection->t.sphere;
        RwBBox box;
        if (!sphereBox(&query.sphere, &box) || !boxInfSound(&box)) return nullptr;
        newQuery();
        _rpSectorTreeForAllBoxSectors(world->rootSector, &box, sphereAtomicsInSector, &query);
        return world;
    }
    case rpINTERSECTATOMIC: {
        RpAtomic *atomic = queryAtomic(intersection);
        if (atomic == nullptr) return nullptr;
        query.self = atomic;
        query.sphere = *rpAtomicCalcWorldBoundingSphere(atomic);
        newQuery();
        forAllTiedSectors(atomic, sphereAtomicsInSector, &query);
        return world;
    }
    default:
        refuseType();
        return nullptr;
    }
}

// Reports whole sectors without looking at their polygons or atomics. It starts no new stamp,
// because sectors are not stamped.
RpWorld *RpWorldForAllWorldSectorIntersections(RpWorld *world, RpIntersection *intersection,
                                               RpIntersectionCallBackWorldSector callBack,
                                               void *data) {
    RWAPIFUNCTION();
    COLLISIONCHECKS(nullptr, world == nullptr || intersection == nullptr || callBack == nullptr);
    SectorQuery query{intersection, callBack, data};
    switch (intersection->type) {
    case rpINTERSECTLINE:
        _rpSectorTreeForAllLineSectors(world->rootSector, &intersection->t.line,
                                       reportSectorOnLine, &query);
        return world;
    case rpINTERSECTPOINT: {
        RwBBox box{intersection->t.point, intersection->t.point};
        _rpSectorTreeForAllBoxSectors(world->rootSector, &box, reportSector, &query);
        return world;
    }
    case rpINTERSECTSPHERE: {
        // Checked here so that this query reports a bad parameter, where the other two report an
        // invalid sphere. It also means sphereBox cannot fail below, so its answer is not read.
        if (std::signbit(intersection->t.sphere.radius)) {
            RWERRORID(rpCOLLISIONMODULEID, E_RW_BADPARAM, "Negative Sphere radius");
            return nullptr;
        }
        RwBBox box;
        sphereBox(&intersection->t.sphere, &box);
        _rpSectorTreeForAllBoxSectors(world->rootSector, &box, reportSector, &query);
        return world;
    }
    case rpINTERSECTATOMIC: {
        RpAtomic *atomic = queryAtomic(intersection);
        if (atomic == nullptr) return nullptr;
        forAllTiedSectors(atomic, reportSector, &query);
        return world;
    }
    default:
        refuseType();
        return nullptr;
    }
}
