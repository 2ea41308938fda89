// Data block managers: small blocks carved during a frame from one growing
// buffer, each tagged with a callback, recalled at the frame's end and then
// emptied, so that the next frame reuses the same memory.
//
// Per frame: create blocks, recall them, empty the manager; destroy it when
// its owner closes. A block's address is valid only until the next block
// is created on the same manager (the buffer may move), the next empty or
// the destroy; the recall hands every block's current address to its
// callback. Memory comes from the engine's memory interface. Rendering
// thread only.
#pragma once

#include "rwcore.h"

// Called with the address of a block's data at recall; the result is
// ignored.
typedef void *(*RwDataBlockCallBack)(void *blockData);

typedef struct RwDataBlockMgr {
    RwUInt8 *data;            // the block buffer, null until the first block
    RwUInt32 capacity;        // bytes allocated for the buffer
    RwUInt32 used;            // bytes taken by blocks since the last empty
    RwUInt32 *offsets;        // per block, its offset in the buffer
    RwUInt32 offsetsCapacity; // entries allocated in offsets, a multiple of 5
    RwUInt32 numBlocks;       // blocks since the last empty
    RwUInt32 emptyCount;      // empties, modulo 64
    RwUInt32 highWater;       // largest use at an empty since the last trim check
} RwDataBlockMgr;

// Bytes a block of `size` bytes takes in the buffer: its callback pointer
// and data, rounded up to pointer alignment.
#define rwDATABLOCKHEADERSIZE ((RwUInt32)sizeof(RwDataBlockCallBack))
#define rwDATABLOCKALIGN ((RwUInt32)sizeof(void *))

// A new, empty manager; null with E_RW_NOMEM.
RwDataBlockMgr *rwDataBlockMgrCreate(void);

// `size` bytes of block data tagged with `callBack`, or null: E_RW_NOMEM
// (with the buffer's new size, the table's new size, or `size` itself when
// the block could never fit the 32-bit buffer). A refused block leaves the
// manager as it was, except that a buffer grown for it keeps its size when
// the offset table cannot grow.
void *rwDataBlockMgrCreateBlock(RwDataBlockMgr *blockMgr, RwUInt32 size,
                                RwDataBlockCallBack callBack);

// Calls every block's callback with its data address: first block first
// for `order` 1, last first for any other order. The blocks stay. Returns
// `blockMgr`.
RwDataBlockMgr *rwDataBlockMgrRecallBlocks(RwDataBlockMgr *blockMgr, RwInt32 order);

// Forgets every block without calling it. Every 64th empty trims the
// buffer to the largest use of those 64 frames when it is more than half
// as big again (a manager that never held a block keeps no buffer). Returns
// `blockMgr`.
RwDataBlockMgr *rwDataBlockMgrEmptyBlocks(RwDataBlockMgr *blockMgr);

// Frees the manager and its memory without calling any callback. TRUE.
RwBool rwDataBlockMgrDestroy(RwDataBlockMgr *blockMgr);
