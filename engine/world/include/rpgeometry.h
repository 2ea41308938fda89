// Geometry: the polygon model that atomics draw. A vertex count shared by
// every array, one or more morph targets (positions, optional normals and a
// bounding sphere each), optional prelight colours, vertex colours and
// texture coordinates, triangles naming materials of the geometry's own
// material list, and the mesh header built from the triangles at unlock.
// Geometry is reference counted; the geometry chunk (0xf) stores it.
//
// Every public operation below that takes a geometry or morph target fails
// with E_RW_PLUGINNOTINIT while the geometry module is closed and with
// E_RW_NULLP for a null one, returning null, FALSE, 0 or -1 as its comment
// says.
#pragma once

#include "rpmatlist.h"
#include "rpmesh.h"
#include "rwcamera.h"
#include "rwobject.h"
#include "rwplugin.h"
#include "rwstream.h"
#include "rwvector.h"

// The geometry module as the world plugin registers it with the engine.
#define rpGEOMETRYMODULEID 0x503

// Format flags (the geometry's RwObject flags byte).
enum RpGeometryFlag : RwUInt32 {
    rpGEOMETRYTRISTRIP = 0x01,      // the unlock builds strips, else lists
    rpGEOMETRYVERTEXCOLORS = 0x02,  // vertexColors present
    rpGEOMETRYTEXTURED = 0x04,      // texCoords present
    rpGEOMETRYPRELIT = 0x08,        // preLightColors present
    rpGEOMETRYNORMALS = 0x10,       // morph targets added get normals
    rpGEOMETRYLIGHT = 0x20          // atomics of this geometry are lit
};

// Lock modes: what the caller means to change between lock and unlock.
enum RpGeometryLockMode : RwUInt32 {
    rpGEOMETRYLOCKPOLYGONS = 0x01,  // triangles: the mesh header goes at once
    rpGEOMETRYLOCKVERTICES = 0x02,
    rpGEOMETRYLOCKNORMALS = 0x04,
    rpGEOMETRYLOCKTEXCOORDS = 0x08,
    rpGEOMETRYLOCKVERTEXCOLORS = 0x10,
    rpGEOMETRYLOCKPRELIGHT = 0x20,
    rpGEOMETRYLOCKALL = 0x3F
};

// A triangle's material index that names no material.
#define rpTRIANGLENOMATERIAL 0xFFFFu

typedef struct RwTexCoords {
    RwReal u;
    RwReal v;
} RwTexCoords;

// Lighting coefficients: ambient scales ambient light, diffuse directional
// light; specular is kept and stored but no lighting reads it.
typedef struct RwSurfaceProperties {
    RwReal ambient;
    RwReal specular;
    RwReal diffuse;
} RwSurfaceProperties;

typedef struct RpTriangle {
    RwUInt16 vertIndex[3];  // each below the geometry's vertex count
    RwUInt16 matIndex;      // position in the material list, or rpTRIANGLENOMATERIAL
} RpTriangle;

typedef struct RpGeometry RpGeometry;

typedef struct RpMorphTarget {
    RpGeometry *parentGeom;  // not owned
    RwSphere boundingSphere;
    // numVertices positions (null for none); with rpGEOMETRYNORMALS the
    // normals share this allocation, directly behind the positions.
    RwV3d *verts;
    RwV3d *normals;  // null when the morph target has none
} RpMorphTarget;

struct RpGeometry {
    RwObject object;   // type rwGEOMETRY; flags the format flags
    RwUInt8 state;     // advanced by flag, lock, morph target and surface changes
    RwUInt16 lockFlags;  // lock modes since the pipeline last instanced the geometry
    // References; 1 at creation. 32 bits wide so that a model placed more
    // than 65535 times cannot wrap its count through 0.
    RwInt32 refCount;
    RpMaterialList matList;  // one reference per slot
    RwInt32 numTriangles;
    RwInt32 numVertices;     // 0..65535
    RwInt32 numMorphTargets; // at least 1 once created
    RpTriangle *triangles;   // null when there are none
    RwRGBA *preLightColors;  // each array null unless flagged and numVertices > 0
    RwRGBA *vertexColors;
    RwTexCoords *texCoords;
    RwSurfaceProperties surfaceProps;
    RpMeshHeader *mesh;          // null while the triangles are locked
    RpMorphTarget *morphTarget;  // grown by one per morph target, never shrunk
    // Geometry plugin data follows.
};

// The geometry module's globals in the engine instance.
typedef struct rpGeometryGlobals {
    RwFreeList *geomFreeList;  // records of the registry's full size, 20 a block
} rpGeometryGlobals;

#define rpGEOMETRYGLOBALSSIZE ((RwInt32)sizeof(rpGeometryGlobals))

// ---- Module -----------------------------------------------------------------

// Engine module open: records the offset and creates the free list; null
// when it cannot. Close drops one reference of every geometry still alive,
// then destroys the free list. Both return `instance` otherwise.
void *_rpGeometryOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpGeometryClose(void *instance, RwInt32 offset, RwInt32 size);

// The close's walk callback: RpGeometryDestroy on `geometry`.
void rpGeometryTidyDestroyGeometry(void *geometry, void *data);

// ---- Creation, references, locking ------------------------------------------------

// A geometry of `numVerts` vertices and `numTriangles` triangles (zeroed
// vertex indices, no material) with the arrays `format` asks for, one
// morph target, reference count 1, surface properties 1, 1, 1 and no mesh
// header until the first unlock. Null: E_RW_BADPARAM ("negative parameter
// passed") for a negative count, E_RP_WORLD_TOOMANYVERTICES for 65536
// vertices or more, E_RW_NOMEM; nothing is left allocated.
RpGeometry *RpGeometryCreate(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format);

// Adds a reference; returns `geometry`.
RpGeometry *rpGeometryAddRef(RpGeometry *geometry);

// Drops one reference; at zero releases the mesh header, plugin data,
// arrays, morph targets, the triangles' and the list's material
// references, and the record. TRUE either way.
RwBool RpGeometryDestroy(RpGeometry *geometry);

// Advances the state and adds `lockMode` to lockFlags; locking polygons
// destroys the mesh header. Returns `geometry`.
RpGeometry *RpGeometryLock(RpGeometry *geometry, RwInt32 lockMode);

// Builds the mesh header from the triangles when there is none (strips
// with rpGEOMETRYTRISTRIP). Returns `geometry`; null when the meshes
// cannot be built (the geometry then stays without a header).
RpGeometry *RpGeometryUnlock(RpGeometry *geometry);

// Transforms every morph target's positions (and normals, renormalised) by
// `matrix` and recomputes their spheres. Returns `geometry`; when the
// unlock fails, one reference is dropped and null returned.
RpGeometry *RpGeometryTransform(RpGeometry *geometry, const RwMatrix *matrix);

// A geometry without vertices or triangles whose sphere has `radius` at
// the origin. Null: E_RW_BADPARAM ("negative radius") or a failure of
// create or unlock.
RpGeometry *RpGeometryCreateSpace(RwReal radius);

// A one-vertex, one-triangle geometry with `material` and a sphere of
// `radius` at the origin; null on failure.
RpGeometry *rpGeometryCreateLowPriority(RpMaterial *material, RwReal radius);

// ---- Morph targets --------------------------------------------------------------

// Appends a morph target (positions and, with rpGEOMETRYNORMALS, normals in
// one allocation, contents undefined; centre 0, radius 0). Its index, or
// -1 with E_RW_NOMEM.
RwInt32 RpGeometryAddMorphTarget(RpGeometry *geometry);

// Frees morph target `morphTarget` and moves the later ones down. Returns
// `geometry`; null for an index out of range.
RpGeometry *RpGeometryRemoveMorphTarget(RpGeometry *geometry, RwInt32 morphTarget);

// numMorphTargets, or -1.
RwInt32 RpGeometryGetNumMorphTargets(const RpGeometry *geometry);

// Morph target `morphTarget`, or null outside 0..numMorphTargets-1.
RpMorphTarget *RpGeometryGetMorphTarget(const RpGeometry *geometry, RwInt32 morphTarget);

// The positions / normals (null when absent or on failure).
RwV3d *RpMorphTargetGetVertices(const RpMorphTarget *morphTarget);
RwV3d *RpMorphTargetGetVertexNormals(const RpMorphTarget *morphTarget);

// The morph target's own sphere, or null.
RwSphere *RpMorphTargetGetBoundingSphere(RpMorphTarget *morphTarget);

// Copies `boundingSphere` into the morph target; returns `morphTarget`
// (null for a null sphere).
RpMorphTarget *RpMorphTargetSetBoundingSphere(RpMorphTarget *morphTarget,
                                              const RwSphere *boundingSphere);

// Computes the sphere of the morph target's positions into
// `boundingSphere` (the morph target's own is not changed). Returns
// `morphTarget`, or null.
const RpMorphTarget *RpMorphTargetCalcBoundingSphere(const RpMorphTarget *morphTarget,
                                                     RwSphere *boundingSphere);

// The sphere of `numVerts` positions: centre of their box, radius the
// largest distance from it times 1.001; no positions give centre 0 and
// radius 0. TRUE.
RwBool _rpMorphTargetCalcBoundingSphere(const RpMorphTarget *morphTarget, RwInt32 numVerts,
                                        RwSphere *boundingSphere);

// ---- Arrays, counts and properties --------------------------------------------------

RwInt32 RpGeometryGetNumVertices(const RpGeometry *geometry);    // -1 on failure
RwInt32 RpGeometryGetNumTriangles(const RpGeometry *geometry);   // -1 on failure
RpTriangle *RpGeometryGetTriangles(const RpGeometry *geometry);  // null on failure
RwRGBA *RpGeometryGetPreLightColors(const RpGeometry *geometry);
RwRGBA *RpGeometryGetVertexColors(const RpGeometry *geometry);
RwTexCoords *RpGeometryGetVertexTexCoords(const RpGeometry *geometry);
RwUInt32 RpGeometryGetFlags(const RpGeometry *geometry);  // 0 on failure
RwUInt8 RpGeometryGetState(const RpGeometry *geometry);   // 0 on failure
RwSurfaceProperties *RpGeometryGetSurfaceProperties(RpGeometry *geometry);

// Stores the low 8 bits as the format flags (nothing is allocated or
// freed) and advances the state. Returns `geometry`.
RpGeometry *RpGeometrySetFlags(RpGeometry *geometry, RwUInt32 flags);

// Copies the three coefficients and advances the state. Returns
// `geometry`; null for null properties.
RpGeometry *RpGeometrySetSurfaceProperties(RpGeometry *geometry,
                                           const RwSurfaceProperties *surfaceProperties);

// ---- Triangles and materials ----------------------------------------------------------

// Sets the triangle's vertex indices. Returns `geometry`; null with
// E_RW_BADPARAM ("Invalid vertex index"), triangle unchanged, when one is
// not below numVertices.
RpGeometry *RpGeometryTriangleSetVertexIndices(const RpGeometry *geometry, RpTriangle *triangle,
                                               RwUInt16 vert1, RwUInt16 vert2, RwUInt16 vert3);

// Writes each index whose out pointer is not null. Returns `geometry`.
const RpGeometry *RpGeometryTriangleGetVertexIndices(const RpGeometry *geometry,
                                                     const RpTriangle *triangle, RwUInt16 *vert1,
                                                     RwUInt16 *vert2, RwUInt16 *vert3);

// Points the triangle at `material` (its first slot in the list, appended
// when absent) with a reference for the triangle, or at no material for
// null; the former material's triangle reference is dropped. Returns
// `geometry`; null, triangle unchanged, when the list cannot grow.
RpGeometry *RpGeometryTriangleSetMaterial(RpGeometry *geometry, RpTriangle *triangle,
                                          RpMaterial *material);

// The triangle's material (no reference added), null for none.
RpMaterial *RpGeometryTriangleGetMaterial(const RpGeometry *geometry, const RpTriangle *triangle);

// The list's count, or -1.
RwInt32 RpGeometryGetNumMaterials(const RpGeometry *geometry);

// Material `matNum` of the list; null with E_RP_WORLD_MATRANGE outside it.
RpMaterial *RpGeometryGetMaterial(const RpGeometry *geometry, RwInt32 matNum);

typedef RpMaterial *(*RpMaterialCallBack)(RpMaterial *material, void *data);
typedef RpMesh *(*RpMeshCallBack)(RpMesh *mesh, void *data);

// Calls back for each list slot in order until a null result. Returns
// `geometry`.
RpGeometry *RpGeometryForAllMaterials(RpGeometry *geometry, RpMaterialCallBack fpCallBack,
                                      void *data);

// Calls back for each mesh of the header. Returns `geometry`; null when
// there is no mesh header (triangles locked).
RpGeometry *RpGeometryForAllMeshes(RpGeometry *geometry, RpMeshCallBack fpCallBack, void *data);

// ---- Plugins -------------------------------------------------------------------

// Adds per-geometry plugin data; only while the module is closed. The
// block's offset, or -1: E_RW_PLUGININIT while open, E_RW_BADPARAM
// ("Invalid data block size specified") for a negative size.
RwInt32 RpGeometryRegisterPlugin(RwInt32 size, RwInt32 pluginID,
                                 RwPluginConstructorFn constructCB,
                                 RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);

// Binds stream callbacks to a registered plugin; all three are needed
// (E_RW_NULLP otherwise). The plugin's offset, or -1.
RwInt32 RpGeometryRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                       RwPluginStreamWriteFn writeCB,
                                       RwPluginStreamGetSizeFn getSizeCB);

// Offset of the plugin's block in every geometry, or -1.
RwInt32 RpGeometryGetPluginOffset(RwInt32 pluginID);

// TRUE when the guard words around the geometry's plugin data are intact.
RwBool RpGeometryValidatePlugins(const RpGeometry *geometry);

// ---- Stream ----------------------------------------------------------------------

// Body length of the geometry's struct chunk.
RwUInt32 _rpGeometryStreamGetSizeActual(const RpGeometry *geometry);

// Body length of the geometry chunk: struct, material list and extension
// chunks with their headers; 0 on failure.
RwUInt32 RpGeometryStreamGetSize(const RpGeometry *geometry);

// Writes the geometry chunk, header included. Returns `geometry`; null as
// soon as a write fails (the stream keeps what was written).
const RpGeometry *RpGeometryStreamWrite(const RpGeometry *geometry, RwStream *stream);

// Reads a geometry chunk body (the caller has read its header): a new
// geometry with one reference, or null with nothing kept. Refused besides
// a missing or short chunk: a struct or list chunk of another version
// (E_RW_BADVERSION); counts that are negative, need more bytes than the
// struct chunk holds, or triangles without vertices (E_RW_READ); a vertex
// index not below the vertex count or normals stored for a geometry
// without the normals flag (E_RW_READ); a material index outside the list
// other than rpTRIANGLENOMATERIAL (E_RP_WORLD_MATRANGE). Positions a morph
// target does not store are read as 0.
RpGeometry *RpGeometryStreamRead(RwStream *stream);
