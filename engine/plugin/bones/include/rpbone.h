// The bone plugin: frames carrying animation tags become bones, the
// vertices of a clump's skin are grouped into one run per bone, and the
// skin follows the bones each frame. A geometry's runs travel with it in
// model files (chunk 0x10e of its extension chunk).
//
// Tags are read through the animation plugin (RpAnimFrameGetTag), so both
// plugins must be attached: world, bone, then animation.
//
// Public operations fail with E_RW_PLUGINNOTINIT (under rpBONEPLUGINID)
// while the bone module is closed and with E_RW_NULLP for a null pointer,
// returning null or FALSE.
#pragma once

#include "rpanim.h"
#include "rpworld.h"

#define rpBONEPLUGINID 0x10e

// Bone flags.
enum RpBoneFlag : RwUInt32 {
    rpBONEFRESH = 1,      // set at creation, cleared by every skin update
    rpBONETRANSFORM = 2,  // the last skin update recomputed the skin matrix
    rpBONECREATEFLAGS = 5
};

// A bone: the frame it belongs to and the matrices that carry its
// vertices from the skin's bind pose to the frame's current placement.
typedef struct RpBone {
    RwFrame *frame;
    // The frame's bind pose, inverted and relative to the clump's root:
    // maps a position in the skin's space into the bone's space.
    RwMatrix inverseBindMatrix;
    // What the skin update applies to the bone's bind vertices.
    RwMatrix skinMatrix;
    RwUInt32 flags;  // RpBoneFlag
} RpBone;

// One run of a bone list: `numVertices` vertices of the skin from
// `firstVertex` belong to the bone of the frame tagged `tag`. The list is
// an array ordered by first vertex, ended by an entry whose count is 0.
typedef struct RpBoneListEntry {
    RwInt32 firstVertex;
    RwInt32 numVertices;  // 0 in the terminating entry
    RwInt32 tag;          // -1 for a run of vertices that belong to no bone
    RpBone *bone;         // bound by RpBoneClumpInitialize; never stored
} RpBoneListEntry;

typedef RpBoneListEntry RpBoneList;

// The bone data of a geometry; it owns the three arrays.
typedef struct RpBoneGeometryData {
    RpBoneList *boneList;  // null until read or built
    RwV3d *bindVertices;   // morph target 0's positions at initialisation
    RwV3d *bindNormals;    // null when morph target 0 has no normals
    // Every geometry's bone data is listed, so that a bone that goes away
    // (its frame destroyed while the skin lives on, shared by a clone, say)
    // leaves no run bound to it.
    struct RpBoneGeometryData *prev;
    struct RpBoneGeometryData *next;
} RpBoneGeometryData;

// One plane of a hull (the hull linking method's working data).
typedef struct RpBonePlane {
    RwInt32 redundant;   // another plane of the hull lies in the same plane
    RwInt32 calculated;
    RwV3d point;
    RwV3d normal;  // unit length, pointing into the hull
} RpBonePlane;

// The module's globals.
typedef struct RpBoneModuleInfo {
    RwInt32 numInstances;
    RwInt32 frameDataOffset;     // one RpBone pointer in every frame
    RwInt32 geometryDataOffset;  // one RpBoneGeometryData pointer in every geometry
} RpBoneModuleInfo;

extern RpBoneModuleInfo _rpBoneModule;

// ---- Plugin -----------------------------------------------------------------

// Registers the engine module, the geometry data and its stream, and the
// frame data. Call after RwEngineInit and before RwEngineOpen, after the
// world plugin's attach and before the animation plugin's. FALSE when a
// registration fails (earlier ones stay).
RwBool RpBonePluginAttach(void);

// The geometry's bone data, or null (also for a null geometry).
RpBoneGeometryData *RpBoneGeometryGetData(const RpGeometry *geometry);

// The frame's bone, or null (also for a null frame); setting returns the
// frame, null for a null frame.
RpBone *_rpBoneFrameGetBone(const RwFrame *frame);
RwFrame *_rpBoneFrameSetBone(RwFrame *frame, RpBone *bone);

// The number of runs before the list's terminating entry.
RwInt32 _rpBoneListCountRuns(const RpBoneList *boneList);

// ---- Bones and linking ------------------------------------------------------

// Makes a bone of every tagged frame below the clump's root that has none
// (its inverse bind matrix from the pose at that moment), finds the skin
// (the first atomic on the root frame), binds the runs of the skin's bone
// list to the bones by tag and takes copies of morph target 0's positions
// and normals as the bind pose. A list whose runs do not fit the skin (a
// negative field, past the vertex count, out of order or overlapping) is
// dropped, as if the geometry had none. Returns `clump`; null when the
// clump has no root frame, no skin, a skin without vertices, or memory runs
// out (the bones made so far stay).
RpClump *RpBoneClumpInitialize(RpClump *clump);

// Build the skin's bone list of an initialised clump whose skin has none
// yet, linking each vertex to a bone: the bone whose hull atomic encloses
// it (the last in a depth-first walk of the frames; the nearest bone when
// none does), the nearest bone frame (the first of equal distances), or
// the bone of the frame tagged as `tagMap` (one tag per vertex) says (the
// nearest when no frame carries the tag). The skin's vertices are
// reordered so that each bone's run is contiguous, every per-vertex array
// with them. Return `clump`; null for a clump without a skin, when memory
// runs out, or (hull) when no frame is tagged.
RpClump *_rpBodyLinkBonesByHull(RpClump *clump);
RpClump *_rpBodyLinkBonesByProximity(RpClump *clump);
RpClump *_rpBodyLinkBonesByMap(RpClump *clump, const RwInt32 *tagMap);

// The bone list of `map` (one bone per vertex of the geometry): sorts the
// vertices by the bone's place in the depth-first walk of `root`'s
// descendants (stably; vertices of no bone last), permutes every
// per-vertex array of the geometry and the map that way, and answers the
// runs, tagged with their bone frames' tags (-1 and no bone for vertices
// of none). Null (nothing changed) when memory runs out.
RpBoneList *_rpBoneBuildBoneList(RpGeometry *geometry, RpBone **map, RwFrame *root);

// ---- Skinning ---------------------------------------------------------------

// Moves the skin of an initialised clump to the pose of its bones: each
// run's bind vertices (and normals) through its bone's skin matrix, for
// bones whose hierarchy moved; then the skin's bounding sphere. Allocates
// nothing. TRUE; FALSE when the clump has no root frame, no skin atomic
// with bone data, no vertices, no bind vertices, or the geometry cannot be
// locked.
RwBool RpBoneClumpSkinUpdate(RpClump *clump);

// Cuts an initialised, linked clump's skin into rigid body parts: every
// triangle whose corners all belong to one run moves into a new atomic on
// that bone's frame, its vertices in the bone's space; the skin keeps the
// triangles that span runs. TRUE; FALSE with E_RW_NULLP when a run is not
// bound to a bone or the list has no run, FALSE when the clump lacks a
// skin, bone data, a bone list or bind vertices, or memory runs out.
RwBool RpBoneGenerateBodyParts(RpClump *clump);

// ---- Stream ---------------------------------------------------------------
//
// Chunk body: one 12-byte record (first vertex, vertex count, tag) per
// run, then the terminating record (count 0).

RwStream *_rpBoneGeomRead(RwStream *stream, RwInt32 length, void *object, RwInt32 offset,
                          RwInt32 size);
RwStream *_rpBoneGeomWrite(RwStream *stream, RwInt32 length, const void *object,
                           RwInt32 offset, RwInt32 size);
RwInt32 _rpBoneGeomGetSize(const void *object, RwInt32 offset, RwInt32 size);
