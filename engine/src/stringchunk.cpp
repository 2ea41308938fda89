// String chunks: stored names, 8-bit and 16-bit.
#include "chunkread.h"
#include "rwchunk.h"
#include "rwerror.h"
#include "rwmem.h"
#include "rwstringchunk.h"

namespace {

const RwUInt32 kZeroPadding = 4;

// TRUE when a stored body of `length` bytes may be read: within the cap and
// within what the stream holds. Raises E_RW_READ otherwise.
RwBool bodyLengthAccepted(RwStream *stream, RwUInt32 length) {
    if (length > rwSTRINGCHUNKMAXLENGTH || !_rwStreamHasBytes(stream, length)) {
        RWERROR(E_RW_READ);
        return FALSE;
    }
    return TRUE;
}

// A buffer of `length` + 1 bytes holding the `length` body bytes and a
// zero, so that a body without one still gives a terminated string. Null
// with E_RW_NOMEM or when the stream runs short.
RwChar *readBody(RwStream *stream, RwUInt32 length) {
    RwChar *body = (RwChar *)RwMalloc((size_t)length + 1);
    if (body == nullptr) {
        RWERROR(E_RW_NOMEM, (RwInt32)(length + 1));
        return nullptr;
    }
    if (length > 0 && RwStreamRead(stream, body, length) != length) {
        RwFree(body);
        return nullptr;
    }
    body[length] = '\0';
    return body;
}

RwChar *readEightBit(RwStream *stream, RwUInt32 length) {
    if (!bodyLengthAccepted(stream, length)) return nullptr;
    return readBody(stream, length);
}

}  // namespace

RwInt32 rwStringStreamGetSize(const RwChar *string) {
    size_t length = string != nullptr ? RWSRCGLOBAL(stringInterface).rwstrlen(string) : 0;
    return (RwInt32)((length + kZeroPadding) & ~(size_t)(kZeroPadding - 1));
}

const RwChar *rwStringStreamWrite(const RwChar *string, RwStream *stream) {
    RWAPIFUNCTION();
    if (string == nullptr) string = "";
    RwUInt32 size = (RwUInt32)rwStringStreamGetSize(string);
    RwUInt32 length = (RwUInt32)RWSRCGLOBAL(stringInterface).rwstrlen(string);
    static const RwUInt8 zeros[kZeroPadding] = {0, 0, 0, 0};
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_STRING, size,
                                          rwLIBRARYCURRENTVERSION) == nullptr) {
        return nullptr;
    }
    // The characters, then the zero and the padding, which are all zeros.
    if (length > 0 && RwStreamWrite(stream, string, length) == nullptr) return nullptr;
    if (RwStreamWrite(stream, zeros, size - length) == nullptr) return nullptr;
    return string;
}

RwChar *_rwUnicodeStringStreamRead(RwStream *stream, RwUInt32 length) {
    RWAPIFUNCTION();
    if (!bodyLengthAccepted(stream, length)) return nullptr;
    RwChar *wide = readBody(stream, length);
    if (wide == nullptr) return nullptr;
    RwUInt32 count = length / 2;
    RwChar *narrow = (RwChar *)RwMalloc((size_t)count + 1);
    if (narrow == nullptr) {
        RwFree(wide);
        RWERROR(E_RW_NOMEM, (RwInt32)(count + 1));
        return nullptr;
    }
    // Stored little-endian: the low byte comes first.
    for (RwUInt32 i = 0; i < count; ++i) narrow[i] = wide[2 * i];
    narrow[count] = '\0';
    RwFree(wide);
    return narrow;
}

RwChar *rwStringStreamFindAndRead(RwStream *stream) {
    RWAPIFUNCTION();
    for (;;) {
        RwUInt32 type = 0, length = 0, version = 0;
        if (!rwStreamReadChunkHeader(stream, &type, &length, &version)) return nullptr;
        if (!rwChunkVersionAccepted(version)) {
            RWERROR(E_RW_BADVERSION);
            return nullptr;
        }
        if (type == rwCHUNK_STRING) return readEightBit(stream, length);
        if (type == rwCHUNK_UNICODESTRING) return _rwUnicodeStringStreamRead(stream, length);
        if (RwStreamSkip(stream, length) == nullptr) return nullptr;
    }
}

RwBool rwStringDestroy(RwChar *string) {
    RwFree(string);
    return TRUE;
}
