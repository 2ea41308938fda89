// Records of the world plugin that the drivers' common code reads too:
// materials, build meshes and mesh headers, and the mesh module's record.
// They live below both so that the world plugin links the common driver
// code and never the other way round.
#pragma once

#include "rwcolour.h"
#include "rwmem.h"
#include "rwtexture.h"
#include "rwtypes.h"
#include "rwvector.h"

// ---- Materials -------------------------------------------------------------

// A surface: colour and optional texture, shared by reference count. Plugin
// data registered on materials follows the record.
typedef struct RpMaterial {
    RwTexture *texture;  // one reference held, or null
    RwRGBA color;        // 255, 255, 255, 255 at creation
    // 1 at creation. 32 bits wide: a list or geometry may hold a material
    // from more than 65535 places, which a 16-bit count would wrap through 0.
    RwInt32 refCount;
    RwUInt8 state;       // advanced by every change of colour or texture
} RpMaterial;

// ---- Build meshes ----------------------------------------------------------

// One triangle as its owner hands it over: three vertex indices in the
// owner's order and the material (no reference held; may be null).
typedef struct RpBuildMeshTriangle {
    RwUInt16 vertIndex[3];
    RpMaterial *material;
} RpBuildMeshTriangle;

// The triangles an owner collects before they are grouped into meshes.
typedef struct RpBuildMesh {
    RwUInt32 capacity;      // triangles the array holds
    RwUInt32 numTriangles;  // triangles added so far
    RpBuildMeshTriangle *triangles;  // null while capacity is 0
} RpBuildMesh;

// ---- Mesh headers ----------------------------------------------------------

// Mesh header flag: the meshes are triangle strips, else triangle lists.
#define rpMESHHEADERTRISTRIP 0x1u

// One index list drawn in one go with one material.
typedef struct RpMesh {
    RwUInt16 *indices;    // inside the header's allocation
    RwUInt32 numIndices;  // 3 per triangle in a list, the strip length for a strip
    RpMaterial *material;  // no reference held; the owner's material list keeps it
} RpMesh;

// A header, then its meshes, then all their indices, in one allocation
// (except the shared empty header, whose fields are all 0).
typedef struct RpMeshHeader {
    RwUInt32 flags;           // rpMESHHEADERTRISTRIP or 0
    RwUInt16 numMeshes;
    RwUInt16 serialNumber;    // the mesh module's counter when the header was made
    RwUInt32 totalIndices;    // of all meshes together
    RwUInt32 firstMeshOffset; // bytes between the header's end and the first mesh
} RpMeshHeader;

// The meshes of a header.
inline RpMesh *rpMeshHeaderGetMeshes(const RpMeshHeader *header) {
    return (RpMesh *)(static_cast<void *>((RwUInt8 *)(header + 1) + header->firstMeshOffset));
}

// ---- The mesh module -------------------------------------------------------

#define rpMESHMODULEID 0x502

// The mesh module's process-wide record: where its globals lie in the engine
// instance and how many engine instances have it open.
typedef struct RpMeshModule {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} RpMeshModule;

// The mesh module's globals in the engine instance.
typedef struct rpMeshGlobals {
    RwUInt16 nextSerialNum;  // taken by each mesh header made, then advanced
    RwFreeList *stripPool;   // strip records while a strip generation runs, else null
} rpMeshGlobals;

#define rpMESHGLOBALSSIZE ((RwInt32)sizeof(rpMeshGlobals))

// The globals of the mesh module `module` describes.
inline rpMeshGlobals *rpMeshModuleGlobals(const RpMeshModule *module) {
    return RWENGINEGLOBALS(rpMeshGlobals, module->globalsOffset);
}

// What the mesh module hands to the mesh optimisation standard function as
// its first argument.
typedef struct RpMeshOptimiseInput {
    RpBuildMesh *buildMesh;
    const RpMeshModule *meshModule;
    const RwV3d *vertices;  // positions or null; not read by the strip generator
    RwInt32 value;          // optimisation value; not read by the strip generator
} RpMeshOptimiseInput;
