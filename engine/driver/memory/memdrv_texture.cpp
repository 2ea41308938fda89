// The memory driver's textures: setting a texture's raster, and its native
// texture chunk, which keeps the raster's pixels as they are stored:
//
//   struct chunk, 8 bytes: the tag "MEM" and a zero, then the filter mode
//     (bits 0..7) and addressing (bits 8..15) as one word
//   string chunk: the name; string chunk: the mask name
//   struct chunk: width, height, depth and pixel format (one word each),
//     the palette (RwRGBA entries, when the format has one), then the rows,
//     packed, pixels little-endian
//
// Every length and size comes from the data and is checked before use.
#include <cstring>

#include "memdrv_texture.h"
#include "rwstringchunk.h"
#include "rwtexture.h"

namespace {

#define MEMDRIVERERROR(code, ...) RWERRORID(rwID_MEMDRIVER, (code)__VA_OPT__(, ) __VA_ARGS__)

// Bytes of the first struct chunk's body: the tag and the modes.
const RwUInt32 kTagStructBytes = 8;

// Pixel format bits the chunk may hold; the mipmap request is not kept,
// since the driver keeps no levels.
const RwInt32 kStoredFormatMask = rwRASTERPIXELFORMATMASK | rwRASTERPALETTE8 | rwRASTERPALETTE4;

// The image part of the native texture: the header words, palette and
// packed rows.
struct StoredImage {
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;
    RwInt32 format;
    RwInt32 rowBytes;
    RwInt32 paletteEntries;
};

RwUInt64 storedImageBytes(const StoredImage &image) {
    return rwMEMDRIVERIMAGEHEADERSIZE + (RwUInt64)image.paletteEntries * sizeof(RwRGBA) +
           (RwUInt64)image.height * (RwUInt64)image.rowBytes;
}

// The stored form of the texture's raster; FALSE when it has no pixels.
RwBool describeRaster(const RwTexture *texture, StoredImage *image, MemPixelView *view) {
    if (texture == nullptr || texture->raster == nullptr ||
        !_rwMemPixelView(texture->raster, view)) {
        return FALSE;
    }
    image->width = texture->raster->width;
    image->height = texture->raster->height;
    image->depth = view->depth;
    image->format = view->format & kStoredFormatMask;
    image->rowBytes = _rwMemPackedRowBytes(image->width, image->depth);
    image->paletteEntries = _rwMemPaletteEntries(image->format);
    return TRUE;
}

RwUInt64 nativeBytes(const RwTexture *texture, const StoredImage &image) {
    return rwCHUNKHEADERSIZE + kTagStructBytes +
           rwCHUNKHEADERSIZE + (RwUInt64)rwStringStreamGetSize(texture->name) +
           rwCHUNKHEADERSIZE + (RwUInt64)rwStringStreamGetSize(texture->maskName) +
           rwCHUNKHEADERSIZE + storedImageBytes(image);
}

// Finds the next struct chunk; FALSE when it is missing or of another
// version (E_RW_BADVERSION).
RwBool findStruct(RwStream *stream, RwUInt32 *length) {
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, rwCHUNK_STRUCT, length, &version)) return FALSE;
    if (!rwChunkVersionAccepted(version)) {
        MEMDRIVERERROR(E_RW_BADVERSION);
        return FALSE;
    }
    return TRUE;
}

// Reads the tag struct: the modes word when the tag is the driver's own.
RwBool readTagStruct(RwStream *stream, RwUInt32 *modes) {
    RwUInt32 length = 0;
    if (!findStruct(stream, &length)) return FALSE;
    RwUInt8 body[kTagStructBytes] = {0};
    RwUInt32 wanted = length < kTagStructBytes ? length : kTagStructBytes;
    if (wanted > 0 && RwStreamRead(stream, body, wanted) != wanted) return FALSE;
    if (length > wanted && RwStreamSkip(stream, length - wanted) == nullptr) return FALSE;
    if (std::memcmp(body, rwMEMDRIVERTEXTURETAG, 4) != 0) {
        // Another driver's texture: its pixels mean nothing here.
        MEMDRIVERERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    *modes = rwLittleEndianGet32(body + 4);
    return TRUE;
}

// Reads and checks the image header of a pixel struct of `length` bytes.
RwBool readImageHeader(RwStream *stream, RwUInt32 length, StoredImage *image) {
    RwUInt8 header[rwMEMDRIVERIMAGEHEADERSIZE];
    if (length < sizeof header) {
        MEMDRIVERERROR(E_RW_READ);
        return FALSE;
    }
    if (RwStreamRead(stream, header, sizeof header) != sizeof header) return FALSE;
    image->width = (RwInt32)rwLittleEndianGet32(header);
    image->height = (RwInt32)rwLittleEndianGet32(header + 4);
    image->depth = (RwInt32)rwLittleEndianGet32(header + 8);
    image->format = (RwInt32)rwLittleEndianGet32(header + 12);
    const RwInt32 limit = rwMEMDRIVERMAXTEXTURESIZE;
    bool depthKnown = image->depth == 4 || image->depth == 8 || image->depth == 16 ||
                      image->depth == 32;
    if (image->width < 1 || image->width > limit || image->height < 1 || image->height > limit ||
        !depthKnown || (image->format & ~kStoredFormatMask) != 0) {
        MEMDRIVERERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    image->rowBytes = _rwMemPackedRowBytes(image->width, image->depth);
    image->paletteEntries = _rwMemPaletteEntries(image->format);
    if (storedImageBytes(*image) != length ||
        !_rwStreamHasBytes(stream, length - (RwUInt32)sizeof header)) {
        MEMDRIVERERROR(E_RW_READ);
        return FALSE;
    }
    return TRUE;
}

// Moves one stored row between the stream and the storage through `row`,
// a buffer of the row's packed size; FALSE when the stream fails.
typedef RwBool (*RowMover)(RwStream *stream, const MemPixelView &view, const StoredImage &image,
                           RwInt32 y, RwUInt8 *row);

RwBool readRow(RwStream *stream, const MemPixelView &view, const StoredImage &image, RwInt32 y,
               RwUInt8 *row) {
    RwUInt32 bytes = (RwUInt32)image.rowBytes;
    if (RwStreamRead(stream, row, bytes) != bytes) return FALSE;
    _rwMemUnpackRow(&view, y, image.width, row);
    return TRUE;
}

RwBool writeRow(RwStream *stream, const MemPixelView &view, const StoredImage &image, RwInt32 y,
                RwUInt8 *row) {
    // 4-bit pixels are packed into the bytes a row shares.
    std::memset(row, 0, (size_t)image.rowBytes);
    _rwMemPackRow(&view, y, image.width, row);
    return RwStreamWrite(stream, row, (RwUInt32)image.rowBytes) != nullptr;
}

RwBool forEachRow(RwStream *stream, const MemPixelView &view, const StoredImage &image,
                  RowMover move) {
    RwUInt8 *row = (RwUInt8 *)RwMalloc((size_t)image.rowBytes);
    if (row == nullptr) {
        MEMDRIVERERROR(E_RW_NOMEM, image.rowBytes);
        return FALSE;
    }
    RwBool ok = TRUE;
    for (RwInt32 y = 0; y < image.height && ok; ++y) ok = move(stream, view, image, y, row);
    RwFree(row);
    return ok;
}

// Reads the palette and rows into a raster made for `image`. FALSE when
// the data runs short or the raster does not hold what was stored.
RwBool readPixels(RwStream *stream, RwRaster *raster, const StoredImage &image) {
    MemPixelView view;
    if (!_rwMemPixelView(raster, &view) || view.depth != image.depth ||
        _rwMemPaletteEntries(view.format) != image.paletteEntries) {
        MEMDRIVERERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    if (image.paletteEntries > 0) {
        RwUInt32 bytes = (RwUInt32)image.paletteEntries * (RwUInt32)sizeof(RwRGBA);
        if (RwStreamRead(stream, view.palette, bytes) != bytes) return FALSE;
    }
    return forEachRow(stream, view, image, readRow);
}

// Reads the pixel struct into a new texture raster; null on failure.
RwRaster *readRaster(RwStream *stream) {
    RwUInt32 length = 0;
    StoredImage image;
    if (!findStruct(stream, &length) || !readImageHeader(stream, length, &image)) return nullptr;
    RwRaster *raster =
        RwRasterCreate(image.width, image.height, image.depth, rwRASTERTYPETEXTURE | image.format);
    if (raster == nullptr) return nullptr;
    if (!readPixels(stream, raster, image)) {
        RwRasterDestroy(raster);
        return nullptr;
    }
    return raster;
}

RwStream *writeWords(RwStream *stream, const RwUInt32 *words, RwInt32 count) {
    RwUInt8 bytes[4 * 4];
    for (RwInt32 i = 0; i < count; ++i) rwLittleEndianPut32(bytes + 4 * i, words[i]);
    return RwStreamWrite(stream, bytes, (RwUInt32)(4 * count));
}

RwBool writePixels(RwStream *stream, const MemPixelView &view, const StoredImage &image) {
    if (image.paletteEntries > 0 &&
        RwStreamWrite(stream, view.palette,
                      (RwUInt32)image.paletteEntries * (RwUInt32)sizeof(RwRGBA)) == nullptr) {
        return FALSE;
    }
    return forEachRow(stream, view, image, writeRow);
}

}  // namespace

RwBool _rwMemTextureSetRaster(void *textureArg, void *raster, RwInt32) {
    RwTexture *texture = (RwTexture *)textureArg;
    if (texture == nullptr) return FALSE;
    texture->raster = (RwRaster *)raster;
    return TRUE;
}

RwBool _rwMemNativeTextureGetSize(void *sizeOut, void *textureArg, RwInt32) {
    const RwTexture *texture = (const RwTexture *)textureArg;
    StoredImage image;
    MemPixelView view;
    if (sizeOut == nullptr || !describeRaster(texture, &image, &view)) return FALSE;
    RwUInt64 bytes = nativeBytes(texture, image);
    if (bytes > INT32_MAX) return FALSE;
    *(RwUInt32 *)sizeOut = (RwUInt32)bytes;
    return TRUE;
}

RwBool _rwMemNativeTextureWrite(void *streamArg, void *textureArg, RwInt32) {
    RwStream *stream = (RwStream *)streamArg;
    const RwTexture *texture = (const RwTexture *)textureArg;
    StoredImage image;
    MemPixelView view;
    if (stream == nullptr || !describeRaster(texture, &image, &view)) return FALSE;
    RwUInt8 tag[kTagStructBytes] = {0};
    std::memcpy(tag, rwMEMDRIVERTEXTURETAG, 4);
    rwLittleEndianPut32(tag + 4, ((RwUInt32)texture->filterMode & 0xFF) |
                                     ((RwUInt32)texture->addressing & 0xFF) << 8);
    const RwUInt32 header[4] = {(RwUInt32)image.width, (RwUInt32)image.height,
                                (RwUInt32)image.depth, (RwUInt32)image.format};
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_STRUCT, kTagStructBytes,
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        RwStreamWrite(stream, tag, sizeof tag) == nullptr ||
        rwStringStreamWrite(texture->name, stream) == nullptr ||
        rwStringStreamWrite(texture->maskName, stream) == nullptr ||
        rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_STRUCT,
                                          (RwUInt32)storedImageBytes(image),
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        writeWords(stream, header, 4) == nullptr) {
        return FALSE;
    }
    return writePixels(stream, view, image);
}

RwBool _rwMemNativeTextureRead(void *streamArg, void *textureOut, RwInt32) {
    RwStream *stream = (RwStream *)streamArg;
    RwTexture **result = (RwTexture **)textureOut;
    if (stream == nullptr || result == nullptr) return FALSE;
    *result = nullptr;
    RwUInt32 modes = 0;
    if (!readTagStruct(stream, &modes)) return FALSE;
    RwChar *name = rwStringStreamFindAndRead(stream);
    if (name == nullptr) return FALSE;
    RwChar *maskName = rwStringStreamFindAndRead(stream);
    if (maskName == nullptr) {
        rwStringDestroy(name);
        return FALSE;
    }
    RwRaster *raster = readRaster(stream);
    RwTexture *texture = raster != nullptr ? RwTextureCreate(raster) : nullptr;
    if (texture == nullptr) {
        if (raster != nullptr) RwRasterDestroy(raster);
        rwStringDestroy(name);
        rwStringDestroy(maskName);
        return FALSE;
    }
    RwTextureSetName(texture, name);
    RwTextureSetMaskName(texture, maskName);
    RwTextureSetFilterMode(texture, (RwInt32)(modes & 0xFF));
    RwTextureSetAddressing(texture, (RwInt32)((modes >> 8) & 0xFF));
    rwStringDestroy(name);
    rwStringDestroy(maskName);
    *result = texture;
    return TRUE;
}
