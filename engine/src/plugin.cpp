// Plugin registries: offsets of plugin blocks inside extensible objects and
// the callbacks run over them.
#include <cstring>

#include "rwengine.h"
#include "rwerror.h"
#include "rwmem.h"
#include "rwplugin.h"

namespace {

// Entries of every registry come from this free list, 20 a block.
RwFreeList *toolkitRegEntries = nullptr;

// Takes a byte offset and drops const, so that the validator can read guards and the initialiser
// write them through one helper.
inline RwUInt32 *wordAt(const void *object, RwInt32 offset) {
    return (RwUInt32 *)(static_cast<void *>((RwUInt8 *)object + offset));
}

// The guard is one 32-bit word, hence 4 bytes, ending exactly where the plugin's own data starts.
inline RwInt32 leadingGuardOffset(const RwPluginRegistryEntry *entry) { return entry->offset - 4; }

// The size is rounded up first, so the guard follows the padding and not the last data byte.
inline RwInt32 trailingGuardOffset(const RwPluginRegistryEntry *entry) {
    return entry->offset + rwAlignUp(entry->size);
}

// Only reports: the calling operation carries on with the object whether or not its guards are
// intact.
void validateOrReport(const RwPluginRegistry *registry, const void *object, const RwChar *file,
                      RwInt32 line, const RwChar *function, const RwChar *text) {
    if (!rwPluginRegistryValidateObject(registry, object)) {
        _rwDebugMessage(rwDEBUGMESSAGE, file, line, function, text);
    }
}

#define VALIDATE(registry, object, text) \
    validateOrReport((registry), (object), RWFILENAME, __LINE__, __func__, (text))

// The first entry met of a registry resets that registry to its bare base size; its later entries
// find firstEntry null and are merely freed. No next or prev link is followed, so the order of the
// visits does not matter.
void releaseEntry(void *memory, void * /*data*/) {
    RwPluginRegistryEntry *entry = (RwPluginRegistryEntry *)memory;
    RwPluginRegistry *registry = entry->registry;
    if (registry != nullptr && registry->firstEntry != nullptr) {
        registry->totalSize = registry->baseSize;
        registry->firstEntry = nullptr;
        registry->lastEntry = nullptr;
    }
    RwFreeListFree(toolkitRegEntries, entry);
}

}  // namespace

// The default must return non-null, because rwPluginRegistryInitObject takes null as a failed
// construction.
void *_rwPluginDefaultConstructor(void *object, RwInt32, RwInt32) { return object; }
void *_rwPluginDefaultDestructor(void *object, RwInt32, RwInt32) { return object; }
void *_rwPluginDefaultCopy(void *dst, const void *, RwInt32, RwInt32) { return dst; }

RwBool _rwPluginRegistryOpen(void) {
    toolkitRegEntries = RwFreeListCreate((RwInt32)sizeof(RwPluginRegistryEntry), 20);
    return toolkitRegEntries != nullptr ? TRUE : FALSE;
}

RwBool _rwPluginRegistryClose(void) {
    if (toolkitRegEntries == nullptr) return TRUE;
    // Registries outlive their entries, so they are emptied before the list goes; otherwise
    // firstEntry and lastEntry would point into released memory.
    RwFreeListForAllUsed(toolkitRegEntries, releaseEntry, nullptr);
    RwFreeListDestroy(toolkitRegEntries);
    toolkitRegEntries = nullptr;
    return TRUE;
}

// Appends a plugin block to the registry's layout and returns its byte offset inside the object,
// or -1 when it is refused. Refusals come before any change to the registry, so a failed call
// leaves the layout intact.
RwInt32 rwPluginRegistryAddPlugin(RwPluginRegistry *registry, RwInt32 size, RwInt32 pluginID,
                                  RwPluginConstructorFn constructCB,
                                  RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    if (toolkitRegEntries == nullptr || registry == nullptr || size < 0) return -1;
    // The layout is frozen once an engine instance exists: objects already allocated would have no
    // room for another block.
    if (rwGetNumEngineInstances() != 0) {
        RWERROR(E_RW_PLUGININIT);
        return -1;
    }
    RwInt32 existing = rwPluginRegistryGetPluginOffset(registry, pluginID);
    // Registering an ID again returns the first offset; the new size and callbacks are ignored.
    if (existing >= 0) return existing;

    // Each block is laid out as guard unit, rounded data, guard unit. With a 4-byte unit, a total
    // of 20 and a size of 5 give offset 24 and a new total of 36: guard at 20, data and padding at
    // 24 to 31, guard at 32. The sums are 64-bit so that a huge size cannot wrap before the limit
    // checks.
    RwInt64 offset = (RwInt64)rwAlignUp(registry->totalSize) + rwALIGNUNIT;
    RwInt64 newTotal = offset + (((RwInt64)size + rwALIGNUNIT - 1) & ~(RwInt64)(rwALIGNUNIT - 1)) +
                       rwALIGNUNIT;
    if (newTotal > INT32_MAX) return -1;
    // A maxSize of zero means the registry has no limit of its own.
    if (registry->maxSize != 0 && newTotal > registry->maxSize) return -1;

    RwPluginRegistryEntry *entry = (RwPluginRegistryEntry *)RwFreeListAlloc(toolkitRegEntries);
    if (entry == nullptr) return -1;
    entry->offset = (RwInt32)offset;
    entry->size = size;
    entry->pluginID = pluginID;
    // The stream callbacks stay empty until rwPluginRegistryAddPluginStream finds this entry by
    // its ID.
    entry->readCB = nullptr;
    entry->writeCB = nullptr;
    entry->getSizeCB = nullptr;
    // Null callbacks are replaced here, so the loops over objects can call them untested.
    entry->constructCB = constructCB != nullptr ? constructCB : _rwPluginDefaultConstructor;
    entry->destructCB = destructCB != nullptr ? destructCB : _rwPluginDefaultDestructor;
    entry->copyCB = copyCB != nullptr ? copyCB : _rwPluginDefaultCopy;
    entry->reserved = 0;
    entry->next = nullptr;
    // Entries join at the tail, which makes registration order the order of construction and
    // copying, and prev the way back for destruction.
    entry->prev = registry->lastEntry;
    entry->registry = registry;
    if (registry->lastEntry != nullptr) {
        registry->lastEntry->next = entry;
    } else {
        registry->firstEntry = entry;
    }
    registry->lastEntry = entry;
    registry->totalSize = (RwInt32)newTotal;
    return entry->offset;
}

RwInt32 rwPluginRegistryGetPluginOffset(const RwPluginRegistry *registry, RwInt32 pluginID) {
    if (registry == nullptr) return -1;
    for (const RwPluginRegistryEntry *e = registry->firstEntry; e != nullptr; e = e->next) {
        if (e->pluginID == pluginID) return e->offset;
    }
    return -1;
}

// The object must span the registry's totalSize bytes, since guards are written up to its end.
// Returns null if a constructor fails.
void *rwPluginRegistryInitObject(const RwPluginRegistry *registry, void *object) {
    for (const RwPluginRegistryEntry *e = registry->firstEntry; e != nullptr; e = e->next) {
        *wordAt(object, leadingGuardOffset(e)) = rwPLUGINGUARD;
        *wordAt(object, trailingGuardOffset(e)) = rwPLUGINGUARD;
    }
    // Construction starts only when all guards are in place; setting them block by block would
    // wipe out traces of a constructor that overran into the next block.
    for (const RwPluginRegistryEntry *e = registry->firstEntry; e != nullptr; e = e->next) {
        if (e->constructCB(object, e->offset, e->size) == nullptr) {
            // Undoes only what succeeded, newest first: if the third of three plugins fails, the
            // second and then the first are destructed, and the third is not.
            for (const RwPluginRegistryEntry *u = e->prev; u != nullptr; u = u->prev) {
                u->destructCB(object, u->offset, u->size);
            }
            return nullptr;
        }
    }
    VALIDATE(registry, object, "Object plugin memory has become corrupt during construction");
    return object;
}

const RwPluginRegistry *rwPluginRegistryDeInitObject(const RwPluginRegistry *registry,
                                                     void *object) {
    VALIDATE(registry, object, "Object plugin memory is corrupt at destruction");
    // Runs backwards, so a plugin can still rely on those registered before it while it is being
    // destructed.
    for (const RwPluginRegistryEntry *e = registry->lastEntry; e != nullptr; e = e->prev) {
        e->destructCB(object, e->offset, e->size);
    }
    return registry;
}

// Both objects must already be constructed, as the guards of each are checked before and after.
// The copy callbacks' results are not consulted, so one plugin cannot stop the rest.
const RwPluginRegistry *rwPluginRegistryCopyObject(const RwPluginRegistry *registry, void *dst,
                                                   const void *src) {
    VALIDATE(registry, src, "Source object plugin memory is corrupt at copy");
    VALIDATE(registry, dst, "Destination object plugin memory is corrupt at copy");
    for (const RwPluginRegistryEntry *e = registry->firstEntry; e != nullptr; e = e->next) {
        e->copyCB(dst, src, e->offset, e->size);
    }
    VALIDATE(registry, src, "Source object plugin memory has become corrupt during copy");
    VALIDATE(registry, dst, "Destination object plugin memory has become corrupt during copy");
    return registry;
}

// Notices a write only if it changes a guard word. A plugin of 5 bytes rounded to 8 can spill into
// its 3 padding bytes without being reported.
RwBool rwPluginRegistryValidateObject(const RwPluginRegistry *registry, const void *object) {
    for (const RwPluginRegistryEntry *e = registry->firstEntry; e != nullptr; e = e->next) {
        if (*wordAt(object, leadingGuardOffset(e)) != rwPLUGINGUARD ||
            *wordAt(object, trailingGuardOffset(e)) != rwPLUGINGUARD) {
            return FALSE;
        }
    }
    return TRUE;
}
