// Basic types of the graphics engine: fixed-width integers, reals, booleans,
// the library version and the alignment unit of engine records.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int8_t RwInt8;
typedef uint8_t RwUInt8;
typedef int16_t RwInt16;
typedef uint16_t RwUInt16;
typedef int32_t RwInt32;
typedef uint32_t RwUInt32;
typedef int64_t RwInt64;
typedef uint64_t RwUInt64;
typedef float RwReal;
typedef char RwChar;
typedef RwInt32 RwBool;

// The Win32 headers define the same values; keep theirs when they came first.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Version of the engine and of every chunk it writes; readers accept the
// range base..current.
#define rwLIBRARYBASEVERSION 0x301
#define rwLIBRARYCURRENTVERSION 0x301
#define rwENGINEVERSION 0x301

// Plugin id under which the core modules that are not engine modules of
// their own (memory, free lists, plugin registry, OS interfaces, lists)
// record their errors.
#define rwID_COREPLUGIN 0x01

// Alignment unit of plugin blocks, their guard words and free-list entries:
// one 32-bit word on 32-bit targets, and 8 bytes where pointers are 8 bytes
// wide so that pointers stored in those blocks stay aligned.
#define rwALIGNUNIT ((RwInt32)(sizeof(void *) > 4 ? 8 : 4))

// Rounds a byte count up to a multiple of rwALIGNUNIT.
inline RwInt32 rwAlignUp(RwInt32 bytes) {
    return (bytes + rwALIGNUNIT - 1) & ~(rwALIGNUNIT - 1);
}

// True when the build targets 32-bit pointers; records whose 32-bit sizes
// are fixed by the engine's published layout are checked only there.
#define rwPOINTER32 (sizeof(void *) == 4)

// Source file name for debug messages, without the build machine's folders.
#ifdef __FILE_NAME__
#define RWFILENAME __FILE_NAME__
#else
#define RWFILENAME __FILE__
#endif
