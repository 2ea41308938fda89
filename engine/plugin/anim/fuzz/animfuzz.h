// What the fuzz targets that read model files with animated frames share:
// reading and writing a clump in memory, the names of every sequence its
// frames hold, and the round trip every clump that writes must survive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "rpanim.h"

namespace animfuzz {

inline void quietHandler(RwDebugType, const RwChar *) {}

// Brings the engine up on the memory driver with the world plugin, then
// `between` (another plugin's attach, when not null), then the animation
// plugin: the order the game attaches them in.
inline bool engineUp(RwBool (*between)(void) = nullptr) {
    static RwEngineOpenParams params = {nullptr};
    if (!RwEngineInit(nullptr)) return false;
    RwDebugSetHandler(quietHandler);
    return RpWorldPluginAttach() && (between == nullptr || between()) && RpAnimPluginAttach() &&
           RwEngineOpen(&params) && RwEngineStart();
}

// Stops the process when a property the readers promise does not hold.
inline void check(bool condition) {
    if (!condition) std::abort();
}

inline RpClump *readClump(const RwUInt8 *data, RwUInt32 size) {
    RwMemoryBlock block = {(RwUInt8 *)data, size};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
    if (stream == nullptr) return nullptr;
    RpClump *clump = nullptr;
    if (RwStreamFindChunk(stream, rwCHUNK_CLUMP, nullptr, nullptr)) clump = RpClumpStreamRead(stream);
    RwStreamClose(stream, nullptr);
    return clump;
}

// Writes the clump; its bytes (empty when the write failed).
inline std::string writeClump(RpClump *clump) {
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

inline RpAnimSequence *collectName(RpAnimSequence *sequence, void *names) {
    ((std::set<std::string> *)names)->insert(sequence->name);
    return sequence;
}

inline RwFrame *collectNames(RwFrame *frame, void *names) {
    RpAnimFrameForAllSequences(frame, collectName, names);
    RwFrameForAllChildren(frame, collectNames, names);
    return frame;
}

// The name of every sequence the clump's frames hold.
inline std::set<std::string> sequenceNames(RpClump *clump) {
    std::set<std::string> names;
    collectNames(RpClumpGetFrame(clump), &names);
    return names;
}

// Some clumps that read do not write (a geometry naming a material outside
// its list, say); what does write must write at the length its size
// function gives and read again to the same length.
inline void roundTrip(RpClump *clump) {
    const std::string written = writeClump(clump);
    if (written.empty()) return;
    check(written.size() == 12 + (size_t)RpClumpStreamGetSize(clump));
    RpClump *again = readClump((const RwUInt8 *)written.data(), (RwUInt32)written.size());
    check(again != nullptr);
    check(writeClump(again).size() == written.size());
    RpClumpDestroy(again);
}

}  // namespace animfuzz
