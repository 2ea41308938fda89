// The platform's memory and file table and the one in use.
#include "unzip_sys.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Routes the engine's memory calls through the function table that gTable points to, at first
// kPlatform with the runtime heap. A swap by UnzipSysInstall takes effect on the next call, so a
// block still held would be released by another table.
void *heapAlloc(size_t size) { return malloc(size); }
void *heapResize(void *block, size_t size) { return realloc(block, size); }
void heapRelease(void *block) { free(block); }

const UnzipSysTable kPlatform = {heapAlloc,       heapResize,     heapRelease,        UnzipOsOpenRead,
                                 UnzipOsRead,     UnzipOsCreateOutput, UnzipOsWriteOutput};

const UnzipSysTable *gTable = &kPlatform;

}  // namespace

const UnzipSysTable *UnzipSysPlatform(void) { return &kPlatform; }

const UnzipSysTable *UnzipSys(void) { return gTable; }

void UnzipSysInstall(const UnzipSysTable *table) { gTable = table != nullptr ? table : &kPlatform; }

// A size of 0 becomes 1, so NULL can only mean that memory is out.
void *UnzipMemAlloc(size_t size) { return gTable->alloc(size > 0 ? size : 1); }

void *UnzipMemZero(size_t size) {
    void *p = UnzipMemAlloc(size);
    if (p != nullptr) memset(p, 0, size);
    return p;
}

void *UnzipMemResize(void *block, size_t size) { return gTable->resize(block, size > 0 ? size : 1); }

void UnzipMemFree(void *block) {
    if (block != nullptr) gTable->release(block);
}
