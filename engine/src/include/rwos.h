// OS interfaces of the engine: the file, string and memory function tables
// kept in the engine instance, and small OS helpers. The engine reaches the
// runtime library only through these tables.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "rwtypes.h"

// Files are opaque handles of the installed file functions (the runtime
// library's buffered files by default). Each slot behaves like the runtime
// function of the same name.
typedef struct RwOsFileInterface {
    RwBool (*rwfexist)(const RwChar *name);                   // TRUE when readable
    void *(*rwfopen)(const RwChar *name, const RwChar *mode);  // handle or null
    int (*rwfclose)(void *file);                               // 0 on success
    size_t (*rwfread)(void *buffer, size_t size, size_t count, void *file);
    size_t (*rwfwrite)(const void *buffer, size_t size, size_t count, void *file);
    RwChar *(*rwfgets)(RwChar *buffer, int size, void *file);  // buffer or null
    int (*rwfputs)(const RwChar *text, void *file);            // negative on error
    int (*rwfeof)(void *file);                                 // non-zero at end
    int (*rwfseek)(void *file, long offset, int origin);       // 0 on success
    int (*rwfflush)(void *file);                               // 0 on success
} RwOsFileInterface;

// String functions; slots without a note behave like the runtime function
// of the same name.
typedef struct RwOsStringInterface {
    int (*rwsprintf)(RwChar *buffer, const RwChar *format, ...);
    int (*rwvsprintf)(RwChar *buffer, const RwChar *format, va_list args);
    RwChar *(*rwstrcpy)(RwChar *dst, const RwChar *src);
    RwChar *(*rwstrncpy)(RwChar *dst, const RwChar *src, size_t count);
    RwChar *(*rwstrcat)(RwChar *dst, const RwChar *src);
    RwChar *(*rwstrncat)(RwChar *dst, const RwChar *src, size_t count);
    RwChar *(*rwstrrchr)(const RwChar *text, int c);  // _rwStrRChr
    RwChar *(*rwstrchr)(const RwChar *text, int c);   // _rwStrChr
    RwChar *(*rwstrstr)(const RwChar *text, const RwChar *part);
    int (*rwstrcmp)(const RwChar *a, const RwChar *b);
    int (*rwstricmp)(const RwChar *a, const RwChar *b);  // _rwStrICmp
    size_t (*rwstrlen)(const RwChar *text);
    RwChar *(*rwstrupr)(RwChar *text);  // _rwStrUpr
    RwChar *(*rwstrlwr)(RwChar *text);  // _rwStrLwr
    RwChar *(*rwstrtok)(RwChar *text, const RwChar *delimiters);
    int (*rwsscanf)(const RwChar *text, const RwChar *format, ...);
} RwOsStringInterface;

// Memory functions; each behaves like the runtime function of its name.
typedef struct RwOsMemoryInterface {
    void *(*rwmalloc)(size_t size);
    void (*rwfree)(void *memory);
    void *(*rwrealloc)(void *memory, size_t size);
    void *(*rwcalloc)(size_t count, size_t size);
} RwOsMemoryInterface;

// Fills the current instance's string slots (the runtime library and the
// engine's own functions below); returns TRUE. Opened first by engine
// initialisation; the close has nothing to undo.
RwBool _rwStringOpen(void);
void _rwStringClose(void);

// Fills the current instance's file slots with rwfexist and the runtime
// library's buffered file functions; returns TRUE.
RwBool _rwFileSystemOpen(void);
void _rwFileSystemClose(void);

// The current instance's file table (the caller may replace slots), or null
// before engine initialisation.
RwOsFileInterface *RwOsGetFileInterface(void);

// TRUE when `name` can be opened for reading through the file table.
RwBool rwfexist(const RwChar *name);

// Case-insensitive compare folding only 'A'..'Z' (bytes taken as signed, so
// 0x80 and above never fold): the difference of the first differing folded
// characters, 0 when equal or when either text is null.
int _rwStrICmp(const RwChar *a, const RwChar *b);

// Upper-/lower-case `text` in place (ASCII letters only); return `text`
// (null stays null).
RwChar *_rwStrUpr(RwChar *text);
RwChar *_rwStrLwr(RwChar *text);

// First/last position of `c` in `text` (the terminator can be found), or
// null when absent.
RwChar *_rwStrChr(const RwChar *text, int c);
RwChar *_rwStrRChr(const RwChar *text, int c);

// TRUE for a path beginning with a backslash or with a letter and ':'.
RwBool _rwPathIsAbsolute(const RwChar *path);

// The runtime library's date-and-time text of now (ending in a newline)
// copied into `buffer`; null when there is none or it needs `size` - 1
// characters or more.
RwChar *_rwOsGetTimeString(RwChar *buffer, RwInt32 size);

// Sends `text` to the debugger output. Builds without one drop it: it is
// meant for a debugger, and a program's own output stays its own.
void _rwOsDebugOutput(const RwChar *text);

// Reads the 32-bit DWORD `valueName` of the key `keyPath` under
// HKEY_LOCAL_MACHINE (created when missing, read/write access) into
// `value`; FALSE, `value` untouched, when the key or a DWORD value of that
// name is missing (always on builds without a registry).
RwBool _rwOsRegistryReadDword(const RwChar *keyPath, const RwChar *valueName, RwInt32 *value);
