// The instance stages of the generic world pipelines: a world sector's or
// an atomic's geometry becomes an instanced block in the resources arena,
// kept while its mesh header and vertex layout stay the same. A sector's
// block never changes once made; an atomic's is refilled part by part as
// its geometry's lock flags and its interpolator ask.
#include <cstring>

#include "rpworldpipegen.h"

namespace {

// Offsets in an instanced vertex.
constexpr RwUInt32 normalOffset = 12;
constexpr RwUInt32 prelightOffset = 24;

// Geometry lock flags; a new block counts as all of them.
constexpr RwUInt32 lockTriangles = rpGEOMETRYLOCKPOLYGONS;
constexpr RwUInt32 lockPositions = rpGEOMETRYLOCKVERTICES;
constexpr RwUInt32 lockNormals = rpGEOMETRYLOCKNORMALS;
constexpr RwUInt32 lockTexCoords = rpGEOMETRYLOCKTEXCOORDS;
constexpr RwUInt32 lockVertexColours = rpGEOMETRYLOCKVERTEXCOLORS;
constexpr RwUInt32 lockPrelight = rpGEOMETRYLOCKPRELIGHT;
constexpr RwUInt32 lockAll = rpGEOMETRYLOCKALL;

const RwRGBA opaqueBlack = {0, 0, 0, 255};

// The payload's parts: the block, for atomics its matrix, then the
// vertices and the indices.
struct BlockLayout {
    size_t header;    // bytes before the vertices
    size_t vertices;  // bytes of vertices
    size_t total;
};

BlockLayout layoutOf(bool withMatrix, RwUInt32 stride, RwUInt32 numVertices,
                     RwUInt32 numTriangles) {
    BlockLayout layout;
    layout.header = sizeof(repEntry) + (withMatrix ? sizeof(RwMatrix) : 0);
    layout.vertices = (size_t)stride * numVertices;
    layout.total = layout.header + layout.vertices + 6 * (size_t)numTriangles;
    return layout;
}

RwMatrix *blockMatrix(repEntry *block) {
    return reinterpret_cast<RwMatrix *>(reinterpret_cast<RwUInt8 *>(block) + sizeof(repEntry));
}

// A new arena entry for `owner`, its payload zeroed and the block's
// header fields filled; null when the arena has no room.
repEntry *allocateBlock(void *owner, RwResEntry **ownerRef, bool withMatrix, RwUInt32 flags,
                        RwUInt32 numVertices, RwUInt32 numTriangles,
                        const RpMeshHeader *header) {
    const RwUInt32 stride = _rpPipeVertexStride(flags);
    const BlockLayout layout = layoutOf(withMatrix, stride, numVertices, numTriangles);
    if (layout.total > 0x7FFFFFFFu) return nullptr;
    RwResEntry *entry = RwResourcesAllocateResEntry(owner, ownerRef, (RwInt32)layout.total, nullptr);
    if (entry == nullptr) return nullptr;
    RwUInt8 *payload = static_cast<RwUInt8 *>(rwResEntryGetData(entry));
    std::memset(payload, 0, layout.total);
    repEntry *block = reinterpret_cast<repEntry *>(payload);
    block->serialNum = header->serialNumber;
    block->flags = flags;
    block->numVertices = numVertices;
    block->stride = stride;
    block->vertices = payload + layout.header;
    block->numTriangles = numTriangles;
    block->indexStride = 6;
    block->indexOffset = 0;
    block->indices = reinterpret_cast<RwUInt16 *>(payload + layout.header + layout.vertices);
    block->typeCode = _rpPipeVertexTypeCode(flags);
    block->meshHeader = const_cast<RpMeshHeader *>(header);
    return block;
}

// Whether a kept block still fits its source.
bool blockFits(const repEntry *block, const RpMeshHeader *header, RwUInt32 flags) {
    return block->serialNum == header->serialNumber &&
           block->typeCode == _rpPipeVertexTypeCode(flags) &&
           block->stride == _rpPipeVertexStride(flags);
}

// The meshes' triangles one after another: lists three indices at a time,
// strips with every other triangle turned so all keep their winding.
void fillIndices(repEntry *block) {
    const RpMeshHeader *header = static_cast<const RpMeshHeader *>(block->meshHeader);
    const bool strips = (header->flags & rpMESHHEADERTRISTRIP) != 0;
    RwUInt16 *out = block->indices;
    const RpMesh *mesh = rpMeshHeaderGetMeshes(header);
    for (RwUInt32 m = 0; m < header->numMeshes; m++, mesh++) {
        const RwUInt32 count = _rpMeshTriangleCount(header, mesh);
        const RwUInt16 *s = mesh->indices;
        for (RwUInt32 k = 0; k < count; k++, out += 3) {
            if (!strips) {
                out[0] = s[3 * k];
                out[1] = s[3 * k + 1];
                out[2] = s[3 * k + 2];
            } else if ((k & 1) == 0) {
                out[0] = s[k];
                out[1] = s[k + 1];
                out[2] = s[k + 2];
            } else {
                out[0] = s[k + 1];
                out[1] = s[k];
                out[2] = s[k + 2];
            }
        }
    }
}

// Writes `count` items of `size` bytes from `source` into every vertex at
// `offset`.
void fillField(repEntry *block, RwUInt32 offset, const void *source, size_t size) {
    const RwUInt8 *from = static_cast<const RwUInt8 *>(source);
    RwUInt8 *to = block->vertices + offset;
    for (RwUInt32 i = 0; i < block->numVertices; i++, to += block->stride, from += size) {
        std::memcpy(to, from, size);
    }
}

void fillConstant(repEntry *block, RwUInt32 offset, const void *value, size_t size) {
    RwUInt8 *to = block->vertices + offset;
    for (RwUInt32 i = 0; i < block->numVertices; i++, to += block->stride) {
        std::memcpy(to, value, size);
    }
}

// What both instancers do with a block they hand on: the overload for its
// vertex type, the lit flag cleared, the context's vertex count and room
// in the pipe (with a quarter more for the vertices clipping makes).
// False when the pipe cannot grow: the block is not drawn.
bool prepareContext(repEntry *block) {
    RwPipeContext *context = _rwPipeState.current;
    if (context == nullptr) return false;
    _rwSetPolygonOverload(block->typeCode);
    block->litFlag = 0;
    const RwUInt32 count = block->numVertices;
    const RwUInt32 wanted = count + count / 4;
    if ((RwInt64)context->firstVertex + wanted > (RwInt64)_rwPipeState.capacity &&
        !_rwResizePipe((RwInt32)wanted)) {
        context->block = nullptr;
        context->numVertices = 0;
        return false;
    }
    context->numVertices = count;
    context->block = block;
    return true;
}

// The stride and type code by flags & 6, made at pipeline set-up.
struct VertexLayout {
    RwUInt32 stride;
    RwUInt16 typeCode;
};
VertexLayout vertexLayouts[7];

}  // namespace

void _rpPipeBuildVertexLayouts(void) {
    for (RwUInt32 i = 0; i < 7; i++) {
        const bool uv = (i & rpPIPEFLAGTEXCOORDS) != 0;
        const bool colour = (i & rpPIPEFLAGVERTEXCOLORS) != 0;
        vertexLayouts[i].stride = colour ? 40 : (uv ? 36 : 28);
        vertexLayouts[i].typeCode =
            (RwUInt16)((uv ? rwPIPETYPEUV : 0) | (colour ? rwPIPETYPECOLOR : 0));
    }
}

RwUInt32 _rpPipeVertexStride(RwUInt32 flags) {
    if (vertexLayouts[0].stride == 0) _rpPipeBuildVertexLayouts();
    return vertexLayouts[flags & 6].stride;
}

RwUInt16 _rpPipeVertexTypeCode(RwUInt32 flags) {
    if (vertexLayouts[0].stride == 0) _rpPipeBuildVertexLayouts();
    return vertexLayouts[flags & 6].typeCode;
}

RwUInt32 _rpMeshTriangleCount(const RpMeshHeader *header, const RpMesh *mesh) {
    if ((header->flags & rpMESHHEADERTRISTRIP) != 0) {
        return mesh->numIndices > 2 ? mesh->numIndices - 2 : 0;
    }
    return mesh->numIndices / 3;
}

RwUInt32 _rpMeshHeaderTriangleCount(const RpMeshHeader *header) {
    RwUInt32 total = 0;
    const RpMesh *mesh = rpMeshHeaderGetMeshes(header);
    for (RwUInt32 m = 0; m < header->numMeshes; m++, mesh++) {
        total += _rpMeshTriangleCount(header, mesh);
    }
    return total;
}

void *_rpWorldSectorInstance(void *object) {
    RWASSERT(object);
    RpWorldSector *sector = static_cast<RpWorldSector *>(object);
    // Sectors are drawn within their world's camera update.
    RwCamera *camera = RwCameraGetCurrentCamera();
    const RpWorld *world = static_cast<const RpWorld *>(RWSRCGLOBAL(curWorld));
    if (sector == nullptr || camera == nullptr || world == nullptr || sector->mesh == nullptr) {
        return nullptr;
    }
    const RpMeshHeader *header = sector->mesh;
    const RwUInt32 flags = world->object.flags & 0xFFu;

    RwResEntry *entry = sector->repEntry;
    if (entry != nullptr &&
        !blockFits(static_cast<repEntry *>(rwResEntryGetData(entry)), header, flags)) {
        RwResourcesFreeResEntry(entry);
        entry = nullptr;
    }
    repEntry *block = nullptr;
    if (entry != nullptr) {
        RwResourcesUseResEntry(entry);
        block = static_cast<repEntry *>(rwResEntryGetData(entry));
    } else {
        const RwUInt32 numTriangles = _rpMeshHeaderTriangleCount(header);
        if (numTriangles == 0) return nullptr;
        const bool normals = (flags & rpPIPEFLAGNORMALS) != 0 && sector->normals != nullptr;
        const bool uv = (flags & rpPIPEFLAGTEXCOORDS) != 0;
        const bool colours = (flags & rpPIPEFLAGVERTEXCOLORS) != 0;
        const bool prelit = (flags & rpPIPEFLAGPRELIT) != 0;
        rpPIPEASSERT((flags & rpPIPEFLAGNORMALS) == 0 || sector->normals != nullptr, "normals");
        rpPIPEASSERT(sector->vertices, "vertices");
        rpPIPEASSERT(!uv || sector->texCoords != nullptr, "texCoords");
        rpPIPEASSERT(!colours || sector->color != nullptr, "color");
        rpPIPEASSERT(!prelit || sector->preLitLum != nullptr, "preLitLum");
        if ((sector->numVertices > 0 && sector->vertices == nullptr) ||
            (uv && sector->texCoords == nullptr) || (colours && sector->color == nullptr) ||
            (prelit && sector->preLitLum == nullptr)) {
            return nullptr;
        }
        block = allocateBlock(sector, &sector->repEntry, false, flags, sector->numVertices,
                              numTriangles, header);
        if (block == nullptr) return nullptr;
        entry = sector->repEntry;
        fillIndices(block);
        fillField(block, 0, sector->vertices, sizeof(RwV3d));
        RwUInt8 *to = block->vertices;
        for (RwUInt32 i = 0; normals && i < block->numVertices; i++, to += block->stride) {
            const RpVertexNormal &n = sector->normals[i];
            const RwV3d normal = {n.x / 128.0f, n.y / 128.0f, n.z / 128.0f};
            std::memcpy(to + normalOffset, &normal, sizeof normal);
        }
        if (uv) fillField(block, rwPIPEUVOFFSET, sector->texCoords, sizeof(RwTexCoords));
        if (colours) fillField(block, rwPIPECOLOROFFSET, sector->color, sizeof(RwRGBA));
        if (prelit) {
            fillField(block, prelightOffset, sector->preLitLum, sizeof(RwRGBA));
        } else {
            fillConstant(block, prelightOffset, &opaqueBlack, sizeof(RwRGBA));
        }
    }
    // Sectors lie in world space: the camera's view matrix takes them to
    // the camera.
    block->cameraMatrix = &camera->viewMatrix;
    return prepareContext(block) ? entry : nullptr;
}

namespace {

bool validTarget(RwInt32 index, RwInt32 count) { return index >= 0 && index < count; }

// Positions, and normals when the block has them, from the interpolator:
// between two distinct valid targets at value / scale, else a copy of
// the start target when both are valid, else of target 0.
void fillMorph(repEntry *block, RpAtomic *atomic, RpGeometry *geometry) {
    const RpInterpolator &ip = atomic->interpolator;
    const RwInt32 count = geometry->numMorphTargets;
    const bool bothValid = validTarget(ip.startMorphTarget, count) && validTarget(ip.endMorphTarget, count);
    const bool normals = (block->flags & rpPIPEFLAGNORMALS) != 0;
    if (bothValid && ip.startMorphTarget != ip.endMorphTarget) {
        const RpMorphTarget &start = geometry->morphTarget[ip.startMorphTarget];
        const RpMorphTarget &end = geometry->morphTarget[ip.endMorphTarget];
        const RwReal t = ip.value * ip.recipScale;
        RwUInt8 *to = block->vertices;
        for (RwUInt32 i = 0; i < block->numVertices; i++, to += block->stride) {
            RwV3d p;
            RwV3dSub(&p, &end.verts[i], &start.verts[i]);
            RwV3dScale(&p, &p, t);
            RwV3dAdd(&p, &p, &start.verts[i]);
            std::memcpy(to, &p, sizeof p);
            if (normals && start.normals != nullptr && end.normals != nullptr) {
                RwV3d n;
                RwV3dSub(&n, &end.normals[i], &start.normals[i]);
                RwV3dScale(&n, &n, t);
                RwV3dAdd(&n, &n, &start.normals[i]);
                std::memcpy(to + normalOffset, &n, sizeof n);
            }
        }
        return;
    }
    const RpMorphTarget &target = geometry->morphTarget[bothValid ? ip.startMorphTarget : 0];
    fillField(block, 0, target.verts, sizeof(RwV3d));
    if (normals && target.normals != nullptr) {
        fillField(block, normalOffset, target.normals, sizeof(RwV3d));
    }
}

}  // namespace

void *_rpAtomicInstance(void *object) {
    RWASSERT(object);
    RpAtomic *atomic = static_cast<RpAtomic *>(object);
    if (atomic == nullptr) return nullptr;
    RpGeometry *geometry = atomic->geometry;
    rpPIPEASSERT(geometry, "geom");
    RwCamera *camera = RwCameraGetCurrentCamera();
    if (geometry == nullptr || camera == nullptr || geometry->mesh == nullptr ||
        geometry->numMorphTargets < 1 || geometry->morphTarget == nullptr) {
        return nullptr;
    }
    const RpMeshHeader *header = geometry->mesh;
    const RwUInt32 flags = geometry->object.flags & 0xFFu;

    RwResEntry *entry = atomic->repEntry;
    if (entry != nullptr &&
        !blockFits(static_cast<repEntry *>(rwResEntryGetData(entry)), header, flags)) {
        RwResourcesFreeResEntry(entry);
        entry = nullptr;
    }
    repEntry *block = nullptr;
    RwUInt32 lock = geometry->lockFlags;
    if (entry != nullptr) {
        RwResourcesUseResEntry(entry);
        block = static_cast<repEntry *>(rwResEntryGetData(entry));
    } else {
        const RwUInt32 numTriangles = _rpMeshHeaderTriangleCount(header);
        if (numTriangles == 0 || geometry->numVertices <= 0) return nullptr;
        rpPIPEASSERT(geometry->morphTarget[0].verts, "vertices");
        if (geometry->morphTarget[0].verts == nullptr) return nullptr;
        rpPIPEASSERT((flags & rpPIPEFLAGNORMALS) == 0 || geometry->morphTarget[0].normals != nullptr,
                     "normals");
        rpPIPEASSERT((flags & rpPIPEFLAGTEXCOORDS) == 0 || geometry->texCoords != nullptr,
                     "vertexTexCoords");
        rpPIPEASSERT((flags & rpPIPEFLAGVERTEXCOLORS) == 0 || geometry->vertexColors != nullptr, "color");
        rpPIPEASSERT((flags & rpPIPEFLAGPRELIT) == 0 || geometry->preLightColors != nullptr, "preLitLum");
        block = allocateBlock(atomic, &atomic->repEntry, true, flags,
                              (RwUInt32)geometry->numVertices, numTriangles, header);
        if (block == nullptr) return nullptr;
        lock = lockAll;
    }

    if ((lock & lockTexCoords) != 0 && (flags & rpPIPEFLAGTEXCOORDS) != 0 &&
        geometry->texCoords != nullptr) {
        fillField(block, rwPIPEUVOFFSET, geometry->texCoords, sizeof(RwTexCoords));
    }
    if ((lock & lockVertexColours) != 0 && (flags & rpPIPEFLAGVERTEXCOLORS) != 0 &&
        geometry->vertexColors != nullptr) {
        fillField(block, rwPIPECOLOROFFSET, geometry->vertexColors, sizeof(RwRGBA));
    }
    if ((lock & lockPrelight) != 0) {
        if ((flags & rpPIPEFLAGPRELIT) != 0 && geometry->preLightColors != nullptr) {
            fillField(block, prelightOffset, geometry->preLightColors, sizeof(RwRGBA));
        } else {
            fillConstant(block, prelightOffset, &opaqueBlack, sizeof(RwRGBA));
        }
    }
    if ((lock & lockTriangles) != 0) fillIndices(block);
    if ((atomic->interpolator.flags & rpINTERPOLATORREINSTANCE) != 0 ||
        (lock & (lockPositions | lockNormals)) != 0) {
        fillMorph(block, atomic, geometry);
        atomic->interpolator.flags &= ~(RwUInt32)rpINTERPOLATORREINSTANCE;
    }
    geometry->lockFlags = 0;

    // Object to camera: the frame's LTM, then the camera's view.
    // Only its rows and flags go into the block, so that a block made
    // again from the same frame and camera is the same to the byte.
    RwMatrix product = {};
    RwFrame *frame = static_cast<RwFrame *>(atomic->object.object.parent);
    if (frame != nullptr) {
        RwMatrixMultiply(&product, RwFrameGetLTM(frame), &camera->viewMatrix);
    } else {
        product = camera->viewMatrix;
    }
    RwMatrix *matrix = blockMatrix(block);
    matrix->right = product.right;
    matrix->up = product.up;
    matrix->at = product.at;
    matrix->pos = product.pos;
    matrix->flags = product.flags;
    block->cameraMatrix = matrix;
    if (!prepareContext(block)) return nullptr;

    static RpAtomicPipeData data;
    data.record.atomic = atomic;
    data.block = block;
    return &data;
}
