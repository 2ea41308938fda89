// The world builder: makes a world of a grid of sectors from a list of
// triangles, each sector holding the triangles whose centroid lies in its
// cell. Worlds are otherwise read from world streams; the builder is for
// tests, benchmarks and the tool that makes sample worlds.
#pragma once

#include "rpworldobj.h"

// One vertex, with the fields the world's flags keep.
typedef struct RtWorldBuildVertex {
    RwV3d position;         // in the caller's coordinates
    RwV3d normal;           // rpWORLDNORMALS: a unit vector
    RwTexCoords texCoords;  // rpWORLDTEXTURED
    RwRGBA color;           // rpWORLDCOLORED
    RwRGBA preLitLum;       // rpWORLDPRELIT
} RtWorldBuildVertex;

typedef struct RtWorldBuildTriangle {
    RwInt32 vertIndex[3];  // into the vertex array
    RwInt32 matIndex;      // into the material array
} RtWorldBuildTriangle;

typedef struct RtWorldBuildDesc {
    RwBBox box;         // the world's box in the caller's coordinates
    RwInt32 cells[3];   // sectors along x, y and z, each at least 1
    RwUInt32 flags;     // RpWorldFlag
    const RtWorldBuildVertex *vertices;
    RwInt32 numVertices;
    const RtWorldBuildTriangle *triangles;
    RwInt32 numTriangles;
    RpMaterial *const *materials;  // the world takes a reference to each
    RwInt32 numMaterials;          // at most 256
} RtWorldBuildDesc;

// Makes the world: RpWorldCreate's origin for the box, then a sector per
// cell (its box the cell's, widened to the triangles it holds) under a tree
// of plane sectors that halves the axis with the most cells first (x before
// y before z on a tie), and the sector meshes. Each plane's left and right
// values are the extents its subtrees' sector boxes reach. Null: the world
// could not be made (its errors), E_RW_BADPARAM for a description that does
// not hold together (no cells, an index outside its array, more than 256
// materials), E_RP_WORLD_TOOMANYVERTICES for a cell whose triangles use
// more than 256 vertices or number more than 65535.
RpWorld *RtWorldBuildCreate(const RtWorldBuildDesc *desc);
