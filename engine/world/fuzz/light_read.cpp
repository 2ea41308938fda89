// Reads arbitrary bytes as a run of light chunks: type, radius, colour,
// cone angle, flags and plugin data come from the data. Each light that
// reads is written back, and its stored size must be what it writes.
#include <cstddef>
#include <cstdint>

#include "fuzzstream.h"
#include "rplight.h"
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
    kzfuzz::ServeInputFile();
    return true;
}

void readLights(RwStream *stream) {
    while (RwStreamFindChunk(stream, rwCHUNK_LIGHT, nullptr, nullptr)) {
        RpLight *light = RpLightStreamRead(stream);
        if (light == nullptr) continue;
        RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        if (out != nullptr) {
            const bool written = RpLightStreamWrite(light, out) != nullptr;
            const RwUInt32 bytes = worldfuzz::discardOutput(out);
            worldfuzz::require(!written || bytes == rwCHUNKHEADERSIZE + RpLightStreamGetSize(light));
        }
        RpLightDestroy(light);
    }
}

}  // namespace

const RpWorldPipeInterface *rpGetWorldPipeInterface(void) { return &quietPipes; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = engineUp();
    if (up) kzfuzz::ReadThroughEachKind(data, size, readLights);
    return 0;
}
