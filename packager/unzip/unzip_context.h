// The unzip engine's per-thread working state and the records in it.
//
// Every command runs against the calling thread's UnzipContext (see
// UnzipContextGet). It holds the working copy of the command record, the
// archive last opened with its end record and central directory (the item
// list), the entry walk, the message slots and display buffers, the progress
// and log state, and the per-item buffers that extraction reads and writes
// through. Modules that act on it:
//   unzip_archive.h  opening the archive, end record, directory, entry walk
//   unzip_query.h    the query commands and member matching
//   unzip_message.h  messages, prompts, progress and logs
//   unzip_text.h     names, wildcards, 8.3 forms, DOS dates and paths
#ifndef UNZIP_CONTEXT_H
#define UNZIP_CONTEXT_H

#include <stdint.h>

#include "tzunzip.h"
#include "unzip_os.h"

#define UNZIP_INBUF_SIZE 10240     // input loads
#define UNZIP_INBUF_ALLOC 10244
#define UNZIP_OUTBUF_SIZE 61440    // output loads
#define UNZIP_OUTBUF_ALLOC 61441
#define UNZIP_TITLE_MAX 300        // progress title: 299 characters and a NUL
#define UNZIP_PROGRESS_TEXT 352    // text of the progress block
#define UNZIP_CENTRAL_HEADER 46    // fixed part of a central directory entry
#define UNZIP_LOCAL_HEADER 30      // fixed part of a local header
#define UNZIP_END_RECORD 22        // end record with its signature, without comment
#define UNZIP_TOTAL_UNKNOWN 0x7FFF // total entries before a spanned set is counted
// A disk prompt answered OK is repeated at most this often for one disk:
// a caller's display that always answers OK must not keep a command alive.
#define UNZIP_MAX_DISK_PROMPTS 50

// Layout levels of the current command (from the record's tag).
#define UNZIP_LEVEL_100 100
#define UNZIP_LEVEL_110 200
#define UNZIP_LEVEL_142 300

// Memory modes of the current command.
#define UNZIP_MEM_NONE 0
#define UNZIP_MEM_FILETOMEM 1      // caller's block (codes 9 and 11)
#define UNZIP_MEM_CALLBACK 2       // code 11 without a block: the callback form of 9
#define UNZIP_MEM_MEMTOMEM 3       // code 10

// End record as read after its signature.
typedef struct UnzipEndRecord {
    int32_t thisDisk;       // -1 when unknown (a middle disk was inserted)
    int32_t storedDisk;     // this disk number as the record states it
    int32_t startDisk;      // disk on which the central directory starts
    int32_t entriesHere;    // entries on this disk
    int32_t totalEntries;   // UNZIP_TOTAL_UNKNOWN until a spanned set is counted
    uint32_t dirSize;
    uint32_t dirOffset;
    uint16_t commentLength;
} UnzipEndRecord;

// Central directory entry: the 46-byte fixed header, decoded.
typedef struct UnzipEntry {
    uint16_t versionMade;
    uint16_t versionNeeded;
    uint16_t flags;         // bit 0 encrypted, bit 3 sizes and CRC follow the data
    uint16_t method;
    uint16_t time;          // DOS time
    uint16_t date;          // DOS date
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t size;
    uint16_t nameLength;
    uint16_t extraLength;
    uint16_t commentLength;
    uint16_t diskStart;     // disk holding the local header
    uint16_t internalAttr;
    uint32_t externalAttr;  // bit 3 volume label, bit 4 folder (DOS attributes)
    uint32_t localOffset;   // offset of the local header on its disk
} UnzipEntry;

// The archive last opened by the thread, its directory and the entry walk.
typedef struct UnzipArchive {
    char path[UNZIP_TEXT_MAX];        // full path, quotes removed
    UnzipOsFile *handle;              // NULL when closed
    UnzipFileInfo info;               // of `path`, taken by UnzipPrepareArchive
    char loadedPath[UNZIP_TEXT_MAX];  // the archive whose end record is held
    UnzipFileInfo loadedInfo;
    UnzipEndRecord end;
    int64_t endOffset;                // offset of the end record's signature, -1 unknown
    int loaded;                       // end record read for loadedPath
    int multiVolume;
    int curDisk;                      // disk now in the drive (0-based)

    // Item list: every entry's 46-byte header, name, extra field and comment
    // back to back; offsets[n] is where entry n starts, offsets[held] the
    // used size.
    uint8_t *items;
    size_t itemsUsed;
    size_t itemsCap;
    uint32_t *offsets;
    uint32_t held;                    // entries in the item list
    uint32_t offsetsCap;              // slots allocated in offsets
    int dirLoaded;                    // the whole directory is held

    // Entry walk.
    int64_t cursor;                   // index of the next entry
    int64_t current;                  // index of the current entry, -1 none
    UnzipEntry entry;                 // the current entry
    char name[UNZIP_TEXT_MAX];        // its name, OEM to ANSI, cut for display
    int nameTooLong;                  // its stored name does not fit `name`
    uint32_t memberIndex;             // running index of next member information
} UnzipArchive;

// Per-item buffers and flags shared by extraction and progress.
typedef struct UnzipItemIo {
    uint8_t *inBuf;                   // UNZIP_INBUF_ALLOC bytes, from UnzipPrepareArchive
    uint8_t *outBuf;                  // UNZIP_OUTBUF_ALLOC bytes, from UnzipPrepareArchive
    uint32_t itemSize;                // uncompressed size of the item in hand
    char itemText[UNZIP_TEXT_MAX];    // "Extracting: %s" and the like, for progress
    int abort;                        // user or caller cancelled
    int overrun;                      // more output than the item holds
    // Extraction's own per-item state (decompression windows, keys, output
    // handle, ...). Freed with itemStateFree when the context goes.
    void *itemState;
    void (*itemStateFree)(void *itemState);
} UnzipItemIo;

// Message, progress and log state.
typedef struct UnzipMessages {
    char slots[3][UNZIP_TEXT_MAX];    // looked-up texts (UnzipMessageText)
    char caption[UNZIP_TEXT_MAX];     // display pair handed to lpMessageDisplay
    char text[UNZIP_TEXT_MAX];
    int32_t progressPercent;          // progress block sent to the progress program
    char progressText[UNZIP_PROGRESS_TEXT];
    void *progressWindow;             // the progress program's window, NULL none
    void *progressProcess;
    int progressInUse;
    int progressClose;                // its "/c" choice
    UnzipOsFile *activityLog;         // \TUNZLOG.TXT while a session runs
} UnzipMessages;

typedef struct UnzipContext {
    int busy;                         // a command of this thread is running
    int level;                        // UNZIP_LEVEL_* of the current command
    UNZIPCMDSTRUCT work;              // the current command as a 142 record
    void *callerZInfo;                // caller's item record (168 or 310 bytes)
    UNZIPZINFO zInfo;                 // converted item record for older callers
    uint32_t diagnostic;              // record word 84: diagnostic log on
    uint32_t textMode;                // 0x4000 or 0x8000, set by extraction commands
    uint16_t subOptions;              // the copied UNZIP_OPT_* bits
    int overwriteAll;
    int memMode;                      // UNZIP_MEM_*
    int singleMember;                 // the command addresses one member
    uint8_t *memBlock;
    int32_t memSize;
    int32_t memStart;
    int extractLoop;                  // the dispatcher's extraction loop is running
    int32_t lastIndex;                // member index of the last item, -1 none
    char title[UNZIP_TITLE_MAX];      // progress title
    char cmdPath[UNZIP_TEXT_MAX];     // this command's archive, full path

    UnzipArchive arc;
    UnzipItemIo io;
    UnzipMessages msg;
} UnzipContext;

// The calling thread's context, or NULL when it has none.
UnzipContext *UnzipContextGet(void);

// Sets a fresh context to its starting state: title "Extract Progress",
// the index word -1, everything else 0 or none.
void UnzipContextInit(UnzipContext *ctx);

// The module instance given to UnzipProcessAttach.
void *UnzipModuleInstance(void);

// The work of the extraction commands (codes 8 to 11) once the command entry
// has checked the record: provided by the extraction side. Answers an
// engine code; results go to the working record.
int UnzipRunExtraction(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd);

// Releases what a context holds (directory, buffers, open files, logs,
// extraction's item state); the context itself stays.
void UnzipContextCleanup(UnzipContext *ctx);

#endif
