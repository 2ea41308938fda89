// Streams: the engine's one way of moving bytes in and out, over a file the
// caller opened, a file opened by name, or a block of memory. File traffic
// goes through the OS file interface, memory through the memory interface.
#pragma once

#include "rwtypes.h"

// Module id of the stream module; stream errors are raised under it.
#define rwID_STREAMMODULE 0x404

enum RwStreamType : RwInt32 {
    rwNASTREAM = 0,
    rwSTREAMFILE = 1,      // a file handle of the OS file interface, given by the caller
    rwSTREAMFILENAME = 2,  // a file this module opens by name
    rwSTREAMMEMORY = 3     // a block of memory
};

enum RwStreamAccessType : RwInt32 {
    rwNASTREAMACCESS = 0,
    rwSTREAMREAD = 1,
    rwSTREAMWRITE = 2,
    rwSTREAMAPPEND = 3
};

// A memory block: to open a memory stream on, and what a closed write or
// append stream hands back.
typedef struct RwMemoryBlock {
    RwUInt8 *start;
    RwUInt32 length;
} RwMemoryBlock;

// The memory kind's state. `position` never passes `size`.
typedef struct RwStreamMemory {
    RwUInt32 position;  // bytes read, or bytes written so far
    RwUInt32 size;      // reading: the block's length; writing: bytes allocated
    RwUInt8 *block;     // the caller's block, or the block this module grows
} RwStreamMemory;

typedef struct RwStream {
    RwStreamType type;
    RwStreamAccessType accessType;
    union {
        void *file;  // file kinds: handle of the OS file interface
        RwStreamMemory memory;
    } variant;
} RwStream;

// The stream module's globals in the engine instance.
typedef struct rwStreamGlobals {
    struct RwFreeList *streamFreeList;  // stream records, 10 a block
} rwStreamGlobals;

#define rwSTREAMGLOBALSSIZE ((RwInt32)sizeof(rwStreamGlobals))

// Longest step a file-stream skip hands to the file interface's seek, whose
// offset is 32 bits wide on some targets.
#define rwSTREAMFILESEEKSTEP 0x7FFFFFFFu

// Engine module open: creates the stream free list. Returns `instance`, or
// null when the free list cannot be created. Close destroys the free list
// (streams still open are lost with it) and returns `instance`.
void *_rwStreamModuleOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwStreamModuleClose(void *instance, RwInt32 offset, RwInt32 size);

// Every operation below fails with E_RW_PLUGINNOTINIT while the module is
// closed.

// Opens a stream. `data` is, by type: the caller's file handle (the access
// type is not checked), a zero-terminated file name (read "rb", write "wb",
// append "ab"), or an RwMemoryBlock (required for read and append; ignored
// for write, which starts an empty block). Null on failure: E_RW_NULLP for
// a null handle, none for a null name, E_RW_INVSTREAMACCESSTYPE and
// E_RW_BADOPEN for a file name that cannot be opened with that access,
// E_RW_INVSTREAMACCESSTYPE or E_RW_NULLP for a bad memory stream,
// E_RW_INVSTREAMTYPE for an unknown type.
RwStream *RwStreamOpen(RwStreamType type, RwStreamAccessType accessType, const void *data);

// Closes the stream and releases its record on every path. File kinds close
// the handle (the caller's too); TRUE when that close succeeded. A memory
// write or append stream hands its block and the bytes written to `data`
// (an RwMemoryBlock; the block then belongs to the caller, who frees it
// through the memory interface); FALSE with E_RW_NULLP when `data` is null.
RwBool RwStreamClose(RwStream *stream, void *data);

// Reads up to `length` bytes into `buffer`; returns the bytes read. A short
// read leaves E_RW_ENDOFSTREAM (or E_RW_READ for a file error) set. Zero
// with E_RW_NULLP, E_RW_BADPARAM for a length of 0, or
// E_RW_INVSTREAMACCESSTYPE for a stream not open for reading.
RwUInt32 RwStreamRead(RwStream *stream, void *buffer, RwUInt32 length);

// Writes `length` bytes; returns the stream. A memory stream grows by
// reallocation, at least 512 bytes at a time. Null with E_RW_WRITE for a
// short file write, E_RW_NOMEM when the block cannot grow (the stream keeps
// its old block and contents), E_RW_NULLP, E_RW_BADPARAM for a length of 0,
// E_RW_INVSTREAMACCESSTYPE for a stream not open for writing or appending.
RwStream *RwStreamWrite(RwStream *stream, const void *buffer, RwUInt32 length);

// Moves `offset` bytes forward; returns the stream. A memory stream that
// has fewer bytes left stops at its end and fails with E_RW_ENDOFSTREAM; a
// file stream seeks (in steps of at most rwSTREAMFILESEEKSTEP bytes) and
// fails only when the seek does, with E_RW_ENDOFSTREAM at the end of the
// file. Skipping 0 bytes always succeeds. Null with E_RW_NULLP or
// E_RW_INVSTREAMACCESSTYPE for a stream not open for reading.
RwStream *RwStreamSkip(RwStream *stream, RwUInt32 offset);

// TRUE when at least `length` more bytes can be read from the stream (a
// memory block being read, or a file: the check seeks ahead and back,
// leaving the position as it was); FALSE when fewer are left, for a stream
// not open for reading, or for a file that cannot seek. Every reader of
// stored data asks it before allocating for a stored size or count. Raises
// no error.
RwBool _rwStreamHasBytes(RwStream *stream, RwUInt64 length);
