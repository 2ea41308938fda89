// Checks shared by the readers of stored chunks.
#include "chunkread.h"

#include <cstring>

RwBool _rwStreamHasBytes(const RwStream *stream, RwUInt32 length) {
    if (stream == nullptr || stream->type != rwSTREAMMEMORY ||
        stream->accessType != rwSTREAMREAD) {
        return TRUE;
    }
    const RwStreamMemory &memory = stream->variant.memory;
    return memory.size - memory.position >= length ? TRUE : FALSE;
}

RwBool _rwStreamReadStructBody(RwStream *stream, RwUInt32 length, void *buffer, RwUInt32 size) {
    std::memset(buffer, 0, size);
    RwUInt32 wanted = length < size ? length : size;
    // A zero-length read is refused by the stream, so an empty body asks
    // nothing of it.
    if (wanted > 0 && RwStreamRead(stream, buffer, wanted) != wanted) return FALSE;
    if (length > wanted && RwStreamSkip(stream, length - wanted) == nullptr) return FALSE;
    return TRUE;
}
