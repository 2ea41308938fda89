// Plugin data in streams: the extension chunk that follows every extensible
// object in a stream, and the plugins' stream callbacks.
#include "rwchunk.h"
#include "rwerror.h"
#include "rwpluginstream.h"

namespace {

void validateOrReport(const RwPluginRegistry *registry, const void *object, RwInt32 line,
                      const RwChar *function, const RwChar *text) {
    if (!rwPluginRegistryValidateObject(registry, object)) {
        _rwDebugMessage(rwDEBUGMESSAGE, RWFILENAME, line, function, text);
    }
}

#define VALIDATE(registry, object, text) validateOrReport((registry), (object), __LINE__, __func__, (text))

RwPluginRegistryEntry *findEntry(const RwPluginRegistry *registry, RwInt32 pluginID) {
    for (RwPluginRegistryEntry *e = registry->firstEntry; e != nullptr; e = e->next) {
        if (e->pluginID == pluginID) return e;
    }
    return nullptr;
}

// Sub-chunk body length a plugin announces for the object; 0 when it keeps
// nothing. A plugin without a writer writes nothing, so the extension length
// must not count it either.
RwInt32 pluginChunkSize(const RwPluginRegistryEntry *entry, const void *object) {
    if (entry->getSizeCB == nullptr || entry->writeCB == nullptr) return 0;
    RwInt32 size = entry->getSizeCB(object, entry->offset, entry->size);
    return size > 0 ? size : 0;
}

// Finds the extension chunk; FALSE when there is none.
RwBool findExtension(RwStream *stream, RwUInt32 *length, RwUInt32 *version) {
    return RwStreamFindChunk(stream, rwCHUNK_EXTENSION, length, version);
}

}  // namespace

RwInt32 rwPluginRegistryAddPluginStream(RwPluginRegistry *registry, RwInt32 pluginID,
                                        RwPluginStreamReadFn readCB,
                                        RwPluginStreamWriteFn writeCB,
                                        RwPluginStreamGetSizeFn getSizeCB) {
    if (registry == nullptr) return -1;
    RwPluginRegistryEntry *entry = findEntry(registry, pluginID);
    if (entry == nullptr) return -1;
    entry->readCB = readCB;
    entry->writeCB = writeCB;
    entry->getSizeCB = getSizeCB;
    return entry->offset;
}

RwInt32 rwPluginRegistryGetSize(const RwPluginRegistry *registry, const void *object) {
    VALIDATE(registry, object, "Object plugin memory is corrupt before calculating binary size");
    RwInt64 total = 0;
    for (const RwPluginRegistryEntry *e = registry->firstEntry; e != nullptr; e = e->next) {
        RwInt32 size = pluginChunkSize(e, object);
        if (size > 0) total += rwCHUNKHEADERSIZE + (RwInt64)size;
    }
    VALIDATE(registry, object, "Object plugin memory is corrupt after calculating binary size");
    // A chunk length is a 32-bit word; plugins that together claim more
    // cannot be written anyway.
    return total > INT32_MAX ? INT32_MAX : (RwInt32)total;
}

const RwPluginRegistry *rwPluginRegistryWriteDataChunks(const RwPluginRegistry *registry,
                                                        RwStream *stream, const void *object) {
    VALIDATE(registry, object, "Object plugin memory is corrupt before writing binary data");
    RwUInt32 length = (RwUInt32)rwPluginRegistryGetSize(registry, object);
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_EXTENSION, length,
                                          rwLIBRARYCURRENTVERSION) == nullptr) {
        return nullptr;
    }
    for (const RwPluginRegistryEntry *e = registry->firstEntry; e != nullptr; e = e->next) {
        RwInt32 size = pluginChunkSize(e, object);
        if (size <= 0) continue;
        if (rwStreamWriteVersionedChunkHeader(stream, (RwUInt32)e->pluginID, (RwUInt32)size,
                                              rwLIBRARYCURRENTVERSION) == nullptr) {
            return nullptr;
        }
        if (e->writeCB(stream, size, object, e->offset, e->size) == nullptr) return nullptr;
    }
    VALIDATE(registry, object, "Object plugin memory is corrupt after writing binary data");
    return registry;
}

const RwPluginRegistry *rwPluginRegistryReadDataChunks(const RwPluginRegistry *registry,
                                                       RwStream *stream, void *object) {
    VALIDATE(registry, object, "Object plugin memory is corrupt before reading binary data");
    RwUInt32 remaining = 0, version = 0;
    if (!findExtension(stream, &remaining, &version)) return nullptr;
    if (!rwChunkVersionAccepted(version)) {
        RWERROR(E_RW_BADVERSION);
        return nullptr;
    }
    // Each sub-chunk must lie wholly inside the extension chunk: one that
    // claims more would have the loop read on into the next object's chunks.
    // And it must lie in the stream, since a plugin sizes its data from the
    // sub-chunk before reading it.
    while (remaining >= rwCHUNKHEADERSIZE) {
        RwUInt32 type = 0, length = 0;
        if (!rwStreamReadChunkHeader(stream, &type, &length, nullptr)) return nullptr;
        remaining -= rwCHUNKHEADERSIZE;
        if (length > remaining || !_rwStreamHasBytes(stream, length)) {
            RWERROR(E_RW_READ);
            return nullptr;
        }
        remaining -= length;
        const RwPluginRegistryEntry *entry = findEntry(registry, (RwInt32)type);
        if (entry != nullptr && entry->readCB != nullptr) {
            // A plugin body never exceeds a chunk, so the length fits the
            // callback's signed argument only when below 2^31.
            if (length > (RwUInt32)INT32_MAX) {
                RWERROR(E_RW_READ);
                return nullptr;
            }
            if (entry->readCB(stream, (RwInt32)length, object, entry->offset, entry->size) ==
                nullptr) {
                return nullptr;
            }
        } else if (RwStreamSkip(stream, length) == nullptr) {
            return nullptr;
        }
    }
    // Fewer bytes than a header are left over: no sub-chunk, but they
    // belong to this chunk, not to whatever follows it.
    if (remaining > 0 && RwStreamSkip(stream, remaining) == nullptr) return nullptr;
    VALIDATE(registry, object, "Object plugin memory is corrupt after reading binary data");
    return registry;
}

const RwPluginRegistry *rwPluginRegistrySkipDataChunks(const RwPluginRegistry *registry,
                                                       RwStream *stream) {
    RwUInt32 length = 0;
    if (!findExtension(stream, &length, nullptr)) return nullptr;
    // The sub-chunks fill the chunk, so skipping the body skips them all,
    // and malformed ones cannot lead the skip past the chunk.
    if (RwStreamSkip(stream, length) == nullptr) return nullptr;
    return registry;
}
