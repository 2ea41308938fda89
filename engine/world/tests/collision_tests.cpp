// Collision queries against the court: its polygons, the atomics placed in
// it, its sectors and one atomic's triangles.
#include <cmath>

#include "colltest.h"
#include "worldstreamtest.h"

namespace kztest {
namespace {

// Fixture that owns one court world per test. Line, Sphere and Box take points in caller space and
// turn them into the world's stored space, which is shifted by worldOrigin. Polygons and Atomics
// run such a query and collect what the callbacks record. Queries filled in by hand must be given
// stored coordinates themselves.
class CourtTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        world_ = MakeCourtWorld();
        ASSERT_NE(world_, nullptr);
    }
    // SetUp may have failed before there was a world, hence the null test. The world goes before
    // the base class tears down what it was built on.
    void TearDown() override {
        if (world_ != nullptr) RpWorldDestroy(world_);
        CollisionTest::TearDown();
    }
    RpIntersection Line(RwV3d from, RwV3d to) const {
        RpIntersection query;
        query.type = rpINTERSECTLINE;
        query.t.line.start = Stored(world_, from.x, from.y, from.z);
        query.t.line.end = Stored(world_, to.x, to.y, to.z);
        return query;
    }
    RpIntersection Sphere(RwV3d centre, RwReal radius) const {
        RpIntersection query;
        query.type = rpINTERSECTSPHERE;
        query.t.sphere.center = Stored(world_, centre.x, centre.y, centre.z);
        query.t.sphere.radius = radius;
        return query;
    }
    // Takes the lower corner first, the reverse of RwBBox's own initialiser order of sup, then
    // inf.
    RpIntersection Box(RwV3d inf, RwV3d sup) const {
        RpIntersection query;
        query.type = rpINTERSECTBOX;
        query.t.box.inf = Stored(world_, inf.x, inf.y, inf.z);
        query.t.box.sup = Stored(world_, sup.x, sup.y, sup.z);
        return query;
    }
    // The query is a copy, because the call wants a pointer it may write through. Checking the
    // returned world keeps a refused query from passing as one that found nothing.
    std::vector<PolygonHit> Polygons(RpIntersection query) {
        std::vector<PolygonHit> hits;
        EXPECT_EQ(RpWorldForAllIntersections(world_, &query, RecordPolygonHit, &hits), world_);
        return hits;
    }
    std::vector<AtomicHit> Atomics(RpIntersection query) {
        std::vector<AtomicHit> hits;
        EXPECT_EQ(RpWorldForAllAtomicIntersections(world_, &query, RecordAtomicHit, &hits),
                  world_);
        return hits;
    }
    // The sector holding the caller point (x, z) of the floor.
    RpWorldSector *SectorAt(RwReal x, RwReal z) const {
        // The root plane splits on x. Its right child is already a sector, while its left child is
        // a second plane that splits on z. A point with x = 0 goes left and one with z = 0 goes
        // right: (-2, 3.3) ends in left->rightSubTree.
        const RpPlaneSector *root = (const RpPlaneSector *)world_->rootSector;
        if (x > 0) return (RpWorldSector *)root->rightSubTree;
        const RpPlaneSector *left = (const RpPlaneSector *)root->leftSubTree;
        return (RpWorldSector *)(z < 0 ? left->leftSubTree : left->rightSubTree);
    }

    RpWorld *world_ = nullptr;
};

// TRUE when the polygon's corners enclose the caller point (x, z) seen from
// above.
bool polygonCovers(const RpWorld *world, const PolygonHit &hit, RwReal x, RwReal z) {
    const RpPolygon &polygon = hit.sector->polygons[hit.index];
    RwReal px[3], pz[3];
    for (int i = 0; i < 3; ++i) {
        const RwV3d &v = hit.sector->vertices[polygon.vertIndex[i]];
        // Vertices are in stored space, so the origin is taken off to compare them with the
        // caller's x and z.
        px[i] = v.x - world->worldOrigin.x;
        pz[i] = v.z - world->worldOrigin.z;
    }
    int positive = 0, negative = 0;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        // Cross product of the edge with the vector to the point; its sign tells the side. For
        // corners (0,0), (0,1), (1,0) the point (0.25, 0.25) gives -0.25, -0.5, -0.25, one sign
        // throughout, so it is covered. The point (1, 1) gives -1 and then +1, so it is not.
        const RwReal side = (px[j] - px[i]) * (z - pz[i]) - (pz[j] - pz[i]) * (x - px[i]);
        if (side > 0) ++positive;
        if (side < 0) ++negative;
    }
    // Accepting either sign makes the test independent of winding. A zero counts for neither side,
    // so points on an edge are covered.
    return positive == 0 || negative == 0;
}

TEST_F(CourtTest, VerticalLineHitsExactlyTheFloorPolygonBelow) {
    // The points fall in all three sectors: the first in the left one with z below 0, the second
    // in the left one with z above 0, the last two in the right one.
    const RwV3d points[] = {{-3, 0, -5}, {-5, 0, 6.5f}, {3, 0, 6.5f}, {6.5f, 0, -10.25f}};
    for (const RwV3d &p : points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.z);
        const std::vector<PolygonHit> hits = Polygons(Line({p.x, 3, p.z}, {p.x, -1, p.z}));
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].sector, SectorAt(p.x, p.z));
        // The distance is a fraction of the line: from y = 3 down to -1 the floor at 0 lies 3 of 4
        // units along.
        EXPECT_FLOAT_EQ(hits[0].distance, 0.75f);
        EXPECT_FLOAT_EQ(hits[0].normal.y, 1);
        EXPECT_TRUE(polygonCovers(world_, hits[0], p.x, p.z));
        // From below the floor shows its back.
        EXPECT_TRUE(Polygons(Line({p.x, -1, p.z}, {p.x, 3, p.z})).empty());
    }
}

TEST_F(CourtTest, BuiltTreesSurviveTheWorldStream) {
    const std::string bytes = WriteWorld(world_);
    ASSERT_FALSE(bytes.empty());
    RpWorld *read = ReadWorld(bytes);
    ASSERT_NE(read, nullptr) << TakeError().errorCode;
    const RwV3d points[] = {{-3, 0, -5}, {-5, 0, 6.5f}, {3, 0, 6.5f}, {6.5f, 0, -10.25f}};
    for (const RwV3d &p : points) {
        // Line converts with the origin of world_, yet the query runs on the world read back. The
        // hits therefore also depend on both worlds sharing the same stored space.
        RpIntersection line = Line({p.x, 3, p.z}, {p.x, -1, p.z});
        std::vector<PolygonHit> hits;
        EXPECT_EQ(RpWorldForAllIntersections(read, &line, RecordPolygonHit, &hits), read);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_FLOAT_EQ(hits[0].distance, 0.75f);
    }
    RpWorldDestroy(read);
}

TEST_F(CourtTest, LineAcrossSectorsHitsTheFloorOnceAndTheNetFromItsFront) {
    // The line falls from y = 2 to -1, so it meets the floor after 2/3 of its length, at x = 6 - 8
    // = -2 and z = -10 + 13.3 = 3.3. It starts in the right sector and passes x = 0 and z = 0
    // together, halfway along.
    const std::vector<PolygonHit> floor = Polygons(Line({6, 2, -10}, {-6, -1, 10}));
    ASSERT_EQ(floor.size(), 1u);
    EXPECT_EQ(floor[0].sector, SectorAt(-2, 3.3f));
    EXPECT_NEAR(floor[0].distance, 2.0f / 3.0f, 1e-5f);

    // Runs along z through the net at z = 0, so the hit is at one half. The normal points to -z,
    // towards the start; from the other side the same polygon shows its back and is not reported.
    const std::vector<PolygonHit> net = Polygons(Line({4, 0.25f, -3}, {4, 0.25f, 3}));
    ASSERT_EQ(net.size(), 1u);
    EXPECT_NEAR(net[0].distance, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(net[0].normal.z, -1);
    EXPECT_TRUE(Polygons(Line({4, 0.25f, 3}, {4, 0.25f, -3})).empty());
}

TEST_F(CourtTest, SphereAndBoxHitsReportUnitNormalsAndDistances) {
    const std::vector<PolygonHit> sphere = Polygons(Sphere({3, 0.5f, 7}, 1));
    ASSERT_FALSE(sphere.empty());
    for (const PolygonHit &hit : sphere) {
        // The height of the sphere's centre above the floor plane.
        EXPECT_FLOAT_EQ(hit.distance, 0.5f);
        EXPECT_FLOAT_EQ(hit.normal.y, 1);
    }
    const std::vector<PolygonHit> box = Polygons(Box({2.5f, -0.1f, 6.5f}, {3.5f, 0.1f, 7.5f}));
    ASSERT_FALSE(box.empty());
    for (const PolygonHit &hit : box) {
        // A box has no centre distance to report, so its hits carry 0. This box spans y from -0.1
        // to 0.1 and so straddles the floor.
        EXPECT_EQ(hit.distance, 0.0f);
        EXPECT_FLOAT_EQ(hit.normal.y, 1);
    }
    // The top of this box is at -0.1, just under the floor. Its x and z ranges are those of the
    // box above, so height alone decides.
    EXPECT_TRUE(Polygons(Box({2.5f, -0.5f, 6.5f}, {3.5f, -0.1f, 7.5f})).empty());
}

TEST_F(CourtTest, QueriesWithNoExtentOnEveryVertexEnd) {
    // Zero-extent boxes and spheres on each vertex lie exactly on whatever
    // split values the trees chose; each must find the polygons of its
    // vertex in its sector.
    const RpWorldSector *sectors[] = {SectorAt(-1, -1), SectorAt(-1, 1), SectorAt(1, 1)};
    for (const RpWorldSector *sector : sectors) {
        for (RwInt32 v = 0; v < sector->numVertices; ++v) {
            RpIntersection box;
            box.type = rpINTERSECTBOX;
            // The vertex is already in stored space and must not go through Stored again. Using
            // the very same floats keeps the query exactly on the vertex.
            box.t.box.inf = box.t.box.sup = sector->vertices[v];
            std::vector<PolygonHit> hits;
            ASSERT_EQ(RpWorldForAllIntersections(world_, &box, RecordPolygonHit, &hits), world_);
            bool ownPolygon = false;
            for (const PolygonHit &hit : hits) {
                const RpPolygon &polygon = hit.sector->polygons[hit.index];
                // A neighbouring sector can have a polygon at the same position, and that does not
                // count: the hit must be in this sector and use this vertex index. The test thus
                // relies on every vertex being used by some polygon.
                ownPolygon |= hit.sector == sector && (polygon.vertIndex[0] == v ||
                                                       polygon.vertIndex[1] == v ||
                                                       polygon.vertIndex[2] == v);
            }
            EXPECT_TRUE(ownPolygon) << "vertex " << v;
            RpIntersection sphere;
            sphere.type = rpINTERSECTSPHERE;
            sphere.t.sphere = RwSphere{sector->vertices[v], 0};
            // The recorder appends, so the box's hits would otherwise hide a sphere that found
            // none.
            hits.clear();
            ASSERT_EQ(RpWorldForAllIntersections(world_, &sphere, RecordPolygonHit, &hits),
                      world_);
            EXPECT_FALSE(hits.empty()) << "vertex " << v;
        }
    }
}

// Callback that counts its calls and returns null at once, which asks the query to stop.
RpCollisionTriangle *stopAtFirst(RpIntersection *, RpWorldSector *, RpCollisionTriangle *,
                                 RwReal, void *data) {
    ++*(int *)data;
    return nullptr;
}

TEST_F(CourtTest, CallbackNullEndsTheQueryWithoutAnError) {
    int calls = 0;
    RpIntersection query = Sphere({3, 0.5f, 7}, 3);
    // Stopping early still returns the world. A null result is kept for refused queries, so
    // callers can tell the two apart.
    EXPECT_EQ(RpWorldForAllIntersections(world_, &query, stopAtFirst, &calls), world_);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
}

TEST_F(CourtTest, RefusedTypesAndShapes) {
    // One row per query type, with a flag for each of the four operations. The flags say whether
    // the type is accepted, not whether anything is hit: an accepted query without hits still
    // returns its object.
    struct Case {
        const char *name;
        RwInt32 type;
        bool polygons, atomics, sectors, atomic;  // accepted by each operation
    };
    const Case cases[] = {
        {"none", rpINTERSECTNONE, false, false, false, false},
        {"line", rpINTERSECTLINE, true, true, true, true},
        {"point", rpINTERSECTPOINT, false, true, true, false},
        {"sphere", rpINTERSECTSPHERE, true, true, true, true},
        {"box", rpINTERSECTBOX, true, false, false, false},
        {"six", 6, false, false, false, false},
    };
    RpAtomic *atomic = MakePlacedAtomic(world_, Stored(world_, 3, 1, 3), 1);
    ASSERT_NE(atomic, nullptr);
    std::vector<PolygonHit> polygonHits;
    std::vector<AtomicHit> atomicHits;
    auto sectorCallBack = [](RpIntersection *, RpWorldSector *s, void *) { return s; };
    auto triangleCallBack = [](RpIntersection *, RpCollisionTriangle *t, RwReal, void *) {
        return t;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The box also serves as the payload of the "none" and "six" rows, whose types no
        // operation takes.
        RpIntersection query = Box({1, 0, 1}, {2, 1, 2});
        if (c.type == rpINTERSECTLINE) query = Line({1, 1, 1}, {2, 2, 2});
        if (c.type == rpINTERSECTPOINT) query.t.point = Stored(world_, 1, 1, 1);
        if (c.type == rpINTERSECTSPHERE) query = Sphere({1, 1, 1}, 0.5f);
        // Set after the shapes, since Line, Sphere and Box each fill in a type of their own.
        query.type = c.type;
        // Braced initialisers are evaluated from left to right, so the operations run in the order
        // of the flags in Case.
        const bool results[] = {
            RpWorldForAllIntersections(world_, &query, RecordPolygonHit, &polygonHits) != nullptr,
            RpWorldForAllAtomicIntersections(world_, &query, RecordAtomicHit, &atomicHits) !=
                nullptr,
            RpWorldForAllWorldSectorIntersections(world_, &query, sectorCallBack, nullptr) !=
                nullptr,
            RpAtomicForAllIntersections(atomic, &query, triangleCallBack, nullptr) != nullptr};
        const bool expected[] = {c.polygons, c.atomics, c.sectors, c.atomic};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(results[i], expected[i]) << "operation " << i;
        }
        // The atomic's operation is asked again and its error code checked for the four types it
        // does not take: none, point, box and six.
        RpAtomicForAllIntersections(atomic, &query, triangleCallBack, nullptr);
        if (!c.atomic) {
            EXPECT_EQ(TakeError().errorCode, E_RP_WORLD_INVINTERSECTION);
        }
    }
    // The atomic goes while the world it was placed in still exists; TearDown destroys the world
    // later.
    DestroyPlacedAtomic(atomic);
}

TEST_F(CourtTest, NegativeCornersAndRadiiAreRefusedBeforeAnyCallback) {
    std::vector<PolygonHit> hits;
    RpIntersection below;
    below.type = rpINTERSECTSPHERE;
    below.t.sphere = RwSphere{{1, 1, 1}, 2};  // reaches below 0 in stored space
    EXPECT_EQ(RpWorldForAllIntersections(world_, &below, RecordPolygonHit, &hits), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RP_WORLD_INVSPHERE);
    RpIntersection box;
    box.type = rpINTERSECTBOX;
    // The lower corner's x is negative zero. It compares equal to 0 and yet has to be refused, so
    // a plain "less than 0" comparison would not be enough. The refusal of a box carries the same
    // code as that of a sphere.
    box.t.box = RwBBox{{1, 1, 1}, {-0.0f, 0, 0}};
    EXPECT_EQ(RpWorldForAllIntersections(world_, &box, RecordPolygonHit, &hits), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RP_WORLD_INVSPHERE);
    // The centre is well inside stored space here, so the radius alone is at fault.
    RpIntersection negative = Sphere({1, 1, 1}, -0.5f);
    EXPECT_EQ(RpWorldForAllIntersections(world_, &negative, RecordPolygonHit, &hits), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RP_WORLD_INVSPHERE);
    auto sectorCallBack = [](RpIntersection *, RpWorldSector *s, void *) { return s; };
    // The sector query refuses the same sphere with E_RW_BADPARAM, unlike the polygon query's
    // E_RP_WORLD_INVSPHERE.
    EXPECT_EQ(RpWorldForAllWorldSectorIntersections(world_, &negative, sectorCallBack, nullptr),
              nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    // All three refused polygon queries shared this vector, so its being empty shows that none of
    // them reached the callback.
    EXPECT_TRUE(hits.empty());

    RpIntersection line = Line({1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(RpWorldForAllIntersections(nullptr, &line, RecordPolygonHit, &hits), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RpWorldForAllIntersections(world_, &line, nullptr, &hits), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    // A query by atomic carries a pointer, which is checked for null like the world and the
    // callback.
    RpIntersection noAtomic;
    noAtomic.type = rpINTERSECTATOMIC;
    noAtomic.t.object = nullptr;
    EXPECT_EQ(RpWorldForAllIntersections(world_, &noAtomic, RecordPolygonHit, &hits), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

TEST_F(CourtTest, AtomicTiedToThreeSectorsIsReportedOncePerQuery) {
    // Centred on the corner where the three sectors meet.
    RpAtomic *atomic = MakePlacedAtomic(world_, Stored(world_, -0.5f, 0.5f, 0), 1);
    RpAtomic *other = MakePlacedAtomic(world_, Stored(world_, -0.5f, 0.5f, 1.2f), 1);
    ASSERT_NE(atomic, nullptr);
    // The rest of the test depends on this: with fewer ties the atomic could be reported once
    // without any duplicate having been dropped.
    ASSERT_EQ(CountTies(atomic), 3);

    // Counts by identity, because the queries may also report the other atomic.
    auto countOf = [&](const std::vector<AtomicHit> &hits, RpAtomic *which) {
        int n = 0;
        for (const AtomicHit &hit : hits) n += hit.atomic == which;
        return n;
    };
    // Crosses z = 0 halfway along at x = -0.5, so the line visits two sectors that both list the
    // atomic.
    const std::vector<AtomicHit> line = Atomics(Line({-0.5f, 3, -0.1f}, {-0.5f, -1, 0.1f}));
    EXPECT_EQ(countOf(line, atomic), 1);
    const std::vector<AtomicHit> sphere = Atomics(Sphere({-0.5f, 0.5f, 0}, 0.5f));
    EXPECT_EQ(countOf(sphere, atomic), 1);
    // The centres are 1.2 apart and the radii sum to 1.5, so the second atomic is reached as well.
    EXPECT_EQ(countOf(sphere, other), 1);
    RpIntersection point;
    point.type = rpINTERSECTPOINT;
    point.t.point = Stored(world_, -0.5f, 0.5f, 0.2f);
    EXPECT_EQ(countOf(Atomics(point), atomic), 1);

    RpIntersection byAtomic;
    byAtomic.type = rpINTERSECTATOMIC;
    byAtomic.t.object = atomic;
    const std::vector<AtomicHit> near = Atomics(byAtomic);
    // The atomic that asks is left out of its own results.
    EXPECT_EQ(countOf(near, atomic), 0);
    EXPECT_EQ(countOf(near, other), 1);
    // Distance of the centres over the summed radii.
    EXPECT_NEAR(near[0].distance, 0.6f, 1e-4f);
    // A second query counts afresh.
    EXPECT_EQ(countOf(Atomics(Sphere({-0.5f, 0.5f, 0}, 0.5f)), atomic), 1);

    DestroyPlacedAtomic(other);
    DestroyPlacedAtomic(atomic);
}

TEST_F(CourtTest, LineAgainstAtomicSpheres) {
    RpAtomic *atomic = MakePlacedAtomic(world_, Stored(world_, 3, 1, 3), 1);
    // Passing over the centre halfway along.
    std::vector<AtomicHit> hits = Atomics(Line({3, 3, 3}, {3, -1, 3}));
    ASSERT_EQ(hits.size(), 1u);
    // Measured to the point of the line nearest the sphere's centre, not to where the line enters
    // the sphere: (3 - 1) / 4 = 0.5. Entry at y = 2 would give 0.25.
    EXPECT_NEAR(hits[0].distance, 0.5f, 1e-6f);
    // Starting inside the sphere, past the centre: a hit behind the start.
    hits = Atomics(Line({3, 0.5f, 3}, {3, 0.5f - 4, 3}));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].distance, -0.125f, 1e-6f);
    // Missing beside it.
    EXPECT_TRUE(Atomics(Line({5, 3, 3}, {5, -1, 3})).empty());
    DestroyPlacedAtomic(atomic);
}

TEST_F(CourtTest, SectorsReachedByLinesPointsSpheresAndAtomics) {
    // Returning the sector asks for the next one, so the vector receives every sector the query
    // reaches, in the order visited.
    auto collect = [](RpIntersection *, RpWorldSector *s, void *data) {
        ((std::vector<RpWorldSector *> *)data)->push_back(s);
        return s;
    };
    std::vector<RpWorldSector *> sectors;
    // Stays at z = -10 and so crosses just the x plane; the left sector with z above 0 must not
    // turn up.
    RpIntersection line = Line({6, 1, -10}, {-6, 1, -10});
    RpWorldForAllWorldSectorIntersections(world_, &line, collect, &sectors);
    ASSERT_EQ(sectors.size(), 2u);
    EXPECT_EQ(sectors[0], SectorAt(1, -10));  // the start's sector first
    EXPECT_EQ(sectors[1], SectorAt(-1, -10));

    sectors.clear();
    RpIntersection point;
    point.type = rpINTERSECTPOINT;
    // A point on a plane belongs to both sides, so the walk goes down both children at each of the
    // two planes and reaches all three leaves.
    point.t.point = Stored(world_, 0, 1, 0);  // on both planes
    RpWorldForAllWorldSectorIntersections(world_, &point, collect, &sectors);
    EXPECT_EQ(sectors.size(), 3u);

    sectors.clear();
    // Spans x from -5 to -3 and z from -7 to -5, clear of both planes, so one sector is enough.
    RpIntersection sphere = Sphere({-4, 1, -6}, 1);
    RpWorldForAllWorldSectorIntersections(world_, &sphere, collect, &sectors);
    ASSERT_EQ(sectors.size(), 1u);
    EXPECT_EQ(sectors[0], SectorAt(-4, -6));

    // With radius 1 the atomic spans x from -1.5 to 0.5 and z from -1 to 1, across both planes.
    RpAtomic *atomic = MakePlacedAtomic(world_, Stored(world_, -0.5f, 0.5f, 0), 1);
    sectors.clear();
    RpIntersection byAtomic;
    byAtomic.type = rpINTERSECTATOMIC;
    byAtomic.t.object = atomic;
    RpWorldForAllWorldSectorIntersections(world_, &byAtomic, collect, &sectors);
    EXPECT_EQ(sectors.size(), 3u);
    DestroyPlacedAtomic(atomic);
}

// ---- One atomic's triangles --------------------------------------------------------

RpCollisionTriangle *recordTriangle(RpIntersection *, RpCollisionTriangle *triangle,
                                    RwReal distance, void *data) {
    ((std::vector<PolygonHit> *)data)
        ->push_back(PolygonHit{nullptr, triangle->index, triangle->normal, distance});
    // Returning the triangle keeps the query going. Hits on an atomic have no sector, so that
    // field is recorded as null.
    return triangle;
}

// Runs one sphere query on the atomic and returns its hits. The sphere is given where the atomic
// is placed, not relative to its frame.
std::vector<PolygonHit> atomicSphereHits(RpAtomic *atomic, const RwSphere &sphere) {
    std::vector<PolygonHit> hits;
    RpIntersection query;
    query.type = rpINTERSECTSPHERE;
    query.t.sphere = sphere;
    EXPECT_EQ(RpAtomicForAllIntersections(atomic, &query, recordTriangle, &hits), atomic);
    return hits;
}

TEST_F(CollisionTest, AtomicTrianglesInTheAtomicsSpace) {
    // No world is passed, so there is no origin to add and the queries below use plain coordinates
    // around (10, 10, 10).
    RpAtomic *atomic = MakePlacedAtomic(nullptr, RwV3d{10, 10, 10}, 2);
    ASSERT_NE(atomic, nullptr);
    std::vector<PolygonHit> hits;
    RpIntersection line;
    line.type = rpINTERSECTLINE;
    line.t.line = RwLine{{10, 12, 10}, {10, 8, 10}};
    EXPECT_EQ(RpAtomicForAllIntersections(atomic, &line, recordTriangle, &hits), atomic);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].index, 0);
    // The line drops from y = 12 to 8 and meets the triangle's plane at 10, halfway along.
    EXPECT_NEAR(hits[0].distance, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(hits[0].normal.y, 1);

    hits = atomicSphereHits(atomic, RwSphere{{10, 10.5f, 10}, 1});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].distance, 0.5f, 1e-6f);
    DestroyPlacedAtomic(atomic);
}

TEST_F(CollisionTest, SphereIntoAScaledAtomicKeepsItsReach) {
    // The frame stretches z by 4: the inverse shrinks z, and the sphere
    // must still reach the triangle 0.8 below its centre along y.
    RpAtomic *atomic = MakePlacedAtomic(nullptr, RwV3d{10, 10, 10}, 2);
    RwFrame *frame = RpAtomicGetFrame(atomic);
    const RwV3d stretch{1, 1, 4};
    // Combining before applies the stretch ahead of the frame's translation, so the atomic keeps
    // its position at (10, 10, 10).
    RwFrameScale(frame, &stretch, rwCOMBINEOPBEFORE);
    // Brings the frame's matrices up to date; without it the query could still work from the
    // unstretched ones.
    rwFrameSyncDirty();
    const std::vector<PolygonHit> hits = atomicSphereHits(atomic, RwSphere{{10, 10.8f, 10}, 1});
    ASSERT_EQ(hits.size(), 1u);
    // The y axis is not scaled, so the distance stays 0.8. A radius shrunk by the inverse z scale
    // would be 0.25 and fall short of the triangle.
    EXPECT_NEAR(hits[0].distance, 0.8f, 1e-5f);
    DestroyPlacedAtomic(atomic);
}

// The engine up without the world plugin.
using NoWorldPluginTest = EngineTest;

TEST_F(NoWorldPluginTest, ClosedModulesRefuse) {
    RpIntersection line;
    line.type = rpINTERSECTLINE;
    std::vector<PolygonHit> hits;
    // The cast gives a non-null pointer that is not a world. The refusal has to come from the
    // module check, before anything is read through it.
    EXPECT_EQ(RpWorldForAllIntersections((RpWorld *)&line, &line, RecordPolygonHit, &hits),
              nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGINNOTINIT);
    const RwV2d pixel{0, 0};
    EXPECT_EQ(RwCameraPickAtomicOnPixel((RwCamera *)&line, &pixel), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGINNOTINIT);
}

}  // namespace
}  // namespace kztest
