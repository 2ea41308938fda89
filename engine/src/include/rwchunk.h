// The binary chunk format: every engine file is a tree of chunks, each a
// 12-byte little-endian header (type, body length, library version) and a
// body that may hold further chunks. Also the conversion of 32-bit integers
// and reals between memory and their stored little-endian form.
#pragma once

#include "rwstream.h"
#include "rwtypes.h"

// Bytes of a stored chunk header.
#define rwCHUNKHEADERSIZE 12

// Chunk type identifiers of the engine; inside an extension chunk the type
// is a plugin's id instead.
enum RwChunkType : RwUInt32 {
    rwCHUNK_STRUCT = 0x01,         // fixed-size part of an object
    rwCHUNK_STRING = 0x02,         // 8-bit characters
    rwCHUNK_EXTENSION = 0x03,      // plugin data sub-chunks
    rwCHUNK_TEXTURE = 0x06,
    rwCHUNK_MATERIAL = 0x07,
    rwCHUNK_MATLIST = 0x08,
    rwCHUNK_ATOMICSECT = 0x09,
    rwCHUNK_PLANESECT = 0x0a,
    rwCHUNK_WORLD = 0x0b,          // top chunk of a world file
    rwCHUNK_FRAMELIST = 0x0e,
    rwCHUNK_GEOMETRY = 0x0f,
    rwCHUNK_CLUMP = 0x10,          // top chunk of a model file
    rwCHUNK_LIGHT = 0x12,
    rwCHUNK_UNICODESTRING = 0x13,  // 16-bit characters; read, never written
    rwCHUNK_ATOMIC = 0x14,
    rwCHUNK_NATIVETEXTURE = 0x15,  // a texture in the display driver's own form
    rwCHUNK_TEXDICTIONARY = 0x16
};

// TRUE when a reader accepts a chunk of `version`.
inline RwBool rwChunkVersionAccepted(RwUInt32 version) {
    return version >= rwLIBRARYBASEVERSION && version <= rwLIBRARYCURRENTVERSION ? TRUE : FALSE;
}

// Writes a chunk header; returns the stream, or null (E_RW_NULLP for a null
// stream, else the stream's error).
RwStream *rwStreamWriteVersionedChunkHeader(RwStream *stream, RwUInt32 type, RwUInt32 length,
                                            RwUInt32 version);

// Reads a chunk header and stores each field whose pointer is not null.
// FALSE, nothing stored, when fewer than 12 bytes arrive (the stream has
// raised its error, E_RW_ENDOFSTREAM at the end of the data).
RwBool rwStreamReadChunkHeader(RwStream *stream, RwUInt32 *type, RwUInt32 *length,
                               RwUInt32 *version);

// Reads headers, skipping the bodies of other chunks (without looking
// inside them), until one of `type`: TRUE with the stream at its body's
// first byte and its length and version stored through the non-null
// pointers. FALSE when the data runs out or a skip fails (the stream's
// error is left set; none of its own), or E_RW_NULLP for a null stream.
// Versions are not judged here.
RwBool RwStreamFindChunk(RwStream *stream, RwUInt32 type, RwUInt32 *lengthOut,
                         RwUInt32 *versionOut);

// In-place conversions over `size` bytes of 32-bit words: native to
// little-endian, little-endian to native, reals to IEEE single and back.
// Each returns `memory`, or null with E_RW_NULLP. On a little-endian host
// with IEEE reals they leave the bytes as they are.
void *RwMemLittleEndian(void *memory, RwUInt32 size);
void *RwMemNative(void *memory, RwUInt32 size);
void *RwMemRealToFloat32(void *memory, RwUInt32 size);
void *RwMemFloat32ToReal(void *memory, RwUInt32 size);

// Write `size` bytes of 32-bit integers or reals in stored form, in pieces
// of at most 256 bytes converted in a local buffer (the caller's array is
// never changed). Return the stream; null on a failed write, or E_RW_NULLP.
// A size of 0 writes nothing.
RwStream *RwStreamWriteInt(RwStream *stream, const RwInt32 *ints, RwUInt32 size);
RwStream *RwStreamWriteReal(RwStream *stream, const RwReal *reals, RwUInt32 size);

// Read `size` bytes of stored integers or reals into the caller's array and
// convert them in place. Return the stream; null when fewer bytes arrive,
// or E_RW_NULLP. A size of 0 reads nothing, asks nothing of the stream and
// succeeds.
RwStream *RwStreamReadInt(RwStream *stream, RwInt32 *ints, RwUInt32 size);
RwStream *RwStreamReadReal(RwStream *stream, RwReal *reals, RwUInt32 size);

// Little-endian 16- and 32-bit words in stored data.
inline RwUInt16 rwLittleEndianGet16(const RwUInt8 *bytes) {
    return (RwUInt16)(bytes[0] | bytes[1] << 8);
}

inline void rwLittleEndianPut16(RwUInt8 *bytes, RwUInt16 value) {
    bytes[0] = (RwUInt8)value;
    bytes[1] = (RwUInt8)(value >> 8);
}

inline RwUInt32 rwLittleEndianGet32(const RwUInt8 *bytes) {
    return (RwUInt32)bytes[0] | (RwUInt32)bytes[1] << 8 | (RwUInt32)bytes[2] << 16 |
           (RwUInt32)bytes[3] << 24;
}

inline void rwLittleEndianPut32(RwUInt8 *bytes, RwUInt32 value) {
    bytes[0] = (RwUInt8)value;
    bytes[1] = (RwUInt8)(value >> 8);
    bytes[2] = (RwUInt8)(value >> 16);
    bytes[3] = (RwUInt8)(value >> 24);
}
