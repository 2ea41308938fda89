// The resources arena: entries on two lists, the ones made or used since
// the last purge and the older ones, discarded from the tail of the older
// list first.
#include "rwresources.h"

#include "rwmodcheck.h"
#include "rwengine.h"
#include "rwerror.h"
#include "rwmem.h"

namespace {

// Locates this module's block in the engine's globals and counts open instances; the public calls
// refuse to work while the count is zero.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} resourcesModule;

rwResourcesGlobals *resourcesGlobals(void) {
    return RWENGINEGLOBALS(rwResourcesGlobals, resourcesModule.globalsOffset);
}

#define RWRESOURCESCHECKOPEN(failure) \
    RWCHECKOPEN(resourcesModule.numInstances, rwID_COREPLUGIN, failure)

// Steps back from the embedded link to the entry containing it. It must not be given a list's own
// terminator link, which has no entry around it.
RwResEntry *entryOfLink(RwLLLink *link) { return rwLLLinkGetData(link, RwResEntry, link); }

// The least recently used entry of `list`, or null when it is empty.
RwResEntry *listTail(RwLinkList *list) {
    return rwLinkListEmpty(list) ? nullptr : entryOfLink(list->link.prev);
}

// The one place where an entry dies. The notification comes first, while the entry is still linked
// and its owner's reference still set, so the callback sees it intact. The reference is then
// cleared, so the owner finds null instead of a dangling pointer.
void freeEntry(rwResourcesGlobals *globals, RwResEntry *entry) {
    if (entry->destroyNotify != nullptr) {
        entry->destroyNotify(entry);
    }
    rwLLLinkRemove(&entry->link);
    if (entry->ownerRef != nullptr) {
        *entry->ownerRef = nullptr;
    }
    globals->currentSize -= entry->size;
    RwFree(entry);
}

// Fetches the head afresh on each pass because freeEntry has just released the previous one; a
// saved next pointer could go stale if a callback frees other entries.
void freeAllOf(rwResourcesGlobals *globals, RwLinkList *list) {
    while (!rwLinkListEmpty(list)) {
        freeEntry(globals, entryOfLink(rwLinkListGetFirstLLLink(list)));
    }
}

}  // namespace

void *_rwResourcesOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rwRESOURCESGLOBALSSIZE) {
        return nullptr;
    }
    resourcesModule.globalsOffset = offset;
    rwResourcesGlobals *globals = RWENGINEGLOBALS(rwResourcesGlobals, offset);
    globals->maxSize = rwRESOURCESDEFAULTARENASIZE;
    globals->currentSize = 0;
    globals->reusageSize = 0;
    rwLinkListInitialize(&globals->entryLists[0]);
    rwLinkListInitialize(&globals->entryLists[1]);
    // The two lists are reached through these pointers because rwResourcesPurge swaps their roles;
    // code must not assume which array element is the used one.
    globals->agedEntries = &globals->entryLists[0];
    globals->usedEntries = &globals->entryLists[1];
    resourcesModule.numInstances++;
    return instance;
}

void *_rwResourcesClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    // Must come before the count drops, since RwResourcesEmptyArena does nothing but fail once the
    // module counts as closed.
    RwResourcesEmptyArena();
    resourcesModule.numInstances--;
    return instance;
}

// Makes an entry with size bytes of data behind its header and stores it in *ownerRef. The
// location must stay valid as long as the entry lives, because freeEntry writes null through it
// when the entry is discarded.
RwResEntry *RwResourcesAllocateResEntry(void *owner, RwResEntry **ownerRef, RwInt32 size,
                                        RwResEntryDestroyNotify destroyNotify) {
    RWAPIFUNCTION();
    RWRESOURCESCHECKOPEN(nullptr);
    if (owner == nullptr || ownerRef == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    if (size < 0) {
        // A negative size would shrink the accounting and the allocation.
        RWERROR(E_RW_BADPARAM, "Invalid data block size specified");
        return nullptr;
    }
    rwResourcesGlobals *globals = resourcesGlobals();
    // Header and data share one allocation, but only size is charged to the arena; the header is
    // not counted.
    const size_t bytes = sizeof(RwResEntry) + (size_t)size;
    // Each round either succeeds, frees one entry or finds both lists empty and gives up, so the
    // loop ends. A request larger than maxSize therefore discards every entry before it fails.
    for (;;) {
        // The sum is taken in 64 bits because two large 32-bit sizes could overflow. Filling the
        // arena exactly is allowed.
        if ((RwInt64)globals->currentSize + size <= globals->maxSize) {
            RwResEntry *entry = static_cast<RwResEntry *>(RwMalloc(bytes));
            if (entry != nullptr) {
                rwLinkListAddLLLink(globals->usedEntries, &entry->link);
                entry->size = size;
                entry->owner = owner;
                entry->ownerRef = ownerRef;
                entry->destroyNotify = destroyNotify;
                globals->currentSize += size;
                *ownerRef = entry;
                return entry;
            }
            RWERROR(E_RW_NOMEM, (RwInt32)bytes);
        }
        RwResEntry *victim = listTail(globals->agedEntries);
        if (victim == nullptr) {
            victim = listTail(globals->usedEntries);
            if (victim == nullptr) {
                *ownerRef = nullptr;
                RWERROR(E_RW_INSUFFICIENTRESOURCES, size);
                return nullptr;
            }
            // Entries evicted from the used list were needed since the last purge, so their bytes
            // are remembered for RwResourcesGetArenaUsage. Aged victims are not counted.
            globals->reusageSize += victim->size;
        }
        freeEntry(globals, victim);
    }
}

// Moves an entry to the used list, whichever list held it, so that it is evicted later than the
// aged ones and survives the next purge as a recent entry.
RwResEntry *RwResourcesUseResEntry(RwResEntry *entry) {
    RWAPIFUNCTION();
    RWRESOURCESCHECKOPEN(nullptr);
    if (entry == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    rwLLLinkRemove(&entry->link);
    rwLinkListAddLLLink(resourcesGlobals()->usedEntries, &entry->link);
    return entry;
}

RwBool RwResourcesFreeResEntry(RwResEntry *entry) {
    RWAPIFUNCTION();
    RWRESOURCESCHECKOPEN(FALSE);
    if (entry == nullptr) {
        RWERROR(E_RW_NULLP);
        return FALSE;
    }
    freeEntry(resourcesGlobals(), entry);
    return TRUE;
}

// Starts a new period: everything present becomes aged and the used list becomes empty. No entry
// is freed, and the entries just used stay ahead of the older ones, so the oldest are still
// evicted first.
void rwResourcesPurge(void) {
    if (resourcesModule.numInstances == 0) {
        return;
    }
    rwResourcesGlobals *globals = resourcesGlobals();
    RwLinkList *used = globals->usedEntries;
    RwLinkList *aged = globals->agedEntries;
    if (!rwLinkListEmpty(aged)) {
        // Splice the whole aged list, in order, behind the used list's tail.
        RwLLLink *first = aged->link.next;
        RwLLLink *last = aged->link.prev;
        // If the used list is empty, tail is its own terminator, and the same four assignments
        // still form a correct ring.
        RwLLLink *tail = used->link.prev;
        tail->next = first;
        first->prev = tail;
        last->next = &used->link;
        used->link.prev = last;
        rwLinkListInitialize(aged);
    }
    // The joined list takes over the aged role and the emptied one becomes the used list, so no
    // entry has to be moved singly.
    globals->agedEntries = used;
    globals->usedEntries = aged;
    globals->reusageSize = 0;
}

// Changes the limit and evicts at once until the contents fit, aged entries first. Zero is refused
// as well as negative sizes.
RwBool RwResourcesSetArenaSize(RwInt32 size) {
    RWAPIFUNCTION();
    RWRESOURCESCHECKOPEN(FALSE);
    if (size <= 0) {
        RWERROR(E_RW_BADPARAM, "Negative resource arena size requested");
        return FALSE;
    }
    rwResourcesGlobals *globals = resourcesGlobals();
    globals->maxSize = size;
    while (globals->maxSize < globals->currentSize) {
        RwResEntry *victim = listTail(globals->agedEntries);
        if (victim == nullptr) {
            victim = listTail(globals->usedEntries);
        }
        if (victim == nullptr) {
            break;
        }
        freeEntry(globals, victim);
    }
    return TRUE;
}

RwInt32 RwResourcesGetArenaSize(void) {
    RWAPIFUNCTION();
    RWRESOURCESCHECKOPEN(0);
    return resourcesGlobals()->maxSize;
}

// Reports the demand since the last purge, not the memory held now: used entries plus those
// evicted from the used list to make room. With 300 bytes in use and 200 evicted it returns 500,
// which may exceed the arena size.
RwInt32 RwResourcesGetArenaUsage(void) {
    RWAPIFUNCTION();
    RWRESOURCESCHECKOPEN(0);
    rwResourcesGlobals *globals = resourcesGlobals();
    RwInt64 usage = globals->reusageSize;
    RwLinkList *used = globals->usedEntries;
    for (RwLLLink *link = rwLinkListGetFirstLLLink(used); link != rwLinkListGetTerminator(used);
         link = link->next) {
        usage += entryOfLink(link)->size;
    }
    // Evicted bytes can push the total past 32 bits, so it is capped rather than wrapped to a
    // negative number.
    return usage > INT32_MAX ? INT32_MAX : (RwInt32)usage;
}

// Frees the entries on both lists, notifying their owners, and leaves the size limit as it was.
RwBool RwResourcesEmptyArena(void) {
    RWAPIFUNCTION();
    RWRESOURCESCHECKOPEN(FALSE);
    rwResourcesGlobals *globals = resourcesGlobals();
    freeAllOf(globals, globals->agedEntries);
    freeAllOf(globals, globals->usedEntries);
    globals->reusageSize = 0;
    return TRUE;
}
