// Frame lists: frame hierarchies flattened for streams, and the frame list
// chunk that stores them.
#include <cstdint>
#include <cstring>

#include "chunkread.h"
#include "framepriv.h"
#include "rwchunk.h"
#include "rwerror.h"
#include "rwframelist.h"
#include "rwmem.h"

namespace {

// Matrices read back within these tolerances keep their orthonormal hint.
const RwReal kNormalTolerance = 0.01f;
const RwReal kOrthogonalTolerance = 0.01f;
const RwReal kDeterminantMinimum = 0.99f;

const RwUInt32 kCountBytes = 4;

RwUInt32 realBits(RwReal value) {
    RwUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

RwReal realFromBits(RwUInt32 bits) {
    RwReal value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The twelve reals of a matrix's rows in stored order.
void putVector(RwUInt8 *bytes, const RwV3d *v) {
    rwLittleEndianPut32(bytes, realBits(v->x));
    rwLittleEndianPut32(bytes + 4, realBits(v->y));
    rwLittleEndianPut32(bytes + 8, realBits(v->z));
}

void getVector(const RwUInt8 *bytes, RwV3d *v) {
    v->x = realFromBits(rwLittleEndianGet32(bytes));
    v->y = realFromBits(rwLittleEndianGet32(bytes + 4));
    v->z = realFromBits(rwLittleEndianGet32(bytes + 8));
}

// Destroys the frames a failed read made and empties the list. Parents come
// before their children in the list, so going backwards destroys leaves
// first and no frame is left to be promoted to a root of its own.
void discardFrames(rwFrameList *frameList, RwInt32 made) {
    for (RwInt32 i = made - 1; i >= 0; --i) RwFrameDestroy(frameList->frameArray[i]);
    RwFree(frameList->frameArray);
    frameList->frameArray = nullptr;
    frameList->numFrames = 0;
}

// Sets the matrix hints of a matrix whose rows were just read: never the
// identity, orthonormal only when the rows are.
void setReadMatrixFlags(RwMatrix *matrix) {
    RwUInt32 flags = matrix->flags & ~rwMATRIXFLAGIDENTITY;
    if (rwMatrixNormalError(matrix) > kNormalTolerance ||
        rwMatrixOrthogonalError(matrix) > kOrthogonalTolerance ||
        rwMatrixDeterminant(matrix) < kDeterminantMinimum) {
        flags &= ~rwMATRIXFLAGORTHONORMAL;
    }
    matrix->flags = flags;
}

// Reads record `index` and makes its frame; null on failure (errors raised).
RwFrame *readFrameRecord(RwStream *stream, rwFrameList *frameList, RwInt32 index) {
    RwUInt8 record[rwFRAMELISTRECORDSIZE];
    if (RwStreamRead(stream, record, sizeof record) != sizeof record) return nullptr;
    RwInt32 parentIndex = (RwInt32)rwLittleEndianGet32(record + 48);
    // Only frames already read can be parents: anything else would hang the
    // frame under an entry that does not exist yet.
    if (parentIndex < -1 || parentIndex >= index) {
        RWERROR(E_RW_READ);
        return nullptr;
    }
    RwFrame *frame = RwFrameCreate();
    if (frame == nullptr) return nullptr;
    RwMatrix *modelling = &frame->modelling;
    getVector(record, &modelling->right);
    getVector(record + 12, &modelling->up);
    getVector(record + 24, &modelling->at);
    getVector(record + 36, &modelling->pos);
    setReadMatrixFlags(modelling);
    frameList->frameArray[index] = frame;
    if (parentIndex >= 0) {
        // The parent was read before this new frame, so no loop can form:
        // linking it directly spares the walk up every ancestor that would
        // make a long chain read in quadratic time.
        _rwFrameLinkChild(frameList->frameArray[parentIndex], frame);
    } else {
        // A root's LTM is its modelling matrix, which has just changed.
        RwFrameUpdateObjects(frame);
    }
    return frame;
}

// Where each listed frame stands, found in constant time: an open-addressed
// table of (frame, first index) pairs at most half full. The writer looks
// up every frame's parent, which a search of the list would make quadratic
// in the number of frames.
struct FrameIndexSlot {
    const RwFrame *frame;
    RwInt32 index;
};

struct FrameIndex {
    FrameIndexSlot *slots;  // null when the table could not be had
    RwUInt32 bits;
};

RwUInt32 frameIndexHome(const FrameIndex &table, const RwFrame *frame) {
    // Fibonacci hashing of the address; its low bits are alignment.
    RwUInt64 key = (RwUInt64)(uintptr_t)frame >> 3;
    return (RwUInt32)((key * 0x9E3779B97F4A7C15ull) >> (64 - table.bits));
}

FrameIndex frameIndexMake(const rwFrameList *frameList) {
    FrameIndex table = {nullptr, 1};
    while (table.bits < 31 && (1u << table.bits) < 2u * (RwUInt32)frameList->numFrames) table.bits++;
    RwUInt32 capacity = 1u << table.bits;
    table.slots = (FrameIndexSlot *)RwMalloc((size_t)capacity * sizeof(FrameIndexSlot));
    if (table.slots == nullptr) return table;
    for (RwUInt32 i = 0; i < capacity; ++i) table.slots[i] = FrameIndexSlot{nullptr, -1};
    for (RwInt32 i = 0; i < frameList->numFrames; ++i) {
        const RwFrame *frame = frameList->frameArray[i];
        RwUInt32 at = frameIndexHome(table, frame);
        while (table.slots[at].frame != nullptr && table.slots[at].frame != frame) {
            at = (at + 1) & (capacity - 1);
        }
        // A frame listed twice keeps its first index, as the search gives.
        if (table.slots[at].frame == nullptr) table.slots[at] = FrameIndexSlot{frame, i};
    }
    return table;
}

// The frame's first index in the list; without a table, the list is searched.
RwBool frameIndexFind(const FrameIndex &table, const rwFrameList *frameList, const RwFrame *frame,
                      RwInt32 *index) {
    if (table.slots == nullptr) return rwFrameListFindFrame(frameList, frame, index);
    RwUInt32 capacity = 1u << table.bits;
    for (RwUInt32 at = frameIndexHome(table, frame); table.slots[at].frame != nullptr;
         at = (at + 1) & (capacity - 1)) {
        if (table.slots[at].frame == frame) {
            *index = table.slots[at].index;
            return TRUE;
        }
    }
    return FALSE;
}

// Writes the 56-byte records in list order; false when a write fails or a
// parent is not listed.
bool writeFrameRecords(const rwFrameList *frameList, RwStream *stream) {
    FrameIndex table = frameIndexMake(frameList);
    bool ok = true;
    for (RwInt32 i = 0; ok && i < frameList->numFrames; ++i) {
        const RwFrame *frame = frameList->frameArray[i];
        RwInt32 parentIndex = -1;
        const RwFrame *parent = _rwFrameGetParent(frame);
        if (parent != nullptr && !frameIndexFind(table, frameList, parent, &parentIndex)) {
            ok = false;
            break;
        }
        RwUInt8 record[rwFRAMELISTRECORDSIZE];
        putVector(record, &frame->modelling.right);
        putVector(record + 12, &frame->modelling.up);
        putVector(record + 24, &frame->modelling.at);
        putVector(record + 36, &frame->modelling.pos);
        rwLittleEndianPut32(record + 48, (RwUInt32)parentIndex);
        rwLittleEndianPut32(record + 52, frame->modelling.flags);
        ok = RwStreamWrite(stream, record, sizeof record) != nullptr;
    }
    if (table.slots != nullptr) RwFree(table.slots);
    return ok;
}

}  // namespace

rwFrameList *rwFrameListInitialize(rwFrameList *frameList, RwFrame *frame) {
    RWAPIFUNCTION();
    RwInt32 count = RwFrameCount(frame);
    if (count <= 0) return nullptr;
    size_t bytes = (size_t)count * sizeof(RwFrame *);
    RwFrame **array = (RwFrame **)RwMalloc(bytes);
    // The walk's stack: every frame is pushed once, so it never holds more
    // than all of them.
    RwFrame **stack = (RwFrame **)RwMalloc(bytes);
    if (array == nullptr || stack == nullptr) {
        RwFree(array);
        RwFree(stack);
        RWERROR(E_RW_NOMEM, (RwInt32)bytes);
        return nullptr;
    }
    // Each frame, then its next sibling's subtree, then its first child's;
    // kept off the call stack so that long sibling chains cannot exhaust it.
    RwInt32 filled = 0, top = 0;
    stack[top++] = frame;
    while (top > 0 && filled < count) {
        RwFrame *current = stack[--top];
        array[filled++] = current;
        if (current->child != nullptr) stack[top++] = current->child;
        if (current != frame && current->next != nullptr) stack[top++] = current->next;
    }
    RwFree(stack);
    frameList->frameArray = array;
    frameList->numFrames = filled;
    return frameList;
}

rwFrameList *rwFrameListDeinitialize(rwFrameList *frameList) {
    RWAPIFUNCTION();
    if (frameList->numFrames != 0) RwFree(frameList->frameArray);
    frameList->frameArray = nullptr;
    frameList->numFrames = 0;
    return frameList;
}

RwBool rwFrameListFindFrame(const rwFrameList *frameList, const RwFrame *frame, RwInt32 *index) {
    for (RwInt32 i = 0; i < frameList->numFrames; ++i) {
        if (frameList->frameArray[i] == frame) {
            *index = i;
            return TRUE;
        }
    }
    return FALSE;
}

RwInt32 rwFrameListStreamGetSizeActual(const rwFrameList *frameList) {
    return (RwInt32)kCountBytes + rwFRAMELISTRECORDSIZE * frameList->numFrames;
}

RwInt32 rwFrameListStreamGetSize(const rwFrameList *frameList) {
    RwInt64 size = rwCHUNKHEADERSIZE + (RwInt64)rwFrameListStreamGetSizeActual(frameList);
    for (RwInt32 i = 0; i < frameList->numFrames; ++i) {
        size += rwCHUNKHEADERSIZE +
                (RwInt64)rwPluginRegistryGetSize(&_rwFramePluginRegistry, frameList->frameArray[i]);
    }
    return size > INT32_MAX ? INT32_MAX : (RwInt32)size;
}

rwFrameList *rwFrameListStreamWrite(const rwFrameList *frameList, RwStream *stream) {
    RWAPIFUNCTION();
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_FRAMELIST,
                                          (RwUInt32)rwFrameListStreamGetSize(frameList),
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_STRUCT,
                                          (RwUInt32)rwFrameListStreamGetSizeActual(frameList),
                                          rwLIBRARYCURRENTVERSION) == nullptr) {
        return nullptr;
    }
    RwUInt8 count[kCountBytes];
    rwLittleEndianPut32(count, (RwUInt32)frameList->numFrames);
    if (RwStreamWrite(stream, count, sizeof count) == nullptr) return nullptr;

    if (!writeFrameRecords(frameList, stream)) return nullptr;
    for (RwInt32 i = 0; i < frameList->numFrames; ++i) {
        if (rwPluginRegistryWriteDataChunks(&_rwFramePluginRegistry, stream,
                                            frameList->frameArray[i]) == nullptr) {
            return nullptr;
        }
    }
    return (rwFrameList *)frameList;
}

rwFrameList *rwFrameListStreamRead(RwStream *stream, rwFrameList *frameList) {
    RWAPIFUNCTION();
    frameList->frameArray = nullptr;
    frameList->numFrames = 0;
    RwUInt32 length = 0, version = 0;
    if (!RwStreamFindChunk(stream, rwCHUNK_STRUCT, &length, &version)) return nullptr;
    if (!rwChunkVersionAccepted(version)) {
        RWERROR(E_RW_BADVERSION);
        return nullptr;
    }
    if (length < kCountBytes) {
        RWERROR(E_RW_READ);
        return nullptr;
    }
    RwUInt8 countBytes[kCountBytes];
    if (RwStreamRead(stream, countBytes, sizeof countBytes) != sizeof countBytes) return nullptr;
    RwInt32 count = (RwInt32)rwLittleEndianGet32(countBytes);
    // The records must fit in the struct chunk, and the struct chunk in the
    // data, before anything is allocated for them.
    RwUInt32 recordBytes = length - kCountBytes;
    if (count < 1 || (RwUInt32)count > recordBytes / rwFRAMELISTRECORDSIZE ||
        !_rwStreamHasBytes(stream, recordBytes)) {
        RWERROR(E_RW_READ);
        return nullptr;
    }
    size_t bytes = (size_t)count * sizeof(RwFrame *);
    RwFrame **array = (RwFrame **)RwMalloc(bytes);
    if (array == nullptr) {
        RWERROR(E_RW_NOMEM, (RwInt32)bytes);
        return nullptr;
    }
    frameList->frameArray = array;
    frameList->numFrames = count;

    for (RwInt32 i = 0; i < count; ++i) {
        if (readFrameRecord(stream, frameList, i) == nullptr) {
            discardFrames(frameList, i);
            return nullptr;
        }
    }
    // A struct chunk longer than its records: the rest is not ours to
    // interpret, but the plugin chunks come after it.
    RwUInt32 extra = recordBytes - (RwUInt32)count * rwFRAMELISTRECORDSIZE;
    if (extra > 0 && RwStreamSkip(stream, extra) == nullptr) {
        discardFrames(frameList, count);
        return nullptr;
    }
    for (RwInt32 i = 0; i < count; ++i) {
        if (rwPluginRegistryReadDataChunks(&_rwFramePluginRegistry, stream,
                                           frameList->frameArray[i]) == nullptr) {
            discardFrames(frameList, count);
            return nullptr;
        }
    }
    return frameList;
}

RwInt32 RwFrameRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                    RwPluginStreamWriteFn writeCB,
                                    RwPluginStreamGetSizeFn getSizeCB) {
    RWAPIFUNCTION();
    if (readCB == nullptr || writeCB == nullptr || getSizeCB == nullptr) {
        RWERRORID(rwID_FRAMEMODULE, E_RW_NULLP);
        return -1;
    }
    return rwPluginRegistryAddPluginStream(&_rwFramePluginRegistry, pluginID, readCB, writeCB,
                                           getSizeCB);
}
