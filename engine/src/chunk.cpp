// Chunk headers, the chunk search and the stored form of integer and real
// arrays.
#include "rwchunk.h"

#include <bit>
#include <limits>
#include <cstring>

#include "rwerror.h"

namespace {

#define CHUNKERROR(code, ...) RWERRORID(rwID_STREAMMODULE, (code)__VA_OPT__(, ) __VA_ARGS__)

// Stored words are little-endian; only a big-endian host has work to do.
constexpr bool hostIsLittleEndian = std::endian::native == std::endian::little;

// The engine's reals are IEEE singles already.
static_assert(sizeof(RwReal) == 4 && std::numeric_limits<RwReal>::is_iec559,
              "reals are stored as IEEE single precision");

// Bytes of an array written through one local buffer.
const RwUInt32 arrayPieceSize = 256;

// Raises E_RW_NULLP from `function` (an operation on arrays or words) when
// a pointer it needs is missing.
bool pointersGiven(const RwChar *function, const void *first, const void *second) {
    if (first != nullptr && second != nullptr) return true;
    _rwErrorRaise(RWFILENAME, __LINE__, function, rwID_STREAMMODULE, E_RW_NULLP);
    return false;
}

// The word conversions: `swap` says whether this one reorders bytes on a
// big-endian host (reals need nothing: they are IEEE singles already).
void *convertWords(const RwChar *function, void *memory, RwUInt32 size, bool swap) {
    if (!pointersGiven(function, memory, memory)) return nullptr;
    if constexpr (!hostIsLittleEndian) {
        RwUInt8 *bytes = (RwUInt8 *)memory;
        for (RwUInt32 i = 0; swap && i + 4 <= size; i += 4) {
            RwUInt8 b0 = bytes[i], b1 = bytes[i + 1];
            bytes[i] = bytes[i + 3];
            bytes[i + 1] = bytes[i + 2];
            bytes[i + 2] = b1;
            bytes[i + 3] = b0;
        }
    } else {
        (void)size;
        (void)swap;
    }
    return memory;
}

// Writes `size` bytes of `data` in pieces, each copied and converted to the
// stored form first so that the caller's array stays as it is.
RwStream *writeConvertedArray(const RwChar *function, RwStream *stream, const void *data,
                              RwUInt32 size, bool reals) {
    if (!pointersGiven(function, stream, data)) return nullptr;
    RwUInt32 piece[arrayPieceSize / 4];
    const RwUInt8 *from = (const RwUInt8 *)data;
    while (size > 0) {
        RwUInt32 bytes = size < arrayPieceSize ? size : arrayPieceSize;
        std::memcpy(piece, from, bytes);
        if (reals) RwMemRealToFloat32(piece, bytes);
        RwMemLittleEndian(piece, bytes);
        if (RwStreamWrite(stream, piece, bytes) == nullptr) return nullptr;
        from += bytes;
        size -= bytes;
    }
    return stream;
}

RwStream *readConvertedArray(const RwChar *function, RwStream *stream, void *data, RwUInt32 size,
                             bool reals) {
    if (!pointersGiven(function, stream, data)) return nullptr;
    // Nothing wanted: the stream is not asked, since it would refuse a read
    // of 0 bytes with an error that masks the next real one.
    if (size == 0) return stream;
    if (RwStreamRead(stream, data, size) != size) return nullptr;
    RwMemNative(data, size);
    if (reals) RwMemFloat32ToReal(data, size);
    return stream;
}

}  // namespace

RwStream *rwStreamWriteVersionedChunkHeader(RwStream *stream, RwUInt32 type, RwUInt32 length,
                                            RwUInt32 version) {
    RWAPIFUNCTION();
    if (stream == nullptr) {
        CHUNKERROR(E_RW_NULLP);
        return nullptr;
    }
    RwUInt8 header[rwCHUNKHEADERSIZE];
    rwLittleEndianPut32(header, type);
    rwLittleEndianPut32(header + 4, length);
    rwLittleEndianPut32(header + 8, version);
    return RwStreamWrite(stream, header, rwCHUNKHEADERSIZE);
}

RwBool rwStreamReadChunkHeader(RwStream *stream, RwUInt32 *type, RwUInt32 *length,
                               RwUInt32 *version) {
    RWAPIFUNCTION();
    RwUInt8 header[rwCHUNKHEADERSIZE];
    if (RwStreamRead(stream, header, rwCHUNKHEADERSIZE) != rwCHUNKHEADERSIZE) return FALSE;
    if (type != nullptr) *type = rwLittleEndianGet32(header);
    if (length != nullptr) *length = rwLittleEndianGet32(header + 4);
    if (version != nullptr) *version = rwLittleEndianGet32(header + 8);
    return TRUE;
}

RwBool RwStreamFindChunk(RwStream *stream, RwUInt32 type, RwUInt32 *lengthOut,
                         RwUInt32 *versionOut) {
    RWAPIFUNCTION();
    if (stream == nullptr) {
        CHUNKERROR(E_RW_NULLP);
        return FALSE;
    }
    // Every pass moves forward by at least a header, so the search ends
    // with the data.
    for (;;) {
        RwUInt32 foundType = 0, length = 0, version = 0;
        if (!rwStreamReadChunkHeader(stream, &foundType, &length, &version)) return FALSE;
        if (foundType == type) {
            if (lengthOut != nullptr) *lengthOut = length;
            if (versionOut != nullptr) *versionOut = version;
            return TRUE;
        }
        if (RwStreamSkip(stream, length) == nullptr) return FALSE;
    }
}

void *RwMemLittleEndian(void *memory, RwUInt32 size) {
    RWAPIFUNCTION();
    return convertWords(__func__, memory, size, true);
}

void *RwMemNative(void *memory, RwUInt32 size) {
    RWAPIFUNCTION();
    return convertWords(__func__, memory, size, true);
}

void *RwMemRealToFloat32(void *memory, RwUInt32 size) {
    RWAPIFUNCTION();
    return convertWords(__func__, memory, size, false);
}

void *RwMemFloat32ToReal(void *memory, RwUInt32 size) {
    RWAPIFUNCTION();
    return convertWords(__func__, memory, size, false);
}

RwStream *RwStreamWriteInt(RwStream *stream, const RwInt32 *ints, RwUInt32 size) {
    RWAPIFUNCTION();
    return writeConvertedArray(__func__, stream, ints, size, false);
}

RwStream *RwStreamWriteReal(RwStream *stream, const RwReal *reals, RwUInt32 size) {
    RWAPIFUNCTION();
    return writeConvertedArray(__func__, stream, reals, size, true);
}

RwStream *RwStreamReadInt(RwStream *stream, RwInt32 *ints, RwUInt32 size) {
    RWAPIFUNCTION();
    return readConvertedArray(__func__, stream, ints, size, false);
}

RwStream *RwStreamReadReal(RwStream *stream, RwReal *reals, RwUInt32 size) {
    RWAPIFUNCTION();
    return readConvertedArray(__func__, stream, reals, size, true);
}
