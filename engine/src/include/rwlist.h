// Lists of the engine core: circular doubly linked lists threaded through
// links embedded in their members, and RwSList, a growable array of
// fixed-size entries.
#pragma once

#include <cstddef>

#include "rwtypes.h"

// ---- Embedded circular lists --------------------------------------------

typedef struct RwLLLink {
    struct RwLLLink *next;
    struct RwLLLink *prev;
} RwLLLink;

// A list head; the list is empty when the head points to itself.
typedef struct RwLinkList {
    RwLLLink link;
} RwLinkList;

// Makes `list` empty.
inline void rwLinkListInitialize(RwLinkList *list) {
    list->link.next = &list->link;
    list->link.prev = &list->link;
}

// TRUE when `list` has no members.
inline RwBool rwLinkListEmpty(const RwLinkList *list) { return list->link.next == &list->link; }

// Inserts `link` at the head of `list`.
inline void rwLinkListAddLLLink(RwLinkList *list, RwLLLink *link) {
    link->next = list->link.next;
    link->prev = &list->link;
    list->link.next->prev = link;
    list->link.next = link;
}

// Unlinks `link` from whatever list holds it; the link's own pointers are
// left as they were.
inline void rwLLLinkRemove(RwLLLink *link) {
    link->prev->next = link->next;
    link->next->prev = link->prev;
}

// First member of `list`, or the terminator when it is empty.
inline RwLLLink *rwLinkListGetFirstLLLink(RwLinkList *list) { return list->link.next; }

// The head itself: a walk along `next` ends when it reaches it.
inline RwLLLink *rwLinkListGetTerminator(RwLinkList *list) { return &list->link; }

// The record of `type` whose member `field` is `link`.
#define rwLLLinkGetData(link, type, field) \
    ((type *)(static_cast<void *>((RwUInt8 *)(link) - offsetof(type, field))))

// ---- Growable array -----------------------------------------------------

// Entries live back to back in `entries`; pointers into it stay valid only
// until the next rwSListGetNewEntry that grows the list.
typedef struct RwSList {
    RwUInt8 *entries;
    RwInt32 numElementsFilled;
    RwInt32 capacity;
    RwInt32 entrySize;
} RwSList;

// New empty list with room for 20 entries of `entrySize` bytes; null with
// E_RW_NOMEM (nothing left allocated) or E_RW_BADPARAM for a size below 1.
RwSList *rwSListCreate(RwInt32 entrySize);

// Removes every entry; the array stays allocated.
void rwSListEmpty(RwSList *list);

// Appends an entry (bytes undefined) and returns it; grows by a quarter of
// the capacity when full (20, 25, 31, ...). Null with E_RW_NOMEM when the
// array cannot grow (list unchanged) or E_RW_NULLP.
void *rwSListGetNewEntry(RwSList *list);

// Removes entry `index`, moving the later entries down by one. FALSE with
// E_RW_BADPARAM "Entry number not within list bounds" for a bad index.
RwBool rwSListDestroyEntry(RwSList *list, RwInt32 index);

// Removes the last `count` entries; more than exist: E_RW_BADPARAM
// "Attempting to remove more entries than exist", list unchanged.
void rwSListDestroyEndEntries(RwSList *list, RwInt32 count);

// Entry `index`, or null with E_RW_BADPARAM "SList index" when out of range.
void *rwSListGetEntry(RwSList *list, RwInt32 index);

// Number of entries; 0 (with E_RW_NULLP) for a null list.
RwInt32 rwSListGetNumEntries(const RwSList *list);

// The array (the list keeps it), or null when the list is empty.
void *rwSListGetArray(RwSList *list);

// Ends the use of rwSListGetArray's result; returns TRUE.
RwBool rwSListReleaseArray(RwSList *list);

// Hands the array to the caller (free it with rwSListDestroyArray) and frees
// the list record; an empty list frees both and returns null.
void *rwSListToArray(RwSList *list);

// Frees an array obtained from rwSListToArray; TRUE, FALSE for null.
RwBool rwSListDestroyArray(void *array);

// Frees the array and the record; TRUE, FALSE for null.
RwBool rwSListDestroy(RwSList *list);
