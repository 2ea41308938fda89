// Texture and texture dictionary chunks: a texture stored by name with its
// modes, and a dictionary stored with each texture in the driver's own
// form.
#include "chunkread.h"
#include "rwchunk.h"
#include "rwpluginstream.h"
#include "rwstringchunk.h"
#include "texture.h"

namespace {

// Bytes of the struct bodies of both chunks: one 32-bit word.
const RwUInt32 kStructBytes = 4;

// Three headers (struct, name, mask name), the struct body and the
// extension header of a texture chunk.
const RwUInt32 kTextureFixedBytes = 3 * rwCHUNKHEADERSIZE + kStructBytes + rwCHUNKHEADERSIZE;

RwStandardFunc standard(RwInt32 id) { return RWSRCGLOBAL(standards)[id]; }

RwUInt32 texturePluginSize(const RwTexture *texture) {
    return (RwUInt32)rwPluginRegistryGetSize(&textureTKList, texture);
}

// Writes a struct chunk of one word.
RwStream *writeStructWord(RwStream *stream, RwUInt32 value) {
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_STRUCT, kStructBytes,
                                          rwLIBRARYCURRENTVERSION) == nullptr) {
        return nullptr;
    }
    RwUInt8 bytes[kStructBytes];
    rwLittleEndianPut32(bytes, value);
    return RwStreamWrite(stream, bytes, sizeof bytes);
}

// Finds the next struct chunk and reads its word: a shorter body leaves the
// high bytes zero, a longer one is passed over beyond its first word.
// FALSE when the chunk is missing or cut short, or of another version
// (E_RW_BADVERSION).
RwBool readStructWord(RwStream *stream, RwUInt32 *value) {
    RwUInt32 length = 0, version = 0;
    if (!RwStreamFindChunk(stream, rwCHUNK_STRUCT, &length, &version)) return FALSE;
    if (!rwChunkVersionAccepted(version)) {
        TEXTUREERROR(E_RW_BADVERSION);
        return FALSE;
    }
    RwUInt8 bytes[kStructBytes];
    if (!_rwStreamReadStructBody(stream, length, bytes, sizeof bytes)) return FALSE;
    *value = rwLittleEndianGet32(bytes);
    return TRUE;
}

// ---- Dictionary walks ---------------------------------------------------------

RwTexture *countTexturesInDictionary(RwTexture *texture, void *data) {
    ++*(RwUInt32 *)data;
    return texture;
}

struct NativeSizeWalk {
    RwUInt64 size;
    RwBool ok;
};

// Native texture chunk of `texture`: N, the bytes of the driver's form.
RwBool nativeSize(const RwTexture *texture, RwUInt32 *size) {
    *size = 0;
    return standard(rwSTANDARDNATIVETEXTUREGETSIZE)(size, (void *)texture, 0);
}

RwTexture *addNativeTextureSize(RwTexture *texture, void *data) {
    NativeSizeWalk *walk = (NativeSizeWalk *)data;
    RwUInt32 native = 0;
    if (!nativeSize(texture, &native)) {
        walk->ok = FALSE;
        return nullptr;
    }
    walk->size += 2 * rwCHUNKHEADERSIZE + (RwUInt64)native + texturePluginSize(texture);
    return texture;
}

struct NativeWriteWalk {
    RwStream *stream;
    RwBool ok;
};

RwTexture *writeNativeTexture(RwTexture *texture, void *data) {
    NativeWriteWalk *walk = (NativeWriteWalk *)data;
    RwUInt32 native = 0;
    RwUInt64 length = 0;
    if (nativeSize(texture, &native)) {
        length = (RwUInt64)native + rwCHUNKHEADERSIZE + texturePluginSize(texture);
    }
    if (length == 0 || length > UINT32_MAX || length > INT32_MAX ||
        rwStreamWriteVersionedChunkHeader(walk->stream, rwCHUNK_NATIVETEXTURE, (RwUInt32)length,
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        !standard(rwSTANDARDNATIVETEXTUREWRITE)(walk->stream, texture, (RwInt32)length) ||
        rwPluginRegistryWriteDataChunks(&textureTKList, walk->stream, texture) == nullptr) {
        walk->ok = FALSE;
        return nullptr;
    }
    return texture;
}

RwTexture *destroyTexture(RwTexture *texture, void * /*data*/) {
    RwTextureDestroy(texture);
    return texture;
}

// Reads one native texture chunk and its plugin data. Null on failure,
// with nothing of the texture left.
RwTexture *readNativeTexture(RwStream *stream) {
    RwUInt32 length = 0, version = 0;
    if (!RwStreamFindChunk(stream, rwCHUNK_NATIVETEXTURE, &length, &version)) return nullptr;
    if (!rwChunkVersionAccepted(version)) {
        TEXTUREERROR(E_RW_BADVERSION);
        return nullptr;
    }
    if (length > (RwUInt32)INT32_MAX) {
        TEXTUREERROR(E_RW_READ);
        return nullptr;
    }
    RwTexture *texture = nullptr;
    if (!standard(rwSTANDARDNATIVETEXTUREREAD)(stream, &texture, (RwInt32)length) ||
        texture == nullptr) {
        return nullptr;
    }
    if (rwPluginRegistryReadDataChunks(&textureTKList, stream, texture) == nullptr) {
        _rwTexDictReallyDestroyTexture(texture, nullptr);
        return nullptr;
    }
    return texture;
}

// Destroys a dictionary that a failed read was filling, with its textures.
void discardDictionary(RwTexDictionary *dict) {
    RwTexDictionaryForAllTextures(dict, destroyTexture, nullptr);
    RwTexDictionaryDestroy(dict);
}

}  // namespace

// ---- Textures -------------------------------------------------------------------

RwUInt32 RwTextureStreamGetSize(const RwTexture *texture) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(0);
    TEXTURECHECKNULL(texture == nullptr, 0);
    return kTextureFixedBytes + (RwUInt32)rwStringStreamGetSize(texture->name) +
           (RwUInt32)rwStringStreamGetSize(texture->maskName) + texturePluginSize(texture);
}

const RwTexture *RwTextureStreamWrite(const RwTexture *texture, RwStream *stream) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(texture == nullptr || stream == nullptr, nullptr);
    // Each mode is kept in one byte.
    RwUInt32 modes = ((RwUInt32)texture->filterMode & 0xFF) |
                     ((RwUInt32)texture->addressing & 0xFF) << 8;
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_TEXTURE, RwTextureStreamGetSize(texture),
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        writeStructWord(stream, modes) == nullptr ||
        rwStringStreamWrite(texture->name, stream) == nullptr ||
        rwStringStreamWrite(texture->maskName, stream) == nullptr ||
        rwPluginRegistryWriteDataChunks(&textureTKList, stream, texture) == nullptr) {
        return nullptr;
    }
    return texture;
}

RwTexture *RwTextureStreamRead(RwStream *stream) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(stream == nullptr, nullptr);
    RwUInt32 modes = 0;
    if (!readStructWord(stream, &modes)) return nullptr;
    RwInt32 filterMode = (RwInt32)(modes & 0xFF);
    RwInt32 addressing = (RwInt32)((modes >> 8) & 0xFF);
    // The stored filter decides whether later reads ask for mipmaps.
    RwTextureSetAutoMipMapState(filterMode >= rwFILTERMIPNEAREST &&
                                        filterMode <= rwFILTERLINEARMIPLINEAR
                                    ? TRUE
                                    : FALSE);

    RwChar *name = rwStringStreamFindAndRead(stream);
    if (name == nullptr) return nullptr;
    RwChar *maskName = rwStringStreamFindAndRead(stream);
    if (maskName == nullptr) {
        rwStringDestroy(name);
        return nullptr;
    }
    RwTexture *texture = RwTextureRead(name, maskName);
    rwStringDestroy(name);
    rwStringDestroy(maskName);
    if (texture == nullptr) {
        // The texture chunk ends with the plugin data: skipping it leaves
        // the stream at whatever follows.
        rwPluginRegistrySkipDataChunks(&textureTKList, stream);
        return nullptr;
    }
    // A texture found in a dictionary keeps the modes it has.
    if (texture->refCount == 1) {
        RwTextureSetFilterMode(texture, filterMode);
        RwTextureSetAddressing(texture, addressing);
    }
    if (rwPluginRegistryReadDataChunks(&textureTKList, stream, texture) == nullptr) {
        RwTextureDestroy(texture);
        return nullptr;
    }
    return texture;
}

RwInt32 RwTextureRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                      RwPluginStreamWriteFn writeCB,
                                      RwPluginStreamGetSizeFn getSizeCB) {
    RWAPIFUNCTION();
    return _rwTextureRegistryAddPluginStream(&textureTKList, pluginID, readCB, writeCB, getSizeCB);
}

// ---- Dictionaries -----------------------------------------------------------------

RwUInt32 RwTexDictionaryStreamGetSize(const RwTexDictionary *dict) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(0);
    TEXTURECHECKNULL(dict == nullptr, 0);
    NativeSizeWalk walk = {rwCHUNKHEADERSIZE + kStructBytes, TRUE};
    RwTexDictionaryForAllTextures((RwTexDictionary *)dict, addNativeTextureSize, &walk);
    if (!walk.ok) return 0;
    walk.size += rwCHUNKHEADERSIZE + (RwUInt64)rwPluginRegistryGetSize(&texDictTKList, dict);
    // A chunk length is one 32-bit word.
    return walk.size > UINT32_MAX ? 0 : (RwUInt32)walk.size;
}

const RwTexDictionary *RwTexDictionaryStreamWrite(const RwTexDictionary *dict, RwStream *stream) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(dict == nullptr || stream == nullptr, nullptr);
    RwUInt32 size = RwTexDictionaryStreamGetSize(dict);
    if (size == 0) return nullptr;
    RwTexDictionary *walked = (RwTexDictionary *)dict;
    RwUInt32 count = 0;
    RwTexDictionaryForAllTextures(walked, countTexturesInDictionary, &count);
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_TEXDICTIONARY, size,
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        writeStructWord(stream, count) == nullptr) {
        return nullptr;
    }
    NativeWriteWalk walk = {stream, TRUE};
    RwTexDictionaryForAllTextures(walked, writeNativeTexture, &walk);
    // The dictionary's own data closes the chunk even after a failed
    // texture.
    if (rwPluginRegistryWriteDataChunks(&texDictTKList, stream, dict) == nullptr) return nullptr;
    return walk.ok ? dict : nullptr;
}

RwTexDictionary *RwTexDictionaryStreamRead(RwStream *stream) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(stream == nullptr, nullptr);
    RwUInt32 count = 0;
    if (!readStructWord(stream, &count)) return nullptr;
    RwTexDictionary *dict = RwTexDictionaryCreate();
    if (dict == nullptr) return nullptr;
    // The count comes from the data: the loop ends with the data, however
    // large it claims to be.
    for (RwUInt32 i = 0; i < count; ++i) {
        RwTexture *texture = readNativeTexture(stream);
        if (texture == nullptr) {
            discardDictionary(dict);
            return nullptr;
        }
        RwTexDictionaryAddTexture(dict, texture);
    }
    if (rwPluginRegistryReadDataChunks(&texDictTKList, stream, dict) == nullptr) {
        discardDictionary(dict);
        return nullptr;
    }
    return dict;
}

RwInt32 RwTexDictionaryRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                            RwPluginStreamWriteFn writeCB,
                                            RwPluginStreamGetSizeFn getSizeCB) {
    RWAPIFUNCTION();
    return _rwTextureRegistryAddPluginStream(&texDictTKList, pluginID, readCB, writeCB, getSizeCB);
}
