// The resources arena: a size-bounded cache of data that the driver derives
// from scene objects. Each entry belongs to one owner and is reached through
// one pointer in that owner; when the arena is full the least recently used
// entries are discarded and their owners' pointers cleared, so an owner
// rebuilds its data the next time it draws.
#pragma once

#include "rwlist.h"
#include "rwtypes.h"

#define rwID_RESOURCESMODULE 0x40B

typedef struct RwResEntry RwResEntry;

// Called with an entry just before it is freed.
typedef void (*RwResEntryDestroyNotify)(RwResEntry *entry);

// Header of one allocation; the entry's `size` bytes of data follow it
// directly (rwResEntryGetData).
struct RwResEntry {
    RwLLLink link;                        // place in the aged or used list
    RwInt32 size;                         // bytes of data after the header
    void *owner;                          // kept for the owner and the driver
    RwResEntry **ownerRef;                // owner's pointer to this entry
    RwResEntryDestroyNotify destroyNotify;  // may be null
};

// The data of `entry`.
inline void *rwResEntryGetData(RwResEntry *entry) { return entry + 1; }

// The arena's size when the module opens: 8 MiB.
#define rwRESOURCESDEFAULTARENASIZE (8 << 20)

// The resources module's globals in the engine instance.
typedef struct rwResourcesGlobals {
    RwInt32 maxSize;      // arena size in bytes
    RwInt32 currentSize;  // data bytes of all live entries
    RwInt32 reusageSize;  // bytes discarded from the used list since the last purge
    RwLinkList entryLists[2];  // storage of the two lists; their roles swap at a purge
    RwLinkList *agedEntries;   // not used since the last purge, least recent at the tail
    RwLinkList *usedEntries;   // made or used since the last purge, most recent first
} rwResourcesGlobals;

static_assert(!rwPOINTER32 || sizeof(rwResourcesGlobals) == 36, "resources globals are 36 bytes");

#define rwRESOURCESGLOBALSSIZE ((RwInt32)sizeof(rwResourcesGlobals))

// ---- Module ---------------------------------------------------------------

// Engine module open (id 0x40B): 8 MiB arena, no entries. Returns
// `instance`; null when `size` is too small for the globals.
void *_rwResourcesOpen(void *instance, RwInt32 offset, RwInt32 size);

// Engine module close: empties the arena (owners' pointers cleared,
// callbacks run); returns `instance`.
void *_rwResourcesClose(void *instance, RwInt32 offset, RwInt32 size);

// ---- Arena ------------------------------------------------------------------
// Every operation below fails with E_RW_PLUGINNOTINIT while the module is
// not open.

// New entry of `size` data bytes for `owner`, stored through `ownerRef` and
// returned. To make room it discards the least recently used entries,
// oldest first, then the current frame's own (counted in the arena usage);
// a failed memory allocation (E_RW_NOMEM) is treated like a full arena.
// Null with E_RW_NULLP for a null owner or ownerRef, E_RW_BADPARAM for a
// negative size, or E_RW_INSUFFICIENTRESOURCES (the arena then empty and
// *ownerRef null) when nothing more can be discarded.
RwResEntry *RwResourcesAllocateResEntry(void *owner, RwResEntry **ownerRef, RwInt32 size,
                                        RwResEntryDestroyNotify destroyNotify);

// Marks `entry` used in the current frame; returns it, null with E_RW_NULLP.
RwResEntry *RwResourcesUseResEntry(RwResEntry *entry);

// Runs the entry's destroy callback, clears its owner's pointer and frees
// it. TRUE; FALSE with E_RW_NULLP.
RwBool RwResourcesFreeResEntry(RwResEntry *entry);

// Frame boundary: the current frame's entries join the front of the aged
// list and the usage count starts again at 0.
void rwResourcesPurge(void);

// Sets the arena size (bytes, > 0), discarding least recently used entries
// at once while the arena holds more. FALSE with E_RW_BADPARAM
// ("Negative resource arena size requested") for 0 or below.
RwBool RwResourcesSetArenaSize(RwInt32 size);

// The arena size; 0 on failure.
RwInt32 RwResourcesGetArenaSize(void);

// Bytes the current frame has needed so far: its live entries plus those
// it made or used and saw discarded again. 0 on failure.
RwInt32 RwResourcesGetArenaUsage(void);

// Frees every entry (owners' pointers cleared, callbacks run). TRUE.
RwBool RwResourcesEmptyArena(void);
