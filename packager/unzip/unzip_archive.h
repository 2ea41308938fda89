// Reading a zip archive's end record and central directory, and walking its
// entries. Extraction starts from the same state: UnzipPrepareArchive, then
// UnzipOpenArchive, UnzipReadEndRecord, set arc.cursor and UnzipNextEntry to
// make an entry current (ctx->arc.entry, ctx->arc.name).
#ifndef UNZIP_ARCHIVE_H
#define UNZIP_ARCHIVE_H

#include "unzip_context.h"

// Little-endian 16- and 32-bit fields of the archive's records.
static inline uint16_t UnzipGet16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
static inline uint32_t UnzipGet32(const uint8_t *p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Records `name` as the archive of the command, takes its size and
// information and drops the held directory when the name, size or write
// time changed; then allocates the item buffers (io.inBuf, io.outBuf). While
// the extraction loop runs only the buffers are allocated. Answers 0,
// UNZIP_ERR_NOTFOUND (no such file, or empty) or UNZIP_ERR_LOCALMEM.
int UnzipPrepareArchive(UnzipContext *ctx, const char *name);

// Opens arc.path for reading unless it is open. 0 or UNZIP_ERR_OPEN.
int UnzipOpenArchive(UnzipContext *ctx);
// Closes the archive handle (when open).
void UnzipCloseArchive(UnzipContext *ctx);
// Next byte of the open archive, or -1 at the end or on error.
int UnzipReadByte(UnzipContext *ctx);
// Reads exactly n bytes at offset; 0, or -1 on a failed seek or short read.
int UnzipReadAt(UnzipContext *ctx, int64_t offset, void *buffer, size_t n);

// Offset of the end record's signature, or -1 not found, -2 ask for the last
// disk, -3 a middle disk of a spanned set, -4 out of memory.
int64_t UnzipFindEndRecord(UnzipContext *ctx, int secondTry);

// Reads the end record unless it is held: 0, UNZIP_ERR_STRUCTURE,
// UNZIP_ERR_GLOBALMEM or UNZIP_ERR_USERCANCEL (disk prompt cancelled).
int UnzipReadEndRecord(UnzipContext *ctx, int secondTry);

// Reads the central directory entries stored in the open archive file into
// the item list (replacing it for the first disk, appending for later
// disks). Answers how many were read, -1 on a read failure, or -2 when the
// item list cannot grow (out of memory).
int UnzipLoadCentralDir(UnzipContext *ctx, int firstDisk);

// Makes entry arc.cursor current and advances the cursor, loading the
// directory first when needed. 0, UNZIP_ERR_EOF at the end,
// UNZIP_ERR_STRUCTURE when the directory cannot be read,
// UNZIP_ERR_GLOBALMEM when it does not fit in memory,
// UNZIP_ERR_USERCANCEL when a disk prompt is cancelled.
int UnzipNextEntry(UnzipContext *ctx);

// Raw stored name of the current entry (not NUL-terminated) and its length;
// NULL when no entry is current.
const uint8_t *UnzipEntryRawName(const UnzipContext *ctx, uint16_t *length);

// Whether the current entry may be extracted under its stored name: names
// longer than 259 characters are only cut for display, never used as paths,
// so such an entry answers UNZIP_ERR_STRUCTURE; else 0. (A local header's
// name is checked the same way through UnzipCopyName's answer.)
int UnzipEntryNameCheck(const UnzipContext *ctx);

// Restarts the member walk: cursor and running index to 0, item buffers
// released. The held directory stays for the same archive.
void UnzipWalkReset(UnzipContext *ctx);

// Releases the item buffers of UnzipPrepareArchive.
void UnzipFreeBuffers(UnzipContext *ctx);

// Drops the held end record and item list.
void UnzipDropDirectory(UnzipContext *ctx);

// True when the archive's drive counts as removable for this command.
int UnzipIsRemovable(const UnzipContext *ctx, int drive);

#endif
