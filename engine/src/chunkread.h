// Checks shared by the readers of stored chunks, which take every length
// and count from data that may be damaged or hostile.
#pragma once

#include "rwstream.h"
#include "rwtypes.h"

// FALSE when the stream knows that fewer than `length` bytes are left in it
// (a memory stream being read); TRUE when they are, or when it cannot tell.
// Lets a reader refuse a stored length before allocating for it.
RwBool _rwStreamHasBytes(const RwStream *stream, RwUInt32 length);

// Reads a struct chunk body of `length` bytes into `buffer`, which holds
// `size` bytes and is zero-filled first: a shorter body leaves the rest
// zero, the part of a longer one beyond `size` is skipped. FALSE when the
// stream runs short.
RwBool _rwStreamReadStructBody(RwStream *stream, RwUInt32 length, void *buffer, RwUInt32 size);
