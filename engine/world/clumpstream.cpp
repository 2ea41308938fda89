// The clump chunk (0x10) of model files: the atomic count, the frame list,
// one atomic chunk (0x14) per atomic with its frame index, flags and its
// own geometry chunk, and the plugin data of every atomic and of the clump.
#include "clumpmod.h"
#include "rwchunk.h"
#include "rwframelist.h"
#include "rwpluginstream.h"
#include "worldmod.h"

namespace {

// Bytes of the clump's and an atomic's stored struct.
const RwUInt32 clumpStructSize = 4;
const RwUInt32 atomicStructSize = 12;

// What the writer's atomic walk carries.
struct AtomicWriteStatus {
    RwStream *stream;
    const rwFrameList *frameList;
    RwBool success;
};

RpAtomic *_rpClumpAtomicAddSize(RpAtomic *atomic, void *data) {
    *(RwUInt32 *)data += rwCHUNKHEADERSIZE + RpAtomicStreamGetSize(atomic);
    return atomic;
}

RpAtomic *_rpClumpAtomicStreamWrite(RpAtomic *atomic, void *data) {
    AtomicWriteStatus *status = (AtomicWriteStatus *)data;
    RwInt32 frameIndex = -1;
    const RwFrame *frame = (const RwFrame *)atomic->object.object.parent;
    // An atomic whose frame the file cannot name, or without geometry, is
    // refused before anything of it is written.
    bool writable = atomic->geometry != nullptr && frame != nullptr &&
                    rwFrameListFindFrame(status->frameList, frame, &frameIndex);
    if (writable) {
        RwUInt32 stored[3] = {(RwUInt32)frameIndex, atomic->object.object.flags, 0};
        RwMemLittleEndian(stored, sizeof stored);
        RwStream *stream = status->stream;
        writable =
            rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_ATOMIC, RpAtomicStreamGetSize(atomic),
                                              rwLIBRARYCURRENTVERSION) != nullptr &&
            rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_STRUCT, atomicStructSize,
                                              rwLIBRARYCURRENTVERSION) != nullptr &&
            RwStreamWrite(stream, stored, sizeof stored) != nullptr &&
            RpGeometryStreamWrite(atomic->geometry, stream) != nullptr &&
            rwPluginRegistryWriteDataChunks(&_rpAtomicRegistry, stream, atomic) != nullptr;
    }
    if (!writable) {
        status->success = FALSE;
        return nullptr;
    }
    return atomic;
}

// Finds the next chunk of `type` and checks its version; a wrong version
// raises E_RW_BADVERSION when `raise` says so. `length` may be null.
bool findVersionedChunk(RwStream *stream, RwUInt32 type, RwUInt32 *length, bool raise) {
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, type, length, &version)) return false;
    RWASSERT(version >= rwLIBRARYBASEVERSION);
    RWASSERT(version <= rwLIBRARYCURRENTVERSION);
    if (!rwChunkVersionAccepted(version)) {
        if (raise) RWERRORID(rpCLUMPMODULEID, E_RW_BADVERSION);
        return false;
    }
    return true;
}

// Reads a struct chunk of at most `size` bytes into `stored` (cleared
// first, so a shorter struct leaves the rest 0). Any excess is passed over,
// or, with `exact`, refused with E_RW_READ.
bool readStruct(RwStream *stream, RwUInt32 *stored, RwUInt32 size, bool exact) {
    RwUInt32 length = 0;
    if (!findVersionedChunk(stream, rwCHUNK_STRUCT, &length, true)) return false;
    if (exact && length > size) {
        RWERRORID(rpCLUMPMODULEID, E_RW_READ);
        return false;
    }
    for (RwUInt32 i = 0; i < size / 4; ++i) stored[i] = 0;
    RwUInt32 wanted = length < size ? length : size;
    if (wanted > 0 && RwStreamRead(stream, stored, wanted) != wanted) return false;
    if (length > size && RwStreamSkip(stream, length - size) == nullptr) return false;
    RwMemNative(stored, size);
    return true;
}

// Reads one atomic chunk: a new atomic on its frame of the list, holding
// the only reference to its geometry; null with nothing kept.
RpAtomic *_rpClumpAtomicStreamRead(RwStream *stream, const rwFrameList *frameList) {
    RwUInt32 stored[3];
    if (!findVersionedChunk(stream, rwCHUNK_ATOMIC, nullptr, false) ||
        !readStruct(stream, stored, atomicStructSize, true)) {
        return nullptr;
    }
    RwInt32 frameIndex = (RwInt32)stored[0];
    if (frameIndex < 0 || frameIndex >= frameList->numFrames) {
        RWERRORID(rpCLUMPMODULEID, E_RW_READ);
        return nullptr;
    }
    RpAtomic *atomic = RpAtomicCreate();
    if (atomic == nullptr) return nullptr;
    RpAtomicSetFlags(atomic, stored[1]);
    RpGeometry *geometry = nullptr;
    if (findVersionedChunk(stream, rwCHUNK_GEOMETRY, nullptr, false)) {
        geometry = RpGeometryStreamRead(stream);
    }
    if (geometry == nullptr) {
        RpAtomicDestroy(atomic);
        return nullptr;
    }
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpAtomicSetFrame(atomic, frameList->frameArray[frameIndex]);
    RpGeometryDestroy(geometry);
    if (rwPluginRegistryReadDataChunks(&_rpAtomicRegistry, stream, atomic) == nullptr) {
        RpAtomicDestroy(atomic);
        return nullptr;
    }
    return atomic;
}

// Reads the frame list and the atomics into `clump`; false when one fails
// (what was added stays in the clump for its destruction).
bool readFramesAndAtomics(RwStream *stream, RpClump *clump, RwInt32 numAtomics) {
    rwFrameList frameList = {nullptr, 0};
    if (!findVersionedChunk(stream, rwCHUNK_FRAMELIST, nullptr, true) ||
        rwFrameListStreamRead(stream, &frameList) == nullptr) {
        return false;
    }
    // The list's first frame is the clump's root: a list without frames
    // gives the model nothing to hang on.
    if (frameList.numFrames < 1) {
        rwFrameListDeinitialize(&frameList);
        RWERRORID(rpCLUMPMODULEID, E_RW_READ);
        return false;
    }
    RpClumpSetFrame(clump, frameList.frameArray[0]);
    bool read = true;
    for (RwInt32 i = 0; read && i < numAtomics; ++i) {
        RpAtomic *atomic = _rpClumpAtomicStreamRead(stream, &frameList);
        if (atomic != nullptr) RpClumpAddAtomic(clump, atomic);
        read = atomic != nullptr;
    }
    rwFrameListDeinitialize(&frameList);
    return read;
}

}  // namespace

RwUInt32 RpAtomicStreamGetSize(const RpAtomic *atomic) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpClumpModule.numInstances, rpCLUMPMODULEID, 0);
    RPCHECKNULL(atomic == nullptr, rpCLUMPMODULEID, 0);
    return rwCHUNKHEADERSIZE + atomicStructSize + rwCHUNKHEADERSIZE +
           RpGeometryStreamGetSize(atomic->geometry) + rwCHUNKHEADERSIZE +
           (RwUInt32)rwPluginRegistryGetSize(&_rpAtomicRegistry, atomic);
}

RwUInt32 RpClumpStreamGetSize(RpClump *clump) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpClumpModule.numInstances, rpCLUMPMODULEID, 0);
    RPCHECKNULL(clump == nullptr, rpCLUMPMODULEID, 0);
    RwUInt32 size = rwCHUNKHEADERSIZE + clumpStructSize;
    rwFrameList frameList;
    if (rwFrameListInitialize(&frameList, (RwFrame *)clump->object.parent) == nullptr) return 0;
    size += rwCHUNKHEADERSIZE + (RwUInt32)rwFrameListStreamGetSize(&frameList);
    rwFrameListDeinitialize(&frameList);
    RpClumpForAllAtomics(clump, _rpClumpAtomicAddSize, &size);
    return size + rwCHUNKHEADERSIZE + (RwUInt32)rwPluginRegistryGetSize(&_rpClumpRegistry, clump);
}

RpClump *RpClumpStreamWrite(RpClump *clump, RwStream *stream) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpClumpModule.numInstances, rpCLUMPMODULEID, nullptr);
    RPCHECKNULL(clump == nullptr || stream == nullptr, rpCLUMPMODULEID, nullptr);
    RwUInt32 count = (RwUInt32)RpClumpGetNumAtomics(clump);
    RwMemLittleEndian(&count, sizeof count);
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_CLUMP, RpClumpStreamGetSize(clump),
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_STRUCT, clumpStructSize,
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        RwStreamWrite(stream, &count, sizeof count) == nullptr) {
        return nullptr;
    }
    rwFrameList frameList;
    if (rwFrameListInitialize(&frameList, (RwFrame *)clump->object.parent) == nullptr) {
        return nullptr;
    }
    AtomicWriteStatus status = {stream, &frameList, TRUE};
    if (rwFrameListStreamWrite(&frameList, stream) == nullptr) status.success = FALSE;
    if (status.success) RpClumpForAllAtomics(clump, _rpClumpAtomicStreamWrite, &status);
    rwFrameListDeinitialize(&frameList);
    if (!status.success ||
        rwPluginRegistryWriteDataChunks(&_rpClumpRegistry, stream, clump) == nullptr) {
        return nullptr;
    }
    return clump;
}

RpClump *RpClumpStreamRead(RwStream *stream) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpClumpModule.numInstances, rpCLUMPMODULEID, nullptr);
    RPCHECKNULL(stream == nullptr, rpCLUMPMODULEID, nullptr);
    RwUInt32 stored[1];
    if (!readStruct(stream, stored, clumpStructSize, false)) return nullptr;
    RpClump *clump = RpClumpCreate();
    if (clump == nullptr) return nullptr;
    if (!readFramesAndAtomics(stream, clump, (RwInt32)stored[0]) ||
        rwPluginRegistryReadDataChunks(&_rpClumpRegistry, stream, clump) == nullptr) {
        RpClumpDestroy(clump);
        return nullptr;
    }
    return clump;
}
