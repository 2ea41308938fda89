// Native textures: the driver's body of a texture dictionary's native
// texture chunk, and ".dds" files.
//
//   struct chunk, 8 bytes: 'D', '3', 'D', 0, then the filter mode (bits
//     0..7) and addressing (bits 8..15) as one little-endian word
//   string chunk: the name; string chunk: the mask name
//   struct chunk: the DDS image block (d3ddds.h)
#include <cstring>
#include <string>

#include "d3ddds.h"
#include "d3dnative.h"
#include "rwd3d.h"
#include "rwstringchunk.h"

namespace {

// Turns a texture into the body of a native texture chunk and back, and loads a texture from a
// ".dds" file. Sizing and writing both get the image block's length from sizeDDSInStream, so the
// two agree on the layout. Reading takes the chunks in the order they were written. It and the
// file loader both finish in textureOn, which takes over the raster, even when no texture can be
// made. A separate query scans the driver's format list for DXT compression.
const RwUInt32 platformStructBytes = 8;

// Moves the stream to the next struct chunk and gives its length. Only a version mismatch sets an
// error here.
RwBool findStruct(RwStream *stream, RwUInt32 *length) {
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, rwCHUNK_STRUCT, length, &version)) return FALSE;
    if (version != rwLIBRARYCURRENTVERSION) {
        RWERROR(E_RW_BADVERSION);
        return FALSE;
    }
    return TRUE;
}

// Adds four chunk headers, the 8-byte record, both strings and the image block. The sum is taken
// in 64 bits so that a huge block cannot wrap round before the size limit is tested.
RwUInt64 bodyBytes(const RwTexture *texture, RwUInt32 blockBytes) {
    return rwCHUNKHEADERSIZE + platformStructBytes + rwCHUNKHEADERSIZE +
           (RwUInt64)rwStringStreamGetSize(texture->name) + rwCHUNKHEADERSIZE +
           (RwUInt64)rwStringStreamGetSize(texture->maskName) + rwCHUNKHEADERSIZE + blockBytes;
}

// A texture on `raster` with the two names; the raster is destroyed when
// there can be none.
RwTexture *textureOn(RwRaster *raster, const RwChar *name, const RwChar *maskName) {
    RwTexture *texture = RwTextureCreate(raster);
    if (texture == nullptr) {
        RwRasterDestroy(raster);
        return nullptr;
    }
    RwTextureSetName(texture, name);
    RwTextureSetMaskName(texture, maskName);
    return texture;
}

}  // namespace

RwBool _rwD3DNativeTextureGetSize(void *sizeOut, void *textureArg, RwInt32) {
    const RwTexture *texture = (const RwTexture *)textureArg;
    RWASSERT(sizeOut && texture);
    if (sizeOut == nullptr || texture == nullptr || texture->raster == nullptr) return FALSE;
    RwUInt32 block = 0;
    if (!sizeDDSInStream(texture->raster, &block)) return FALSE;
    const RwUInt64 bytes = bodyBytes(texture, block);
    // The result leaves as 32 bits and the reader takes its chunk length as a signed value, so
    // larger bodies are refused.
    if (bytes > 0x7FFFFFFF) return FALSE;
    *(RwUInt32 *)sizeOut = (RwUInt32)bytes;
    return TRUE;
}

RwBool _rwD3DNativeTextureWrite(void *streamArg, void *textureArg, RwInt32) {
    RwStream *stream = (RwStream *)streamArg;
    const RwTexture *texture = (const RwTexture *)textureArg;
    RWASSERT(stream && texture);
    if (stream == nullptr || texture == nullptr || texture->raster == nullptr) return FALSE;
    RwUInt32 block = 0;
    // The block's header goes out before its data, so the length is needed first. A texture that
    // cannot be sized also fails here, before anything is written.
    if (!sizeDDSInStream(texture->raster, &block)) return FALSE;
    RwUInt8 platform[platformStructBytes] = {'D', '3', 'D', 0};
    // Filter mode 2 with addressing 1 gives 0x0102, stored as the bytes 02 01 00 00.
    rwLittleEndianPut32(platform + 4, ((RwUInt32)RwTextureGetFilterMode(texture) & 0xFF) |
                                          ((RwUInt32)RwTextureGetAddressing(texture) & 0xFF) << 8);
    // The chain stops at the first write that fails, leaving the part already written in the
    // stream. The order must match the one _rwD3DNativeTextureRead expects.
    return rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_STRUCT, platformStructBytes,
                                             rwLIBRARYCURRENTVERSION) != nullptr &&
           RwStreamWrite(stream, platform, sizeof platform) != nullptr &&
           rwStringStreamWrite(texture->name, stream) != nullptr &&
           rwStringStreamWrite(texture->maskName, stream) != nullptr &&
           rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_STRUCT, block,
                                             rwLIBRARYCURRENTVERSION) != nullptr &&
           writeDDSToStream(stream, texture->raster);
}

RwBool _rwD3DNativeTextureRead(void *streamArg, void *textureOut, RwInt32 chunkLength) {
    RwStream *stream = (RwStream *)streamArg;
    RwTexture **result = (RwTexture **)textureOut;
    RWASSERT(stream && result);
    if (stream == nullptr || result == nullptr) return FALSE;
    *result = nullptr;
    RwUInt32 length = 0;
    if (!findStruct(stream, &length)) return FALSE;
    // A longer struct is not ours to read into the 8-byte record.
    if (length > platformStructBytes) return FALSE;
    // Zeroed because a shorter struct is accepted: one of 4 bytes holds just the tag and leaves
    // both modes 0.
    RwUInt8 platform[platformStructBytes] = {0};
    if (length > 0 && RwStreamRead(stream, platform, length) != length) return FALSE;
    // Another driver's texture: not an error, just not ours.
    if (std::memcmp(platform, rwD3DPLATFORMTAG, 4) != 0) return FALSE;
    const RwUInt32 modes = rwLittleEndianGet32(platform + 4);

    RwChar *name = rwStringStreamFindAndRead(stream);
    if (name == nullptr) return FALSE;
    RwChar *maskName = rwStringStreamFindAndRead(stream);
    RwRaster *raster = nullptr;
    RwUInt32 blockLength = 0;
    // A block longer than the whole chunk is refused before any of it is read; a chunk length of 0
    // or less sets no limit. A missing mask name skips the block but still reaches the cleanup of
    // the first name.
    if (maskName != nullptr && findStruct(stream, &blockLength) &&
        (chunkLength <= 0 || blockLength <= (RwUInt32)chunkLength)) {
        raster = readDDSFromStream(stream, blockLength);
    }
    // textureOn destroys the raster itself on failure, so only the two strings remain to be freed
    // here.
    RwTexture *texture = raster != nullptr ? textureOn(raster, name, maskName) : nullptr;
    rwStringDestroy(name);
    if (maskName != nullptr) rwStringDestroy(maskName);
    if (texture == nullptr) return FALSE;
    // Splits the word packed by the writer: 0x0102 gives filter mode 2 and addressing 1.
    RwTextureSetFilterMode(texture, (RwInt32)(modes & 0xFF));
    RwTextureSetAddressing(texture, (RwInt32)((modes >> 8) & 0xFF));
    *result = texture;
    return TRUE;
}

RwTexture *RwD3DLoadNativeTexture(const RwChar *name, const RwChar *maskName) {
    if (name == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    // The name is joined to the image path with no separator, so the path must end in its own:
    // "textures/" and "wall" open "textures/wall.dds".
    std::string path = RwImageGetPath() != nullptr ? RwImageGetPath() : "";
    path += name;
    path += ".dds";
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path.c_str());
    if (stream == nullptr) return nullptr;
    // A bare file has no chunk header to give a block length, so 0 is passed.
    RwRaster *raster = readDDSFromStream(stream, 0);
    // Closed before the result is tested, so a failed read does not leave the file open.
    RwStreamClose(stream, nullptr);
    if (raster == nullptr) return nullptr;
    return textureOn(raster, name, maskName != nullptr ? maskName : "");
}

RwBool RwD3DDeviceSupportsNativeTexture(void) {
    for (RwD3DTextureFormat *entry = d3dTextureFormats; entry != nullptr; entry = entry->next) {
        RwD3DSurfaceDesc desc;
        d3dTextureOps->formatDesc(entry, &desc);
        // A FourCC keeps its first character in the lowest byte, so the mask compares "DXT" and
        // ignores the digit: DXT1 and DXT5 both match.
        if ((desc.pixelFormat.flags & rwD3DPFFOURCC) != 0 &&
            (desc.pixelFormat.fourCC & 0xFFFFFF) == (rwD3DFOURCCDXT(0) & 0xFFFFFF)) {
            return TRUE;
        }
    }
    return FALSE;
}
