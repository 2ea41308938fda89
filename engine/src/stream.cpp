// The stream module: stream records from a free list, and reading, writing
// and skipping over files and memory blocks.
#include "rwstream.h"

#include <cstdio>
#include <cstring>

#include "rwengine.h"
#include "rwerror.h"
#include "rwmem.h"

namespace {

// Process-wide: where the module's globals sit and whether it is open.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} streamModule = {-1, 0};

// A memory block grows by at least this much, and by at least its own
// size.
const RwUInt32 memoryGrowStep = 512;

inline RwFreeList *&streamFreeList() {
    return RWENGINEGLOBALS(rwStreamGlobals, streamModule.globalsOffset)->streamFreeList;
}

#define STREAMERROR(code, ...) RWERRORID(rwID_STREAMMODULE, (code)__VA_OPT__(, ) __VA_ARGS__)

// First check of every public operation: the module must be open.
#define STREAMMODULECHECK(failure)                  \
    do {                                            \
        if (streamModule.numInstances <= 0) {       \
            STREAMERROR(E_RW_PLUGINNOTINIT);        \
            return (failure);                       \
        }                                           \
    } while (0)

void releaseRecord(RwStream *stream) { RwFreeListFree(streamFreeList(), stream); }

bool isFileKind(const RwStream *stream) {
    return stream->type == rwSTREAMFILE || stream->type == rwSTREAMFILENAME;
}

RwOsFileInterface &files() { return RWSRCGLOBAL(fileInterface); }

// Opens a named file; null when the access type or the open fails, with
// both errors raised for an access type that names no mode.
void *openNamedFile(const RwChar *name, RwStreamAccessType accessType) {
    const RwChar *mode = nullptr;
    switch (accessType) {
    case rwSTREAMREAD: mode = "rb"; break;
    case rwSTREAMWRITE: mode = "wb"; break;
    case rwSTREAMAPPEND: mode = "ab"; break;
    default: STREAMERROR(E_RW_INVSTREAMACCESSTYPE); break;
    }
    void *file = mode != nullptr ? files().rwfopen(name, mode) : nullptr;
    if (file == nullptr) STREAMERROR(E_RW_BADOPEN, name);
    return file;
}

bool openMemory(RwStream *stream, RwStreamAccessType accessType, const RwMemoryBlock *block) {
    RwStreamMemory &memory = stream->variant.memory;
    switch (accessType) {
    case rwSTREAMWRITE:
        memory = {0, 0, nullptr};
        return true;
    case rwSTREAMREAD:
    case rwSTREAMAPPEND:
        // A block needs its bytes: a length without a start is refused
        // rather than read from or grown.
        if (block == nullptr || (block->start == nullptr && block->length != 0)) {
            STREAMERROR(E_RW_NULLP);
            return false;
        }
        memory.position = accessType == rwSTREAMREAD ? 0 : block->length;
        memory.size = block->length;
        memory.block = block->start;
        return true;
    default:
        STREAMERROR(E_RW_INVSTREAMACCESSTYPE);
        return false;
    }
}

bool canRead(const RwStream *stream) { return stream->accessType == rwSTREAMREAD; }

bool canWrite(const RwStream *stream) {
    return stream->accessType == rwSTREAMWRITE || stream->accessType == rwSTREAMAPPEND;
}

// Makes room for `length` more bytes behind `position`. FALSE with
// E_RW_NOMEM when the block cannot be had; the stream is then unchanged.
bool memoryReserve(RwStreamMemory &memory, RwUInt32 length) {
    if (memory.block == nullptr) {
        RwUInt8 *block = (RwUInt8 *)RwMalloc(memoryGrowStep);
        if (block == nullptr) {
            STREAMERROR(E_RW_NOMEM, (RwInt32)memoryGrowStep);
            return false;
        }
        memory.block = block;
        memory.size = memoryGrowStep;
    }
    if (memory.size - memory.position >= length) return true;
    RwUInt32 growth = length < memoryGrowStep ? memoryGrowStep : length;
    // At least doubling: a long run of small writes then costs a number of
    // reallocations that grows with the log of the bytes written, and each
    // byte is copied a bounded number of times.
    if (growth < memory.size) growth = memory.size;
    if (growth > UINT32_MAX - memory.size && length <= UINT32_MAX - memory.size) {
        growth = UINT32_MAX - memory.size;
    }
    // The block's size is a 32-bit count: a block that would pass it cannot
    // be had, however much memory there is.
    if (growth > UINT32_MAX - memory.size) {
        STREAMERROR(E_RW_NOMEM, (RwInt32)growth);
        return false;
    }
    RwUInt8 *grown = (RwUInt8 *)RwRealloc(memory.block, (size_t)memory.size + growth);
    if (grown == nullptr) {
        STREAMERROR(E_RW_NOMEM, (RwInt32)growth);
        return false;
    }
    memory.block = grown;
    memory.size += growth;
    return true;
}

// Moves a file `offset` bytes from where it is, forwards or backwards, in
// steps the seek's offset can carry. Returns how far it got.
RwInt64 fileSeekBy(void *file, RwInt64 offset) {
    const RwInt64 stepMax = (RwInt64)rwSTREAMFILESEEKSTEP;
    RwInt64 moved = 0;
    while (moved != offset) {
        RwInt64 step = offset - moved;
        if (step > stepMax) step = stepMax;
        if (step < -stepMax) step = -stepMax;
        if (files().rwfseek(file, (long)step, SEEK_CUR) != 0) break;
        moved += step;
    }
    return moved;
}

// TRUE when the byte `length` - 1 ahead of the file's position exists. The
// file interface has no position query, so the check seeks to that byte,
// tries to read it and seeks back to where it started; a file that cannot
// seek cannot promise anything and answers FALSE.
bool fileHasBytes(void *file, RwUInt64 length) {
    const RwInt64 ahead = (RwInt64)(length - 1);
    RwInt64 moved = fileSeekBy(file, ahead);
    RwUInt8 byte = 0;
    size_t got = moved == ahead ? files().rwfread(&byte, 1, 1, file) : 0;
    RwInt64 back = -(moved + (RwInt64)got);
    return fileSeekBy(file, back) == back && got == 1;
}

}  // namespace

RwBool _rwStreamHasBytes(RwStream *stream, RwUInt64 length) {
    if (stream == nullptr || !canRead(stream)) return FALSE;
    if (length == 0) return TRUE;
    // No chunk or block of ours passes a 32-bit length.
    if (length > UINT32_MAX) return FALSE;
    if (isFileKind(stream)) return fileHasBytes(stream->variant.file, length) ? TRUE : FALSE;
    if (stream->type != rwSTREAMMEMORY) return FALSE;
    const RwStreamMemory &memory = stream->variant.memory;
    return memory.size - memory.position >= length ? TRUE : FALSE;
}

void *_rwStreamModuleOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rwSTREAMGLOBALSSIZE) return nullptr;
    streamModule.globalsOffset = offset;
    RwFreeList *freelist = RwFreeListCreate((RwInt32)sizeof(RwStream), 10);
    if (freelist == nullptr) return nullptr;
    streamFreeList() = freelist;
    streamModule.numInstances++;
    return instance;
}

void *_rwStreamModuleClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    if (streamFreeList() != nullptr) {
        RwFreeListDestroy(streamFreeList());
        streamFreeList() = nullptr;
    }
    streamModule.numInstances--;
    return instance;
}

RwStream *RwStreamOpen(RwStreamType type, RwStreamAccessType accessType, const void *data) {
    RWAPIFUNCTION();
    STREAMMODULECHECK(nullptr);
    RwStream *stream = (RwStream *)RwFreeListAlloc(streamFreeList());
    if (stream == nullptr) return nullptr;
    stream->type = type;
    stream->accessType = accessType;

    bool opened = false;
    switch (type) {
    case rwSTREAMFILE:
        if (data == nullptr) {
            STREAMERROR(E_RW_NULLP);
        } else {
            stream->variant.file = const_cast<void *>(data);
            opened = true;
        }
        break;
    case rwSTREAMFILENAME:
        // A null name is the caller's "no file": no error of ours.
        if (data != nullptr) {
            stream->variant.file = openNamedFile((const RwChar *)data, accessType);
            opened = stream->variant.file != nullptr;
        }
        break;
    case rwSTREAMMEMORY:
        opened = openMemory(stream, accessType, (const RwMemoryBlock *)data);
        break;
    default:
        STREAMERROR(E_RW_INVSTREAMTYPE);
        break;
    }
    if (!opened) {
        releaseRecord(stream);
        return nullptr;
    }
    return stream;
}

RwBool RwStreamClose(RwStream *stream, void *data) {
    RWAPIFUNCTION();
    STREAMMODULECHECK(FALSE);
    if (stream == nullptr) {
        STREAMERROR(E_RW_NULLP);
        return FALSE;
    }
    if (isFileKind(stream)) {
        int status = files().rwfclose(stream->variant.file);
        releaseRecord(stream);
        return status == 0 ? TRUE : FALSE;
    }
    if (stream->type != rwSTREAMMEMORY) {
        releaseRecord(stream);
        STREAMERROR(E_RW_INVSTREAMTYPE);
        return FALSE;
    }
    if (canRead(stream)) {
        releaseRecord(stream);
        return TRUE;
    }
    RwStreamMemory memory = stream->variant.memory;
    RwStreamAccessType accessType = stream->accessType;
    releaseRecord(stream);
    if (data == nullptr) {
        // Nobody can take the block a write stream made: free it rather than
        // lose it. An append block stays the caller's.
        if (accessType == rwSTREAMWRITE && memory.block != nullptr) RwFree(memory.block);
        STREAMERROR(E_RW_NULLP);
        return FALSE;
    }
    RwMemoryBlock *block = (RwMemoryBlock *)data;
    block->start = memory.block;
    block->length = memory.position;
    return TRUE;
}

RwUInt32 RwStreamRead(RwStream *stream, void *buffer, RwUInt32 length) {
    RWAPIFUNCTION();
    STREAMMODULECHECK(0);
    if (stream == nullptr || buffer == nullptr) {
        STREAMERROR(E_RW_NULLP);
        return 0;
    }
    if (length == 0) {
        STREAMERROR(E_RW_BADPARAM, "Invalid length passed");
        return 0;
    }
    if (!canRead(stream)) {
        STREAMERROR(E_RW_INVSTREAMACCESSTYPE);
        return 0;
    }
    if (isFileKind(stream)) {
        size_t count = files().rwfread(buffer, 1, length, stream->variant.file);
        if (count != length) {
            if (files().rwfeof(stream->variant.file) != 0) {
                STREAMERROR(E_RW_ENDOFSTREAM);
            } else {
                STREAMERROR(E_RW_READ);
            }
        }
        return (RwUInt32)count;
    }
    if (stream->type != rwSTREAMMEMORY) {
        STREAMERROR(E_RW_INVSTREAMTYPE);
        return 0;
    }
    RwStreamMemory &memory = stream->variant.memory;
    RwUInt32 available = memory.size - memory.position;
    if (available < length) {
        STREAMERROR(E_RW_ENDOFSTREAM);
        length = available;
    }
    if (length > 0) std::memcpy(buffer, memory.block + memory.position, length);
    memory.position += length;
    return length;
}

RwStream *RwStreamWrite(RwStream *stream, const void *buffer, RwUInt32 length) {
    RWAPIFUNCTION();
    STREAMMODULECHECK(nullptr);
    if (stream == nullptr || buffer == nullptr) {
        STREAMERROR(E_RW_NULLP);
        return nullptr;
    }
    if (length == 0) {
        STREAMERROR(E_RW_BADPARAM, "Invalid length passed");
        return nullptr;
    }
    if (!canWrite(stream)) {
        STREAMERROR(E_RW_INVSTREAMACCESSTYPE);
        return nullptr;
    }
    if (isFileKind(stream)) {
        if (files().rwfwrite(buffer, 1, length, stream->variant.file) != length) {
            STREAMERROR(E_RW_WRITE);
            return nullptr;
        }
        return stream;
    }
    if (stream->type != rwSTREAMMEMORY) {
        STREAMERROR(E_RW_INVSTREAMTYPE);
        return nullptr;
    }
    RwStreamMemory &memory = stream->variant.memory;
    if (!memoryReserve(memory, length)) return nullptr;
    std::memcpy(memory.block + memory.position, buffer, length);
    memory.position += length;
    return stream;
}

RwStream *RwStreamSkip(RwStream *stream, RwUInt32 offset) {
    RWAPIFUNCTION();
    STREAMMODULECHECK(nullptr);
    if (stream == nullptr) {
        STREAMERROR(E_RW_NULLP);
        return nullptr;
    }
    if (!canRead(stream)) {
        STREAMERROR(E_RW_INVSTREAMACCESSTYPE);
        return nullptr;
    }
    if (offset == 0) return stream;
    if (isFileKind(stream)) {
        // The seek's offset is a `long`, 32 bits wide on Windows: a single
        // seek of 2^31 bytes or more would move backwards there, and a
        // crafted chunk length would send a chunk search round for ever.
        RwUInt32 left = offset;
        while (left > 0) {
            RwUInt32 step = left < rwSTREAMFILESEEKSTEP ? left : rwSTREAMFILESEEKSTEP;
            if (files().rwfseek(stream->variant.file, (long)step, SEEK_CUR) != 0) {
                if (files().rwfeof(stream->variant.file) != 0) STREAMERROR(E_RW_ENDOFSTREAM);
                return nullptr;
            }
            left -= step;
        }
        return stream;
    }
    if (stream->type != rwSTREAMMEMORY) {
        STREAMERROR(E_RW_INVSTREAMTYPE);
        return nullptr;
    }
    RwStreamMemory &memory = stream->variant.memory;
    // Compared as what is left, so that a huge offset cannot wrap the sum
    // round to a position behind the current one.
    if (offset > memory.size - memory.position) {
        memory.position = memory.size;
        STREAMERROR(E_RW_ENDOFSTREAM);
        return nullptr;
    }
    memory.position += offset;
    return stream;
}
