// Fuzz inputs read through both kinds of stream the game reads files with:
// once as a memory block, then as a file that a file table of the target's
// own serves from the input, so that every check a reader makes against the
// bytes left is tried on both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "rwcore.h"

namespace kzfuzz {

// The name under which the input is served as a file.
inline const RwChar *ServedName() { return "input.bin"; }

struct ServedInput {
    const uint8_t *data = nullptr;
    size_t size = 0;
};

inline ServedInput &Served() {
    static ServedInput input;
    return input;
}

// One open view of the input. Like the runtime's files, it may be seeked
// past its end; reading there gives nothing and sets the end flag.
struct ServedFile {
    size_t pos;
    bool atEnd;
};

inline void *ServedOpen(const RwChar *name, const RwChar *mode) {
    if (name == nullptr || mode == nullptr || mode[0] != 'r') return nullptr;
    return std::strcmp(name, ServedName()) == 0 ? new ServedFile{0, false} : nullptr;
}

inline int ServedClose(void *file) {
    delete (ServedFile *)file;
    return 0;
}

inline size_t ServedRead(void *buffer, size_t size, size_t count, void *file) {
    ServedFile *f = (ServedFile *)file;
    const ServedInput &in = Served();
    size_t items = size == 0 || f->pos >= in.size ? 0 : (in.size - f->pos) / size;
    if (items > count) items = count;
    if (items > 0) std::memcpy(buffer, in.data + f->pos, items * size);
    f->pos += items * size;
    if (items < count) f->atEnd = true;
    return items;
}

inline int ServedEof(void *file) { return ((ServedFile *)file)->atEnd ? 1 : 0; }

inline int ServedSeek(void *file, long offset, int origin) {
    ServedFile *f = (ServedFile *)file;
    const long long base = origin == SEEK_SET   ? 0
                           : origin == SEEK_CUR ? (long long)f->pos
                                                : (long long)Served().size;
    if (base + offset < 0) return -1;
    f->pos = (size_t)(base + offset);
    f->atEnd = false;
    return 0;
}

// Puts the served file's functions into the current instance's file table
// (call once the engine is up).
inline void ServeInputFile() {
    RwOsFileInterface *files = RwOsGetFileInterface();
    files->rwfopen = ServedOpen;
    files->rwfclose = ServedClose;
    files->rwfread = ServedRead;
    files->rwfeof = ServedEof;
    files->rwfseek = ServedSeek;
}

// Calls `read` (stream -> nothing) with a memory stream over the input,
// then with a file stream of the served input; each stream is closed after
// its call, and the error each leaves is dropped.
template <typename Read>
void ReadThroughEachKind(const uint8_t *data, size_t size, Read read) {
    if (size == 0 || size > 0x7FFFFFFF) return;
    RwMemoryBlock block = {const_cast<RwUInt8 *>(data), (RwUInt32)size};
    if (RwStream *memory = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block)) {
        read(memory);
        RwStreamClose(memory, nullptr);
    }
    RwErrorGet(nullptr);
    Served() = {data, size};
    if (RwStream *file = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, ServedName())) {
        read(file);
        RwStreamClose(file, nullptr);
    }
    Served() = {};
    RwErrorGet(nullptr);
}

}  // namespace kzfuzz
