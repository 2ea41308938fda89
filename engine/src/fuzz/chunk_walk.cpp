// Walks arbitrary bytes as a chunk tree over a memory stream: headers are
// read, struct and extension chunks are entered (their leading words read
// as integers and reals), other chunks are skipped, and a search for a
// chunk type taken from the data runs over the same bytes. Every input must
// end the walk without a fault, however its lengths lie.
#include <cstddef>
#include <cstdint>

#include "rwchunk.h"
#include "rwcore.h"
#include "rwstream.h"

namespace {

// Deeper nesting than any engine file has; keeps the walk's stack bounded.
const int maxDepth = 32;

void quietHandler(RwDebugType, const RwChar *) {}

bool engineUp() {
    static RwEngineOpenParams params = {nullptr};
    if (!RwEngineInit(nullptr)) return false;
    RwDebugSetHandler(quietHandler);
    return RwEngineOpen(&params) && RwEngineStart();
}

RwUInt32 position(const RwStream *stream) { return stream->variant.memory.position; }

void walkChunks(RwStream *stream, RwUInt32 length, int depth);

// Reads the body of a container chunk: a few leading words as integers and
// reals (struct chunks), then whatever follows as nested chunks.
void enterChunk(RwStream *stream, RwUInt32 type, RwUInt32 length, int depth) {
    RwUInt32 start = position(stream);
    if (type == rwCHUNK_STRUCT && length >= 8) {
        RwInt32 ints[1];
        RwReal reals[1];
        if (!RwStreamReadInt(stream, ints, sizeof ints)) return;
        if (!RwStreamReadReal(stream, reals, sizeof reals)) return;
        RwStreamReadInt(stream, ints, 0);
    }
    walkChunks(stream, length - (position(stream) - start), depth + 1);
    RwUInt32 used = position(stream) - start;
    if (used < length) RwStreamSkip(stream, length - used);
}

// Walks the chunks of a body of `length` bytes.
void walkChunks(RwStream *stream, RwUInt32 length, int depth) {
    while (length >= rwCHUNKHEADERSIZE) {
        RwUInt32 type = 0, bodyLength = 0, version = 0;
        RwUInt32 start = position(stream);
        if (!rwStreamReadChunkHeader(stream, &type, &bodyLength, &version)) return;
        bool container = type == rwCHUNK_STRUCT || type == rwCHUNK_EXTENSION;
        if (container && depth < maxDepth && rwChunkVersionAccepted(version)) {
            enterChunk(stream, type, bodyLength, depth);
        } else if (!RwStreamSkip(stream, bodyLength)) {
            return;
        }
        RwUInt32 used = position(stream) - start;
        if (used >= length) return;
        length -= used;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = engineUp();
    if (!up || size > UINT32_MAX) return 0;
    RwMemoryBlock block = {const_cast<RwUInt8 *>(data), (RwUInt32)size};

    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
    if (stream == nullptr) return 0;
    walkChunks(stream, UINT32_MAX, 0);
    RwStreamClose(stream, nullptr);

    stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
    if (stream == nullptr) return 0;
    RwUInt32 wanted = size > 0 ? (RwUInt32)data[0] : (RwUInt32)rwCHUNK_CLUMP;
    RwUInt32 length = 0, version = 0;
    if (RwStreamFindChunk(stream, wanted, &length, &version)) {
        RwUInt32 left = (RwUInt32)size - position(stream);
        walkChunks(stream, length < left ? length : left, 0);
    }
    RwStreamClose(stream, nullptr);

    RwError error;
    RwErrorGet(&error);
    return 0;
}
