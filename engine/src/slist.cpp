// RwSList: a growable array of fixed-size entries.
#include <cstring>

#include "rwerror.h"
#include "rwlist.h"
#include "rwmem.h"

namespace {

// Entries lie back to back in one heap block, and a separate record holds the block, the filled
// count, the capacity and the entry size. Adding an entry grows the block once the count reaches
// the capacity, while removing entries lowers the count and keeps the block. A pointer to an entry
// therefore goes stale when a later addition reallocates or a removal shifts the tail. A list ends
// through rwSListDestroy, or through rwSListToArray, whose array is then freed with
// rwSListDestroyArray.
const RwInt32 initialCapacity = 20;

}  // namespace

RwSList *rwSListCreate(RwInt32 entrySize) {
    // The division keeps the first allocation within RwInt32: the largest size let through is
    // 107374182, and 20 times that is 2147483640.
    if (entrySize < 1 || entrySize > INT32_MAX / initialCapacity) {
        RWERROR(E_RW_BADPARAM, "SList entry size");
        return nullptr;
    }
    RwSList *list = (RwSList *)RwMalloc(sizeof(RwSList));
    if (list == nullptr) {
        RWERROR(E_RW_NOMEM, (RwInt32)sizeof(RwSList));
        return nullptr;
    }
    RwInt32 bytes = initialCapacity * entrySize;
    list->entries = (RwUInt8 *)RwMalloc((size_t)bytes);
    if (list->entries == nullptr) {
        RWERROR(E_RW_NOMEM, bytes);
        RwFree(list);
        return nullptr;
    }
    list->numElementsFilled = 0;
    list->capacity = initialCapacity;
    list->entrySize = entrySize;
    return list;
}

void rwSListEmpty(RwSList *list) {
    if (list == nullptr) {
        RWERROR(E_RW_NULLP);
        return;
    }
    list->numElementsFilled = 0;
}

void *rwSListGetNewEntry(RwSList *list) {
    if (list == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    if (list->numElementsFilled == list->capacity) {
        // Grows by a quarter, so 20 becomes 25, then 31, then 38. The sums are 64-bit so that the
        // limit check sees the true size. A capacity below 4 would gain nothing, which the next
        // check refuses.
        RwInt64 capacity = (RwInt64)list->capacity + list->capacity / 4;
        RwInt64 bytes = capacity * list->entrySize;
        if (capacity == list->capacity || bytes > INT32_MAX) {
            RWERROR(E_RW_NOMEM, bytes > INT32_MAX ? INT32_MAX : (RwInt32)bytes);
            return nullptr;
        }
        // Kept apart from list->entries until it is known to be non-null, so that a failure leaves
        // the list's pointer, count and capacity as they were.
        RwUInt8 *entries = (RwUInt8 *)RwRealloc(list->entries, (size_t)bytes);
        if (entries == nullptr) {
            RWERROR(E_RW_NOMEM, (RwInt32)bytes);
            return nullptr;
        }
        list->entries = entries;
        list->capacity = (RwInt32)capacity;
    }
    // The entry's bytes are not cleared; the caller fills them in.
    void *entry = list->entries + (size_t)list->numElementsFilled * (size_t)list->entrySize;
    list->numElementsFilled++;
    return entry;
}

RwBool rwSListDestroyEntry(RwSList *list, RwInt32 index) {
    if (list == nullptr) {
        RWERROR(E_RW_NULLP);
        return FALSE;
    }
    if (index < 0 || index >= list->numElementsFilled) {
        RWERROR(E_RW_BADPARAM, "Entry number not within list bounds");
        return FALSE;
    }
    size_t size = (size_t)list->entrySize;
    // The ranges overlap, hence memmove. With 5 entries and index 1, entries 2 to 4 move down one
    // place; for the last index the length is 0.
    std::memmove(list->entries + (size_t)index * size, list->entries + (size_t)(index + 1) * size,
                 (size_t)(list->numElementsFilled - index - 1) * size);
    list->numElementsFilled--;
    return TRUE;
}

void rwSListDestroyEndEntries(RwSList *list, RwInt32 count) {
    if (list == nullptr) {
        RWERROR(E_RW_NULLP);
        return;
    }
    if (count > list->numElementsFilled) {
        RWERROR(E_RW_BADPARAM, "Attempting to remove more entries than exist");
        return;
    }
    if (count > 0) list->numElementsFilled -= count;
}

void *rwSListGetEntry(RwSList *list, RwInt32 index) {
    if (list == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    if (index < 0 || index >= list->numElementsFilled) {
        RWERROR(E_RW_BADPARAM, "SList index");
        return nullptr;
    }
    return list->entries + (size_t)index * (size_t)list->entrySize;
}

RwInt32 rwSListGetNumEntries(const RwSList *list) {
    if (list == nullptr) {
        RWERROR(E_RW_NULLP);
        return 0;
    }
    return list->numElementsFilled;
}

void *rwSListGetArray(RwSList *list) {
    if (list == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    return list->numElementsFilled > 0 ? list->entries : nullptr;
}

RwBool rwSListReleaseArray(RwSList *list) {
    if (list == nullptr) {
        RWERROR(E_RW_NULLP);
        return FALSE;
    }
    return TRUE;
}

void *rwSListToArray(RwSList *list) {
    if (list == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    void *array = list->entries;
    // An empty list yields null, which rwSListDestroyArray refuses with an error.
    if (list->numElementsFilled == 0) {
        RwFree(array);
        array = nullptr;
    }
    RwFree(list);
    return array;
}

RwBool rwSListDestroyArray(void *array) {
    if (array == nullptr) {
        RWERROR(E_RW_NULLP);
        return FALSE;
    }
    RwFree(array);
    return TRUE;
}

RwBool rwSListDestroy(RwSList *list) {
    if (list == nullptr) {
        RWERROR(E_RW_NULLP);
        return FALSE;
    }
    RwFree(list->entries);
    RwFree(list);
    return TRUE;
}
