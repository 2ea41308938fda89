// The material render stage: per mesh of the current block, the
// material's texture and states, the final device colours from the lit
// colours and the material or vertex colours, and the mesh's triangles
// through the clip-and-buffer path.
#include <cstring>

#include "rpworldpipegen.h"

namespace {

// Puts a small integer or flag into the pointer-sized argument that RwRenderStateSet takes; the
// result is a number in pointer form, not an address.
void *word(intptr_t value) { return reinterpret_cast<void *>(value); }

const RwRGBA opaqueWhite = {255, 255, 255, 255};

// Alpha counts too, so {255, 255, 255, 128} is not white and takes the modulating path in
// _rpPipeRender.
bool isWhite(const RwRGBA &c) {
    return c.red == 255 && c.green == 255 && c.blue == 255 && c.alpha == 255;
}

// Alpha goes in the top byte, then red, green and blue: {1, 2, 3, 4} gives 0x04010203. The casts
// come before the shifts because a byte of 128 or more shifted by 24 would not fit a signed int.
RwUInt32 packBytes(const RwRGBA &c) {
    return (RwUInt32)c.alpha << 24 | (RwUInt32)c.red << 16 | (RwUInt32)c.green << 8 | c.blue;
}

// The colour parts are factors on the lit values while alpha replaces the lit alpha outright,
// hence the two ranges.
struct MaterialColour {
    RwReal red, green, blue;  // 0..1
    RwReal alpha;             // 0..255
};

struct VertexColourRun {
    const repEntry *block;
    // Starts at 255 and keeps that value only while every visited vertex has alpha 255; one vertex
    // of 128 leaves 128.
    RwUInt8 alphaAnd;
};

// A lit red of 200 under a material red of 0.5 gives 100. The lit alpha is ignored in favour of
// the material's.
void modulateWithMaterial(RwUInt32 index, void *data) {
    rpPIPEASSERT(data, "matCol");
    const MaterialColour *m = static_cast<const MaterialColour *>(data);
    const RwPipeVertex &lit = _rwPipeState.pipeVerts[index];
    _rwPipeState.devVerts[index].emissiveColor =
        _rpPipePackColour(lit.red * m->red, lit.green * m->green, lit.blue * m->blue, m->alpha);
}

// Passes the lit colour on unscaled, and unlike the two modulating callbacks it keeps the lit
// alpha.
void replaceLightValue(RwUInt32 index, void *) {
    const RwPipeVertex &lit = _rwPipeState.pipeVerts[index];
    _rwPipeState.devVerts[index].emissiveColor =
        _rpPipePackColour(lit.red, lit.green, lit.blue, lit.alpha);
}

// Scales each lit value by the vertex's own colour byte: byte 51 on a lit 100 gives 20. The
// material colour plays no part, and the alpha is gathered in the run for the caller to read after
// the pass.
void modulateVertexColours(RwUInt32 index, void *data) {
    VertexColourRun *run = static_cast<VertexColourRun *>(data);
    const RwUInt8 *c = run->block->vertices + (size_t)index * run->block->stride + rwPIPECOLOROFFSET;
    const RwPipeVertex &lit = _rwPipeState.pipeVerts[index];
    _rwPipeState.devVerts[index].emissiveColor =
        _rpPipePackColour(c[0] * lit.red / 255.0f, c[1] * lit.green / 255.0f,
                          c[2] * lit.blue / 255.0f, c[3]);
    run->alphaAnd &= c[3];
}

}  // namespace

// Calls back once for each distinct index, in order of first use, with one tag bit per vertex
// marking those done. Indices at or past the tag table's size are skipped, so the table must cover
// the block's vertices before this is called.
void _rpForAllVerticesInMesh(const RpMesh *mesh, RpPipeVertexCallBack callback, void *data) {
    RWASSERT(mesh);
    rpPIPEASSERT(callback, "fpVertCB");
    if (mesh == nullptr || callback == nullptr) return;
    RwUInt8 *tags = _rwPipeState.vertexTags;
    const RwUInt32 size = (RwUInt32)_rwPipeState.vertexTagsSize;
    // Bits left from an earlier mesh would make shared vertices be skipped. The count rounds up:
    // 33 vertices clear 64 / 8 = 8 bytes.
    std::memset(tags, 0, ((size_t)size + 31) / 8);
    for (RwUInt32 i = 0; i < mesh->numIndices; i++) {
        const RwUInt32 index = mesh->indices[i];
        if (index >= size) continue;
        // Index 13 lies in byte 13 >> 3 = 1 under mask 1 << 5 = 32.
        const RwUInt8 bit = (RwUInt8)(1u << (index & 7));
        if ((tags[index >> 3] & bit) != 0) continue;
        tags[index >> 3] |= bit;
        callback(index, data);
    }
}

// Expects the device colours of the mesh to be written already and the index buffer to have room,
// both of which _rpPipeRender sees to. The material colour is read just for border addressing and
// must not be null then.
void _rpRenderInstancedTriangles(repEntry *block, RwRaster *raster, RwInt32 filterMode,
                                 RwInt32 addressing, const RwRGBA *materialColour,
                                 RwUInt32 firstIndex, RwUInt32 numTriangles) {
    rwPipeState &s = _rwPipeState;
    RwPipeContext *context = s.current;
    if (context == nullptr || block == nullptr) return;
    s.resetIndexedPrim();
    // Room for the vertices clipping may make; the clipper checks again
    // before each clip and drops what does not fit.
    const RwInt64 wanted = (RwInt64)context->nextVertex + 2 * (RwInt64)numTriangles;
    // Two more vertices are allowed per triangle: 100 in use and 50 triangles want 200. The 64-bit
    // sum cannot wrap before the comparison.
    if (context->firstVertex + wanted > s.capacity) _rwResizePipe((RwInt32)(wanted + 20));

    // Set even when null, so that an untextured mesh does not keep the texture of the mesh before
    // it.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, raster);
    if (raster != nullptr) {
        RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, word(filterMode));
        RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS, word(addressing));
        if (addressing == rwTEXTUREADDRESSBORDER) {
            RwRenderStateSet(rwRENDERSTATEBORDERCOLOR, word(packBytes(*materialColour)));
        }
    }

    const RwUInt16 *index = block->indices + firstIndex;
    // With no clip flag set on any vertex the clipper is bypassed, and each triangle is culled and
    // submitted here.
    if (context->clipOr != 0) {
        for (RwUInt32 t = 0; t < numTriangles; t++, index += 3) {
            _rwClipAndBufferTriangle(index[0], index[1], index[2]);
        }
    } else {
        for (RwUInt32 t = 0; t < numTriangles; t++, index += 3) {
            // A result of 1 drops the triangle; any other value lets it through.
            if (s.cull2D(index[0], index[1], index[2]) != 1) {
                s.submitTriangle(index[0], index[1], index[2]);
            }
        }
    }
    s.drawIndexedPrim();
}

// Works on the block of the current context; the argument is merely asserted. For each mesh the
// colours are written first, then the alpha state is set to suit them and the triangles are drawn,
// so every mesh goes out under its own states.
void _rpPipeRender(void *data) {
    rpPIPEASSERT(data, "repEntry");
    rwPipeState &s = _rwPipeState;
    RwPipeContext *context = s.current;
    repEntry *block = context != nullptr ? context->block : nullptr;
    // A flag common to all vertices means that they lie outside the same plane, so nothing can be
    // visible.
    if (block == nullptr || context->clipAnd != 0) return;
    const RpMeshHeader *header = static_cast<const RpMeshHeader *>(block->meshHeader);
    if (header == nullptr) return;
    // Without a tag for every vertex the meshes cannot be coloured.
    if (s.vertexTagsSize < (RwInt32)block->numVertices &&
        !_rwResizeVertexTagTable((RwInt32)block->numVertices)) {
        return;
    }
    RwRenderStateSet(rwRENDERSTATESHADEMODE, word(rwSHADEMODEGOURAUD));
    s.gouraud = 1;
    const bool vertexColours = (block->flags & rpPIPEFLAGVERTEXCOLORS) != 0;
    // When true, meshes of white material skip the colour pass and keep the device colours they
    // already have.
    const bool allWhite = !_rpPipeMaterialStageColours(block);

    RwUInt32 firstTriangle = 0;
    const RpMesh *mesh = rpMeshHeaderGetMeshes(header);
    for (RwUInt32 m = 0; m < header->numMeshes; m++, mesh++) {
        // The stride is in bytes and indices take two: a stride of 6 gives 3 per triangle, so a
        // mesh after 10 triangles starts at 30 plus the offset. This must be worked out before
        // firstTriangle moves past the mesh.
        const RwUInt32 firstIndex = block->indexStride / 2 * firstTriangle + block->indexOffset;
        const RwUInt32 numTriangles = _rpMeshTriangleCount(header, mesh);
        firstTriangle += numTriangles;
        // Stops before a mesh whose triangles would run past the indices the block holds.
        if (firstTriangle > block->numTriangles) break;
        const RpMaterial *material = mesh->material;
        const RwRGBA colour = material != nullptr ? material->color : opaqueWhite;
        RwTexture *texture = material != nullptr ? material->texture : nullptr;
        RwRaster *raster = nullptr;
        RwInt32 filterMode = 0, addressing = 0;
        if (texture != nullptr) {
            raster = RwTextureGetRaster(texture);
            filterMode = RwTextureGetFilterMode(texture);
            addressing = RwTextureGetAddressing(texture);
        }
        const RwInt64 indicesNeeded = (RwInt64)s.triangles.count + 3 * (RwInt64)numTriangles;
        if (indicesNeeded > s.triangles.capacity) {
            _rwResizePipeIndexBuffer(&s.triangles, (RwInt32)(indicesNeeded + 20));
        }

        if (vertexColours) {
            VertexColourRun run = {block, 255};
            _rpForAllVerticesInMesh(mesh, modulateVertexColours, &run);
            // Known only after the pass: a single vertex with alpha below 255 turns blending on
            // for the whole mesh.
            RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, word(run.alphaAnd != 255));
        } else if (!isWhite(colour)) {
            RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, word(colour.alpha < 255));
            MaterialColour m4 = {colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f,
                                 (RwReal)colour.alpha};
            _rpForAllVerticesInMesh(mesh, modulateWithMaterial, &m4);
        } else {
            // Turned off explicitly, since the mesh before may have turned it on.
            RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, word(FALSE));
            if (!allWhite) _rpForAllVerticesInMesh(mesh, replaceLightValue, nullptr);
        }
        _rpRenderInstancedTriangles(block, raster, filterMode, addressing, &colour, firstIndex,
                                    numTriangles);
    }
}
