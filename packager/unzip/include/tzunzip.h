/*
 * Tarnix UnZIP: the packager's unzip engine.
 *
 * Callers fill one UNZIPCMDSTRUCT and hand it to UnzipCommand, which checks
 * it, runs the requested function and answers one of the UNZIP_ERR_* codes.
 * The engine keeps its working state per calling thread: attach the process
 * once, then each thread, before the first command.
 *
 * The command record never leaves the process, so it is declared with the
 * platform's own pointers. Its first word is a layout tag rather than a byte
 * count: UNZIP_CMD_SIZE (142) for the current record, UNZIP_CMD_SIZE_110 and
 * UNZIP_CMD_SIZE_100 for callers built against the older records, which only
 * own the leading fields (up to wUnzipSubOptions and lpszDecryptCode).
 *
 * The item information records hold no pointers and keep their packed
 * little-endian layouts of 310 (UNZIPZINFO) and 168 (UNZIPZINFO168) bytes.
 */
#ifndef TZUNZIP_H
#define TZUNZIP_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Layout tags of the command record. */
#define UNZIP_CMD_SIZE 142
#define UNZIP_CMD_SIZE_110 110
#define UNZIP_CMD_SIZE_100 100

/* Function codes. */
#define UNZIP_MEMBERCOUNT 1
#define UNZIP_NEXTMEMBERINFO 2
#define UNZIP_MATCHCOUNT 3
#define UNZIP_NEXTMATCHINFO 4
#define UNZIP_COMMENTLENGTH 5
#define UNZIP_COMMENTTEXT 6
#define UNZIP_MEMBERINFOBYINDEX 7
#define UNZIP_EXTRACTFILES 8
#define UNZIP_FILETOMEM 9
#define UNZIP_MEMORYTOMEMORY 10
#define UNZIP_FILETOMEMCALLBACK 11

/* Return codes; UnzipErrorText gives each one's text. */
#define UNZIP_SUCCESS 0
#define UNZIP_ERR_EOF 2          /* unexpected end of zip file, or no more items */
#define UNZIP_ERR_STRUCTURE 3    /* zip file structure invalid */
#define UNZIP_ERR_LOCALMEM 4     /* out of memory (also: no thread context) */
#define UNZIP_ERR_GLOBALMEM 5    /* out of memory */
#define UNZIP_ERR_NOTFOUND 9     /* file not found */
#define UNZIP_ERR_NOFILES 11     /* no files to test, extract, etc. */
#define UNZIP_ERR_INDEX 25       /* index out of bounds */
#define UNZIP_ERR_MULTIDISK 26   /* multi-disk archive, not supported */
#define UNZIP_ERR_CREATE 28      /* error creating output file */
#define UNZIP_ERR_OPEN 29        /* error opening archive */
#define UNZIP_ERR_CRC 39         /* bad CRC */
#define UNZIP_ERR_APPCANCEL 40   /* application cancelled operation */
#define UNZIP_ERR_ENCRYPTED 41   /* file skipped, encrypted */
#define UNZIP_ERR_METHOD 42      /* file skipped, unknown compression method */
#define UNZIP_ERR_KEY 44         /* bad or missing decryption key */
#define UNZIP_ERR_BUSY 45        /* busy, can't re-enter now */
#define UNZIP_ERR_VOLUMEID 46    /* can't extract a volume ID item */
#define UNZIP_ERR_SYNTAX 47      /* command syntax error */
#define UNZIP_ERR_USERCANCEL 48  /* user cancelled this operation */
#define UNZIP_ERR_USERSKIP 49    /* user skipped this operation */
#define UNZIP_ERR_DISKFULL 50    /* disk full */

/* Bits of wUnzipSubOptions. */
#define UNZIP_OPT_REPLACE 0x0001        /* delete an existing target before creating it */
#define UNZIP_OPT_STATUSCANCEL 0x0002   /* a non-zero status or progress reply cancels */
#define UNZIP_OPT_PROGRAM 0x0004        /* show progress in the outside progress program */
#define UNZIP_OPT_PROGRAMCLOSE 0x0008   /* the progress program closes itself when done */
#define UNZIP_OPT_SKIPLONG 0x0010       /* pass over members whose names are not 8.3 */
#define UNZIP_OPT_SHORTNAMES 0x0020     /* hand out long names in their 8.3 form */
#define UNZIP_OPT_REMOVABLE 0x0080      /* treat the archive's drive as removable */
#define UNZIP_OPT_ACTIVITYLOG 0x0100    /* append to \TUNZLOG.TXT in the Windows folder */
#define UNZIP_OPT_NOPUMP 0x4000         /* dispatch no window messages during progress */

/* Button codes of the message display beyond the message box's own. */
#define UNZIP_ANSWER_YESTOALL 100
#define UNZIP_ANSWER_RENAME 101

/*
 * Status callback. `first` is a number or a pointer depending on the record
 * layout and sub-options (see UnzipProgressMajor and UnzipProgressMinor); a
 * non-zero answer cancels where the layout allows it.
 */
typedef int (*UNZIPSTATUSPROC)(intptr_t first, char *text, int percent, void *userData);

/*
 * Message display: type, button style, two numbers, the text and caption
 * buffers (UNZIP_TEXT_MAX bytes each, may be rewritten in place) and the
 * caller's data. Answers a button code; an answer that the style does not
 * offer is not believed and the engine shows its own box.
 */
typedef int (*UNZIPMESSAGEPROC)(int type, int style, int a, int b, char *text, char *caption,
                                void *userData);

/* Rename hook: `path` (UNZIP_TEXT_MAX bytes) holds the proposed target and
 * receives the one to use. */
typedef int (*UNZIPRENAMEPROC)(char *path, void *userData);

/*
 * Memory callback of UNZIP_MEMORYTOMEMORY and of the callback form of
 * UNZIP_FILETOMEM: `request` tells whether the engine asks for input or hands
 * over output; `count` is the buffer's capacity on entry and the bytes moved
 * on return.
 */
typedef int (*UNZIPMEMPROC)(int request, uint8_t *buffer, int32_t *count, void *userData);

/* The record behind lpCallbackStruct: the callback is its second word. */
typedef struct UNZIPCALLBACKSTRUCT {
    uint32_t dwSize;
    UNZIPMEMPROC lpCallback;
    void *lpUserData;
} UNZIPCALLBACKSTRUCT;

/* Command record (native layout; see the note at the top). */
typedef struct UNZIPCMDSTRUCT {
    uint32_t dwSize;            /* layout tag: 142, 110 or 100 */
    int32_t Function;           /* UNZIP_* function code */
    char *lpszZIPFile;          /* archive path (every code but 10) */
    void *zInfo;                /* UNZIPZINFO (142) or UNZIPZINFO168 (100, 110) */
    char *lpszFilespec;         /* member patterns, blank separated, quotes allowed */
    int32_t index;              /* member index, -1 = none */
    char *lpszDestination;      /* destination folder for extraction */
    int32_t freshenFlag;
    int32_t updateFlag;         /* not together with freshenFlag */
    int32_t overWriteFlag;
    int32_t quietFlag;          /* errors are logged, not shown */
    int32_t testFlag;
    int32_t noDirectoryNamesFlag;
    int32_t recurseFlag;
    int32_t noDirectoryItemsFlag;
    UNZIPSTATUSPROC lpMinorStatus;
    void *lpMinorUserData;
    UNZIPSTATUSPROC lpMajorStatus;
    void *lpMajorUserData;
    int32_t returnCount;        /* result count; capacity of lpszReturnString on entry */
    char *lpszReturnString;     /* result text */
    uint32_t dwDiagnostic;      /* non-zero: write \TARNIX.LOG in the Windows folder */
    uint32_t dwTextMode;        /* extraction's line-end conversion switch */
    int32_t decryptFlag;
    char *lpszDecryptCode;      /* at most 65 characters */
    /* end of the 100 layout */
    UNZIPMESSAGEPROC lpMessageDisplay;
    void *lpMessageDisplayData;
    uint16_t wUnzipSubOptions;  /* UNZIP_OPT_* */
    /* end of the 110 layout */
    UNZIPCALLBACKSTRUCT *lpCallbackStruct;
    uint32_t lResv2;
    UNZIPRENAMEPROC lpRenameProc;
    void *lpRenameUserData;
    char *lpszExtProgTitle;     /* default "Extract Progress" */
    uint8_t *lpMemBlock;        /* UNZIP_FILETOMEM target */
    int32_t lMemBlockSize;
    int32_t lStartingOffset;
} UNZIPCMDSTRUCT;

/* How many leading bytes of UNZIPCMDSTRUCT a caller of each layout owns. */
#define UNZIP_CMD_BYTES_100 offsetof(UNZIPCMDSTRUCT, lpMessageDisplay)
#define UNZIP_CMD_BYTES_110 offsetof(UNZIPCMDSTRUCT, lpCallbackStruct)

#define UNZIP_TEXT_MAX 260   /* text buffers: 259 characters and a NUL */
#define UNZIP_KEY_MAX 65     /* longest decryption code */

#if defined(_MSC_VER)
#pragma pack(push, 1)
#define UNZIP_PACKED
#else
#define UNZIP_PACKED __attribute__((packed))
#endif

/* Item information record, 310 bytes. */
typedef struct UNZIP_PACKED UNZIPZINFO {
    uint16_t wIndex;            /* member index */
    uint32_t dwSize;            /* uncompressed size */
    uint32_t dwCompressedSize;
    uint16_t wMethod;
    uint16_t wFlags;            /* general purpose flags */
    uint16_t wHasPath;          /* 1 when the stored name holds a '/' */
    uint32_t dwCrc;
    char szDateTime[18];        /* "MM/DD/YY  hh:mm" */
    char szFileName[260];       /* stored name, or its 8.3 form; cut for display */
    uint32_t dwAttributes;      /* external attributes & 0x7FFF, +0x8000 encrypted, +0x10000 long name */
    uint32_t dwSeconds;
    uint32_t dwReserved;
} UNZIPZINFO;

/* Item information record of the older layouts, 168 bytes. */
typedef struct UNZIP_PACKED UNZIPZINFO168 {
    uint16_t wIndex;
    uint32_t dwSize;
    uint32_t dwCompressedSize;
    uint16_t wMethod;
    uint16_t wHasPath;
    uint32_t dwCrc;
    char szDateTime[18];
    char szFileName[128];
    uint32_t dwAttributes;
} UNZIPZINFO168;

#if defined(_MSC_VER)
#pragma pack(pop)
#endif

#define UNZIP_ATTR_ENCRYPTED 0x8000u
#define UNZIP_ATTR_LONGNAME 0x10000u

/* Once per process: takes the thread-local slot. Answers 1, or 0 when no
 * slot is free; a second call answers 1 and does nothing. */
int UnzipProcessAttach(void *moduleInstance);

/* Gives the calling thread its context. Answers 1, or 0 when the process is
 * not attached or memory or the slot fails. */
int UnzipThreadAttach(void);

/* Releases the calling thread's context and everything it holds. */
void UnzipThreadDetach(void);

/* Releases the thread-local slot. */
void UnzipProcessDetach(void);

/* The command entry: answers UNZIP_SUCCESS or an UNZIP_ERR_* code. Results
 * land in the caller's record (returnCount, zInfo, lpszReturnString). */
int UnzipCommand(UNZIPCMDSTRUCT *cmd);

/* Copies `source` into `target` in the layout that target->dwSize names,
 * converting the item record between its 168- and 310-byte forms when the
 * thread has a context. Answers 0, or UNZIP_ERR_SYNTAX for an unknown tag. */
int UnzipCmdConvert(UNZIPCMDSTRUCT *target, const UNZIPCMDSTRUCT *source);

/* The packager's defaults: tag 142, index -1, no directory names, recurse
 * and no directory items on, every other field 0. */
void PkgUnzipCmdInit(UNZIPCMDSTRUCT *cmd);

/* Text of a return code ("" for codes without one). Static storage. */
const char *UnzipErrorText(int code);

#ifdef __cplusplus
}
#endif

#endif /* TZUNZIP_H */
