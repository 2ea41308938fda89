// Reads arbitrary bytes as a geometry chunk on its own: counts, flags,
// arrays, triangles, morph targets, the material list and the mesh data
// come from the data. A geometry that reads is written back and destroyed;
// every input must end without a fault or a leak, on a memory block and on
// a file alike.
#include <cstddef>
#include <cstdint>

#include "fuzzstream.h"
#include "rpworld.h"
#include "worldfuzz.h"

namespace {

RwBool attachNothing(void) { return TRUE; }
void setupNothing(RwRenderPipeline *) {}
void setupNoLight(RpLight *) {}
const RpWorldPipeInterface quietPipes = {attachNothing, setupNothing, setupNothing, setupNoLight, nullptr};

bool engineUp() {
    static RwEngineOpenParams params = {nullptr};
    if (!RwEngineInit(nullptr)) return false;
    RwDebugSetHandler(worldfuzz::quietDebugHandler);
    if (!RpWorldPluginAttach() || !RwEngineOpen(&params) || !RwEngineStart()) return false;
    RwTextureSetReadCallBack(worldfuzz::readFuzzTexture);
    kzfuzz::ServeInputFile();
    return true;
}

const RwUInt32 kLargestWriteBack = 64 * 1024;

void readGeometry(RwStream *stream) {
    if (!RwStreamFindChunk(stream, rwCHUNK_GEOMETRY, nullptr, nullptr)) return;
    RpGeometry *geometry = RpGeometryStreamRead(stream);
    if (geometry == nullptr) return;
    // A memory stream grows 512 bytes a small write, so writing a large
    // geometry back costs far more than reading it: only small ones are.
    RwStream *out = RpGeometryStreamGetSize(geometry) <= kLargestWriteBack
                        ? RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr)
                        : nullptr;
    if (out != nullptr) {
        RpGeometryStreamWrite(geometry, out);
        worldfuzz::discardOutput(out);
    }
    RpGeometryDestroy(geometry);
}

}  // namespace

const RpWorldPipeInterface *rpGetWorldPipeInterface(void) { return &quietPipes; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = engineUp();
    if (up) kzfuzz::ReadThroughEachKind(data, size, readGeometry);
    return 0;
}
