// Data block managers.
#include "d3ddatablk.h"

#include <cstring>

namespace {

// Empties between two trim checks.
const RwUInt32 trimPeriod = 64;

// Entries the offset table grows by.
const RwUInt32 tableStep = 5;

}  // namespace

RwDataBlockMgr *rwDataBlockMgrCreate(void) {
    RwDataBlockMgr *blockMgr = (RwDataBlockMgr *)RwMalloc(sizeof(RwDataBlockMgr));
    if (blockMgr == nullptr) {
        RWERROR(E_RW_NOMEM, (RwInt32)sizeof(RwDataBlockMgr));
        return nullptr;
    }
    // Null pointers and zero capacities are the empty state, from which the first
    // rwDataBlockMgrCreateBlock allocates both buffers.
    std::memset(blockMgr, 0, sizeof *blockMgr);
    return blockMgr;
}

// Appends a block made of a header holding the callback, then the caller's bytes, padded to the
// alignment. The returned pointer lasts only until the next create, which may move the buffer, or
// until the manager is emptied or destroyed.
void *rwDataBlockMgrCreateBlock(RwDataBlockMgr *blockMgr, RwUInt32 size,
                                RwDataBlockCallBack callBack) {
    RWASSERT(blockMgr);
    RWASSERT(callBack);
    if (blockMgr == nullptr || callBack == nullptr) return nullptr;

    // Sizes near 2^32 would wrap the 32-bit buffer arithmetic and carve a
    // block smaller than the caller fills.
    const RwUInt64 length = ((RwUInt64)size + rwDATABLOCKHEADERSIZE + rwDATABLOCKALIGN - 1) &
                            ~(RwUInt64)(rwDATABLOCKALIGN - 1);
    const RwUInt64 needed = (RwUInt64)blockMgr->used + length;
    if (needed > UINT32_MAX) {
        RWERROR(E_RW_NOMEM, (RwInt32)size);
        return nullptr;
    }

    if (needed > blockMgr->capacity) {
        RwUInt8 *grown = (RwUInt8 *)(blockMgr->data == nullptr
                                         ? RwMalloc((size_t)needed)
                                         : RwRealloc(blockMgr->data, (size_t)needed));
        if (grown == nullptr) {
            RWERROR(E_RW_NOMEM, (RwInt32)needed);
            return nullptr;
        }
        blockMgr->data = grown;
        // Grows to exactly what is needed. The capacity survives rwDataBlockMgrEmptyBlocks, so
        // refilling to the same size does not allocate again.
        blockMgr->capacity = (RwUInt32)needed;
    }

    if (blockMgr->numBlocks >= blockMgr->offsetsCapacity) {
        const RwUInt32 entries = blockMgr->offsetsCapacity + tableStep;
        const size_t bytes = (size_t)entries * sizeof(RwUInt32);
        RwUInt32 *table = (RwUInt32 *)(blockMgr->offsets == nullptr
                                           ? RwMalloc(bytes)
                                           : RwRealloc(blockMgr->offsets, bytes));
        if (table == nullptr) {
            RWERROR(E_RW_NOMEM, (RwInt32)bytes);
            // The larger data buffer is kept, but used and numBlocks have not changed yet, so the
            // manager still holds just its earlier blocks.
            return nullptr;
        }
        blockMgr->offsets = table;
        blockMgr->offsetsCapacity = entries;
    }

    const RwUInt32 start = blockMgr->used;
    // Offsets are stored instead of pointers because a reallocation may move the data.
    blockMgr->offsets[blockMgr->numBlocks++] = start;
    std::memcpy(blockMgr->data + start, &callBack, sizeof callBack);
    blockMgr->used = (RwUInt32)needed;
    return blockMgr->data + start + rwDATABLOCKHEADERSIZE;
}

RwDataBlockMgr *rwDataBlockMgrRecallBlocks(RwDataBlockMgr *blockMgr, RwInt32 order) {
    RWASSERT(blockMgr);
    if (blockMgr == nullptr) return nullptr;
    const RwUInt32 count = blockMgr->numBlocks;
    for (RwUInt32 i = 0; i < count; ++i) {
        // Order 1 runs oldest first and other values newest first: three blocks go 2, 1, 0. The
        // count was read before the loop, so blocks added by a callback are not visited.
        const RwUInt32 block = order == 1 ? i : count - 1 - i;
        RwUInt8 *start = blockMgr->data + blockMgr->offsets[block];
        RwDataBlockCallBack callBack;
        std::memcpy(&callBack, start, sizeof callBack);
        callBack(start + rwDATABLOCKHEADERSIZE);
    }
    return blockMgr;
}

RwDataBlockMgr *rwDataBlockMgrEmptyBlocks(RwDataBlockMgr *blockMgr) {
    RWASSERT(blockMgr);
    if (blockMgr == nullptr) return nullptr;
    // Has to come before used is reset below, or the peak of this filling would be lost.
    if (blockMgr->used > blockMgr->highWater) blockMgr->highWater = blockMgr->used;
    blockMgr->emptyCount = (blockMgr->emptyCount + 1) % trimPeriod;
    if (blockMgr->emptyCount == 0) {
        const RwUInt32 highWater = blockMgr->highWater;
        // Each 64th call trims if the capacity exceeds one and a half times the period's peak.
        // With a peak of 600 the limit is 900, so a capacity of 1000 shrinks to 600; with a peak
        // of 700 the limit is 1050 and it stays.
        if ((RwUInt64)blockMgr->capacity > (RwUInt64)highWater + highWater / 2) {
            // Nothing was stored for a whole period, so the buffer is freed outright instead of
            // being reallocated to size zero.
            if (highWater == 0) {
                RwFree(blockMgr->data);
                blockMgr->data = nullptr;
                blockMgr->capacity = 0;
            } else {
                // A trim that cannot be had leaves the buffer as it is.
                RwUInt8 *trimmed = (RwUInt8 *)RwRealloc(blockMgr->data, highWater);
                if (trimmed != nullptr) {
                    blockMgr->data = trimmed;
                    blockMgr->capacity = highWater;
                }
            }
        }
        // Starts a new period, so an old peak does not hold memory for good.
        blockMgr->highWater = 0;
    }
    blockMgr->used = 0;
    blockMgr->numBlocks = 0;
    return blockMgr;
}

// Frees the memory without running the callbacks; blocks still waiting must be recalled first.
RwBool rwDataBlockMgrDestroy(RwDataBlockMgr *blockMgr) {
    RWASSERT(blockMgr);
    if (blockMgr == nullptr) return FALSE;
    if (blockMgr->data != nullptr) RwFree(blockMgr->data);
    if (blockMgr->offsets != nullptr) RwFree(blockMgr->offsets);
    RwFree(blockMgr);
    return TRUE;
}
