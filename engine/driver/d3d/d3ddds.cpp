// DDS image blocks: the stored description, sizes, writing and reading.
#include "d3ddds.h"

#include <cstring>

#include "d3dchain.h"
#include "d3dpixel.h"

namespace {

// Offsets in the stored description.
enum : size_t {
    // The slots are consecutive 32-bit words. Four colour keys of 8 bytes fill 40 to 71, the eight
    // pixel-format words 72 to 103 and four caps 104 to 119, so the texture stage at 120 ends the
    // description at byte 124.
    atSize = 0,
    atFlags = 4,
    atHeight = 8,
    atWidth = 12,
    atPitch = 16,
    atBackBuffers = 20,
    atMipMaps = 24,
    atAlphaDepth = 28,
    atReserved = 32,
    atSurface = 36,
    atColourKeys = 40,
    atPixelFormat = 72,
    atCaps = 104,
    atTextureStage = 120,
};

// The stored pixel format: size, flags, FourCC, bits, four masks.
void putPixelFormat(RwUInt8 *at, RwUInt32 size, const RwD3DPixelFormat &f) {
    const RwUInt32 words[8] = {size,        f.flags,      f.fourCC,    f.bitCount,
                               f.redMask,   f.greenMask,  f.blueMask,  f.alphaMask};
    for (size_t i = 0; i < 8; ++i) rwLittleEndianPut32(at + 4 * i, words[i]);
}

void getPixelFormat(const RwUInt8 *at, RwUInt32 *size, RwD3DPixelFormat *f) {
    *size = rwLittleEndianGet32(at);
    f->flags = rwLittleEndianGet32(at + 4);
    f->fourCC = rwLittleEndianGet32(at + 8);
    f->bitCount = rwLittleEndianGet32(at + 12);
    f->redMask = rwLittleEndianGet32(at + 16);
    f->greenMask = rwLittleEndianGet32(at + 20);
    f->blueMask = rwLittleEndianGet32(at + 24);
    f->alphaMask = rwLittleEndianGet32(at + 28);
}

RwUInt32 bitsSet(RwUInt32 mask) {
    RwUInt32 count = 0;
    // Each pass clears the lowest set bit, so the loop runs once per set bit: 0xF00 goes to 0xE00,
    // 0xC00, 0x800 and 0, which counts 4. A zero mask gives 0.
    for (; mask != 0; mask &= mask - 1) ++count;
    return count;
}

// Palette entries stored for a raster's format byte: 256, 16 or none.
RwInt32 storedPaletteEntries(const RwRaster *raster) {
    // The byte holds bits 8 to 15 of the raster format; shifting it back up lets the format
    // constants test it. cPixelFormat must therefore be set before this is called.
    const RwInt32 code = (RwInt32)raster->cPixelFormat << 8;
    if ((code & rwRASTERPALETTE8) != 0) return 256;
    if ((code & rwRASTERPALETTE4) != 0) return 16;
    return 0;
}

// Bytes of one locked level in the block: the linear size, or the rows
// packed without padding.
RwUInt64 levelBytes(const RwD3DLockedLevel &level, RwUInt32 bitCount) {
    if (level.linearSize != 0) return level.linearSize;
    // Bits round up to whole bytes per pixel, so a 4-bit format takes one byte per pixel. A 64 by
    // 32 level at 16 bits gives 32 * 64 * 2 = 4096. The product is formed in 64 bits so that large
    // sides do not wrap.
    return (RwUInt64)level.height * (RwUInt64)level.width * ((bitCount + 7) / 8);
}

// Walks the raster's levels, each locked in `mode`; `visit` answers FALSE
// to stop. Levels that cannot be locked are skipped. FALSE when stopped.
template <typename Visit>
RwBool forEachLevel(IDirectDrawSurface4 *top, RwInt32 mode, Visit visit) {
    IDirectDrawSurface4 *surface = top;
    // The reference that nextLevel handed out for the current level. The top level belongs to the
    // caller, so held stays null while it is visited and the walk never releases it.
    IDirectDrawSurface4 *held = nullptr;
    RwBool result = TRUE;
    while (surface != nullptr) {
        RwD3DLockedLevel level;
        if (d3dSurfaceOps->lock(surface, mode, &level)) {
            const bool go = visit(level);
            // Unlocked before the answer is looked at, so a visit that stops the walk leaves no
            // level locked.
            d3dSurfaceOps->unlock(surface);
            if (!go) {
                result = FALSE;
                break;
            }
        }
        // The next level is fetched while the current one is still held; releasing first could
        // leave nextLevel working on a freed surface.
        IDirectDrawSurface4 *next = d3dSurfaceOps->nextLevel(surface);
        if (held != nullptr) d3dSurfaceOps->release(held);
        held = next;
        surface = next;
    }
    // Non-null only when a visit stopped the walk below the top level; a walk that reaches the end
    // has already released each level it fetched.
    if (held != nullptr) d3dSurfaceOps->release(held);
    return result;
}

// Counts what a block read takes from its chunk.
struct BlockReader {
    RwStream *stream;
    RwUInt32 length;  // 0: unknown
    RwUInt64 consumed;

    // Reads `bytes` into `to` unless that would pass the chunk's end.
    bool read(void *to, RwUInt64 bytes) {
        // The sum is 64-bit and cannot wrap, so a huge request fails here instead of slipping
        // under the limit. The check comes before the read: with length 200 and 128 consumed, 72
        // bytes pass and 73 fail without touching the stream.
        if (length != 0 && consumed + bytes > length) return false;
        if (bytes > 0xFFFFFFFFu) return false;
        // A short read counts as failure and leaves consumed unchanged, although the stream itself
        // may have moved.
        if (RwStreamRead(stream, to, (RwUInt32)bytes) != bytes) return false;
        consumed += bytes;
        return true;
    }
};

// Reads every level of the raster's surface by the locked level's own
// description; the file's sizes are not used.
bool loadLevels(BlockReader &in, IDirectDrawSurface4 *top, RwUInt32 bitCount) {
    const RwInt32 bytes = (RwInt32)((bitCount + 7) / 8);
    return forEachLevel(top, rwRASTERACCESSWRITE, [&](const RwD3DLockedLevel &level) {
        if (level.linearSize != 0) return in.read(level.pixels, level.linearSize);
        const RwUInt64 row = (RwUInt64)level.width * (RwUInt64)bytes;
        // Rows are packed in the stream but lie pitch bytes apart in memory. Width 5 at 16 bits
        // reads 10 bytes a row; with a pitch of 16 the last 6 are left alone. A row longer than
        // the pitch would spill into the following one, so it is refused.
        if (level.width < 0 || level.height < 0 || row > (RwUInt64)level.pitch) return false;
        for (RwInt32 y = 0; y < level.height; ++y) {
            if (!in.read(level.pixels + (ptrdiff_t)y * level.pitch, row)) return false;
        }
        return true;
    }) != FALSE;
}

// Copies each level of `from` into the same level of the raster's new
// surface; DirectDraw converts (decompresses) as it goes.
bool blitLevels(IDirectDrawSurface4 *to, IDirectDrawSurface4 *from) {
    IDirectDrawSurface4 *heldTo = nullptr, *heldFrom = nullptr;
    bool ok = true;
    // Both chains are walked in step and the copy ends with the shorter one; a difference in their
    // lengths is not an error.
    while (to != nullptr && from != nullptr) {
        if (!d3dSurfaceOps->blit(to, nullptr, from, nullptr, rwD3DBLTWAIT, 0)) {
            ok = false;
            break;
        }
        // Both next levels are fetched before either current one is released, as in forEachLevel.
        // The two top levels stay the caller's.
        IDirectDrawSurface4 *nextTo = d3dSurfaceOps->nextLevel(to);
        IDirectDrawSurface4 *nextFrom = d3dSurfaceOps->nextLevel(from);
        if (heldTo != nullptr) d3dSurfaceOps->release(heldTo);
        if (heldFrom != nullptr) d3dSurfaceOps->release(heldFrom);
        to = heldTo = nextTo;
        from = heldFrom = nextFrom;
    }
    // Something is still held here when a blit failed below the top, or when one chain outlasted
    // the other.
    if (heldTo != nullptr) d3dSurfaceOps->release(heldTo);
    if (heldFrom != nullptr) d3dSurfaceOps->release(heldFrom);
    return ok;
}

// Converts a loaded compressed surface into the best listed format.
bool convertSurface(RwRaster *raster, const RwD3DSurfaceDesc &stored, RwUInt8 *formatByte) {
    // Only FourCC images are converted. An uncompressed format missing from the texture list
    // therefore makes the whole read fail.
    if ((stored.pixelFormat.flags & rwD3DPFFOURCC) == 0) return false;
    RwD3DTextureFormat *candidate = findBestPixelFormatMatch(stored.pixelFormat.fourCC);
    if (candidate == nullptr) return false;
    RwD3DSurfaceDesc desc;
    d3dTextureOps->formatDesc(candidate, &desc);
    desc.width = stored.width;
    desc.height = stored.height;
    const RwUInt32 keptFlags = rwD3DDDSDCKSRCBLT | rwD3DDDSDMIPMAPCOUNT;
    // The candidate supplies the pixel format and most flags, while the colour-key and
    // mipmap-count bits come from the stored image. The new surface thus gets the same key and as
    // many levels as the one it is copied from.
    desc.flags = (desc.flags & ~keptFlags) | (stored.flags & keptFlags);
    // Index 3 is the source blit key, the one that the kept rwD3DDDSDCKSRCBLT flag announces.
    desc.colourKeys[3][0] = stored.colourKeys[3][0];
    desc.colourKeys[3][1] = stored.colourKeys[3][1];
    desc.mipMapCount = stored.mipMapCount;
    const RwUInt32 keptCaps = rwD3DDDSCAPSMIPMAP | rwD3DDDSCAPSCOMPLEX;
    desc.caps[0] = (desc.caps[0] & ~keptCaps) | (stored.caps[0] & keptCaps);

    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    IDirectDrawSurface4 *loaded = ext->ddSurface;
    // createTexture puts the new surface into this field, so the loaded one is kept aside in a
    // local until its levels have been copied.
    ext->ddSurface = nullptr;
    if (!d3dTextureOps->createTexture(raster, &desc)) {
        d3dTextureOps->printChain();
        // Put back so that the raster owns the loaded surface again and the caller's
        // RwRasterDestroy releases it.
        ext->ddSurface = loaded;
        return false;
    }
    // The copy must come before the release, since the loaded surface is its source. If it fails,
    // the new surface stays with the raster and goes when the caller destroys that.
    const bool copied = blitLevels(ext->ddSurface, loaded);
    d3dTextureOps->releaseSurface(loaded);
    *formatByte = (RwUInt8)((candidate->code >> 8) |
                            ((stored.caps[0] & rwD3DDDSCAPSMIPMAP) != 0 ? 0x80 : 0));
    return copied;
}

// The format byte of a stored pixel format, and the format record's pixel
// format for compressed images; FALSE for a FourCC the driver does not know.
bool formatByteOf(const RwD3DSurfaceDesc &desc, RwInt32 code, RwD3DPixelFormat *record,
                  RwUInt8 *byte) {
    const RwD3DPixelFormat &f = desc.pixelFormat;
    // Without a usable FourCC the byte is simply the upper half of the 16-bit raster format: code
    // 0x0300 gives 0x03.
    if ((f.flags & rwD3DPFFOURCC) == 0 || f.fourCC == 0) {
        *byte = (RwUInt8)(code >> 8);
    } else if (f.fourCC >= rwD3DFOURCCDXT(1) && f.fourCC <= rwD3DFOURCCDXT(5)) {
        // Compressed images read back as 1555 (one alpha bit) or 4444.
        const bool dxt1 = f.fourCC == rwD3DFOURCCDXT(1);
        *byte = dxt1 ? 0x01 : 0x03;
        record->flags |= rwD3DPFALPHAPIXELS;
        record->bitCount = 16;
        // The masks share out the 16 bits as 5, 5, 5 and 1 for DXT1, and as four nibbles for the
        // others.
        record->redMask = dxt1 ? 0x7C00 : 0xF00;
        record->greenMask = dxt1 ? 0x3E0 : 0xF0;
        record->blueMask = dxt1 ? 0x1F : 0xF;
        record->alphaMask = dxt1 ? 0x8000 : 0xF000;
    } else {
        return false;
    }
    // 0x80 becomes bit 15 once the byte is shifted back into a raster format; a mipmapped DXT3
    // image ends up as 0x83.
    if ((desc.caps[0] & rwD3DDDSCAPSMIPMAP) != 0) *byte |= 0x80;
    return true;
}

// The palette after the levels: capability word and entries.
bool loadPalette(BlockReader &in, RwRaster *raster, RwInt32 entries) {
    RwUInt8 bytes[4 + 4 * 256];
    if (!in.read(bytes, 4 + 4 * (RwUInt64)entries)) return false;
    // Kept at 256 zeroed entries even when 16 are read, because createPalette may choose its count
    // from the capability word in the stream rather than from `entries`.
    RwD3DPaletteEntry palette[256] = {};
    for (RwInt32 i = 0; i < entries; ++i) {
        const RwUInt8 *at = bytes + 4 + 4 * i;
        palette[i] = RwD3DPaletteEntry{at[0], at[1], at[2], at[3]};
    }
    return d3dTextureOps->createPalette(raster, rwLittleEndianGet32(bytes), palette) != FALSE;
}

}  // namespace

void _rwD3DSurfaceDescEncode(const RwD3DSurfaceDesc *desc, RwUInt8 bytes[rwD3DDDSDESCSIZE]) {
    RWASSERT(desc && bytes);
    std::memset(bytes, 0, rwD3DDDSDESCSIZE);
    rwLittleEndianPut32(bytes + atSize, rwD3DDDSDESCSIZE);
    rwLittleEndianPut32(bytes + atFlags, desc->flags);
    rwLittleEndianPut32(bytes + atHeight, desc->height);
    rwLittleEndianPut32(bytes + atWidth, desc->width);
    rwLittleEndianPut32(bytes + atPitch, desc->pitchOrLinearSize);
    rwLittleEndianPut32(bytes + atBackBuffers, desc->backBufferCount);
    rwLittleEndianPut32(bytes + atMipMaps, desc->mipMapCount);
    rwLittleEndianPut32(bytes + atAlphaDepth, desc->alphaBitDepth);
    rwLittleEndianPut32(bytes + atReserved, desc->reserved);
    rwLittleEndianPut32(bytes + atSurface, 0);
    for (size_t k = 0; k < 4; ++k) {
        rwLittleEndianPut32(bytes + atColourKeys + 8 * k, desc->colourKeys[k][0]);
        rwLittleEndianPut32(bytes + atColourKeys + 8 * k + 4, desc->colourKeys[k][1]);
    }
    putPixelFormat(bytes + atPixelFormat, desc->pixelFormatSize, desc->pixelFormat);
    for (size_t i = 0; i < 4; ++i) rwLittleEndianPut32(bytes + atCaps + 4 * i, desc->caps[i]);
    rwLittleEndianPut32(bytes + atTextureStage, desc->textureStage);
}

void _rwD3DSurfaceDescDecode(const RwUInt8 bytes[rwD3DDDSDESCSIZE], RwD3DSurfaceDesc *desc) {
    RWASSERT(desc && bytes);
    // The fields are taken as stored and none is refused here, the size included; the caller has
    // to judge them.
    desc->size = rwLittleEndianGet32(bytes + atSize);
    desc->flags = rwLittleEndianGet32(bytes + atFlags);
    desc->height = rwLittleEndianGet32(bytes + atHeight);
    desc->width = rwLittleEndianGet32(bytes + atWidth);
    desc->pitchOrLinearSize = rwLittleEndianGet32(bytes + atPitch);
    desc->backBufferCount = rwLittleEndianGet32(bytes + atBackBuffers);
    desc->mipMapCount = rwLittleEndianGet32(bytes + atMipMaps);
    desc->alphaBitDepth = rwLittleEndianGet32(bytes + atAlphaDepth);
    desc->reserved = rwLittleEndianGet32(bytes + atReserved);
    for (size_t k = 0; k < 4; ++k) {
        desc->colourKeys[k][0] = rwLittleEndianGet32(bytes + atColourKeys + 8 * k);
        desc->colourKeys[k][1] = rwLittleEndianGet32(bytes + atColourKeys + 8 * k + 4);
    }
    getPixelFormat(bytes + atPixelFormat, &desc->pixelFormatSize, &desc->pixelFormat);
    for (size_t i = 0; i < 4; ++i) desc->caps[i] = rwLittleEndianGet32(bytes + atCaps + 4 * i);
    desc->textureStage = rwLittleEndianGet32(bytes + atTextureStage);
}

const RwD3DTextureOps *_rwD3DSetTextureOps(const RwD3DTextureOps *ops) {
    const RwD3DTextureOps *previous = d3dTextureOps;
    // Only the pointer is kept, so the table must outlive its use. The old one is returned so that
    // the caller can put it back.
    d3dTextureOps = ops;
    return previous;
}

RwD3DTextureFormat *findBestPixelFormatMatch(RwUInt32 fourCC) {
    RwUInt32 wanted = 0;
    if (fourCC == rwD3DFOURCCDXT(1)) {
        wanted = 1;
    } else if (fourCC == rwD3DFOURCCDXT(2) || fourCC == rwD3DFOURCCDXT(3)) {
        wanted = 4;
    } else if (fourCC == rwD3DFOURCCDXT(4) || fourCC == rwD3DFOURCCDXT(5)) {
        wanted = 8;
    } else {
        return nullptr;
    }
    RwD3DTextureFormat *best = nullptr;
    RwUInt32 bestAlpha = 0;
    for (RwD3DTextureFormat *entry = d3dTextureFormats; entry != nullptr; entry = entry->next) {
        RwD3DSurfaceDesc desc;
        d3dTextureOps->formatDesc(entry, &desc);
        const RwD3DPixelFormat &f = desc.pixelFormat;
        if ((f.flags & rwD3DPFFOURCC) != 0) continue;
        if (bitsSet(f.redMask) < 4 || bitsSet(f.greenMask) < 4 || bitsSet(f.blueMask) < 4) continue;
        // The alpha mask counts only when the flag says that there is alpha; otherwise the entry
        // ranks as having none.
        const RwUInt32 alpha = (f.flags & rwD3DPFALPHAPIXELS) != 0 ? bitsSet(f.alphaMask) : 0;
        if (alpha == wanted) return entry;
        // The strict comparison keeps the earlier of two equal entries. With 565, 1555 and 8888
        // listed, DXT1 returns 1555 on an exact match, while DXT3 wants 4 bits, finds no match and
        // settles for 8888 with 8.
        if (best == nullptr || alpha > bestAlpha) {
            best = entry;
            bestAlpha = alpha;
        }
    }
    return best;
}

RwBool sizeDDSInStream(RwRaster *raster, RwUInt32 *size) {
    RWASSERT(raster && size);
    if (raster == nullptr || size == nullptr) return FALSE;
    IDirectDrawSurface4 *top = rwD3DRasterGetExt(raster)->ddSurface;
    RwD3DSurfaceDesc desc;
    if (top == nullptr || !d3dTextureOps->describe(top, &desc)) return FALSE;
    RwUInt64 total = rwD3DDDSHEADERSIZE;
    // The visitor never stops the walk, so the result carries nothing and is ignored.
    forEachLevel(top, rwRASTERACCESSREAD, [&](const RwD3DLockedLevel &level) {
        total += levelBytes(level, desc.pixelFormat.bitCount);
        return true;
    });
    const RwInt32 entries = storedPaletteEntries(raster);
    // The capability word and 4 bytes per entry. A single 64 by 64 level with 256 colours comes to
    // 128 + 4096 + 1028 = 5252.
    if (entries > 0) total += 4 + 4 * (RwUInt64)entries;
    // Totals above the signed 32-bit range are refused, and `size` is then left unset.
    if (total > 0x7FFFFFFF) return FALSE;
    *size = (RwUInt32)total;
    return TRUE;
}

RwBool writeDDSToStream(RwStream *stream, RwRaster *raster) {
    RWASSERT(stream && raster);
    if (stream == nullptr || raster == nullptr) return FALSE;
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    RwD3DSurfaceDesc desc;
    if (ext->ddSurface == nullptr || !d3dTextureOps->describe(ext->ddSurface, &desc)) return FALSE;
    // Rows are written without padding, so the surface's own pitch does not describe the stored
    // data.
    desc.flags &= ~rwD3DDDSDPITCH;
    // These bits tell how this surface was held, not what the image is. readDDSFromStream sets the
    // texture and managed bits again for the surface it makes.
    desc.caps[0] &= ~(rwD3DDDSCAPSSYSTEMMEMORY | rwD3DDDSCAPSTEXTURE);
    desc.caps[1] &= ~rwD3DDDSCAPS2TEXTUREMANAGE;
    RwUInt8 header[rwD3DDDSHEADERSIZE];
    std::memcpy(header, rwD3DDDSMAGIC, 4);
    _rwD3DSurfaceDescEncode(&desc, header + 4);
    if (RwStreamWrite(stream, header, sizeof header) == nullptr) return FALSE;

    // The same rounding as in levelBytes; the two must agree, or the size announced by
    // sizeDDSInStream would not match the bytes written.
    const RwInt32 bytes = (RwInt32)((desc.pixelFormat.bitCount + 7) / 8);
    const RwBool written = forEachLevel(ext->ddSurface, rwRASTERACCESSREAD, [&](const RwD3DLockedLevel &level) {
        if (level.linearSize != 0) return RwStreamWrite(stream, level.pixels, level.linearSize) != nullptr;
        const RwUInt32 row = (RwUInt32)level.width * (RwUInt32)bytes;
        for (RwInt32 y = 0; y < level.height; ++y) {
            if (RwStreamWrite(stream, level.pixels + (ptrdiff_t)y * level.pitch, row) == nullptr) return false;
        }
        return true;
    });
    if (!written) return FALSE;

    const RwInt32 entries = storedPaletteEntries(raster);
    if (entries == 0) return TRUE;
    RwUInt32 caps = 0;
    RwD3DPaletteEntry palette[256] = {};
    // The result is ignored on purpose of size: with no palette, or one that cannot be read, zeros
    // are written, so the block keeps the length that sizeDDSInStream counted.
    if (ext->ddPalette != nullptr) d3dTextureOps->getPalette(ext->ddPalette, &caps, entries, palette);
    RwUInt8 stored[4 + 4 * 256];
    rwLittleEndianPut32(stored, caps);
    for (RwInt32 i = 0; i < entries; ++i) {
        RwUInt8 *at = stored + 4 + 4 * i;
        at[0] = palette[i].red;
        at[1] = palette[i].green;
        at[2] = palette[i].blue;
        at[3] = palette[i].flags;
    }
    return RwStreamWrite(stream, stored, (RwUInt32)(4 + 4 * entries)) != nullptr;
}

RwRaster *readDDSFromStream(RwStream *stream, RwUInt32 length) {
    RWASSERT(stream);
    if (stream == nullptr) return nullptr;
    BlockReader in = {stream, length, 0};
    RwUInt8 header[rwD3DDDSHEADERSIZE];
    if (!in.read(header, 4) || std::memcmp(header, rwD3DDDSMAGIC, 4) != 0) return nullptr;
    if (!in.read(header + 4, rwD3DDDSDESCSIZE)) return nullptr;
    RwD3DSurfaceDesc desc;
    _rwD3DSurfaceDescDecode(header + 4, &desc);
    if (!_rwD3DDeviceFiltersMipmaps()) {
        // The levels below the top stay in the stream and are skipped.
        desc.flags &= ~rwD3DDDSDMIPMAPCOUNT;
        desc.caps[0] &= ~(rwD3DDDSCAPSMIPMAP | rwD3DDDSCAPSCOMPLEX);
        desc.mipMapCount = 0;
    }
    desc.caps[0] |= rwD3DDDSCAPSTEXTURE;
    desc.caps[1] |= rwD3DDDSCAPS2TEXTUREMANAGE;
    const RwInt32 code = _rwD3DpixelFormatToRwFormat(&desc.pixelFormat);

    // Created without size or pixels, because the surface comes from the stored description just
    // below.
    RwRaster *raster = RwRasterCreate(0, 0, 0, rwRASTERTYPETEXTURE | rwRASTERNOPIXELS);
    if (raster == nullptr) return nullptr;
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    if (!d3dTextureOps->createTexture(raster, &desc)) {
        d3dTextureOps->printChain();
        RwRasterDestroy(raster);
        return nullptr;
    }
    // From here the raster owns its surface, and destroying it releases it.
    raster->cCreateFlags &= (RwUInt8)~rwRASTERNOPIXELS;
    raster->width = (RwInt32)desc.width;
    raster->height = (RwInt32)desc.height;
    RwD3DTextureFormat *listed = _rwD3DFindTextureFormat(code);
    if (listed != nullptr) {
        RwD3DSurfaceDesc entryDesc;
        d3dTextureOps->formatDesc(listed, &entryDesc);
        // This must precede formatByteOf, which for DXT images overwrites the depth and masks of
        // this same record with those of a 16-bit format.
        ext->rasFormat->pixelFormat = entryDesc.pixelFormat;
    }
    RwUInt8 formatByte = 0;
    // The format is judged first, so an unknown FourCC fails before any level is read.
    bool ok = formatByteOf(desc, code, &ext->rasFormat->pixelFormat, &formatByte) &&
              loadLevels(in, ext->ddSurface, desc.pixelFormat.bitCount);
    // Conversion needs the levels already loaded, since it blits them from the compressed surface
    // into the new one.
    if (ok && listed == nullptr) ok = convertSurface(raster, desc, &formatByte);
    // Set before storedPaletteEntries, which reads this byte to decide whether a palette follows.
    raster->cPixelFormat = formatByte;
    if (ok) _rwD3DCacheChain(raster);
    const RwInt32 entries = storedPaletteEntries(raster);
    if (ok && entries > 0) ok = loadPalette(in, raster, entries);
    // Made last, when the raster has its final surface; convertSurface may have replaced the first
    // one.
    if (ok) ok = d3dTextureOps->createInterface(raster) != FALSE;
    // With length 0 this never skips, and the stream stays just after the last byte read.
    if (ok && length > in.consumed && RwStreamSkip(stream, (RwUInt32)(length - in.consumed)) == nullptr) {
        ok = false;
    }
    if (!ok) {
        d3dTextureOps->printChain();
        RwRasterDestroy(raster);
        return nullptr;
    }
    return raster;
}
