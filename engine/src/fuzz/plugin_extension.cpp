// Reads arbitrary bytes as a run of extension chunks into an object with
// plugins that read their whole body, part of it, or nothing, and skips
// them again. No sub-chunk may lead a read past its extension chunk.
#include <cstring>

#include "fuzzengine.h"
#include "rwpluginstream.h"

namespace {

const RwInt32 kObjectSize = 16;
RwPluginRegistry registry = rwPLUGINREGISTRYINIT(kObjectSize, 0);

// Reads its body into its 16-byte block, as much as fits.
RwStream *readWhole(RwStream *stream, RwInt32 length, void *object, RwInt32 offset,
                    RwInt32 size) {
    RwUInt8 *block = (RwUInt8 *)object + offset;
    RwUInt32 wanted = (RwUInt32)(length < size ? length : size);
    if (wanted > 0 && RwStreamRead(stream, block, wanted) != wanted) return nullptr;
    if ((RwUInt32)length > wanted && RwStreamSkip(stream, (RwUInt32)length - wanted) == nullptr) {
        return nullptr;
    }
    return stream;
}

// Reads a single word when there is one, leaving the rest unread.
RwStream *readWord(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32) {
    if (length < 4) return stream;
    return RwStreamReadInt(stream, (RwInt32 *)((RwUInt8 *)object + offset), 4);
}

RwStream *writeNothing(RwStream *stream, RwInt32, const void *, RwInt32, RwInt32) {
    return stream;
}
RwInt32 noSize(const void *, RwInt32, RwInt32) { return 0; }

void registerPlugins(void) {
    rwPluginRegistryAddPlugin(&registry, 16, 0x120, nullptr, nullptr, nullptr);
    rwPluginRegistryAddPlugin(&registry, 4, 0x121, nullptr, nullptr, nullptr);
    rwPluginRegistryAddPlugin(&registry, 4, 0x122, nullptr, nullptr, nullptr);
    rwPluginRegistryAddPluginStream(&registry, 0x120, readWhole, writeNothing, noSize);
    rwPluginRegistryAddPluginStream(&registry, 0x121, readWord, writeNothing, noSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = kzfuzz::engineUp(registerPlugins);
    if (!up) return 0;
    static RwUInt8 object[512];
    if ((size_t)registry.totalSize > sizeof object) return 0;
    std::memset(object, 0, sizeof object);
    rwPluginRegistryInitObject(&registry, object);

    RwMemoryBlock block;
    RwStream *stream = kzfuzz::openInput(data, size, &block);
    if (stream == nullptr) return 0;
    while (rwPluginRegistryReadDataChunks(&registry, stream, object) != nullptr) {
    }
    RwStreamClose(stream, nullptr);

    stream = kzfuzz::openInput(data, size, &block);
    if (stream == nullptr) return 0;
    while (rwPluginRegistrySkipDataChunks(&registry, stream) != nullptr) {
    }
    RwStreamClose(stream, nullptr);
    rwPluginRegistryDeInitObject(&registry, object);
    kzfuzz::clearError();
    return 0;
}
