// Reads arbitrary bytes as a model file: finds the clump chunk and reads
// the clump with its frames, atomics, geometry and materials; a clump that
// reads is written back, cloned and destroyed. Every input must end
// without a fault or a leak, however its counts, indices and lengths lie.
#include <cstddef>
#include <cstdint>

#include "fuzzstream.h"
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
const RpWorldPipeInterface quietPipes = {attachNothing, setupNothing, setupNothing, setupNoLight, nullptr};

bool engineUp() {
    static RwEngineOpenParams params = {nullptr};
    if (!RwEngineInit(nullptr)) return false;
    RwDebugSetHandler(quietHandler);
    if (!RpWorldPluginAttach() || !RwEngineOpen(&params) || !RwEngineStart()) return false;
    kzfuzz::ServeInputFile();
    return true;
}

}  // namespace

const RpWorldPipeInterface *rpGetWorldPipeInterface(void) { return &quietPipes; }

namespace {

void readModel(RwStream *stream) {
    RpClump *clump = nullptr;
    if (RwStreamFindChunk(stream, rwCHUNK_CLUMP, nullptr, nullptr))
        clump = RpClumpStreamRead(stream);
    if (clump != nullptr) {
        // A memory stream grows 512 bytes a small write, so writing a large
        // model back costs far more than reading it: only small ones are.
        RwStream *out = RpClumpStreamGetSize(clump) <= 64 * 1024
                            ? RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr)
                            : nullptr;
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = engineUp();
    if (up) kzfuzz::ReadThroughEachKind(data, size, readModel);
    return 0;
}
