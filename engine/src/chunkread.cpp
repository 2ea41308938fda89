// Checks shared by the readers of stored chunks.
#include "chunkread.h"

#include <cstring>

RwBool _rwStreamReadStructBody(RwStream *stream, RwUInt32 length, void *buffer, RwUInt32 size) {
    std::memset(buffer, 0, size);
    RwUInt32 wanted = length < size ? length : size;
    // A zero-length read is refused by the stream, so an empty body asks
    // nothing of it.
    if (wanted > 0 && RwStreamRead(stream, buffer, wanted) != wanted) return FALSE;
    if (length > wanted && RwStreamSkip(stream, length - wanted) == nullptr) return FALSE;
    return TRUE;
}
