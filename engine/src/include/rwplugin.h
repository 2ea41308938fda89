// Plugin registries: every extensible object kind lets plugins append their
// own block to each object. A registry assigns each block an offset and
// calls the plugin's constructor, destructor and copy callbacks for every
// object of its kind.
//
// Object layout: the object's own fields (`baseSize` bytes), then for each
// plugin in registration order a guard slot, the plugin's block and a guard
// slot. Blocks and guard slots are rwALIGNUNIT-aligned (4 bytes on 32-bit
// targets, 8 on 64-bit ones); each guard slot holds 0x12345678 in its last
// (leading guard) or first (trailing guard) 32-bit word.
#pragma once

#include "rwtypes.h"

typedef struct RwStream RwStream;

// Constructor and destructor: (object, offset, size) -> object; a
// constructor returns null on failure, a destructor's result is unused.
typedef void *(*RwPluginConstructorFn)(void *object, RwInt32 offset, RwInt32 size);
typedef void *(*RwPluginDestructorFn)(void *object, RwInt32 offset, RwInt32 size);
// Copy: (destination, source, offset, size) -> destination; result unused.
typedef void *(*RwPluginCopyFn)(void *dst, const void *src, RwInt32 offset, RwInt32 size);

// Stream callbacks of a plugin's data chunk.
typedef RwStream *(*RwPluginStreamReadFn)(RwStream *stream, RwInt32 length, void *object,
                                          RwInt32 offset, RwInt32 size);
typedef RwStream *(*RwPluginStreamWriteFn)(RwStream *stream, RwInt32 length, const void *object,
                                           RwInt32 offset, RwInt32 size);
typedef RwInt32 (*RwPluginStreamGetSizeFn)(const void *object, RwInt32 offset, RwInt32 size);

typedef struct RwPluginRegistry RwPluginRegistry;

typedef struct RwPluginRegistryEntry {
    RwInt32 offset;    // byte offset of the plugin's block in each object
    RwInt32 size;      // block size as registered
    RwInt32 pluginID;
    RwPluginStreamReadFn readCB;  // null until set
    RwPluginStreamWriteFn writeCB;
    RwPluginStreamGetSizeFn getSizeCB;
    RwPluginConstructorFn constructCB;
    RwPluginDestructorFn destructCB;
    RwPluginCopyFn copyCB;
    RwInt32 reserved;  // always 0
    struct RwPluginRegistryEntry *next;  // registration order
    struct RwPluginRegistryEntry *prev;
    RwPluginRegistry *registry;  // owner
} RwPluginRegistryEntry;

static_assert(!rwPOINTER32 || sizeof(RwPluginRegistryEntry) == 52,
              "registry entry is 13 words on 32-bit targets");

// One per object kind, a static record owned by the kind's module; start it
// as {baseSize, baseSize, maxSize, NULL, NULL} (rwPLUGINREGISTRYINIT).
struct RwPluginRegistry {
    RwInt32 totalSize;  // one object including every plugin block
    RwInt32 baseSize;   // the object's own fields
    RwInt32 maxSize;    // upper bound of totalSize; 0: none
    RwPluginRegistryEntry *firstEntry;
    RwPluginRegistryEntry *lastEntry;
};

#define rwPLUGINREGISTRYINIT(baseSize, maxSize) {(baseSize), (baseSize), (maxSize), nullptr, nullptr}

#define rwPLUGINGUARD 0x12345678u

// Creates the free list of registry entries; FALSE when that fails.
// Opened by engine initialisation.
RwBool _rwPluginRegistryOpen(void);

// Releases every entry of every registry (each registry that still had
// entries goes back to its base size) and destroys the free list. TRUE.
RwBool _rwPluginRegistryClose(void);

// Registers a plugin block of `size` bytes under `pluginID`; null callbacks
// become do-nothing defaults. Returns the block's offset; the existing offset
// when `pluginID` is already registered (nothing else changes); -1 when the
// registry module is not open, `size` is negative, the new size would pass
// `maxSize`, no entry can be allocated (E_RW_NOMEM) or an engine instance is
// open (E_RW_PLUGININIT).
RwInt32 rwPluginRegistryAddPlugin(RwPluginRegistry *registry, RwInt32 size, RwInt32 pluginID,
                                  RwPluginConstructorFn constructCB,
                                  RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);

// Offset of `pluginID`'s block, or -1 when not registered.
RwInt32 rwPluginRegistryGetPluginOffset(const RwPluginRegistry *registry, RwInt32 pluginID);

// Writes the guard words and runs the constructors in registration order.
// When one fails the earlier plugins' destructors run, nearest first, and
// null is returned. Returns `object`.
void *rwPluginRegistryInitObject(const RwPluginRegistry *registry, void *object);

// Runs the destructors from the last plugin back to the first; returns the
// registry.
const RwPluginRegistry *rwPluginRegistryDeInitObject(const RwPluginRegistry *registry,
                                                     void *object);

// Runs the copy callbacks in registration order (the object's own fields are
// not copied); returns the registry.
const RwPluginRegistry *rwPluginRegistryCopyObject(const RwPluginRegistry *registry, void *dst,
                                                   const void *src);

// TRUE when every guard word of `object` holds 0x12345678.
RwBool rwPluginRegistryValidateObject(const RwPluginRegistry *registry, const void *object);

// The defaults for null callbacks: do nothing, return the first argument.
void *_rwPluginDefaultConstructor(void *object, RwInt32 offset, RwInt32 size);
void *_rwPluginDefaultDestructor(void *object, RwInt32 offset, RwInt32 size);
void *_rwPluginDefaultCopy(void *dst, const void *src, RwInt32 offset, RwInt32 size);
