// The resources arena: a size-bounded cache of data the driver derives from
// scene objects, discarding the least recently used entries.
#pragma once

#include "rwlist.h"
#include "rwtypes.h"

#define rwID_RESOURCESMODULE 0x40B

// Arena size when the module opens: 8 MiB.
#define rwRESOURCESDEFAULTARENASIZE (8 << 20)

// The resources module's globals in the engine instance.
typedef struct rwResourcesGlobals {
    RwInt32 maxSize;       // arena size in bytes
    RwInt32 currentSize;   // bytes held by live entries
    RwInt32 reusageSize;   // bytes discarded from the used list since the last purge
    RwLinkList entryLists[2];  // storage of the two lists; their roles swap at a purge
    RwLinkList *agedEntries;   // not used since the last purge, most recent first
    RwLinkList *usedEntries;   // made or used since the last purge, most recent first
} rwResourcesGlobals;

#define rwRESOURCESGLOBALSSIZE ((RwInt32)sizeof(rwResourcesGlobals))

// Engine module open: an empty arena of rwRESOURCESDEFAULTARENASIZE bytes;
// close: returns `instance`. Open returns `instance`, or null when `size` is
// too small for the globals.
void *_rwResourcesOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwResourcesClose(void *instance, RwInt32 offset, RwInt32 size);
