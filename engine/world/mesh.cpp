// The mesh module: build meshes, their optimisation into mesh headers
// through the device, and iteration and destruction of mesh headers.
#include "rpmesh.h"

#include "rptristrip.h"
#include "worldmod.h"

namespace {

// Shared by the whole module: _rpMeshOpen records where the globals sit, and open and close keep
// the instance count that rpMeshHeaderForAllMeshes checks.
RpMeshModule meshModule = {-1, 0};

}  // namespace

void *_rpMeshOpen(void *instance, RwInt32 offset, RwInt32) {
    // Must come before the next line, which finds the globals through this module record.
    meshModule.globalsOffset = offset;
    rpMeshGlobals *globals = rpMeshModuleGlobals(&meshModule);
    globals->nextSerialNum = 1;
    globals->stripPool = nullptr;
    meshModule.numInstances++;
    return instance;
}

void *_rpMeshClose(void *instance, RwInt32, RwInt32) {
    meshModule.numInstances--;
    return instance;
}

const RpMeshModule *_rpMeshGetModule(void) { return &meshModule; }

// A `bufferSize` of 0 makes no triangle array; rpBuildMeshAddTriangle allocates it with the first
// triangle. If the array cannot be had, the build mesh is freed too, so the caller gets either a
// complete object or null.
RpBuildMesh *rpBuildMeshCreate(RwUInt32 bufferSize) {
    RWAPIFUNCTION();
    RpBuildMesh *buildMesh = (RpBuildMesh *)RwMalloc(sizeof(RpBuildMesh));
    if (buildMesh == nullptr) {
        RPNOMEM(rpMESHMODULEID, sizeof(RpBuildMesh));
        return nullptr;
    }
    buildMesh->numTriangles = 0;
    buildMesh->capacity = 0;
    buildMesh->triangles = nullptr;
    if (bufferSize > 0) {
        RwUInt64 bytes = (RwUInt64)bufferSize * sizeof(RpBuildMeshTriangle);
        if (bytes <= (RwUInt64)SIZE_MAX) {
            buildMesh->triangles = (RpBuildMeshTriangle *)RwMalloc((size_t)bytes);
        }
        if (buildMesh->triangles == nullptr) {
            RwFree(buildMesh);
            RPNOMEM(rpMESHMODULEID, bytes);
            return nullptr;
        }
        buildMesh->capacity = bufferSize;
    }
    return buildMesh;
}

// The material pointer is stored without a reference, so the material has to outlive the build
// mesh. A failed growth returns null and leaves the triangles added so far in place.
RpBuildMesh *rpBuildMeshAddTriangle(RpBuildMesh *buildMesh, RpMaterial *material,
                                    RwUInt16 vert1, RwUInt16 vert2, RwUInt16 vert3) {
    RWAPIFUNCTION();
    RPCHECKNULL(buildMesh == nullptr, rpMESHMODULEID, nullptr);
    if (buildMesh->numTriangles == buildMesh->capacity) {
        // Past the reserved size the array grows by one triangle at a time: with room for 100, the
        // 101st triangle and each one after it reallocates. Passing the full number to
        // rpBuildMeshCreate avoids this.
        RwUInt64 count = (RwUInt64)buildMesh->numTriangles + 1;
        RwUInt64 bytes = count * sizeof(RpBuildMeshTriangle);
        RpBuildMeshTriangle *triangles = nullptr;
        // `count` is held in 64 bits because one more than the largest 32-bit number would wrap to
        // 0 and no longer fit `capacity`.
        if (count <= 0xFFFFFFFFu && bytes <= (RwUInt64)SIZE_MAX) {
            triangles = buildMesh->triangles == nullptr
                            ? (RpBuildMeshTriangle *)RwMalloc((size_t)bytes)
                            : (RpBuildMeshTriangle *)RwRealloc(buildMesh->triangles, (size_t)bytes);
        }
        if (triangles == nullptr) {
            RPNOMEM(rpMESHMODULEID, bytes);
            return nullptr;
        }
        buildMesh->triangles = triangles;
        buildMesh->capacity = (RwUInt32)count;
    }
    RpBuildMeshTriangle *tri = &buildMesh->triangles[buildMesh->numTriangles++];
    tri->vertIndex[0] = vert1;
    tri->vertIndex[1] = vert2;
    tri->vertIndex[2] = vert3;
    tri->material = material;
    return buildMesh;
}

RwBool rpBuildMeshDestroy(RpBuildMesh *buildMesh) {
    RWAPIFUNCTION();
    RPCHECKNULL(buildMesh == nullptr, rpMESHMODULEID, FALSE);
    if (buildMesh->triangles != nullptr) RwFree(buildMesh->triangles);
    RwFree(buildMesh);
    return TRUE;
}

// On success the build mesh is destroyed here and the caller must not touch it again; on failure
// it is left alone and still belongs to the caller.
RpMeshHeader *rpMeshOptimise(RpBuildMesh *buildMesh, RwInt32 strip, const RwV3d *vertices,
                             RwInt32 value) {
    RWAPIFUNCTION();
    RWASSERT(buildMesh != nullptr);
    RpMeshOptimiseInput input = {buildMesh, &meshModule, vertices, value};
    RpMeshHeader *header = nullptr;
    RwStandardFunc optimise = RWSRCGLOBAL(standards)[rwSTANDARDMESHOPTIMISE];
    // A success result without a header counts as failure too, so the build mesh is not destroyed
    // with nothing to replace it.
    if (!optimise(&input, &header, strip) || header == nullptr) return nullptr;
    rpBuildMeshDestroy(buildMesh);
    return header;
}

// A callback that returns null ends the walk early. The header is returned all the same, so a
// caller that needs to know about the early end must record it through `data`.
RpMeshHeader *rpMeshHeaderForAllMeshes(RpMeshHeader *meshHeader,
                                       RpMesh *(*fpCallBack)(RpMesh *mesh, void *data),
                                       void *data) {
    RWAPIFUNCTION();
    RWASSERT(meshModule.numInstances);
    RPCHECKOPEN(meshModule.numInstances, rpMESHMODULEID, nullptr);
    RPCHECKNULL(meshHeader == nullptr || fpCallBack == nullptr, rpMESHMODULEID, nullptr);
    RpMesh *mesh = rpMeshHeaderGetMeshes(meshHeader);
    for (RwUInt32 i = 0; i < meshHeader->numMeshes; ++i) {
        if (fpCallBack(&mesh[i], data) == nullptr) break;
    }
    return meshHeader;
}

// One free is enough because the meshes and their indices lie in the same allocation as the
// header.
RwBool rpMeshDestroy(RpMeshHeader *meshHeader) {
    RWAPIFUNCTION();
    RPCHECKNULL(meshHeader == nullptr, rpMESHMODULEID, FALSE);
    // Only the shared empty header itself is left alone: a header read from
    // a stream may hold the same field values and is still its owner's.
    if (meshHeader != &_rpMeshEmptyHeader) RwFree(meshHeader);
    return TRUE;
}
