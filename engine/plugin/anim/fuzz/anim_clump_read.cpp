// Reads arbitrary bytes as a model file with the animation plugin attached:
// a clump that reads and writes must write at the length its size function
// gives and read again, and every sequence name its frames hold is added
// to it, started (forwards and backwards) and played for a few steps of
// time, on the clump and on a clone, which plays on after the source has
// optimised the sequences they share. Every input must end without a fault,
// a hang or a leak, however the counts, lengths and durations lie.
#include "animfuzz.h"

namespace {

using namespace animfuzz;

RpAnimClumpSequence *countRunning(RpAnimClumpSequence *sequence, RwBool running, void *count) {
    if (running) ++*(int *)count;
    return sequence;
}

void play(RpClump *clump) {
    const std::set<std::string> names = sequenceNames(clump);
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
        roundTrip(clump);
        RpClump *clone = RpClumpClone(clump);
        play(clump);
        if (clone != nullptr) {
            play(clone);
            // The clone shares the sequences: optimising them through the
            // source changes the arrays the clone is playing.
            for (const std::string &name : sequenceNames(clump)) {
                RpAnimClumpSequenceOptimize(clump, name.c_str(), 0.01f);
            }
            RpAnimClumpAddTime(clone, 0.3f);
            RpAnimClumpAddTime(clump, 0.3f);
            RpClumpDestroy(clone);
        }
        RpClumpDestroy(clump);
    }
    RwError error;
    RwErrorGet(&error);
    return 0;
}
