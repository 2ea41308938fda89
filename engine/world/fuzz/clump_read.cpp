// Reads arbitrary bytes as a model file: finds the clump chunk and reads
// the clump with its frames, atomics, geometry and materials; a clump that
// reads is written back, cloned and destroyed. Every input must end
// without a fault or a leak, however its counts, indices and lengths lie.
#include <cstddef>
#include <cstdint>

#include "rpclump.h"
#include "rplight.h"
#include "rpworld.h"
#include "rpworldobj.h"

namespace {

void quietHandler(RwDebugType, const RwChar *) {}

// World pipelines that draw and light nothing: reading needs only their
// set-up calls.
RwBool attachNothing(void) { return TRUE; }
void setupNothing(RwRenderPipeline *) {}
void setupNoLight(RpLight *) {}
const RpWorldPipeInterface quietPipes = {attachNothing, setupNothing, setupNothing, setupNoLight};

bool engineUp() {
    static RwEngineOpenParams params = {nullptr};
    if (!RwEngineInit(nullptr)) return false;
    RwDebugSetHandler(quietHandler);
    return RpWorldPluginAttach() && RwEngineOpen(&params) && RwEngineStart();
}

}  // namespace

const RpWorldPipeInterface *rpGetWorldPipeInterface(void) { return &quietPipes; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = engineUp();
    if (!up || size == 0) return 0;
    RwMemoryBlock block = {(RwUInt8 *)data, (RwUInt32)size};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
    if (stream == nullptr) return 0;
    RpClump *clump = nullptr;
    if (RwStreamFindChunk(stream, rwCHUNK_CLUMP, nullptr, nullptr))
        clump = RpClumpStreamRead(stream);
    RwStreamClose(stream, nullptr);
    if (clump != nullptr) {
        RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        if (out != nullptr) {
            RpClumpStreamWrite(clump, out);
            RwMemoryBlock written = {nullptr, 0};
            RwStreamClose(out, &written);
            if (written.start != nullptr) RwFree(written.start);
        }
        RpClump *clone = RpClumpClone(clump);
        if (clone != nullptr) RpClumpDestroy(clone);
        RpClumpDestroy(clump);
    }
    RwError error;
    RwErrorGet(&error);
    return 0;
}
