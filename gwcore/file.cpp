// The numbered-file layer: ten slots of runtime-library files behind
// handles 1..10, opened by the game's names through the platform.
#include <cstdio>

#include "gwcore.h"
#include "gwplatform.h"

namespace {

// Handle h stands for slots[h - 1], and a null entry marks a free slot.
FILE *slots[GWFILEMAXHANDLES];
RwInt32 initialised = 0;

// The open file of `handle`, or null for a bad handle or a free slot.
FILE *slotFile(GWFileHandle handle) {
    if (!initialised || handle < 1 || handle > GWFILEMAXHANDLES) return nullptr;
    return slots[handle - 1];
}

}  // namespace

// A repeated call changes nothing, so files that are already open keep their handles.
RwInt32 GWFileInit(void) {
    if (!initialised) {
        for (FILE *&slot : slots) slot = nullptr;
        initialised = 1;
    }
    return 1;
}

// Closes whatever is still open; afterwards every handle is refused until GWFileInit runs again.
void _gwFileReset(void) {
    for (FILE *&slot : slots) {
        if (slot != nullptr) std::fclose(slot);
        slot = nullptr;
    }
    initialised = 0;
}

// Takes the lowest free slot, so with handles 1 and 3 open the next file gets 2. Returns -1 before
// GWFileInit, for a null name, an unknown mode, a full table or a failed open. The first argument
// is ignored.
GWFileHandle GWFileOpen(RwInt32, RwInt32 mode, const RwChar *fileName) {
    if (!initialised || fileName == nullptr) return -1;
    int slot = 0;
    while (slot < GWFILEMAXHANDLES && slots[slot] != nullptr) slot++;
    if (slot == GWFILEMAXHANDLES) return -1;
    const RsPlatformInterface *platform = RsPlatform();
    FILE *file = nullptr;
    switch (mode) {
    case 0:
        file = platform->fileOpen(fileName, "rb");
        break;
    case 1:
        file = platform->fileOpen(fileName, "r+b");
        // "wb" empties an existing file, so it is tried after "r+b", which keeps the contents but
        // does not create a file.
        if (file == nullptr) file = platform->fileOpen(fileName, "wb");
        break;
    case 2:
        file = platform->fileOpen(fileName, "r+");
        break;
    default:
        return -1;
    }
    if (file == nullptr) return -1;
    slots[slot] = file;
    return slot + 1;
}

RwInt32 GWFileClose(GWFileHandle handle) {
    FILE *file = slotFile(handle);
    if (file == nullptr) return -1;
    if (std::fclose(file) != 0) return -1;
    // From here on GWFileOpen may give the same number to another file.
    slots[handle - 1] = nullptr;
    return 1;
}

// The whole size is read as one item, so a short read returns -1 even though part of the buffer
// may have been filled. A size of 0 also returns -1, because fread then reports no items.
RwInt32 GWFileRead(void *buffer, RwUInt32 size, GWFileHandle handle) {
    FILE *file = slotFile(handle);
    if (file == nullptr || buffer == nullptr) return -1;
    return std::fread(buffer, size, 1, file) == 1 ? 1 : -1;
}

// As in GWFileRead, the block counts as one item: 1 means all of it was accepted, and a size of 0
// gives -1.
RwInt32 GWFileWrite(const void *buffer, RwUInt32 size, GWFileHandle handle) {
    FILE *file = slotFile(handle);
    if (file == nullptr || buffer == nullptr) return -1;
    return std::fwrite(buffer, size, 1, file) == 1 ? 1 : -1;
}

// Origins 0, 1 and 2 count from the start, the current position and the end. An offset of
// 0xFFFFFFF0 becomes -16, so with origin 2 it lands 16 bytes before the end.
RwInt32 GWFileSeek(GWFileHandle handle, RwUInt32 offset, RwInt32 origin) {
    FILE *file = slotFile(handle);
    if (file == nullptr) return -1;
    static const int origins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return -1;
    // The offset is a 32-bit word: above 2^31 it steps backwards, on every build.
    return std::fseek(file, (long)(RwInt32)offset, origins[origin]) == 0 ? 1 : -1;
}

RwInt32 GWFileNoOp(void) { return -1; }
