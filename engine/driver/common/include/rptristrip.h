// Mesh optimisation: turns a build mesh (an unordered list of triangles with
// their materials) into a mesh header of one mesh per material, either as
// triangle lists or as one triangle strip per material. Display drivers
// install rpMeshOptimise as their mesh optimisation standard function.
#pragma once

#include "rpworldtypes.h"
#include "rwtypes.h"

// The mesh optimisation standard function (slot rwSTANDARDMESHOPTIMISE):
// `input` is an RpMeshOptimiseInput, `output` an RpMeshHeader ** that
// receives the header (the caller owns it), bit 0 of `flags` asks for
// strips. A build mesh without triangles gives the shared empty header,
// which is never freed. FALSE, with a null header, for a null input, mesh
// module record or build mesh, or when a generator fails (E_RW_NOMEM).
// It shares its name with the mesh module's rpMeshOptimise, which reaches
// it only through the standard-function slot.
RwBool rpMeshOptimise(void *input, void *output, RwInt32 flags);

// The generators behind rpMeshOptimise; `flags` is ignored. Each needs the
// mesh module record that rpMeshOptimise remembered, and returns a new
// header or null (E_RW_NOMEM), releasing whatever it took on every path.
// The list generator reorders each mesh so that runs of triangles share no
// vertex; the strip generator joins the strips of each material into one.
RpMeshHeader *rpTriListMeshGenerate(RpBuildMesh *buildMesh, RwInt32 flags);
RpMeshHeader *rpTriStripMeshGenerate(RpBuildMesh *buildMesh, RwInt32 flags);

// Order of triangles by material, for qsort over an array of pointers to
// build triangles: 0 for the same material; otherwise opaque materials
// before those that need blending (a texture whose raster's pixel format is
// not 565, or a colour alpha below 255), and by ascending address within
// each class.
int _rwSortPolygons(const void *a, const void *b);

// Reorders the triangles of one triangle-list mesh in place so that each
// run of triangles shares no vertex; leaves the mesh as it is when its work
// buffers cannot be allocated. Returns `mesh`.
RpMesh *_sortPolygonsInTriListMesh(RpMesh *mesh, void *data);

// The shared empty header: every field 0.
extern RpMeshHeader _rpMeshEmptyHeader;

// Allocates a header with room for `numMeshes` meshes and `totalIndices`
// indices, and fills it: flags 0, the counts, the next serial number of
// `module` (which then advances), first mesh offset 0; meshes and indices
// are left for the caller. Null (and no serial number taken, no error
// raised) when the size passes the address space or the memory interface
// refuses; `bytes` receives the size asked for when not null.
RpMeshHeader *_rpMeshHeaderCreate(const RpMeshModule *module, RwUInt32 numMeshes,
                                  RwUInt32 totalIndices, RwUInt32 *bytes);

// The index area of a header made by _rpMeshHeaderCreate: behind its last
// mesh.
inline RwUInt16 *_rpMeshHeaderIndices(const RpMeshHeader *header) {
    return (RwUInt16 *)(static_cast<void *>(rpMeshHeaderGetMeshes(header) + header->numMeshes));
}
