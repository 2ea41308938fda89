// Item extraction: one member from its choice to the closed output (a file
// under the destination, a test, the caller's memory block or callback),
// and the member loop of the extraction commands (UnzipRunExtraction in
// unzip_context.h).
#ifndef UNZIP_EXTRACT_H
#define UNZIP_EXTRACT_H

#include "unzip_context.h"
#include "unzip_extract_os.h"
#include "unzip_methods.h"
#include "member_name.h"

// Requests of the memory callback (UNZIPMEMPROC).
enum {
    UNZIP_REQUEST_INPUT = 0,   // fill buffer with up to *count compressed bytes
    UNZIP_REQUEST_OUTPUT = 1,  // take *count decompressed bytes from buffer
};

// Answers of the memory callback.
enum {
    UNZIP_MEMCB_LAST = 0,      // input: these are the last bytes; output: go on
    UNZIP_MEMCB_END = 1,       // input: no data, the end; output: no more wanted
    UNZIP_MEMCB_ABORT = 2,
    UNZIP_MEMCB_MORE = 3,      // input: more follows; output: go on
};

// Write states of the output.
enum {
    UNZIP_WRITE_OK = 0,
    UNZIP_WRITE_NO_ROOM = 2,   // disk full, or the memory block is full
    UNZIP_WRITE_TOO_MUCH = 3,  // more data than the item holds
};

// Extraction's per-thread state, kept in ctx->io.itemState from the first
// extraction command until the context goes.
struct UnzipItemState {
    UnzipMethodWork work;      // windows and tables of the methods
    UnzipOsFile *data;         // the archive, opened for the item's data
    UnzipOutFile *out;         // the output file while it is written
    int fileWritten;           // an output file was created for this item
    char target[UNZIP_TEXT_MAX];
    char outName[UNZIP_TEXT_MAX];

    // The member: local header fields (CRC and sizes from the central
    // directory when flag bit 3 is set).
    uint16_t flags;
    uint16_t method;
    uint16_t time;
    uint16_t date;
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t size;
    uint32_t keepAttributes;   // read-only, hidden and system of the member
    uint32_t dosDateTime;      // given to the output file

    // Input.
    UnzipInput input;
    uint64_t remaining;        // compressed bytes not yet taken into a load
    int inputShort;            // the data ended before the item's size
    int encrypted;
    UnzipKeys keys;

    // Output.
    uint32_t runningCrc;
    uint64_t handed;           // bytes the method produced
    uint64_t kept;             // bytes written, tested or stored
    int writeState;
    size_t outFill;            // file output gathered in the context's output buffer
    int64_t memPos;            // file-to-memory: bytes stored in the block
    int64_t dropped;           // bytes dropped before lStartingOffset
};

// The extraction state of the context, allocated on first use; NULL when
// memory fails.
UnzipItemState *UnzipItemStateOf(UnzipContext *ctx);

// Extracts the current entry (chosen: the member loop made it current) or
// the one at cmd->index. Answers an engine code.
int UnzipExtractItem(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd, int chosen);


// Decompresses what st->input delivers with `method` into the output of
// the command's mode. Answers an engine code (0, 2, 3, 5, 39, 42, 48, 50).
int UnzipDecompressItem(UnzipContext *ctx, UnzipItemState *st, int checkCrc);

// The output of the methods: CRC, file, memory block or callback, progress.
int UnzipWriteOutput(void *user, const uint8_t *data, size_t count);

#endif
