// The mesh data of geometries and world sectors: a header of flags, mesh
// count and index count, then per mesh its index count, its material's
// position in the owner's material list and its indices, every value a
// little-endian 32-bit integer.
#include "rpmesh.h"

#include "rptristrip.h"
#include "rwchunk.h"
#include "worldmod.h"

namespace {

// Indices travel through a local buffer of this many words at a time.
const RwUInt32 indexBatch = 64;

// Bytes of the stored header and of each stored mesh record.
const RwUInt32 storedHeaderSize = 3 * sizeof(RwInt32);
const RwUInt32 storedMeshSize = 2 * sizeof(RwInt32);

bool writeIndices(RwStream *stream, const RwUInt16 *indices, RwUInt32 count) {
    RwInt32 words[indexBatch];
    while (count > 0) {
        RwUInt32 n = count < indexBatch ? count : indexBatch;
        for (RwUInt32 i = 0; i < n; ++i) words[i] = indices[i];
        if (RwStreamWriteInt(stream, words, n * sizeof(RwInt32)) == nullptr) return false;
        indices += n;
        count -= n;
    }
    return true;
}

// Reads `count` stored indices into `indices`; false on a short read or an
// index outside 0..numVertices-1.
bool readIndices(RwStream *stream, RwUInt16 *indices, RwUInt32 count, RwInt32 numVertices) {
    RwInt32 words[indexBatch];
    while (count > 0) {
        RwUInt32 n = count < indexBatch ? count : indexBatch;
        if (RwStreamReadInt(stream, words, n * sizeof(RwInt32)) == nullptr) return false;
        for (RwUInt32 i = 0; i < n; ++i) {
            if (words[i] < 0 || words[i] >= numVertices || words[i] > 0xFFFF) {
                RWERRORID(rpMESHMODULEID, E_RW_READ);
                return false;
            }
            indices[i] = (RwUInt16)words[i];
        }
        indices += n;
        count -= n;
    }
    return true;
}

// Reads every mesh record and its indices into `header`; false when the
// stream runs short or the data does not hold together.
bool readMeshes(RwStream *stream, RpMeshHeader *header, const RpMaterialList *matList,
                RwInt32 numVertices) {
    RpMesh *mesh = rpMeshHeaderGetMeshes(header);
    RwUInt16 *indices = _rpMeshHeaderIndices(header);
    RwUInt32 remaining = header->totalIndices;
    for (RwUInt32 m = 0; m < header->numMeshes; ++m, ++mesh) {
        RwInt32 record[2];
        if (RwStreamReadInt(stream, record, sizeof record) == nullptr) return false;
        // Each count must fit in what the header's total leaves, so that the
        // indices stay inside the allocation sized by that total.
        if (record[0] < 0 || (RwUInt32)record[0] > remaining) {
            RWERRORID(rpMESHMODULEID, E_RW_READ);
            return false;
        }
        mesh->numIndices = (RwUInt32)record[0];
        mesh->material = rpMaterialListGetMaterial(matList, record[1]);
        mesh->indices = indices;
        if (!readIndices(stream, indices, mesh->numIndices, numVertices)) return false;
        indices += mesh->numIndices;
        remaining -= mesh->numIndices;
    }
    if (remaining != 0) {
        RWERRORID(rpMESHMODULEID, E_RW_READ);
        return false;
    }
    return true;
}

}  // namespace

RwInt32 rpMeshSize(const RpMeshHeader *meshHeader) {
    RWAPIFUNCTION();
    if (meshHeader == nullptr) return 0;
    return (RwInt32)(storedHeaderSize + storedMeshSize * meshHeader->numMeshes +
                     sizeof(RwInt32) * meshHeader->totalIndices);
}

RwStream *rpMeshWrite(const RpMeshHeader *meshHeader, const void *object, RwStream *stream,
                      const RpMaterialList *matList) {
    RWAPIFUNCTION();
    RWASSERT(object != nullptr);
    RPCHECKNULL(meshHeader == nullptr || stream == nullptr || matList == nullptr, rpMESHMODULEID,
                nullptr);
    RwInt32 stored[3] = {(RwInt32)meshHeader->flags, (RwInt32)meshHeader->numMeshes,
                         (RwInt32)meshHeader->totalIndices};
    if (RwStreamWriteInt(stream, stored, sizeof stored) == nullptr) return nullptr;
    const RpMesh *mesh = rpMeshHeaderGetMeshes(meshHeader);
    for (RwUInt32 m = 0; m < meshHeader->numMeshes; ++m, ++mesh) {
        RwInt32 matIndex = mesh->material != nullptr ? findGeomMatIndex(matList, mesh->material) : -1;
        RwInt32 record[2] = {(RwInt32)mesh->numIndices, matIndex < 0 ? 0 : matIndex};
        if (RwStreamWriteInt(stream, record, sizeof record) == nullptr ||
            !writeIndices(stream, mesh->indices, mesh->numIndices)) {
            return nullptr;
        }
    }
    return stream;
}

RpMeshHeader *rpMeshRead(RwStream *stream, RwInt32 length, const void *object,
                         const RpMaterialList *matList, RwInt32 numVertices) {
    RWAPIFUNCTION();
    RWASSERT(object != nullptr);
    RPCHECKNULL(stream == nullptr || matList == nullptr, rpMESHMODULEID, nullptr);
    RwInt32 stored[3];
    if (length < (RwInt32)storedHeaderSize ||
        RwStreamReadInt(stream, stored, sizeof stored) == nullptr) {
        return nullptr;
    }
    RwInt32 numMeshes = stored[1];
    RwInt32 totalIndices = stored[2];
    if (numMeshes < 0 || numMeshes > 0xFFFF || totalIndices < 0 ||
        (RwUInt64)length != storedHeaderSize + (RwUInt64)storedMeshSize * (RwUInt64)numMeshes +
                                sizeof(RwInt32) * (RwUInt64)totalIndices) {
        RWERRORID(rpMESHMODULEID, E_RW_READ);
        return nullptr;
    }
    RpMeshHeader *header =
        _rpMeshHeaderCreate(_rpMeshGetModule(), (RwUInt32)numMeshes, (RwUInt32)totalIndices, nullptr);
    if (header == nullptr) {
        // The header maker reports nothing of its own.
        RPNOMEM(rpMESHMODULEID, sizeof(RpMeshHeader) + (RwUInt64)numMeshes * sizeof(RpMesh) +
                                    (RwUInt64)totalIndices * sizeof(RwUInt16));
        return nullptr;
    }
    header->flags = (RwUInt32)stored[0];
    if (!readMeshes(stream, header, matList, numVertices)) {
        RwFree(header);
        return nullptr;
    }
    return header;
}
