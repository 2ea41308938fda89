// Meshes: the build mesh in which an owner (a geometry or a world sector)
// collects its triangles, its optimisation into a mesh header through the
// device's mesh optimisation standard function, iteration and destruction
// of mesh headers, and the mesh data the owners keep in their extension
// chunks (plugin 0x50E). Internal to the world plugin.
#pragma once

#include "rpmatlist.h"
#include "rpworldtypes.h"
#include "rwstream.h"

// Plugin id of the mesh data in geometry and world sector extension chunks.
#define rpMESHPLUGINID 0x50E

// Engine module open: records the offset and starts the serial numbers at
// 1. Close counts the module closed. Both return `instance`.
void *_rpMeshOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpMeshClose(void *instance, RwInt32 offset, RwInt32 size);

// The mesh module's record, which the optimisation hands to the driver.
const RpMeshModule *_rpMeshGetModule(void);

// A build mesh with room for `bufferSize` triangles (no array for 0); null
// with E_RW_NOMEM.
RpBuildMesh *rpBuildMeshCreate(RwUInt32 bufferSize);

// Appends a triangle, growing the array by one when full; returns
// `buildMesh`, or null (E_RW_NOMEM, build mesh unchanged; E_RW_NULLP).
RpBuildMesh *rpBuildMeshAddTriangle(RpBuildMesh *buildMesh, RpMaterial *material,
                                    RwUInt16 vert1, RwUInt16 vert2, RwUInt16 vert3);

// Frees the build mesh; FALSE with E_RW_NULLP for null.
RwBool rpBuildMeshDestroy(RpBuildMesh *buildMesh);

// Groups the triangles into a mesh header (strips for `strip` 1, lists for
// 0) through the mesh optimisation standard function, which receives the
// positions and the optimisation value too. On success the build mesh is
// consumed and the header is the caller's; null otherwise, the build mesh
// still the caller's.
RpMeshHeader *rpMeshOptimise(RpBuildMesh *buildMesh, RwInt32 strip, const RwV3d *vertices,
                             RwInt32 value);

// Calls back (mesh, data) for each mesh in order, stopping after the first
// null result. The header; null with E_RW_PLUGINNOTINIT or E_RW_NULLP.
RpMeshHeader *rpMeshHeaderForAllMeshes(RpMeshHeader *meshHeader,
                                       RpMesh *(*fpCallBack)(RpMesh *mesh, void *data),
                                       void *data);

// Frees the header's allocation (never the shared empty header); FALSE
// with E_RW_NULLP for null.
RwBool rpMeshDestroy(RpMeshHeader *meshHeader);

// Byte size of the header's mesh data: 12 + 8 x meshes + 4 x indices; 0
// for no header.
RwInt32 rpMeshSize(const RpMeshHeader *meshHeader);

// Writes the header's mesh data; each mesh's material goes as its position
// in `matList` (0 when it is not listed). `object` is the owner. Returns
// the stream; null when a write fails.
RwStream *rpMeshWrite(const RpMeshHeader *meshHeader, const void *object, RwStream *stream,
                      const RpMaterialList *matList);

// Reads `length` bytes of mesh data into a new header (one allocation,
// serial number taken); materials are looked up in `matList` (an index
// outside it gives a null material, with E_RP_WORLD_MATRANGE). Every index
// must lie below `numVertices`, the owner's vertex count. Null, nothing
// kept, on a short read, failed allocation, or data that does not hold
// together (E_RW_READ): a mesh count outside 0..65535, a negative count,
// counts that do not add up to the total, a length other than the
// data's size, or an index out of range. `object` is the owner.
RpMeshHeader *rpMeshRead(RwStream *stream, RwInt32 length, const void *object,
                         const RpMaterialList *matList, RwInt32 numVertices);
