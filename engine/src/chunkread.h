// Checks shared by the readers of stored chunks, which take every length
// and count from data that may be damaged or hostile.
#pragma once

#include "rwstream.h"
#include "rwtypes.h"

// Reads a struct chunk body of `length` bytes into `buffer`, which holds
// `size` bytes and is zero-filled first: a shorter body leaves the rest
// zero, the part of a longer one beyond `size` is skipped. FALSE when the
// stream runs short.
RwBool _rwStreamReadStructBody(RwStream *stream, RwUInt32 length, void *buffer, RwUInt32 size);
