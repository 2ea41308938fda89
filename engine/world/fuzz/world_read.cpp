// Reads arbitrary bytes as a world file: finds the world chunk and reads
// the world with its materials, sector tree, arrays, collision trees and
// meshes. A world that reads is written back; that file must read again
// and write the same bytes. Every input must end without a fault or a
// leak, however its totals, counts, indices, planes and trees lie.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzzstream.h"
#include "rpworld.h"
#include "rpworldstream.h"
#include "support/texturemaker.h"

namespace {

void quietHandler(RwDebugType, const RwChar *) {}

// World pipelines that draw and light nothing: reading needs only their
// set-up calls.
RwBool attachNothing(void) { return TRUE; }
void setupNothing(RwRenderPipeline *) {}
void setupNoLight(RpLight *) {}
const RpWorldPipeInterface quietPipes = {attachNothing, setupNothing, setupNothing, setupNoLight, nullptr};

// Textures come from no file: names beginning with 'g' get a small texture
// raster, every other name cannot be loaded.
RwTexture *readTexture(const RwChar *name, const RwChar *) {
    return name != nullptr && name[0] == 'g' ? kztest::MakeTexture(name) : nullptr;
}

void engineDown() {
    RwEngineStop();
    RwEngineClose();
    RwEngineShutdown();
}

bool engineUp() {
    static RwEngineOpenParams params = {nullptr};
    if (!RwEngineInit(nullptr)) return false;
    RwDebugSetHandler(quietHandler);
    if (!RpWorldPluginAttach() || !RwEngineOpen(&params) || !RwEngineStart()) return false;
    RwTextureSetReadCallBack(readTexture);
    kzfuzz::ServeInputFile();
    std::atexit(engineDown);
    return true;
}

// Reads the first world chunk of the stream; null when there is none or it
// does not read.
RpWorld *readWorld(RwStream *stream) {
    if (!RwStreamFindChunk(stream, rwCHUNK_WORLD, nullptr, nullptr)) return nullptr;
    return RpWorldStreamRead(stream);
}

// The same from a block of bytes.
RpWorld *readWorld(const uint8_t *data, size_t size) {
    RwMemoryBlock block = {(RwUInt8 *)data, (RwUInt32)size};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
    if (stream == nullptr) return nullptr;
    RpWorld *world = readWorld(stream);
    RwStreamClose(stream, nullptr);
    return world;
}

// The world written into a new block (the caller frees it), or an empty one
// when the write fails.
RwMemoryBlock writeWorld(const RpWorld *world) {
    RwMemoryBlock written = {nullptr, 0};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    if (out == nullptr) return written;
    const bool ok = RpWorldStreamWrite(world, out) != nullptr;
    RwStreamClose(out, &written);
    if (!ok && written.start != nullptr) {
        RwFree(written.start);
        written = RwMemoryBlock{nullptr, 0};
    }
    return written;
}

void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

const RpWorldPipeInterface *rpGetWorldPipeInterface(void) { return &quietPipes; }

// A world that reads is written, read again and written again: the two
// files must be the same.
void readAndRewrite(RwStream *stream) {
    RpWorld *world = readWorld(stream);
    if (world != nullptr) {
        RwMemoryBlock first = writeWorld(world);
        require(first.start != nullptr && first.length == 12 + RpWorldStreamGetSize(world));
        RpWorldDestroy(world);
        RpWorld *again = readWorld(first.start, first.length);
        require(again != nullptr);
        RwMemoryBlock second = writeWorld(again);
        require(second.length == first.length &&
                std::memcmp(first.start, second.start, first.length) == 0);
        RpWorldDestroy(again);
        RwFree(first.start);
        RwFree(second.start);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = engineUp();
    if (up) kzfuzz::ReadThroughEachKind(data, size, readAndRewrite);
    return 0;
}
