// Building collision trees for world sectors made in memory (by the world
// builder or the sample-content tool), so that the polygon queries of
// rpcollision.h reach their polygons. Worlds read from streams carry the
// trees their files hold.
#pragma once

#include "rpcollision.h"

// Builds the sector's collision tree in place of any it has: splits on
// the axis and vertex coordinate that leave the fewest polygons to test,
// keeping the polygons that straddle a split (at most 31) at its node, and
// stops at leaves of a few polygons or the tree's 128 nodes. Reorders the
// sector's polygons so that each node's are consecutive (the meshes, which
// name vertices, stay valid). The sector's arrays must have been allocated
// one by one (its old tree is freed). The sector; null, nothing changed,
// with E_RW_NOMEM, or E_RW_BADPARAM ("Too many polygons for a collision
// tree") when its polygons cannot be spread over the tree's nodes.
RpWorldSector *RpCollisionWorldSectorBuild(RpWorldSector *sector);

// Builds the tree of every sector of the world. The world; null when a
// sector's build failed (earlier sectors keep their new trees), or with
// E_RW_BADPARAM for a world read from a stream (its sectors share one
// block).
RpWorld *RpCollisionWorldBuild(RpWorld *world);
