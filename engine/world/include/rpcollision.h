// Collision: intersection tests of lines, points, spheres and boxes with a
// world's polygons, with the atomics placed in it, with its sectors, and
// with the triangles of one atomic. The collision module (0x506, no
// globals).
//
// Every query reports each hit to its callback in the order it meets them
// and ends early, without an error, when the callback answers null. A
// query fails with E_RW_PLUGINNOTINIT while the module is closed, with
// E_RW_NULLP for a null argument and with E_RP_WORLD_INVINTERSECTION for a
// type the operation does not take; it then answers null.
//
// Queries are not re-entrant: the atomic query stamp is process-wide, so a
// callback must not start another query.
#pragma once

#include "rpworldobj.h"

#define rpCOLLISIONMODULEID 0x506

// A line segment from `start` to `end`.
typedef struct RwLine {
    RwV3d start;
    RwV3d end;
} RwLine;

enum RpIntersectType : RwInt32 {
    rpINTERSECTNONE = 0,
    rpINTERSECTLINE = 1,
    rpINTERSECTPOINT = 2,
    rpINTERSECTSPHERE = 3,
    rpINTERSECTBOX = 4,     // box.sup the largest, box.inf the smallest corner
    rpINTERSECTATOMIC = 5   // object: an RpAtomic standing for its world sphere
};

typedef union RpIntersectData {
    RwLine line;
    RwV3d point;
    RwSphere sphere;
    RwBBox box;
    void *object;
} RpIntersectData;

typedef struct RpIntersection {
    RpIntersectData t;
    RwInt32 type;  // RpIntersectType
} RpIntersection;

// What a polygon hit reports; it lives on the query's stack for the
// duration of the callback.
typedef struct RpCollisionTriangle {
    RwV3d normal;        // the polygon's unit normal, (P1 - P0) x (P2 - P0) normalised
    RwV3d point;         // P0
    RwInt32 index;       // the polygon's index in its sector / triangle's in its geometry
    RwV3d *vertices[3];  // P0, P1, P2
} RpCollisionTriangle;

// Callbacks: the argument handed in (or any non-null value) to go on, null
// to end the query.
typedef RpCollisionTriangle *(*RpIntersectionCallBackWorldTriangle)(
    RpIntersection *intersection, RpWorldSector *sector, RpCollisionTriangle *triangle,
    RwReal distance, void *data);
typedef RpAtomic *(*RpIntersectionCallBackAtomic)(RpIntersection *intersection,
                                                  RpWorldSector *sector, RpAtomic *atomic,
                                                  RwReal distance, void *data);
typedef RpWorldSector *(*RpIntersectionCallBackWorldSector)(RpIntersection *intersection,
                                                            RpWorldSector *sector, void *data);
typedef RpCollisionTriangle *(*RpIntersectionCallBackAtomicTriangle)(
    RpIntersection *intersection, RpCollisionTriangle *triangle, RwReal distance, void *data);

// ---- Module -----------------------------------------------------------------

// Engine module open and close: count the module open and closed. Both
// return `instance`.
void *_rpCollisionOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpCollisionClose(void *instance, RwInt32 offset, RwInt32 size);

// The module's instance count (0 while closed).
RwInt32 _rpCollisionGetNumInstances(void);

// ---- Queries ---------------------------------------------------------------------

// The polygons of the world's sectors (those with a collision tree) that a
// line, sphere, box or atomic's world sphere meets. Line hits report the
// position along the line (0 start, 1 end); sphere hits the signed distance
// of the centre from the polygon's plane in radii, positive on the normal's
// side; box hits distance 0. Points are refused. A box or sphere reaching a
// negative coordinate, or a negative radius, fails with
// E_RP_WORLD_INVSPHERE before any callback. The world, or null.
RpWorld *RpWorldForAllIntersections(RpWorld *world, RpIntersection *intersection,
                                    RpIntersectionCallBackWorldTriangle callBack, void *data);

// The collidable atomics placed in the world whose world bounding spheres a
// line, point, sphere or atomic's world sphere meets, each once per query
// (an atomic never reports itself). Line hits report the closest approach
// of the sphere's centre along the line (0 start, 1 end); sphere, point and
// atomic hits the centre distance as a fraction of the summed radii. Boxes
// are refused. The world, or null.
RpWorld *RpWorldForAllAtomicIntersections(RpWorld *world, RpIntersection *intersection,
                                          RpIntersectionCallBackAtomic callBack, void *data);

// The world sectors a line, point, sphere or atomic (the sectors it is tied
// to) reaches; every sector whose box the query meets is reported. Boxes
// are refused; a negative sphere radius fails with E_RW_BADPARAM. The
// world, or null.
RpWorld *RpWorldForAllWorldSectorIntersections(RpWorld *world, RpIntersection *intersection,
                                               RpIntersectionCallBackWorldSector callBack,
                                               void *data);

// The triangles of the atomic's geometry (as its interpolator blends its
// morph targets) that a line, sphere or atomic's world sphere meets, tested
// in the atomic's space. Distances as for the world's polygons, spheres in
// world radii. Points and boxes are refused. The atomic, or null.
RpAtomic *RpAtomicForAllIntersections(RpAtomic *atomic, RpIntersection *intersection,
                                      RpIntersectionCallBackAtomicTriangle callBack, void *data);

// ---- Triangle tests ----------------------------------------------------------------

// One-sided line-triangle test: from `start` along the unit direction `dir`
// for `length`. TRUE and the position along the segment (0 to 1) when the
// line enters the triangle's front (counter-clockwise P0, P1, P2) side;
// triangles seen from behind and lines parallel to them never hit.
RwBool _rpPolygonLineCollision(const RwV3d *start, const RwV3d *dir, RwReal length,
                               const RwV3d *p0, const RwV3d *p1, const RwV3d *p2,
                               RwReal *distance);

// Sphere-triangle test. Writes the triangle's normal to `normal` (unit
// length when the triangle has an area); TRUE and the centre's signed
// distance from the plane (positive on the normal's side) when the sphere
// meets the triangle, touching included.
RwBool _rpPolygonSphereCollision(const RwSphere *sphere, RwV3d *normal, const RwV3d *p0,
                                 const RwV3d *p1, const RwV3d *p2, RwReal *distance);

// Triangle-box test; the box is closed (touching counts). TRUE on contact.
RwBool _rpPolygonBoxCollision(const RwBBox *box, const RwV3d *p0, const RwV3d *p1,
                              const RwV3d *p2);

// ---- Collision trees ------------------------------------------------------------------
// A sector's collision tree: 3-byte nodes, node n's children 2n (at or
// below the split value) and 2n + 1 (above it), root node 1, at most 128
// nodes. A split node's first byte is 0x80 | axis byte offset << 3 |
// polygons kept at the node (0-31), its second the index of the sector
// vertex whose coordinate on the axis is the split value; a leaf's first
// byte is its polygon count (0-127). The third byte of both is the index of
// the node's first polygon; a node's polygons are consecutive.

#define rpCOLLTREESPLIT 0x80u
#define rpCOLLTREEMAXNODES 128
#define rpCOLLTREEMAXSPLITPOLYGONS 31
#define rpCOLLTREEMAXLEAFPOLYGONS 127

// The axis byte offset (0, 4 or 8; 12 for a malformed node) of a split
// node's first byte.
inline RwInt32 rpCollTreeNodeAxis(RwUInt8 first) { return (RwInt32)((first >> 3) & 12); }

// The number of polygons a node's first byte names.
inline RwInt32 rpCollTreeNodePolygons(RwUInt8 first) {
    return (first & rpCOLLTREESPLIT) != 0 ? (RwInt32)(first & 0x1F) : (RwInt32)(first & 0x7F);
}
