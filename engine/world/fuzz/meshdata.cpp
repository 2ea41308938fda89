// Fuzz target: mesh data as an owner's extension chunk holds it. The first
// four bytes give the owner's vertex count, the rest is the sub-chunk body.
#include "fuzz/worldfuzz.h"

// Reads the body as meshes, then holds the result to the input: the size computed from the header
// and the length written back must equal the body's length, and the index counts must add up to
// the header's total. An input too short for the vertex count, or one the reader refuses, ends
// without these checks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!worldfuzz::engineUp() || size < 4) return 0;
    RwInt32 numVertices = (RwInt32)rwLittleEndianGet32(data);
    RwMemoryBlock block;
    RwStream *stream = worldfuzz::openInput(data + 4, size - 4, &block);
    if (stream == nullptr) return 0;
    RwInt32 length = (RwInt32)(size - 4);
    RpMeshHeader *header = rpMeshRead(stream, length, &worldfuzz::fuzzMaterials,
                                      &worldfuzz::fuzzMaterials, numVertices);
    RwStreamClose(stream, nullptr);
    if (header != nullptr) {
        worldfuzz::require(rpMeshSize(header) == length);
        RwUInt32 total = 0;
        const RpMesh *mesh = rpMeshHeaderGetMeshes(header);
        for (RwUInt32 m = 0; m < header->numMeshes; ++m) {
            for (RwUInt32 i = 0; i < mesh[m].numIndices; ++i) {
                // The vertex count comes from the input and may be zero, in which case no mesh
                // that reads may hold an index.
                worldfuzz::require(mesh[m].indices[i] < numVertices);
            }
            total += mesh[m].numIndices;
        }
        worldfuzz::require(total == header->totalIndices);
        RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        worldfuzz::require(rpMeshWrite(header, &worldfuzz::fuzzMaterials, out,
                                       &worldfuzz::fuzzMaterials) != nullptr);
        // Only the body is written, so no chunk header is added to the expected length.
        worldfuzz::require(worldfuzz::discardOutput(out) == (RwUInt32)length);
        rpMeshDestroy(header);
    }
    RwErrorGet(nullptr);
    return 0;
}
