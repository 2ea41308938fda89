// Memory of the engine: the replaceable memory interface kept in the engine
// instance, and free lists, pools of fixed-size entries from which the
// frequently created objects come.
#pragma once

#include <cstddef>

#include "rwengine.h"
#include "rwlist.h"
#include "rwtypes.h"

// Allocation through the current instance's memory interface.
#define RwMalloc(size) (RWSRCGLOBAL(memoryInterface).rwmalloc(size))
#define RwFree(memory) (RWSRCGLOBAL(memoryInterface).rwfree(memory))
#define RwRealloc(memory, size) (RWSRCGLOBAL(memoryInterface).rwrealloc((memory), (size)))
#define RwCalloc(count, size) (RWSRCGLOBAL(memoryInterface).rwcalloc((count), (size)))

// A pool of fixed-size entries. Blocks hold a link to the block allocated
// before them, then `entriesPerBlock` entries back to back; free entries
// are kept on a stack of pointers so that the most recently freed entry is
// handed out first.
typedef struct RwFreeList {
    void **freeStack;         // free entries; room for `totalEntries` (at least 1)
    RwInt32 freeTop;          // index of the top of the stack, -1 when empty
    void *firstBlock;         // most recently allocated block
    RwInt32 blockSize;        // bytes of one block, link included
    RwInt32 entrySize;        // bytes from one entry to the next
    RwInt32 entriesPerBlock;  // entries in one block
    RwInt32 totalEntries;     // entries in all blocks
    RwLLLink link;            // place in the list of all free lists
} RwFreeList;

// Called with each entry in use and the caller's data; result unused.
typedef void (*RwFreeListCallBack)(void *entry, void *data);

// Bytes in front of the entries of a block: the link to the previous block.
#define rwFREELISTBLOCKHEADER ((RwInt32)sizeof(void *))

// Installs the caller's four memory functions (copied) or, for null, the
// runtime library's; empties the list of all free lists and switches the
// free-list checks off. Returns TRUE.
RwBool _rwMemoryOpen(const RwOsMemoryInterface *memoryFunctions);
void _rwMemoryClose(void);

// The current instance's memory table (the caller may use or replace its
// slots), or null before engine initialisation.
RwOsMemoryInterface *RwOsGetMemoryInterface(void);

// New free list of entries of `entrySize` bytes (on 64-bit targets rounded
// up to 8 so that entries stay pointer-aligned), `entriesPerBlock` a block.
// No block is allocated before the first RwFreeListAlloc. Null with
// E_RW_NOMEM, or E_RW_BADPARAM for a size or count below 1 or a block too
// large for a signed 32-bit size.
RwFreeList *RwFreeListCreate(RwInt32 entrySize, RwInt32 entriesPerBlock);

// Frees the free list with every block (entries still in use included).
// FALSE with E_RW_NULLP for null.
RwBool RwFreeListDestroy(RwFreeList *freelist);

// An entry (contents undefined): the most recently freed one, else the
// lowest free address of a new block. Null with E_RW_NOMEM (free list
// unchanged) or E_RW_NULLP.
void *RwFreeListAlloc(RwFreeList *freelist);

// Fills the entry with 0xFF and puts it on the free stack; returns the free
// list. Null with E_RW_NULLP, or, with the checks on, with
// E_RW_FREELISTFREED (already free), E_RW_FREELISTINVMEMBOUND (inside a
// block but not at an entry's start) or E_RW_FREELISTINVADDRESS (in no
// block): the entry is then not freed.
RwFreeList *RwFreeListFree(RwFreeList *freelist, void *entry);

// Calls `callback` (entry, data) for every entry in use, block by block from
// the newest block, in ascending address order within a block. Returns the
// free list; null with E_RW_NULLP.
RwFreeList *RwFreeListForAllUsed(RwFreeList *freelist, RwFreeListCallBack callback, void *data);

// Gives every wholly free block back to the memory interface; returns the
// bytes released (0 when none), -1 with E_RW_NULLP. Leaves the free stack
// in ascending address order.
RwInt32 RwFreeListPurge(RwFreeList *freelist);

// Purges every free list; returns the total bytes released.
RwInt32 RwFreeListPurgeAllFreeLists(void);
