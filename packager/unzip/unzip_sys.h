// The unzip engine's one way to memory and to the files it reads and
// writes. Every block the engine holds comes from UnzipMemAlloc,
// UnzipMemZero or UnzipMemResize and goes back through UnzipMemFree; every
// archive open and read, output create and write goes through the table.
// Tests install a table that fails the Nth call, so that the engine's
// out-of-memory, read and disk-full paths run.
#ifndef UNZIP_SYS_H
#define UNZIP_SYS_H

#include <stddef.h>
#include <stdint.h>

#include "unzip_extract_os.h"
#include "unzip_os.h"

typedef struct UnzipSysTable {
    // A block of size bytes (size > 0), or NULL when memory is out.
    void *(*alloc)(size_t size);
    // block (NULL: none yet) moved to size bytes with its contents; NULL
    // when memory is out, block then untouched and still owned by the caller.
    void *(*resize)(void *block, size_t size);
    // Gives back a block of alloc or resize; NULL is allowed.
    void (*release)(void *block);
    // UnzipOsOpenRead: an existing file opened for reading, or NULL.
    UnzipOsFile *(*openRead)(const char *path);
    // UnzipOsRead: up to n bytes; the count read (0 at the end), -1 on error.
    int64_t (*read)(UnzipOsFile *f, void *buffer, size_t n);
    // UnzipOsCreateOutput: the output file created afresh, or NULL.
    UnzipOutFile *(*createOutput)(const char *path);
    // UnzipOsWriteOutput: the count written (0: nothing could be), -1 on error.
    int64_t (*writeOutput)(UnzipOutFile *f, const void *data, size_t n);
} UnzipSysTable;

// The platform's table: the runtime heap and the UnzipOs* functions.
const UnzipSysTable *UnzipSysPlatform(void);

// The table in use (process-wide).
const UnzipSysTable *UnzipSys(void);

// Puts table in use for every thread; NULL restores the platform's. Only
// while no command runs: blocks must go back to the table they came from.
void UnzipSysInstall(const UnzipSysTable *table);

// Memory through the table; UnzipMemZero clears the block.
void *UnzipMemAlloc(size_t size);
void *UnzipMemZero(size_t size);
void *UnzipMemResize(void *block, size_t size);
void UnzipMemFree(void *block);

#endif
