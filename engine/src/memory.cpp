// The memory interface and free lists.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "freelist.h"
#include "rwerror.h"
#include "rwmem.h"

namespace {

// Supplies the engine's table of memory functions and hands out fixed-size entries from blocks
// allocated in bulk. A free list owns a chain of blocks and a stack of pointers to its free
// entries: allocating pops the stack and adds a block when it is empty, freeing pushes, and
// purging gives wholly free blocks back. Lists also sit on one shared chain, which the purge of
// all lists walks and _rwMemoryOpen resets, so the open has to come before the first create.
void *memoryMalloc(size_t size) { return std::malloc(size); }
void memoryFree(void *memory) { std::free(memory); }
void *memoryRealloc(void *memory, size_t size) { return std::realloc(memory, size); }
void *memoryCalloc(size_t count, size_t size) { return std::calloc(count, size); }

// Every free list, newest at the head.
RwLinkList allFreeLists = {{&allFreeLists.link, &allFreeLists.link}};

// Blocks come from separate allocations, and < on unrelated pointers has no defined order, so
// addresses are compared as integers.
inline uintptr_t addressOf(const void *p) { return (uintptr_t)p; }

inline RwUInt8 *blockEntries(void *block) { return (RwUInt8 *)block + rwFREELISTBLOCKHEADER; }

// The link to the next block occupies the first bytes of a block, so a block's address is also the
// address of its link; sortBlocks and the purge rely on that.
inline void *blockNext(void *block) { return *(void **)block; }

inline void blockSetNext(void *block, void *next) { *(void **)block = next; }

bool onFreeStack(const RwFreeList *freelist, const void *entry) {
    for (RwInt32 i = 0; i <= freelist->freeTop; ++i) {
        if (freelist->freeStack[i] == entry) return true;
    }
    return false;
}

// The free-list check of one entry about to be freed: the error code that
// refuses it, or -1 when it may be freed.
RwInt32 checkFree(const RwFreeList *freelist, const void *entry) {
    // Tested first because an entry already freed still has a valid address in its block and would
    // pass the range test below.
    if (onFreeStack(freelist, entry)) return E_RW_FREELISTFREED;
    uintptr_t at = addressOf(entry);
    uintptr_t span = (uintptr_t)freelist->entriesPerBlock * (uintptr_t)freelist->entrySize;
    for (void *block = freelist->firstBlock; block != nullptr; block = blockNext(block)) {
        uintptr_t first = addressOf(blockEntries(block));
        if (at >= first && at < first + span) {
            // With 16-byte entries, 4 to a block, the span is 64: first + 32 is accepted, while
            // first + 40 lies in the block but not at the start of an entry.
            return (at - first) % (uintptr_t)freelist->entrySize == 0 ? -1
                                                                        : E_RW_FREELISTINVMEMBOUND;
        }
    }
    return E_RW_FREELISTINVADDRESS;
}

// Sorts the block chain by ascending address (insertion into a new chain).
void sortBlocks(RwFreeList *freelist) {
    void *sorted = nullptr;
    void *block = freelist->firstBlock;
    while (block != nullptr) {
        // Read before blockSetNext overwrites it, or the rest of the unsorted chain would be lost.
        void *next = blockNext(block);
        void **place = &sorted;
        while (*place != nullptr && addressOf(*place) < addressOf(block)) place = (void **)*place;
        blockSetNext(block, *place);
        *place = block;
        block = next;
    }
    freelist->firstBlock = sorted;
}

// TRUE when stack[pos ..] holds exactly the entries of the block starting at
// `first`, in order. Checking every slot (not just both ends) keeps a block
// whose entry was freed twice from being taken for a wholly free one.
bool stackHoldsBlock(const RwFreeList *freelist, RwInt32 pos, const RwUInt8 *first) {
    for (RwInt32 i = 0; i < freelist->entriesPerBlock; ++i) {
        if (freelist->freeStack[pos + i] != first + (size_t)i * (size_t)freelist->entrySize) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Comparator for qsort over the stack, so each argument points to a slot and not to an entry. It
// compares rather than subtracts because an address difference may not fit an int.
int _rwFreeListPurgeSort(const void *a, const void *b) {
    uintptr_t x = addressOf(*(void *const *)a);
    uintptr_t y = addressOf(*(void *const *)b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

RwBool _rwMemoryOpen(const RwOsMemoryInterface *memoryFunctions) {
    if (_rwEngineCurrent == nullptr) return FALSE;
    rwLinkListInitialize(&allFreeLists);
    RWSRCGLOBAL(freeListChecks) = 0;
    if (memoryFunctions != nullptr) {
        // The whole table is copied, so the caller must have filled in every slot, and later
        // changes to its own copy have no effect.
        RWSRCGLOBAL(memoryInterface) = *memoryFunctions;
    } else {
        RwOsMemoryInterface *m = &RWSRCGLOBAL(memoryInterface);
        m->rwmalloc = memoryMalloc;
        m->rwfree = memoryFree;
        m->rwrealloc = memoryRealloc;
        m->rwcalloc = memoryCalloc;
    }
    return TRUE;
}

void _rwMemoryClose(void) {}

RwOsMemoryInterface *RwOsGetMemoryInterface(void) {
    RWAPIFUNCTION();
    return _rwEngineCurrent != nullptr ? &RWSRCGLOBAL(memoryInterface) : nullptr;
}

RwFreeList *RwFreeListCreate(RwInt32 entrySize, RwInt32 entriesPerBlock) {
    RWAPIFUNCTION();
    if (entrySize < 1 || entriesPerBlock < 1) {
        RWERROR(E_RW_BADPARAM, "Free list entry size and count must be positive");
        return nullptr;
    }
    // Entries hold pointers on 64-bit targets too: keep them 8-aligned there.
    RwInt64 stride = sizeof(void *) > 4 ? ((RwInt64)entrySize + 7) & ~(RwInt64)7 : entrySize;
    // Worked out in 64 bits so that the product cannot wrap before the limit is tested; passing
    // the test also makes the narrowing casts below lossless. On a 64-bit target a 12-byte entry
    // gets a stride of (12 + 7) & ~7 = 16.
    RwInt64 blockBytes = stride * entriesPerBlock + rwFREELISTBLOCKHEADER;
    if (blockBytes > INT32_MAX) {
        RWERROR(E_RW_BADPARAM, "Free list block too large");
        return nullptr;
    }
    RwFreeList *freelist = (RwFreeList *)RwMalloc(sizeof(RwFreeList));
    if (freelist == nullptr) {
        RWERROR(E_RW_NOMEM, (RwInt32)sizeof(RwFreeList));
        return nullptr;
    }
    // A placeholder that never holds an entry: with totalEntries at 0 RwFreeListFree refuses
    // everything, and the first allocation replaces the stack.
    freelist->freeStack = (void **)RwMalloc(sizeof(void *));
    if (freelist->freeStack == nullptr) {
        RWERROR(E_RW_NOMEM, (RwInt32)sizeof(void *));
        RwFree(freelist);
        return nullptr;
    }
    freelist->freeTop = -1;
    freelist->firstBlock = nullptr;
    freelist->blockSize = (RwInt32)blockBytes;
    freelist->entrySize = (RwInt32)stride;
    freelist->entriesPerBlock = entriesPerBlock;
    freelist->totalEntries = 0;
    rwLinkListAddLLLink(&allFreeLists, &freelist->link);
    return freelist;
}

// Releases the blocks whether or not their entries are still in use, so pointers handed out
// earlier die with the list.
RwBool RwFreeListDestroy(RwFreeList *freelist) {
    RWAPIFUNCTION();
    if (freelist == nullptr) {
        RWERROR(E_RW_NULLP);
        return FALSE;
    }
    RwFree(freelist->freeStack);
    void *block = freelist->firstBlock;
    while (block != nullptr) {
        void *next = blockNext(block);
        RwFree(block);
        block = next;
    }
    rwLLLinkRemove(&freelist->link);
    RwFree(freelist);
    return TRUE;
}

void *RwFreeListAlloc(RwFreeList *freelist) {
    RWAPIFUNCTION();
    if (freelist == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    if (freelist->freeTop < 0) {
        RwInt32 perBlock = freelist->entriesPerBlock;
        if (freelist->totalEntries > INT32_MAX - perBlock) {
            RWERROR(E_RW_NOMEM, INT32_MAX);
            return nullptr;
        }
        // The block and the larger stack are both obtained before the list is touched, so running
        // out of memory leaves it as it was.
        void *block = RwMalloc((size_t)freelist->blockSize);
        if (block == nullptr) {
            RWERROR(E_RW_NOMEM, freelist->blockSize);
            return nullptr;
        }
        // One slot for each entry the list will own, so entries can all be free at once without a
        // push growing the stack.
        size_t stackBytes = (size_t)(freelist->totalEntries + perBlock) * sizeof(void *);
        void **stack = (void **)RwMalloc(stackBytes);
        if (stack == nullptr) {
            RWERROR(E_RW_NOMEM, (RwInt32)stackBytes);
            RwFree(block);
            return nullptr;
        }
        RwFree(freelist->freeStack);  // empty: nothing to carry over
        freelist->freeStack = stack;
        freelist->totalEntries += perBlock;
        blockSetNext(block, freelist->firstBlock);
        freelist->firstBlock = block;
        // Highest address first, so that entries leave in ascending order.
        RwUInt8 *first = blockEntries(block);
        // With 3 entries per block this pushes 2, 1, 0 and leaves freeTop at 2, so entry 0 is
        // handed out first.
        for (RwInt32 i = perBlock - 1; i >= 0; --i) {
            freelist->freeStack[++freelist->freeTop] = first + (size_t)i * (size_t)freelist->entrySize;
        }
    }
    return freelist->freeStack[freelist->freeTop--];
}

RwFreeList *RwFreeListFree(RwFreeList *freelist, void *entry) {
    RWAPIFUNCTION();
    if (freelist == nullptr || entry == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    // A full stack means every entry is free already: whatever this is, it
    // must not be pushed past the end of the stack, checks on or off.
    bool stackFull = freelist->freeTop + 1 >= freelist->totalEntries;
    if (RWSRCGLOBAL(freeListChecks) != 0 || stackFull) {
        RwInt32 refusal = checkFree(freelist, entry);
        // Reached when an unchecked double free has filled the stack with a duplicate: the entry
        // looks valid and is not on the stack, yet there is no slot left for it.
        if (refusal < 0 && stackFull) refusal = E_RW_FREELISTFREED;
        if (refusal >= 0) {
            RWERROR(refusal);
            return nullptr;
        }
    }
    // Overwrites the entire stride, so nothing in the entry can be read after the free.
    std::memset(entry, 0xFF, (size_t)freelist->entrySize);
    freelist->freeStack[++freelist->freeTop] = entry;
    return freelist;
}

// Walks the blocks and skips entries found on the free stack, which costs one stack search per
// entry. The callback may free the entry it is given, but must not purge or destroy the list,
// since the walk still needs the current block.
RwFreeList *RwFreeListForAllUsed(RwFreeList *freelist, RwFreeListCallBack callback, void *data) {
    RWAPIFUNCTION();
    if (freelist == nullptr || callback == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    for (void *block = freelist->firstBlock; block != nullptr; block = blockNext(block)) {
        RwUInt8 *first = blockEntries(block);
        for (RwInt32 i = 0; i < freelist->entriesPerBlock; ++i) {
            void *entry = first + (size_t)i * (size_t)freelist->entrySize;
            if (!onFreeStack(freelist, entry)) callback(entry, data);
        }
    }
    return freelist;
}

// Returns the number of bytes released, counted in whole blocks with their headers, or -1 for a
// null list. The stack is left in ascending order, so the next allocation takes the highest free
// address.
RwInt32 RwFreeListPurge(RwFreeList *freelist) {
    RWAPIFUNCTION();
    if (freelist == nullptr) {
        RWERROR(E_RW_NULLP);
        return -1;
    }
    if (freelist->freeTop < 0) return 0;

    RwInt32 count = freelist->freeTop + 1;
    // With stack and chain both ascending, one forward pass can match them: the free entries of a
    // block lie next to each other, and pos never has to move back.
    std::qsort(freelist->freeStack, (size_t)count, sizeof(void *), _rwFreeListPurgeSort);
    sortBlocks(freelist);

    RwInt32 perBlock = freelist->entriesPerBlock;
    RwInt32 released = 0;
    RwInt32 pos = 0;
    void **link = &freelist->firstBlock;
    while (*link != nullptr && count - pos >= perBlock) {
        void *block = *link;
        RwUInt8 *first = blockEntries(block);
        while (pos < count && addressOf(freelist->freeStack[pos]) < addressOf(first)) ++pos;
        // Also keeps stackHoldsBlock, which reads perBlock slots from pos, inside the live part of
        // the stack.
        if (count - pos < perBlock) break;
        if (stackHoldsBlock(freelist, pos, first)) {
            *link = blockNext(block);
            RwFree(block);
            // Closes the gap: with count 7, perBlock 3 and pos 2, slots 5 and 6 move to 2 and 3
            // and count becomes 4. Neither pos nor link advances, as both already stand at what
            // follows.
            std::memmove(&freelist->freeStack[pos], &freelist->freeStack[pos + perBlock],
                         (size_t)(count - pos - perBlock) * sizeof(void *));
            count -= perBlock;
            freelist->totalEntries -= perBlock;
            released += freelist->blockSize;
        } else {
            link = (void **)block;
        }
    }
    // Set only here, because the loop tracks the shrinking stack in count alone.
    freelist->freeTop = count - 1;
    return released;
}

// Purging keeps each list on the chain, so cur->next stays valid throughout the walk.
RwInt32 RwFreeListPurgeAllFreeLists(void) {
    RWAPIFUNCTION();
    RwInt32 total = 0;
    RwLLLink *end = rwLinkListGetTerminator(&allFreeLists);
    for (RwLLLink *cur = rwLinkListGetFirstLLLink(&allFreeLists); cur != end; cur = cur->next) {
        RwInt32 released = RwFreeListPurge(rwLLLinkGetData(cur, RwFreeList, link));
        if (released > 0) total += released;
    }
    return total;
}
