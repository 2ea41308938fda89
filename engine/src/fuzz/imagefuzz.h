// What the image reader fuzz targets share: the engine brought up once on
// the memory driver, debug messages dropped, and a file table that serves
// the current input as the one readable file and swallows whatever is
// written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rwcore.h"

namespace kzfuzz {

// The name under which the current input can be opened.
inline const RwChar *InputName() { return "fuzz.in"; }

struct Input {
    const uint8_t *data = nullptr;
    size_t size = 0;
};

inline Input &CurrentInput() {
    static Input input;
    return input;
}

// One open file: a read position in the input, or a sink for writes.
struct OpenFile {
    size_t pos;
    bool writing;
};

inline void *FileOpen(const RwChar *name, const RwChar *mode) {
    if (name == nullptr || mode == nullptr) return nullptr;
    if (mode[0] == 'r' && std::strcmp(name, InputName()) == 0) return new OpenFile{0, false};
    if (mode[0] == 'w') return new OpenFile{0, true};
    return nullptr;
}

inline int FileClose(void *file) {
    delete (OpenFile *)file;
    return 0;
}

inline size_t FileRead(void *buffer, size_t size, size_t count, void *file) {
    OpenFile *f = (OpenFile *)file;
    const Input &in = CurrentInput();
    if (f->writing || size == 0 || f->pos >= in.size) return 0;
    size_t items = (in.size - f->pos) / size;
    if (items > count) items = count;
    std::memcpy(buffer, in.data + f->pos, items * size);
    f->pos += items * size;
    return items;
}

inline size_t FileWrite(const void *, size_t, size_t count, void *file) {
    return ((OpenFile *)file)->writing ? count : 0;
}

inline RwChar *FileGets(RwChar *, int, void *) { return nullptr; }
inline int FilePuts(const RwChar *, void *) { return 0; }
inline int FileEof(void *file) { return ((OpenFile *)file)->pos >= CurrentInput().size; }
inline int FileFlush(void *) { return 0; }

inline int FileSeek(void *file, long offset, int origin) {
    OpenFile *f = (OpenFile *)file;
    const long long size = (long long)CurrentInput().size;
    long long to = origin == SEEK_SET ? offset
                   : origin == SEEK_CUR ? (long long)f->pos + offset
                                        : size + offset;
    if (to < 0 || to > size) {
        f->pos = (size_t)size;
        return -1;
    }
    f->pos = (size_t)to;
    return 0;
}

inline void DropMessage(RwDebugType, const RwChar *) {}

// Allocations above this many bytes fail, as they would on a machine short
// of memory: a header may state any size up to 2 GB, and handing out such
// blocks would only slow the search down.
constexpr size_t kLargestAllocation = 4u << 20;

inline void *LimitedMalloc(size_t size) {
    return size > kLargestAllocation ? nullptr : std::malloc(size);
}
inline void LimitedFree(void *memory) { std::free(memory); }
inline void *LimitedRealloc(void *memory, size_t size) {
    return size > kLargestAllocation ? nullptr : std::realloc(memory, size);
}
inline void *LimitedCalloc(size_t count, size_t size) {
    return count != 0 && size > kLargestAllocation / count ? nullptr : std::calloc(count, size);
}

// Brings the engine up on the first call; FALSE when it cannot start.
inline bool Start() {
    static const bool started = [] {
        RwEngineOpenParams params = {nullptr};
        const RwOsMemoryInterface memory = {LimitedMalloc, LimitedFree, LimitedRealloc,
                                            LimitedCalloc};
        if (!RwEngineInit(&memory) || !RwEngineOpen(&params) || !RwEngineStart()) return false;
        RwDebugSetHandler(DropMessage);
        RwOsFileInterface *files = RwOsGetFileInterface();
        files->rwfopen = FileOpen;
        files->rwfclose = FileClose;
        files->rwfread = FileRead;
        files->rwfwrite = FileWrite;
        files->rwfgets = FileGets;
        files->rwfputs = FilePuts;
        files->rwfeof = FileEof;
        files->rwfseek = FileSeek;
        files->rwfflush = FileFlush;
        return true;
    }();
    return started;
}

// Reads the input with `reader`; a picture it accepts is also written with
// `writer` (when given, and small enough to be quick) and destroyed.
inline int ReadInput(const uint8_t *data, size_t size, RwImageReadFn reader,
                     RwImageWriteFn writer) {
    if (!Start()) return 0;
    CurrentInput() = {data, size};
    RwImage *image = reader(InputName());
    if (image != nullptr) {
        if (writer != nullptr && (RwInt64)image->width * image->height <= 1 << 16) {
            writer(image, "fuzz.out");
        }
        RwImageDestroy(image);
    }
    RwErrorGet(nullptr);
    CurrentInput() = {};
    return 0;
}

}  // namespace kzfuzz
