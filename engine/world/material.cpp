// The material module: its free list, reference-counted materials with
// colour and texture, the material plugin registry and the material chunk.
#include "rpmaterial.h"

#include <cstring>

#include "rpworldtypes.h"
#include "rwchunk.h"
#include "rwpluginstream.h"
#include "worldmod.h"

namespace {

// Process-wide: where the module's globals sit and how many instances
// have it open.
struct {
    // Holds -1 until _rpMaterialOpen stores the offset; materialGlobals() must not be used before
    // then.
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} materialModule = {-1, 0};

// Plugin sizes add to the plain RpMaterial size, and the total becomes the free list's block size
// when the module opens. That is why RpMaterialRegisterPlugin refuses to work afterwards.
RwPluginRegistry materialRegistry = rwPLUGINREGISTRYINIT((RwInt32)sizeof(RpMaterial), 0);

rpMaterialGlobals *materialGlobals() {
    return RWENGINEGLOBALS(rpMaterialGlobals, materialModule.globalsOffset);
}

// The stored struct of a material: flags, colour, a reserved word and the
// textured flag, 4 bytes each.
const RwUInt32 materialStructSize = 16;

const RwRGBA opaqueWhite = {255, 255, 255, 255};

}  // namespace

void *_rpMaterialOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rpMATERIALGLOBALSSIZE) return nullptr;
    // materialGlobals() depends on this offset, so it is stored before the free list is created.
    materialModule.globalsOffset = offset;
    materialGlobals()->materialFreeList = RwFreeListCreate(materialRegistry.totalSize, 20);
    if (materialGlobals()->materialFreeList == nullptr) return nullptr;
    // Reached only with a free list in place, so a failed open does not count as an instance.
    materialModule.numInstances++;
    return instance;
}

void *_rpMaterialClose(void *instance, RwInt32, RwInt32) {
    rpMaterialGlobals *globals = materialGlobals();
    if (globals->materialFreeList != nullptr) {
        // Materials still in use are not destroyed one by one here, unlike lights in the light
        // module. Owners have to release theirs before the close if textures and plugin data are
        // to be let go.
        RwFreeListDestroy(globals->materialFreeList);
        globals->materialFreeList = nullptr;
    }
    materialModule.numInstances--;
    return instance;
}

RpMaterial *RpMaterialCreate(void) {
    RWAPIFUNCTION();
    RPCHECKOPEN(materialModule.numInstances, rpMATERIALMODULEID, nullptr);
    RpMaterial *material = (RpMaterial *)RwFreeListAlloc(materialGlobals()->materialFreeList);
    if (material == nullptr) return nullptr;
    // This first reference belongs to the caller, who gives it up with RpMaterialDestroy.
    material->refCount = 1;
    // The setter also adds one to the state, so the reset of the state to 0 has to stay after this
    // call.
    RpMaterialSetColor(material, &opaqueWhite);
    // Must be null before RpMaterialSetTexture can run on this material, since that function
    // releases whatever texture pointer it finds.
    material->texture = nullptr;
    // A new material reports no change yet.
    material->state = 0;
    // Plugin constructors see a finished material. On failure the block returns directly to the
    // free list; there is no texture to release yet.
    if (rwPluginRegistryInitObject(&materialRegistry, material) == nullptr) {
        RwFreeListFree(materialGlobals()->materialFreeList, material);
        return nullptr;
    }
    return material;
}

RwBool RpMaterialDestroy(RpMaterial *material) {
    RWAPIFUNCTION();
    RPCHECKOPEN(materialModule.numInstances, rpMATERIALMODULEID, FALSE);
    RPCHECKNULL(material == nullptr, rpMATERIALMODULEID, FALSE);
    // Gives up one reference, and the material goes away with the last one: a count of 2 drops to
    // 1 and the material stays, a count of 1 drops to 0 and it is freed. The answer is TRUE in
    // both cases, so it does not tell the caller whether the material still exists.
    if (--material->refCount <= 0) {
        rwPluginRegistryDeInitObject(&materialRegistry, material);
        // Releases the material's reference to its texture. It follows the plugin destructors,
        // which can therefore still look at the texture, and precedes the free, because it writes
        // to the material.
        RpMaterialSetTexture(material, nullptr);
        RwFreeListFree(materialGlobals()->materialFreeList, material);
    }
    return TRUE;
}

RpMaterial *RpMaterialAddRef(RpMaterial *material) {
    RWAPIFUNCTION();
    RPCHECKOPEN(materialModule.numInstances, rpMATERIALMODULEID, nullptr);
    RPCHECKNULL(material == nullptr, rpMATERIALMODULEID, nullptr);
    // Each added reference needs its own RpMaterialDestroy call.
    material->refCount++;
    return material;
}

RwUInt8 RpMaterialGetState(const RpMaterial *material) {
    RWAPIFUNCTION();
    RPCHECKOPEN(materialModule.numInstances, rpMATERIALMODULEID, 0);
    RPCHECKNULL(material == nullptr, rpMATERIALMODULEID, 0);
    // An 8-bit style counter of changes: a caller remembers the value and looks for a different
    // one, since it can wrap round to a smaller number.
    return material->state;
}

RpMaterial *RpMaterialSetColor(RpMaterial *material, const RwRGBA *color) {
    RWAPIFUNCTION();
    RPCHECKOPEN(materialModule.numInstances, rpMATERIALMODULEID, nullptr);
    RPCHECKNULL(material == nullptr || color == nullptr, rpMATERIALMODULEID, nullptr);
    // The colour is copied, so the caller's variable need not outlive the call; the opaque white
    // used at creation stays untouched.
    material->color = *color;
    material->state++;
    return material;
}

const RwRGBA *RpMaterialGetColor(const RpMaterial *material) {
    RWAPIFUNCTION();
    RPCHECKOPEN(materialModule.numInstances, rpMATERIALMODULEID, nullptr);
    RPCHECKNULL(material == nullptr, rpMATERIALMODULEID, nullptr);
    return &material->color;
}

RpMaterial *RpMaterialSetTexture(RpMaterial *material, RwTexture *texture) {
    RWAPIFUNCTION();
    RPCHECKOPEN(materialModule.numInstances, rpMATERIALMODULEID, nullptr);
    RPCHECKNULL(material == nullptr, rpMATERIALMODULEID, nullptr);
    // The new reference is taken before the old one is released. If the same texture is set again
    // and the material holds its single reference, the count goes 1, 2, 1; in the other order it
    // would reach 0 and the texture would be destroyed while still wanted.
    if (texture != nullptr) RwTextureAddRef(texture);
    if (material->texture != nullptr) RwTextureDestroy(material->texture);
    // The colour is written back unchanged through a local copy, so the visible effect is one more
    // step of the state. Together with the step below, setting a texture moves the state on by
    // two, for example from 5 to 7.
    RwRGBA color = material->color;
    RpMaterialSetColor(material, &color);
    material->texture = texture;
    material->state++;
    return material;
}

RwTexture *RpMaterialGetTexture(const RpMaterial *material) {
    RWAPIFUNCTION();
    RPCHECKOPEN(materialModule.numInstances, rpMATERIALMODULEID, nullptr);
    RPCHECKNULL(material == nullptr, rpMATERIALMODULEID, nullptr);
    // No reference is added for the caller, so the pointer is good as long as the material or
    // someone else holds the texture. Call RwTextureAddRef to keep it longer.
    return material->texture;
}

RwInt32 RpMaterialRegisterPlugin(RwInt32 size, RwInt32 pluginID,
                                 RwPluginConstructorFn constructCB,
                                 RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    RWAPIFUNCTION();
    RWASSERT(!materialModule.numInstances);
    // Material blocks get their size when the module opens, so a plugin added later would have no
    // room in them. The assertion above reports the same mistake in builds that check assertions;
    // this test returns -1 in the others.
    if (materialModule.numInstances != 0) {
        RWERRORID(rpMATERIALMODULEID, E_RW_PLUGININIT);
        return -1;
    }
    RWASSERT(size >= 0);
    // A size of 0 is accepted, which lets a plugin register without data of its own in the
    // material.
    if (size < 0) {
        RWERRORID(rpMATERIALMODULEID, E_RW_BADPARAM, "Invalid data block size specified");
        return -1;
    }
    return rwPluginRegistryAddPlugin(&materialRegistry, size, pluginID, constructCB, destructCB,
                                     copyCB);
}

RwInt32 RpMaterialRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                       RwPluginStreamWriteFn writeCB,
                                       RwPluginStreamGetSizeFn getSizeCB) {
    RWAPIFUNCTION();
    RWASSERT(readCB);
    RWASSERT(writeCB);
    RWASSERT(getSizeCB);
    // All three callbacks are required together: RpMaterialStreamGetSize relies on the size, and
    // the write and read functions on the other two.
    if (readCB == nullptr || writeCB == nullptr || getSizeCB == nullptr) {
        RWERRORID(rpMATERIALMODULEID, E_RW_BADPARAM, "A stream callback is missing");
        return -1;
    }
    return rwPluginRegistryAddPluginStream(&materialRegistry, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RpMaterialGetPluginOffset(RwInt32 pluginID) {
    RWAPIFUNCTION();
    return rwPluginRegistryGetPluginOffset(&materialRegistry, pluginID);
}

RwBool RpMaterialValidatePlugins(const RpMaterial *material) {
    RWAPIFUNCTION();
    RPCHECKOPEN(materialModule.numInstances, rpMATERIALMODULEID, FALSE);
    RPCHECKNULL(material == nullptr, rpMATERIALMODULEID, FALSE);
    return rwPluginRegistryValidateObject(&materialRegistry, material);
}

RwUInt32 RpMaterialStreamGetSize(const RpMaterial *material) {
    RWAPIFUNCTION();
    RPCHECKOPEN(materialModule.numInstances, rpMATERIALMODULEID, 0);
    RPCHECKNULL(material == nullptr, rpMATERIALMODULEID, 0);
    // Adds up the body of the material chunk without its own header. With 12-byte chunk headers an
    // untextured material comes to 12 + 16 + 12 = 40 bytes plus its plugin data; a texture adds 12
    // bytes and its own body. It must match what RpMaterialStreamWrite puts out, because the
    // result is stored as the chunk's length.
    RwUInt32 size = rwCHUNKHEADERSIZE + materialStructSize;
    if (material->texture != nullptr) {
        size += rwCHUNKHEADERSIZE + (RwUInt32)RwTextureStreamGetSize(material->texture);
    }
    return size + rwCHUNKHEADERSIZE + (RwUInt32)rwPluginRegistryGetSize(&materialRegistry, material);
}

const RpMaterial *RpMaterialStreamWrite(const RpMaterial *material, RwStream *stream) {
    RWAPIFUNCTION();
    RPCHECKOPEN(materialModule.numInstances, rpMATERIALMODULEID, nullptr);
    RPCHECKNULL(material == nullptr || stream == nullptr, rpMATERIALMODULEID, nullptr);
    // Byte layout: flags at 0, colour at 4, the reserved word at 8 and the textured flag at 12.
    // The colour goes in as single bytes, red first, so it has no byte order to convert.
    RwUInt8 stored[materialStructSize];
    rwLittleEndianPut32(stored, 0);  // flags
    stored[4] = material->color.red;
    stored[5] = material->color.green;
    stored[6] = material->color.blue;
    stored[7] = material->color.alpha;
    // The reserved word is written as 0 so that equal materials give equal files.
    rwLittleEndianPut32(stored + 8, 0);
    // Tells the reader whether a texture chunk follows, so it has to agree with the condition on
    // the texture write below.
    rwLittleEndianPut32(stored + 12, material->texture != nullptr ? 1 : 0);
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_MATERIAL,
                                          RpMaterialStreamGetSize(material),
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_STRUCT, materialStructSize,
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        RwStreamWrite(stream, stored, materialStructSize) == nullptr) {
        return nullptr;
    }
    // The texture sits between the struct and the plugin data, the order in which
    // RpMaterialStreamRead looks for them.
    if (material->texture != nullptr && RwTextureStreamWrite(material->texture, stream) == nullptr) {
        return nullptr;
    }
    if (rwPluginRegistryWriteDataChunks(&materialRegistry, stream, material) == nullptr) {
        return nullptr;
    }
    return material;
}

RpMaterial *RpMaterialStreamRead(RwStream *stream) {
    RWAPIFUNCTION();
    RPCHECKOPEN(materialModule.numInstances, rpMATERIALMODULEID, nullptr);
    RPCHECKNULL(stream == nullptr, rpMATERIALMODULEID, nullptr);
    RwUInt32 length = 0, version = 0;
    // Expects the material chunk's own header to have been read already and looks for the struct
    // inside it.
    if (!RwStreamFindChunk(stream, rwCHUNK_STRUCT, &length, &version)) return nullptr;
    if (!rwChunkVersionAccepted(version)) {
        RWERRORID(rpMATERIALMODULEID, E_RW_BADVERSION);
        return nullptr;
    }
    // A shorter struct leaves the missing fields 0; a longer one is read up
    // to the struct's size and the rest passed over.
    RwUInt8 stored[materialStructSize];
    std::memset(stored, 0, sizeof stored);
    // With a length of 12, 12 bytes are read and the textured flag stays 0, so the material is
    // untextured. With a length of 20, 16 bytes are read and 4 are skipped below.
    RwUInt32 wanted = length < materialStructSize ? length : materialStructSize;
    if (wanted > 0 && RwStreamRead(stream, stored, wanted) != wanted) return nullptr;
    if (length > materialStructSize && RwStreamSkip(stream, length - materialStructSize) == nullptr) {
        return nullptr;
    }
    // Created only once the struct has been read, so the failures above have nothing to release;
    // from here on each failure has to destroy the material.
    RpMaterial *material = RpMaterialCreate();
    if (material == nullptr) return nullptr;
    // The stored flags and the reserved word are not used; colour and the textured flag are all
    // that is taken from the struct.
    const RwRGBA color = {stored[4], stored[5], stored[6], stored[7]};
    RpMaterialSetColor(material, &color);
    if (rwLittleEndianGet32(stored + 12) != 0) {
        RwUInt32 textureVersion = 0;
        // A set flag with no texture chunk behind it fails the whole read, unlike a texture chunk
        // that is found but cannot be loaded.
        if (!RwStreamFindChunk(stream, rwCHUNK_TEXTURE, nullptr, &textureVersion)) {
            RpMaterialDestroy(material);
            return nullptr;
        }
        if (!rwChunkVersionAccepted(textureVersion)) {
            RpMaterialDestroy(material);
            RWERRORID(rpMATERIALMODULEID, E_RW_BADVERSION);
            return nullptr;
        }
        // The reference the texture comes with becomes the material's; a
        // texture that cannot be loaded leaves the material untextured.
        material->texture = RwTextureStreamRead(stream);
    }
    if (rwPluginRegistryReadDataChunks(&materialRegistry, stream, material) == nullptr) {
        // Also releases the texture read above, since RpMaterialDestroy drops the last reference
        // here.
        RpMaterialDestroy(material);
        return nullptr;
    }
    return material;
}
