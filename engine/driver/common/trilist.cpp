// Mesh optimisation: the standard function that dispatches to the list or
// strip generator, the material order both use, the shared mesh header
// allocation, and the triangle-list generator with its per-mesh reordering.
#include <cstdlib>
#include <cstring>

#include "meshgen.h"
#include "rwerror.h"
#include "rwraster.h"

// Turns a build mesh's triangles into one block holding a header, one mesh per material and their
// 16-bit indices. rpMeshOptimise stores the module here and then picks a generator, which sorts
// triangle pointers by material, counts the runs, allocates the header and fills it. The
// generators and the mesh walker read the module from this global, so it must be set, with its
// instance count non-zero, before they run. The list generator finishes by reordering the
// triangles inside each mesh.
const RpMeshModule *_rpMeshGenModule = nullptr;

// Shared by every empty result. It is static storage, not an RwMalloc block, so it must not be
// passed to RwFree.
RpMeshHeader _rpMeshEmptyHeader = {0, 0, 0, 0, 0};

// The error argument is a signed 32-bit number, so larger sizes are reported as 0x7FFFFFFF instead
// of turning negative.
void _rpMeshGenNoMemory(RwUInt64 bytes) {
    RWERROR(E_RW_NOMEM, (RwInt32)(bytes > 0x7FFFFFFFu ? 0x7FFFFFFFu : bytes));
}

RpMeshHeader *_rpMeshHeaderCreate(const RpMeshModule *module, RwUInt32 numMeshes,
                                  RwUInt32 totalIndices, RwUInt32 *bytes) {
    RwUInt64 size = (RwUInt64)sizeof(RpMeshHeader) + (RwUInt64)numMeshes * sizeof(RpMesh) +
                    (RwUInt64)totalIndices * sizeof(RwUInt16);
    // Stored before any check can fail, so that the caller has a size to report; this function
    // raises no error itself.
    if (bytes != nullptr) *bytes = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : (RwUInt32)size;
    // A header counts its meshes in 16 bits.
    if (numMeshes > 0xFFFFu || size > (RwUInt64)SIZE_MAX) return nullptr;
    RpMeshHeader *header = (RpMeshHeader *)RwMalloc((size_t)size);
    if (header == nullptr) return nullptr;
    rpMeshGlobals *globals = rpMeshModuleGlobals(module);
    header->flags = 0;
    header->numMeshes = (RwUInt16)numMeshes;
    header->serialNumber = globals->nextSerialNum;
    // Advances only once the allocation has succeeded, and wraps from 65535 to 0.
    globals->nextSerialNum = (RwUInt16)(globals->nextSerialNum + 1);
    header->totalIndices = totalIndices;
    header->firstMeshOffset = 0;
    return header;
}

namespace {

// TRUE when the texture's raster has a pixel format other than 565, the
// one format without alpha.
bool textureBlends(const RwTexture *texture) {
    if (texture == nullptr) return false;
    const RwRaster *raster = RwTextureGetRaster(texture);
    return raster != nullptr &&
           (RwRasterGetFormat(raster) & rwRASTERPIXELFORMATMASK) != rwRASTERPIXEL565;
}

// Score of one side of the material order: 1 for the larger address, plus
// 2 when the material needs blending.
int materialScore(const RpMaterial *material, const RpMaterial *other) {
    int score = material > other ? 1 : 0;
    if (material == nullptr) return score;
    bool blended = material->color.alpha != 255 || textureBlends(material->texture);
    // An opaque material at the higher address scores 1 against 2 for a blended one at the lower
    // address, so opaque sorts first whatever the addresses.
    return blended ? score + 2 : score;
}

// The material order, with ties broken by the triangles' positions so that
// every runtime's quicksort leaves the same order.
int sortTrianglesByMaterial(const void *a, const void *b) {
    int order = _rwSortPolygons(a, b);
    if (order != 0) return order;
    const RpBuildMeshTriangle *ta = *(const RpBuildMeshTriangle *const *)a;
    const RpBuildMeshTriangle *tb = *(const RpBuildMeshTriangle *const *)b;
    return ta < tb ? -1 : (ta > tb ? 1 : 0);
}

}  // namespace

// Different materials never compare equal: exactly one side gets the address point, so one score
// is odd and the other even. Each material therefore forms a single run after sorting, which the
// group count and the mesh filling depend on.
int _rwSortPolygons(const void *a, const void *b) {
    const RpMaterial *ma = (*(const RpBuildMeshTriangle *const *)a)->material;
    const RpMaterial *mb = (*(const RpBuildMeshTriangle *const *)b)->material;
    if (ma == mb) return 0;
    return materialScore(ma, mb) - materialScore(mb, ma);
}

// The result points into buildMesh->triangles, so it is valid only while that array stays put. The
// caller releases it with RwFree. numGroups is written only on success.
RpBuildMeshTriangle **_rpMeshGenSortTriangles(const RpBuildMesh *buildMesh, RwUInt32 *numGroups) {
    RwUInt32 count = buildMesh->numTriangles;
    RwUInt64 bytes = (RwUInt64)count * sizeof(RpBuildMeshTriangle *);
    RpBuildMeshTriangle **sorted =
        bytes <= (RwUInt64)SIZE_MAX ? (RpBuildMeshTriangle **)RwMalloc((size_t)bytes) : nullptr;
    if (sorted == nullptr) {
        _rpMeshGenNoMemory(bytes);
        return nullptr;
    }
    for (RwUInt32 i = 0; i < count; ++i) sorted[i] = &buildMesh->triangles[i];
    std::qsort(sorted, count, sizeof *sorted, sortTrianglesByMaterial);
    // Counts the runs: materials A A B B C give 3.
    RwUInt32 groups = count > 0 ? 1 : 0;
    for (RwUInt32 i = 1; i < count; ++i) {
        if (sorted[i]->material != sorted[i - 1]->material) groups++;
    }
    *numGroups = groups;
    return sorted;
}

bool _rpMeshGenReady(const RpBuildMesh *buildMesh) {
    return buildMesh != nullptr && _rpMeshGenModule != nullptr &&
           _rpMeshGenModule->numInstances != 0;
}

// A callback returning null stops the walk early, but the header is returned either way.
RpMeshHeader *_rpMeshGenForAllMeshes(RpMeshHeader *header, RpMesh *(*callback)(RpMesh *, void *),
                                     void *data) {
    if (_rpMeshGenModule == nullptr || _rpMeshGenModule->numInstances == 0) return header;
    RpMesh *mesh = rpMeshHeaderGetMeshes(header);
    for (RwUInt32 i = 0; i < header->numMeshes; ++i) {
        if (callback(&mesh[i], data) == nullptr) break;
    }
    return header;
}

// Rewrites the indices in place so that triangles emitted in the same pass share no vertex. For
// (0,1,2), (2,1,3), (4,5,6) the first pass emits the first and third, and the second pass emits
// (2,1,3).
RpMesh *_sortPolygonsInTriListMesh(RpMesh *mesh, void *) {
    RWAPIFUNCTION();
    RwUInt32 numTris = mesh->numIndices / 3;
    if (numTris == 0) return mesh;
    RwUInt32 highBits = 0;
    // The OR is never below the largest index: 5 and 8 give 13, hence a 5-byte set.
    for (RwUInt32 i = 0; i < numTris * 3; ++i) highBits |= mesh->indices[i];
    // highBits bounds the largest index, so this many bytes hold a bit for
    // every vertex.
    size_t setBytes = (highBits + 31) / 8;
    RwUInt8 *used = (RwUInt8 *)RwMalloc(setBytes);
    RwUInt16 *left = (RwUInt16 *)RwMalloc(numTris * 3 * sizeof(RwUInt16));
    // Without scratch memory the mesh keeps its original order, which is still a valid list.
    if (used == nullptr || left == nullptr) {
        if (used != nullptr) RwFree(used);
        if (left != nullptr) RwFree(left);
        return mesh;
    }
    std::memcpy(left, mesh->indices, numTris * 3 * sizeof(RwUInt16));
    // Each pass walks the triangles not yet emitted and emits those that
    // share no vertex with one emitted earlier in the pass; the rest are
    // kept, in order, for the next pass.
    RwUInt16 *out = mesh->indices;
    RwUInt32 remaining = numTris;
    // Ends because the set is cleared for each pass, so at least the first remaining triangle is
    // emitted.
    while (remaining > 0) {
        std::memset(used, 0, setBytes);
        RwUInt32 kept = 0;
        for (RwUInt32 t = 0; t < remaining; ++t) {
            const RwUInt16 *tri = &left[t * 3];
            bool free = true;
            for (int k = 0; k < 3; ++k) {
                // All three vertices are tested before any is marked; otherwise a triangle that
                // repeats a vertex would block itself forever. Index 13 is bit 5 of byte 1.
                if (used[tri[k] >> 3] & (1u << (tri[k] & 7))) free = false;
            }
            if (free) {
                for (int k = 0; k < 3; ++k) {
                    used[tri[k] >> 3] = (RwUInt8)(used[tri[k] >> 3] | (1u << (tri[k] & 7)));
                    *out++ = tri[k];
                }
            } else {
                // kept never exceeds t, so this overwrites only triangles already examined. While
                // nothing has been emitted the source and destination are the same, hence memmove.
                std::memmove(&left[kept * 3], tri, 3 * sizeof(RwUInt16));
                kept++;
            }
        }
        remaining = kept;
    }
    RwFree(used);
    RwFree(left);
    return mesh;
}

RpMeshHeader *rpTriListMeshGenerate(RpBuildMesh *buildMesh, RwInt32) {
    RWAPIFUNCTION();
    if (!_rpMeshGenReady(buildMesh)) return nullptr;
    if (buildMesh->numTriangles == 0) return &_rpMeshEmptyHeader;
    RwUInt32 numGroups = 0;
    RpBuildMeshTriangle **sorted = _rpMeshGenSortTriangles(buildMesh, &numGroups);
    if (sorted == nullptr) return nullptr;
    RwUInt32 numTris = buildMesh->numTriangles;
    RwUInt32 bytes = 0;
    RpMeshHeader *header = nullptr;
    // The header's index total is 32 bits wide, which allows at most 1,431,655,765 triangles.
    if ((RwUInt64)numTris * 3 <= 0xFFFFFFFFu) {
        header = _rpMeshHeaderCreate(_rpMeshGenModule, numGroups, numTris * 3, &bytes);
    }
    if (header == nullptr) {
        RwFree(sorted);
        _rpMeshGenNoMemory(bytes);
        return nullptr;
    }
    RpMesh *meshes = rpMeshHeaderGetMeshes(header);
    RwUInt16 *write = _rpMeshHeaderIndices(header);
    RpMesh *mesh = meshes;
    mesh->indices = write;
    mesh->numIndices = 0;
    // sorted[0] exists because a build mesh without triangles has already returned.
    mesh->material = sorted[0]->material;
    for (RwUInt32 i = 0; i < numTris; ++i) {
        const RpBuildMeshTriangle *tri = sorted[i];
        // Uses the same comparison as the group count, so mesh cannot advance past the numGroups
        // entries allocated.
        if (tri->material != mesh->material) {
            ++mesh;
            mesh->indices = write;
            mesh->numIndices = 0;
            mesh->material = tri->material;
        }
        for (int k = 0; k < 3; ++k) *write++ = tri->vertIndex[k];
        mesh->numIndices += 3;
    }
    // Must follow the fill loop, since it reads each mesh's final indices and count.
    _rpMeshGenForAllMeshes(header, _sortPolygonsInTriListMesh, nullptr);
    RwFree(sorted);
    return header;
}

RwBool rpMeshOptimise(void *input, void *output, RwInt32 flags) {
    RWAPIFUNCTION();
    RpMeshHeader **result = (RpMeshHeader **)output;
    const RpMeshOptimiseInput *in = (const RpMeshOptimiseInput *)input;
    if (result == nullptr) return FALSE;
    *result = nullptr;
    // A closed mesh module has no globals to take serial numbers from.
    if (in == nullptr || in->meshModule == nullptr || in->buildMesh == nullptr ||
        in->meshModule->numInstances == 0) {
        return FALSE;
    }
    // Set before dispatching because the generators take no module argument; it stays set after
    // the return.
    _rpMeshGenModule = in->meshModule;
    // The empty header is returned here whichever generator the flags ask for.
    if (in->buildMesh->numTriangles == 0) {
        *result = &_rpMeshEmptyHeader;
        return TRUE;
    }
    *result = (flags & 1) != 0 ? rpTriStripMeshGenerate(in->buildMesh, flags)
                               : rpTriListMeshGenerate(in->buildMesh, flags);
    return *result != nullptr ? TRUE : FALSE;
}
