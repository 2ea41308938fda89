// World sectors: the nodes of a world's sector tree. Plane sectors split
// space along one axis; their leaves, the world sectors, hold a slice of
// the level (vertices with optional normals, texture coordinates, colours
// and pre-lit luminance, polygons, a bounding box, a collision tree and the
// mesh header built from the polygons), the ties to the atomics and lights
// that overlap them, and plugin data. The world sector module (0x50A) and
// the sector plugin registry.
//
// Public operations fail with E_RW_PLUGINNOTINIT while the sector module is
// closed and with E_RW_NULLP for a null argument, returning null, 0 or -1.
#pragma once

#include "rpmatlist.h"
#include "rpmesh.h"
#include "rpgeometry.h"
#include "rwbbox.h"
#include "rwlist.h"
#include "rwplugin.h"
#include "rwresources.h"

#define rpSECTORMODULEID 0x50A

typedef struct RpAtomic RpAtomic;
typedef struct RpLight RpLight;
typedef struct RpWorld RpWorld;

// The type word that begins every node: a world sector's is negative, a
// plane sector's names its split axis as the byte offset of the coordinate
// inside an RwV3d (0 x, 4 y, 8 z).
typedef struct RpSector {
    RwInt32 type;
} RpSector;

#define rpWORLDSECTORTYPE (-1)

// World flags (a world's RwObject flags byte and its stored format): what
// its sectors carry and how their meshes are built.
enum RpWorldFlag : RwUInt32 {
    rpWORLDTRISTRIP = 0x01,  // sector meshes are triangle strips, else lists
    rpWORLDCOLORED = 0x02,   // vertex colours
    rpWORLDTEXTURED = 0x04,  // texture coordinates
    rpWORLDPRELIT = 0x08,    // pre-lit luminance
    rpWORLDNORMALS = 0x10    // normals
};

// One polygon of a world sector (also its stored form): a material index
// relative to the sector's window base and three vertex indices.
typedef struct RpPolygon {
    RwUInt8 matIndex;
    RwUInt8 vertIndex[3];
} RpPolygon;

// A stored normal: each component is the byte / 128.
typedef struct RpVertexNormal {
    RwInt8 x;
    RwInt8 y;
    RwInt8 z;
    RwUInt8 pad;
} RpVertexNormal;

typedef struct RpWorldSector {
    RwInt32 type;                // rpWORLDSECTORTYPE
    RwUInt16 matListWindowBase;  // polygon material indices count from here in the world's list
    RwUInt16 numVertices;
    RwUInt16 numPolygons;
    RwUInt8 state;
    RpPolygon *polygons;
    RwV3d *vertices;             // in the world's stored coordinates
    RpVertexNormal *normals;     // with rpWORLDNORMALS
    RwTexCoords *texCoords;      // with rpWORLDTEXTURED
    RwRGBA *color;               // with rpWORLDCOLORED
    RwRGBA *preLitLum;           // with rpWORLDPRELIT
    RwResEntry *repEntry;        // the world-sector pipeline's instanced data, owned by the sector
    RwLinkList collAtomicsInWorldSector;    // ties of atomics collidable when tied
    RwLinkList noCollAtomicsInWorldSector;  // ties of every other atomic
    RwLinkList lightsInWorldSector;         // ties of the local lights reaching the sector
    RwBBox boundingBox;
    RwUInt8 *colSectorRoot;      // collision tree, or null
    RpMeshHeader *mesh;          // null while the world is locked
    // Sector plugin data follows.
} RpWorldSector;

typedef struct RpPlaneSector {
    RwInt32 type;         // split axis: 0, 4 or 8
    RwReal value;         // split coordinate
    RpSector *leftSubTree;   // the lower side
    RpSector *rightSubTree;  // the upper side
    RwReal leftValue;     // largest coordinate on the axis the left subtree reaches
    RwReal rightValue;    // smallest coordinate on the axis the right subtree reaches
} RpPlaneSector;

// The coordinate of `v` on a plane sector's axis.
inline RwReal *rpSectorAxisCoord(RwV3d *v, RwInt32 axis) {
    return (RwReal *)(static_cast<void *>((RwUInt8 *)v + axis));
}
inline RwReal rpSectorAxisValue(const RwV3d *v, RwInt32 axis) {
    return *(const RwReal *)(static_cast<const void *>((const RwUInt8 *)v + axis));
}

// One link between an atomic and a world sector it overlaps, on both the
// sector's and the atomic's list.
typedef struct RpTie {
    RwLLLink lWorldSector;  // in one of the sector's atomic tie lists
    RpAtomic *apAtom;       // null in a walker's sentinel
    RwLLLink lAtomic;       // in the atomic's sectorTies
    RpWorldSector *worldSector;
} RpTie;

// The same for a local light.
typedef struct RpLightTie {
    RwLLLink lWorldSector;  // in the sector's light tie list
    RpLight *light;         // null in a walker's sentinel
    RwLLLink lLight;        // in the light's sectorTies
    RpWorldSector *sect;
} RpLightTie;

// Output of polygon instancing.
typedef struct RpWorldVertex {
    RwV3d objVertex;
    RwV3d objNormal;
    RwReal u;
    RwReal v;
    RwRGBA color;
} RpWorldVertex;

typedef RpWorldSector *(*RpWorldSectorCallBack)(RpWorldSector *sector, void *data);
// Draws a sector; null on failure.
typedef RpWorldSector *(*RpWorldSectorCallBackRender)(RpWorldSector *sector);

// ---- Module -----------------------------------------------------------------

// Engine module open and close (no globals): count the module open and
// closed. Both return `instance`.
void *_rpSectorOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpSectorClose(void *instance, RwInt32 offset, RwInt32 size);

// ---- Sectors ----------------------------------------------------------------

RwUInt8 RpWorldSectorGetState(const RpWorldSector *sector);        // 0 on failure
RwUInt16 RpWorldSectorGetNumVertices(const RpWorldSector *sector);  // 0 on failure
RwUInt16 RpWorldSectorGetNumPolygons(const RpWorldSector *sector);  // 0 on failure
const RwBBox *RpWorldSectorGetBBox(const RpWorldSector *sector);

// Draws the sector through the sector render callback of the world whose
// camera is being updated. The callback's result; null (no error) outside
// a camera update.
RpWorldSector *RpWorldSectorRender(RpWorldSector *sector);

// Calls back for each mesh of the sector's mesh header. The sector; null,
// without an error, when the world is locked (no header) or the walk
// failed.
RpWorldSector *RpWorldSectorForAllMeshes(RpWorldSector *sector, RpMeshCallBack fpCallBack,
                                         void *data);

// The three corners of polygon `index` and its material (entry window base
// + polygon material index of `matList`). Positions always; normals when
// `flags` has rpWORLDNORMALS and the sector has them; texture coordinates
// and colours when the flags name them; fields not filled keep what the
// caller put there. The sector; null, nothing written, with E_RW_RANGE for
// an index outside the sector's polygons or a corner naming no vertex.
RpWorldSector *rpWorldSectorInstancePolygon(const RpMaterialList *matList, RwUInt32 flags,
                                            RpWorldSector *sector, RwInt32 index,
                                            RpWorldVertex *vertices, RpMaterial **material);

// The same with the world's material list and flags; the world, or null
// (also E_RW_PLUGINNOTINIT while the world module is closed).
RpWorld *RpWorldWorldSectorInstancePolygon(RpWorld *world, RpWorldSector *sector, RwInt32 index,
                                           RpWorldVertex *vertices, RpMaterial **material);

// Bytes of a collision tree from node 0 to the highest node reached from
// the root (node 1); 0 for null. Only the 128 nodes of a stored tree are
// read: children past node 127 are not followed.
RwInt32 _rpCollSectorFindSize(const RwUInt8 *colSectorRoot);

// Size of the stored collision block.
#define rpCOLLSECTORBLOCKSIZE 384

// ---- Building sector trees ------------------------------------------------------

// Sets a sector's own fields to those of an empty sector (no arrays, no
// ties, zero box); its plugin data is left alone.
void _rpWorldSectorInitialise(RpWorldSector *sector);

// An empty world sector (no vertices, polygons, arrays, ties, collision
// data or mesh header; box zeroed) of the sector registry's full size, its
// plugin data constructed. Null: E_RW_NOMEM, or a failing constructor.
RpWorldSector *_rpWorldSectorCreate(void);

// A plane sector on `axis` (0, 4 or 8) at `value` over the two subtrees,
// which it then owns. Null with E_RW_NOMEM (the subtrees stay the
// caller's) or E_RW_BADPARAM for another axis.
RpPlaneSector *_rpPlaneSectorCreate(RwInt32 axis, RwReal value, RpSector *left, RpSector *right,
                                    RwReal leftValue, RwReal rightValue);

// Frees a world sector's instanced data, destroys all its ties and runs
// its plugin destructors; for a plane sector, both subtrees in turn.
void _rpSectorDeinstanceAll(RpSector *sector);

// As _rpSectorDeinstanceAll, then frees every array and node of the tree
// (for trees whose nodes and arrays were allocated one by one).
void _rpSectorDestroyRecurse(RpSector *sector);

// A sector tree being built: its root and the box its sectors span.
typedef struct RpSectorSubtree {
    RpSector *root;
    RwBBox extent;
} RpSectorSubtree;

// Joins two built subtrees (nodes and arrays allocated one by one) under a
// plane sector on `axis` at `value`, `left` below it; the plane's left and
// right values are the left extent's top and the right extent's bottom on
// the axis. TRUE with the plane and the union of the extents in `out`; on
// failure (as _rpPlaneSectorCreate) both subtrees are destroyed.
RwBool _rpSectorJoinSubtrees(RwInt32 axis, RwReal value, const RpSectorSubtree *left,
                             const RpSectorSubtree *right, RpSectorSubtree *out);

// ---- Plugins -------------------------------------------------------------------

// Adds per-sector plugin data; only while the sector module is closed. The
// block's offset, or -1: E_RW_PLUGININIT while open, E_RW_BADPARAM
// ("Invalid data block size specified") for a negative size.
RwInt32 RpWorldSectorRegisterPlugin(RwInt32 size, RwInt32 pluginID,
                                    RwPluginConstructorFn constructCB,
                                    RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);

// Binds stream callbacks to a registered plugin; all three are needed
// (E_RW_NULLP). The plugin's offset, or -1.
RwInt32 RpWorldSectorRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                          RwPluginStreamWriteFn writeCB,
                                          RwPluginStreamGetSizeFn getSizeCB);

// Offset of the plugin's block in every sector, or -1.
RwInt32 RpWorldSectorGetPluginOffset(RwInt32 pluginID);

// TRUE when the guard words around the sector's plugin data are intact.
RwBool RpWorldSectorValidatePlugins(const RpWorldSector *sector);

// The sector plugin registry (its size is a sector's full size).
extern RwPluginRegistry _rpSectorRegistry;
