// What the list and strip generators share: the mesh module record that the
// optimisation standard function remembers for them, the material order
// and the walk over a header's meshes.
#pragma once

#include "rptristrip.h"

// The record of the mesh module the current optimisation runs for; the
// generators take serial numbers and keep the strip pool through it.
extern const RpMeshModule *_rpMeshGenModule;

// TRUE when there is a build mesh and the remembered mesh module is open.
bool _rpMeshGenReady(const RpBuildMesh *buildMesh);

// An array of pointers to the build mesh's triangles sorted by material
// (its memory from the engine's memory interface), and the number of
// material groups in `numGroups`. Null with E_RW_NOMEM.
RpBuildMeshTriangle **_rpMeshGenSortTriangles(const RpBuildMesh *buildMesh, RwUInt32 *numGroups);

// Calls `callback` (mesh, data) for every mesh of the header in order,
// stopping at the first null result; does nothing while the mesh module is
// closed. Returns `header`.
RpMeshHeader *_rpMeshGenForAllMeshes(RpMeshHeader *header, RpMesh *(*callback)(RpMesh *, void *),
                                     void *data);

// Raises E_RW_NOMEM for a request of `bytes` (clamped to the message's
// signed 32-bit field).
void _rpMeshGenNoMemory(RwUInt64 bytes);
