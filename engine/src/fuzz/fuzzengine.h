// Bringing the engine up once for a fuzz target, on the memory driver, with
// the debug log silenced.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzzstream.h"
#include "rwcore.h"

namespace kzfuzz {

inline void quietHandler(RwDebugType, const RwChar *) {}

// Initialises, lets `registerPlugins` (may be null) add its plugins while
// that is still allowed, then opens and starts, and serves the input as a
// file. FALSE when a step fails.
inline bool engineUp(void (*registerPlugins)(void)) {
    static RwEngineOpenParams params = {nullptr};
    if (!RwEngineInit(nullptr)) return false;
    RwDebugSetHandler(quietHandler);
    if (registerPlugins != nullptr) registerPlugins();
    if (!RwEngineOpen(&params) || !RwEngineStart()) return false;
    ServeInputFile();
    return true;
}

// A read stream over the input; null when it cannot be had.
inline RwStream *openInput(const uint8_t *data, size_t size, RwMemoryBlock *block) {
    if (size > UINT32_MAX) return nullptr;
    *block = {const_cast<RwUInt8 *>(data), (RwUInt32)size};
    return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, block);
}

// Stream callbacks of a plugin that keeps one word per object: a sub-chunk
// of another length is skipped.
inline RwStream *readWord(RwStream *stream, RwInt32 length, void *object, RwInt32 offset,
                          RwInt32) {
    if (length != 4) return RwStreamSkip(stream, (RwUInt32)length);
    return RwStreamReadInt(stream, (RwInt32 *)(void *)((RwUInt8 *)object + offset), 4);
}
inline RwStream *writeWord(RwStream *stream, RwInt32, const void *object, RwInt32 offset,
                           RwInt32) {
    return RwStreamWriteInt(stream, (const RwInt32 *)(const void *)((const RwUInt8 *)object + offset),
                            4);
}
inline RwInt32 wordSize(const void *, RwInt32, RwInt32) { return 4; }

// Drops the error the input left behind, so that every input starts clean.
inline void clearError() {
    RwError error;
    RwErrorGet(&error);
}

}  // namespace kzfuzz
