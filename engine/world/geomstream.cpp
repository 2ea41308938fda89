// The geometry chunk (0xf): a struct chunk with the counts, surface
// properties, per-vertex arrays, triangles and morph targets, then the
// material list chunk and the extension chunk with the plugin data.
#include <cstring>

#include "geometrymod.h"
#include "rwchunk.h"
#include "rwpluginstream.h"
#include "worldmod.h"

namespace {

// Bytes of the struct's fixed part and of each morph target's record.
const RwUInt32 fixedPartSize = 28;
const RwUInt32 morphRecordSize = 24;

// Morph targets that store no positions still get their arrays in memory.
// Arrays beyond what the chunk's bytes could hold are allowed up to this
// much (a morph target of the most vertices, positions and normals, fits
// more than twice), so that records of 24 bytes cannot make the reader
// allocate without end.
const RwUInt64 maxUnstoredArrayBytes = (RwUInt64)4 << 20;

// Triangles travel through a local buffer of this many at a time.
const RwUInt32 triangleBatch = 64;

// Bytes of the per-vertex arrays and the triangles: stored only when the
// geometry has vertices.
RwUInt64 vertexDataSize(RwUInt32 flags, RwUInt64 numVerts, RwUInt64 numTriangles) {
    if (numVerts == 0) return 0;
    RwUInt64 size = 8 * numTriangles;
    if ((flags & rpGEOMETRYPRELIT) != 0) size += 4 * numVerts;
    if ((flags & rpGEOMETRYTEXTURED) != 0) size += 8 * numVerts;
    if ((flags & rpGEOMETRYVERTEXCOLORS) != 0) size += 4 * numVerts;
    return size;
}

// A real as the bits of its stored float32, and back.
RwUInt32 storedReal(RwReal value) {
    RwMemRealToFloat32(&value, sizeof value);
    RwUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

RwReal realFromStored(RwUInt32 bits) {
    RwReal value;
    std::memcpy(&value, &bits, sizeof value);
    RwMemFloat32ToReal(&value, sizeof value);
    return value;
}

// Writes `count` triangles, each packed into two words.
bool writeTriangles(RwStream *stream, const RpTriangle *triangles, RwInt32 count) {
    RwInt32 words[2 * triangleBatch];
    while (count > 0) {
        RwUInt32 n = (RwUInt32)count < triangleBatch ? (RwUInt32)count : triangleBatch;
        for (RwUInt32 i = 0; i < n; ++i) {
            const RpTriangle *triangle = &triangles[i];
            words[2 * i] =
                (RwInt32)((RwUInt32)triangle->vertIndex[0] << 16 | triangle->vertIndex[1]);
            words[2 * i + 1] =
                (RwInt32)((RwUInt32)triangle->vertIndex[2] << 16 | triangle->matIndex);
        }
        if (RwStreamWriteInt(stream, words, n * 8) == nullptr) return false;
        triangles += n;
        count -= (RwInt32)n;
    }
    return true;
}

// Reads `count` packed triangles; false on a short read or a vertex index
// not below `numVerts` (E_RW_READ). Material indices are checked once the
// list is read.
bool readTriangles(RwStream *stream, RpTriangle *triangles, RwInt32 count, RwInt32 numVerts) {
    RwInt32 words[2 * triangleBatch];
    while (count > 0) {
        RwUInt32 n = (RwUInt32)count < triangleBatch ? (RwUInt32)count : triangleBatch;
        if (RwStreamReadInt(stream, words, n * 8) == nullptr) return false;
        for (RwUInt32 i = 0; i < n; ++i) {
            RwUInt32 first = (RwUInt32)words[2 * i];
            RwUInt32 second = (RwUInt32)words[2 * i + 1];
            RpTriangle *triangle = &triangles[i];
            triangle->vertIndex[0] = (RwUInt16)(first >> 16);
            triangle->vertIndex[1] = (RwUInt16)(first & 0xFFFF);
            triangle->vertIndex[2] = (RwUInt16)(second >> 16);
            triangle->matIndex = (RwUInt16)(second & 0xFFFF);
            if (triangle->vertIndex[0] >= numVerts || triangle->vertIndex[1] >= numVerts ||
                triangle->vertIndex[2] >= numVerts) {
                RWERRORID(rpGEOMETRYMODULEID, E_RW_READ);
                return false;
            }
        }
        triangles += n;
        count -= (RwInt32)n;
    }
    return true;
}

bool writeMorphTarget(RwStream *stream, const RpMorphTarget *morphTarget, RwInt32 numVerts) {
    RwUInt32 record[6] = {storedReal(morphTarget->boundingSphere.center.x),
                          storedReal(morphTarget->boundingSphere.center.y),
                          storedReal(morphTarget->boundingSphere.center.z),
                          storedReal(morphTarget->boundingSphere.radius),
                          morphTarget->verts != nullptr ? 1u : 0u,
                          morphTarget->normals != nullptr ? 1u : 0u};
    RwMemLittleEndian(record, sizeof record);
    if (RwStreamWrite(stream, record, sizeof record) == nullptr) return false;
    RwUInt32 arrayBytes = (RwUInt32)numVerts * (RwUInt32)sizeof(RwV3d);
    if (morphTarget->verts != nullptr &&
        RwStreamWriteReal(stream, &morphTarget->verts[0].x, arrayBytes) == nullptr) {
        return false;
    }
    if (morphTarget->normals != nullptr &&
        RwStreamWriteReal(stream, &morphTarget->normals[0].x, arrayBytes) == nullptr) {
        return false;
    }
    return true;
}

// Reads one morph target's record and arrays; `*consumed` counts the
// struct's bytes so far and must stay within `length`. Positions the
// record does not store become 0, and so do normals.
bool readMorphTarget(RwStream *stream, RpMorphTarget *morphTarget, RwInt32 numVerts,
                     RwUInt64 *consumed, RwUInt32 length) {
    RwUInt32 record[6];
    if (RwStreamRead(stream, record, sizeof record) != sizeof record) return false;
    RwMemNative(record, sizeof record);
    const RwSphere sphere = {
        {realFromStored(record[0]), realFromStored(record[1]), realFromStored(record[2])},
        realFromStored(record[3])};
    RpMorphTargetSetBoundingSphere(morphTarget, &sphere);
    bool hasPositions = record[4] != 0;
    bool hasNormals = record[5] != 0;
    RwUInt32 arrayBytes = (RwUInt32)numVerts * (RwUInt32)sizeof(RwV3d);
    // Normals need the array that only the normals flag provides.
    if (hasNormals && numVerts > 0 && morphTarget->normals == nullptr) {
        RWERRORID(rpGEOMETRYMODULEID, E_RW_READ);
        return false;
    }
    RwUInt64 data = (hasPositions ? arrayBytes : 0) + (RwUInt64)(hasNormals ? arrayBytes : 0);
    *consumed += morphRecordSize + data;
    if (*consumed > length) {
        RWERRORID(rpGEOMETRYMODULEID, E_RW_READ);
        return false;
    }
    if (numVerts == 0) return true;
    if (hasPositions && hasNormals && morphTarget->normals == morphTarget->verts + numVerts) {
        return RwStreamReadReal(stream, &morphTarget->verts[0].x, 2 * arrayBytes) != nullptr;
    }
    if (hasPositions) {
        if (RwStreamReadReal(stream, &morphTarget->verts[0].x, arrayBytes) == nullptr) return false;
    } else {
        std::memset(morphTarget->verts, 0, arrayBytes);
    }
    if (hasNormals) {
        if (RwStreamReadReal(stream, &morphTarget->normals[0].x, arrayBytes) == nullptr)
            return false;
    } else if (morphTarget->normals != nullptr) {
        std::memset(morphTarget->normals, 0, arrayBytes);
    }
    return true;
}

// Reads the per-vertex arrays and the triangles of a geometry with
// vertices.
bool readVertexData(RwStream *stream, RpGeometry *geometry) {
    RwUInt32 numVerts = (RwUInt32)geometry->numVertices;
    if (geometry->preLightColors != nullptr &&
        RwStreamRead(stream, geometry->preLightColors, 4 * numVerts) != 4 * numVerts) {
        return false;
    }
    if (geometry->texCoords != nullptr &&
        RwStreamReadReal(stream, &geometry->texCoords[0].u, 8 * numVerts) == nullptr) {
        return false;
    }
    if (geometry->vertexColors != nullptr &&
        RwStreamRead(stream, geometry->vertexColors, 4 * numVerts) != 4 * numVerts) {
        return false;
    }
    return readTriangles(stream, geometry->triangles, geometry->numTriangles,
                         geometry->numVertices);
}

// Each triangle that names a material takes its reference, once every
// index is known to lie in the list; otherwise no reference is taken, the
// triangles are left naming no material and FALSE is returned.
bool takeTriangleMaterials(RpGeometry *geometry) {
    for (RwInt32 i = 0; i < geometry->numTriangles; ++i) {
        RwUInt16 index = geometry->triangles[i].matIndex;
        if (index != rpTRIANGLENOMATERIAL && index >= geometry->matList.numMaterials) {
            for (RwInt32 j = 0; j < geometry->numTriangles; ++j) {
                geometry->triangles[j].matIndex = rpTRIANGLENOMATERIAL;
            }
            RPWORLDERROR(rpGEOMETRYMODULEID, E_RP_WORLD_MATRANGE);
            return false;
        }
    }
    for (RwInt32 i = 0; i < geometry->numTriangles; ++i) {
        RwUInt16 index = geometry->triangles[i].matIndex;
        if (index != rpTRIANGLENOMATERIAL) RpMaterialAddRef(geometry->matList.materials[index]);
    }
    return true;
}

// Reads the struct chunk's body after its fixed part, as far as `length`:
// the vertex data and `numMorphTargets` morph targets.
bool readStructRest(RwStream *stream, RpGeometry *geometry, RwInt32 numMorphTargets,
                    RwUInt32 length) {
    RwInt32 numVerts = geometry->numVertices;
    RwUInt64 consumed = fixedPartSize;
    if (numVerts > 0) {
        if (!readVertexData(stream, geometry)) return false;
        consumed += vertexDataSize(geometry->object.flags, (RwUInt64)numVerts,
                                   (RwUInt64)geometry->numTriangles);
    }
    // Each further morph target is added only when its record is due, so
    // that what is allocated never runs ahead of what the stream holds.
    for (RwInt32 i = 0; i < numMorphTargets; ++i) {
        if (i > 0 && RpGeometryAddMorphTarget(geometry) < 0) return false;
        if (!readMorphTarget(stream, &geometry->morphTarget[i], numVerts, &consumed, length)) {
            return false;
        }
    }
    return consumed == length || RwStreamSkip(stream, length - (RwUInt32)consumed) != nullptr;
}

}  // namespace

RwUInt32 _rpGeometryStreamGetSizeActual(const RpGeometry *geometry) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, 0);
    RPCHECKNULL(geometry == nullptr, rpGEOMETRYMODULEID, 0);
    RwUInt64 numVerts = (RwUInt64)geometry->numVertices;
    RwUInt64 size = fixedPartSize + vertexDataSize(geometry->object.flags, numVerts,
                                                   (RwUInt64)geometry->numTriangles);
    for (RwInt32 i = 0; i < geometry->numMorphTargets; ++i) {
        const RpMorphTarget *morphTarget = &geometry->morphTarget[i];
        size += morphRecordSize;
        if (morphTarget->verts != nullptr) size += numVerts * sizeof(RwV3d);
        if (morphTarget->normals != nullptr) size += numVerts * sizeof(RwV3d);
    }
    return (RwUInt32)size;
}

RwUInt32 RpGeometryStreamGetSize(const RpGeometry *geometry) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, 0);
    RPCHECKNULL(geometry == nullptr, rpGEOMETRYMODULEID, 0);
    return _rpGeometryStreamGetSizeActual(geometry) + rwCHUNKHEADERSIZE +
           rpMaterialListStreamGetSize(&geometry->matList) + rwCHUNKHEADERSIZE +
           (RwUInt32)rwPluginRegistryGetSize(&_rpGeometryRegistry, geometry) + rwCHUNKHEADERSIZE;
}

const RpGeometry *RpGeometryStreamWrite(const RpGeometry *geometry, RwStream *stream) {
    RWAPIFUNCTION();
    RWASSERT(geometry);
    RWASSERT(stream);
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr || stream == nullptr, rpGEOMETRYMODULEID, nullptr);
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_GEOMETRY,
                                          RpGeometryStreamGetSize(geometry),
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_STRUCT,
                                          _rpGeometryStreamGetSizeActual(geometry),
                                          rwLIBRARYCURRENTVERSION) == nullptr) {
        return nullptr;
    }
    RwUInt32 fixed[7] = {geometry->object.flags,
                         (RwUInt32)geometry->numTriangles,
                         (RwUInt32)geometry->numVertices,
                         (RwUInt32)geometry->numMorphTargets,
                         storedReal(geometry->surfaceProps.ambient),
                         storedReal(geometry->surfaceProps.specular),
                         storedReal(geometry->surfaceProps.diffuse)};
    RwMemLittleEndian(fixed, sizeof fixed);
    if (RwStreamWrite(stream, fixed, sizeof fixed) == nullptr) return nullptr;
    RwUInt32 numVerts = (RwUInt32)geometry->numVertices;
    if (numVerts > 0) {
        if ((geometry->preLightColors != nullptr &&
             RwStreamWrite(stream, geometry->preLightColors, 4 * numVerts) == nullptr) ||
            (geometry->texCoords != nullptr &&
             RwStreamWriteReal(stream, &geometry->texCoords[0].u, 8 * numVerts) == nullptr) ||
            (geometry->vertexColors != nullptr &&
             RwStreamWrite(stream, geometry->vertexColors, 4 * numVerts) == nullptr) ||
            !writeTriangles(stream, geometry->triangles, geometry->numTriangles)) {
            return nullptr;
        }
    }
    for (RwInt32 i = 0; i < geometry->numMorphTargets; ++i) {
        if (!writeMorphTarget(stream, &geometry->morphTarget[i], geometry->numVertices)) {
            return nullptr;
        }
    }
    if (rpMaterialListStreamWrite(&geometry->matList, stream) == nullptr ||
        rwPluginRegistryWriteDataChunks(&_rpGeometryRegistry, stream, geometry) == nullptr) {
        return nullptr;
    }
    return geometry;
}

RpGeometry *RpGeometryStreamRead(RwStream *stream) {
    RWAPIFUNCTION();
    RWASSERT(stream);
    RWASSERT(_rpGeometryModule.numInstances);
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(stream == nullptr, rpGEOMETRYMODULEID, nullptr);
    RwUInt32 length = 0, version = 0;
    if (!RwStreamFindChunk(stream, rwCHUNK_STRUCT, &length, &version)) return nullptr;
    RWASSERT(version >= rwLIBRARYBASEVERSION);
    RWASSERT(version <= rwLIBRARYCURRENTVERSION);
    if (!rwChunkVersionAccepted(version)) {
        RWERRORID(rpGEOMETRYMODULEID, E_RW_BADVERSION);
        return nullptr;
    }
    if (length < fixedPartSize) {
        RWERRORID(rpGEOMETRYMODULEID, E_RW_READ);
        return nullptr;
    }
    RwUInt32 fixed[7];
    if (RwStreamRead(stream, fixed, sizeof fixed) != sizeof fixed) return nullptr;
    RwMemNative(fixed, sizeof fixed);
    RwUInt32 flags = fixed[0] & 0xFF;
    RwInt32 numTriangles = (RwInt32)fixed[1];
    RwInt32 numVerts = (RwInt32)fixed[2];
    RwInt32 numMorphTargets = (RwInt32)fixed[3];
    // The counts must fit in the chunk, and the chunk in the stream, before
    // they size anything: every morph target stores at least its record
    // (positions and normals only when it says so, which each morph
    // target's read checks). Triangles need vertices to index.
    if (numTriangles < 0 || numVerts < 0 || numMorphTargets < 0 ||
        (numVerts == 0 && numTriangles > 0)) {
        RWERRORID(rpGEOMETRYMODULEID, E_RW_READ);
        return nullptr;
    }
    RwUInt64 records = numMorphTargets > 1 ? (RwUInt64)numMorphTargets : 1;
    RwUInt64 expected = fixedPartSize +
                        vertexDataSize(flags, (RwUInt64)numVerts, (RwUInt64)numTriangles) +
                        records * morphRecordSize;
    const RwUInt64 arrays = records * (RwUInt64)numVerts * sizeof(RwV3d) *
                            ((flags & rpGEOMETRYNORMALS) != 0 ? 2 : 1);
    if (expected > length || (arrays > length && arrays > maxUnstoredArrayBytes) ||
        !_rwStreamHasBytes(stream, length - fixedPartSize)) {
        RWERRORID(rpGEOMETRYMODULEID, E_RW_READ);
        return nullptr;
    }
    RpGeometry *geometry = RpGeometryCreate(numVerts, numTriangles, flags);
    if (geometry == nullptr) return nullptr;
    geometry->surfaceProps.ambient = realFromStored(fixed[4]);
    geometry->surfaceProps.specular = realFromStored(fixed[5]);
    geometry->surfaceProps.diffuse = realFromStored(fixed[6]);
    if (!readStructRest(stream, geometry, numMorphTargets > 1 ? numMorphTargets : 1, length)) {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    RwUInt32 listVersion = 0;
    if (!RwStreamFindChunk(stream, rwCHUNK_MATLIST, nullptr, &listVersion)) {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    if (!rwChunkVersionAccepted(listVersion)) {
        RpGeometryDestroy(geometry);
        RWERRORID(rpGEOMETRYMODULEID, E_RW_BADVERSION);
        return nullptr;
    }
    if (rpMaterialListStreamRead(stream, &geometry->matList) == nullptr ||
        !takeTriangleMaterials(geometry) ||
        rwPluginRegistryReadDataChunks(&_rpGeometryRegistry, stream, geometry) == nullptr ||
        RpGeometryUnlock(geometry) == nullptr) {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}
