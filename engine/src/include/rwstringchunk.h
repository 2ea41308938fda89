// String chunks: names stored in streams, as 8-bit characters (type 0x2,
// written and read) or 16-bit ones (type 0x13, read only). The body of an
// 8-bit string chunk holds the characters, a zero and padding up to a
// multiple of 4 bytes.
#pragma once

#include "rwstream.h"
#include "rwtypes.h"

// Longest string chunk body the readers accept: stored names are short, and
// a longer claim is damaged or hostile data.
#define rwSTRINGCHUNKMAXLENGTH 0x10000u

// Body length of the string's chunk: the smallest multiple of 4 above its
// length; a null string counts as "" (4).
RwInt32 rwStringStreamGetSize(const RwChar *string);

// Writes the string chunk, header included (null is written as ""). Returns
// `string` (or "" for null); null when a write fails.
const RwChar *rwStringStreamWrite(const RwChar *string, RwStream *stream);

// Reads the next string chunk of either kind, skipping chunks of other
// types. Every header met must be of version 0x301 (else E_RW_BADVERSION).
// Returns a new zero-terminated string (release with rwStringDestroy);
// null when the data runs out, for a body beyond rwSTRINGCHUNKMAXLENGTH or
// beyond the bytes left in the stream (E_RW_READ, nothing allocated), or
// with E_RW_NOMEM.
RwChar *rwStringStreamFindAndRead(RwStream *stream);

// Reads a 16-bit string chunk body of `length` bytes (its header already
// read), keeping the low byte of each character. Returns a new
// zero-terminated string of length / 2 characters; null as above.
RwChar *_rwUnicodeStringStreamRead(RwStream *stream, RwUInt32 length);

// Releases a string the readers returned; TRUE.
RwBool rwStringDestroy(RwChar *string);
