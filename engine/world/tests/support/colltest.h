// Test helpers of collision and picking: the engine up with the whole
// world plugin, worlds laid out by hand with collision trees, atomics
// placed in them, and recorders of what the queries report.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "enginetest.h"
#include "rpcollbuild.h"
#include "rppick.h"

namespace kztest {

// Fixture: the engine up on the memory driver with RpWorldPluginAttach.
class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { engine_.Down(); }
    RwError TakeError();

    MemoryEngine engine_;
};

// A triangle of a hand-made sector, corners in the caller's coordinates.
struct CollTriangle {
    RwV3d corners[3];
};

// One sector of a hand-made world: its triangles (their corners become its
// vertices, three each, unshared: at most 85 triangles) and its box in the caller's coordinates.
struct CollSectorDesc {
    std::vector<CollTriangle> triangles;
    RwBBox box;
};

// A world of caller box `box` whose root is `root` (built with the
// functions below) in place of the world's own empty sector. The world's
// origin is RpWorldCreate's; sector coordinates are moved by it. The
// world holds one material, which every polygon names.
RpWorld *MakeWorldWithTree(const RwBBox &box, RpSector *(*makeRoot)(const RpWorld *world));

// A sector of `desc` moved by the world's origin; with a collision tree
// from RpCollisionWorldSectorBuild when `collision` is set.
RpWorldSector *MakeCollSector(const RpWorld *world, const CollSectorDesc &desc, bool collision);

// A plane on `axis` at caller coordinate `value` (moved by the origin),
// left and right values both the split.
RpSector *MakeCollPlane(const RpWorld *world, RwInt32 axis, RwReal value, RpSector *left,
                        RpSector *right);

// The court: a floor at y = 0 over x -8..8, z -12..12 (caller coordinates)
// cut into 4 x 4 metre squares of two triangles facing up, under a plane on
// x at 0 whose left side is split again on z at 0: three sectors (x < 0,
// z < 0), (x < 0, z > 0) and (x > 0). A net of two triangles facing -z
// stands at z = 0 over x 0..8, y 0..1 in the third sector. Every sector
// has a collision tree.
RpWorld *MakeCourtWorld(void);

// Stored coordinates of a caller point of the world.
RwV3d Stored(const RpWorld *world, RwReal x, RwReal y, RwReal z);

// An atomic of one triangle (local corners (-1, 0, -1), (0, 0, 1),
// (1, 0, -1), facing up) with local sphere (0, 0, 0) radius `radius`, on a
// frame at stored position `at`, placed in `world` (when not null) and
// synchronised so that it is tied to the sectors it overlaps.
RpAtomic *MakePlacedAtomic(RpWorld *world, const RwV3d &at, RwReal radius);

// Takes the atomic out of its world and destroys it with its frame.
void DestroyPlacedAtomic(RpAtomic *atomic);

// Number of sectors the atomic is tied to.
int CountTies(RpAtomic *atomic);

// What a query reported.
struct PolygonHit {
    RpWorldSector *sector;
    RwInt32 index;
    RwV3d normal;
    RwReal distance;
};
struct AtomicHit {
    RpWorldSector *sector;
    RpAtomic *atomic;
    RwReal distance;
};

// Callbacks that append to a std::vector of hits given as data.
RpCollisionTriangle *RecordPolygonHit(RpIntersection *, RpWorldSector *sector,
                                      RpCollisionTriangle *triangle, RwReal distance, void *data);
RpAtomic *RecordAtomicHit(RpIntersection *, RpWorldSector *sector, RpAtomic *atomic,
                          RwReal distance, void *data);

}  // namespace kztest
