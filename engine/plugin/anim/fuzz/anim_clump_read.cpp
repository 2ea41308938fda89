// Reads arbitrary bytes as a model file with the animation plugin attached:
// a clump that reads and writes must write at the length its size function
// gives and read again, and every sequence name its frames hold is added
// to it, started (forwards and backwards) and played for a few steps of
// time, on the clump and on a clone. Every input must end without a fault,
// a hang or a leak, however the counts, lengths and durations lie.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "rpanim.h"

namespace {

void quietHandler(RwDebugType, const RwChar *) {}

bool engineUp() {
    static RwEngineOpenParams params = {nullptr};
    if (!RwEngineInit(nullptr)) return false;
    RwDebugSetHandler(quietHandler);
    return RpWorldPluginAttach() && RpAnimPluginAttach() && RwEngineOpen(&params) &&
           RwEngineStart();
}

void check(bool condition) {
    if (!condition) std::abort();
}

RpClump *readClump(const RwUInt8 *data, RwUInt32 size) {
    RwMemoryBlock block = {(RwUInt8 *)data, size};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
    if (stream == nullptr) return nullptr;
    RpClump *clump = nullptr;
    if (RwStreamFindChunk(stream, rwCHUNK_CLUMP, nullptr, nullptr)) clump = RpClumpStreamRead(stream);
    RwStreamClose(stream, nullptr);
    return clump;
}

// Writes the clump; its bytes (empty when the write failed).
std::string writeClump(RpClump *clump) {
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    if (out == nullptr) return std::string();
    const bool written = RpClumpStreamWrite(clump, out) != nullptr;
    RwMemoryBlock block = {nullptr, 0};
    RwStreamClose(out, &block);
    std::string bytes;
    if (written && block.start != nullptr) bytes.assign((const char *)block.start, block.length);
    if (block.start != nullptr) RwFree(block.start);
    return bytes;
}

RpAnimSequence *collectName(RpAnimSequence *sequence, void *names) {
    ((std::set<std::string> *)names)->insert(sequence->name);
    return sequence;
}

RwFrame *collectNames(RwFrame *frame, void *names) {
    RpAnimFrameForAllSequences(frame, collectName, names);
    RwFrameForAllChildren(frame, collectNames, names);
    return frame;
}

RpAnimClumpSequence *countRunning(RpAnimClumpSequence *sequence, RwBool running, void *count) {
    if (running) ++*(int *)count;
    return sequence;
}

void play(RpClump *clump) {
    std::set<std::string> names;
    collectNames(RpClumpGetFrame(clump), &names);
    RwInt32 forward = 1;
    int added = 0;
    for (const std::string &name : names) {
        if (RpAnimClumpAddSequence(clump, name.c_str(), nullptr, nullptr) == nullptr) continue;
        check(RpAnimClumpStartSequence(clump, name.c_str(), forward, forward, 0.5f) == clump);
        forward = 1 - forward;
        ++added;
    }
    for (RwReal step : {0.25f, 0.0f, 3.5f, 1e6f}) {
        RpAnimClumpAddTime(clump, step);
        // The default end callback restarts every sequence that ends.
        int running = 0;
        RpAnimClumpForAllSequences(clump, countRunning, &running);
        check(running == added);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = engineUp();
    if (!up || size == 0 || size > 0x100000) return 0;
    RpClump *clump = readClump(data, (RwUInt32)size);
    if (clump != nullptr) {
        // Some clumps that read do not write (a geometry naming a material
        // outside its list, say); what does write must read again.
        const std::string written = writeClump(clump);
        if (!written.empty()) {
            check(written.size() == 12 + (size_t)RpClumpStreamGetSize(clump));
            RpClump *again = readClump((const RwUInt8 *)written.data(), (RwUInt32)written.size());
            check(again != nullptr);
            check(writeClump(again).size() == written.size());
            RpClumpDestroy(again);
        }
        RpClump *clone = RpClumpClone(clump);
        play(clump);
        if (clone != nullptr) {
            play(clone);
            RpClumpDestroy(clone);
        }
        RpClumpDestroy(clump);
    }
    RwError error;
    RwErrorGet(&error);
    return 0;
}
