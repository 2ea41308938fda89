// Driver rasters as DirectDraw surfaces: create, destroy, lock and unlock of
// pixels and palette.
#include "d3dchain.h"
#include "d3dmachine.h"
#include "d3dras.h"
#include "d3dwin32.h"

// Makes, releases and locks the DirectDraw surfaces behind rasters. Create runs the portable start
// first, then picks by raster type between a surface built from a template, a shared surface of
// the full-screen device, or a texture with optional mip-maps and palette. The raster extension
// holds the surface, palette, texture interface and format record, and destroy gives them back.
// Lock fills in the raster's stride and pixel pointer, and unlock clears the pointer. Palette lock
// hands out a word array that palette unlock writes back and frees, so those two calls belong in
// pairs.
static_assert(sizeof(RwD3DPaletteEntry) == sizeof(PALETTEENTRY), "palette entry");

namespace {

void setFormat(RwD3DRasterFormat *record, const DDPIXELFORMAT &format) {
    record->pixelFormatSize = format.dwSize;
    record->pixelFormat = rwD3DPixelFormatFromDD(format);
}

// Takes pixel format, depth and pitch from the raster's surface.
void readBack(RwRaster *raster) {
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    // DirectDraw checks dwSize before it fills a description, so it has to be set ahead of the
    // call. If the query fails, the format record, depth and stride stay as create's start left
    // them.
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    if (RWD3DCHECK(ext->ddSurface->GetSurfaceDesc(&desc)) != 0) return;
    setFormat(ext->rasFormat, desc.ddpfPixelFormat);
    raster->depth = (RwInt32)desc.ddpfPixelFormat.dwRGBBitCount;
    raster->stride = (RwInt32)desc.lPitch;
    // Pixels have an address only between lock and unlock.
    raster->cpPixels = nullptr;
}

// A surface of the raster's size from `surfaceTemplate`; FALSE when
// DirectDraw refuses (reported).
RwBool createFromTemplate(RwRaster *raster, const DDSURFACEDESC2 &surfaceTemplate) {
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    // Works on a copy because the template is shared by later creates; only the size fields are
    // replaced here.
    DDSURFACEDESC2 desc = surfaceTemplate;
    desc.dwSize = sizeof desc;
    desc.dwWidth = (DWORD)raster->width;
    desc.dwHeight = (DWORD)raster->height;
    if (d3dDirectDraw4 == nullptr ||
        RWD3DCHECK(d3dDirectDraw4->CreateSurface(&desc, &ext->ddSurface, nullptr)) != 0) {
        ext->ddSurface = nullptr;
        return FALSE;
    }
    readBack(raster);
    return TRUE;
}

// Shares a surface of the started device (full screen).
RwBool shareSurface(RwRaster *raster, IDirectDrawSurface4 *surface) {
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    if (surface == nullptr) return FALSE;
    // The raster takes its own reference, so the release in destroy drops that one and leaves the
    // device's surface alive.
    surface->AddRef();
    ext->ddSurface = surface;
    readBack(raster);
    return TRUE;
}

// Rasters without a surface of their own keep a zeroed pixel format.
void noSurface(RwRaster *raster) {
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    ext->rasFormat->pixelFormatSize = 0;
    ext->rasFormat->pixelFormat = RwD3DPixelFormat{};
}

RwBool _D3DCreateDDSurfaceForTexture(RwRaster *raster) {
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    // cPixelFormat holds bits 8 to 15 of the creation flags. Bit 0x80 is the mip-map flag and is
    // kept apart, since the format lookup goes by code alone: 0x85 gives mipmap 0x80 and looks up
    // (0x85 & 0x6F) << 8 = 0x0500.
    const RwUInt8 mipmap = raster->cPixelFormat & 0x80;
    RwD3DTextureFormat *entry = _rwD3DFindTextureFormat((raster->cPixelFormat & 0x6F) << 8);
    if (entry == nullptr) {
        RWMESSAGE("Can't find raster format, selecting default");
        // The raster may end up with another format than it asked for; its format byte is
        // rewritten below to match the entry really used.
        entry = d3dFormatSlots.preferred16;
        if (entry == nullptr) return FALSE;
    }
    DDSURFACEDESC2 desc = rwD3DTextureFormatDesc(entry);
    desc.dwWidth = (DWORD)raster->width;
    desc.dwHeight = (DWORD)raster->height;
    // Back to the byte form, with the mip-map flag put back: code 0x0500 with mip-maps gives 0x85.
    raster->cPixelFormat = (RwUInt8)((entry->code >> 8) | mipmap);
    if (mipmap != 0) {
        desc.dwFlags |= DDSD_MIPMAPCOUNT;
        desc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
        // The chain stops when the smaller side reaches 1: 64 x 16 gets 5 levels, the last being 4
        // x 1.
        desc.dwMipMapCount = (DWORD)_rwD3DMipLevelCount(raster->width, raster->height);
    }
    if (!rwD3DCreateTextureSurfaceWithSpecifiedFormat(raster, &desc)) return FALSE;
    // A palettised format needs a palette attached to the surface. It starts with zeroed entries,
    // and the raster's owner fills it through palette lock and unlock. d3dDirectDraw4 is known to
    // be set here, because the surface creation above fails without it.
    if (entry->paletteCaps != 0) {
        PALETTEENTRY entries[256] = {};
        if (RWD3DCHECK(d3dDirectDraw4->CreatePalette(entry->paletteCaps, entries,
                                                     &ext->ddPalette, nullptr)) != 0) {
            ext->ddPalette = nullptr;
            releaseAndClear(ext->ddSurface);
            return FALSE;
        }
        if (RWD3DCHECK(ext->ddSurface->SetPalette(ext->ddPalette)) != 0) {
            releaseAndClear(ext->ddPalette);
            releaseAndClear(ext->ddSurface);
            return FALSE;
        }
    }
    // Comes last because the interface is queried from the finished surface. Failure undoes the
    // earlier steps, so the caller only has the format record left to drop.
    if (!rwD3DCreateTextureInterface(raster)) {
        releaseAndClear(ext->ddPalette);
        releaseAndClear(ext->ddSurface);
        return FALSE;
    }
    _rwD3DCacheChain(raster);
    return TRUE;
}

// Create's last step for every type: a failed surface leaves no format
// record behind, since the engine frees the raster without a destroy.
RwBool failCreate(RwRaster *raster) {
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    _D3DReleaseRasterFormat(ext->rasFormat);
    ext->rasFormat = nullptr;
    return FALSE;
}

}  // namespace

RwBool rwD3DCreateTextureSurfaceWithSpecifiedFormat(RwRaster *raster, DDSURFACEDESC2 *ddSD2) {
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    // Holds the flag bit itself, not 0 or 1; users must test it against zero.
    ext->colourKey = ddSD2->dwFlags & DDSD_CKSRCBLT;
    if (d3dDirectDraw4 == nullptr ||
        RWD3DCHECK(d3dDirectDraw4->CreateSurface(ddSD2, &ext->ddSurface, nullptr)) != 0) {
        ext->ddSurface = nullptr;
        return FALSE;
    }
    setFormat(ext->rasFormat, ddSD2->ddpfPixelFormat);
    // The stride is unknown until the surface is locked, and lock sets it from the pitch returned
    // then.
    raster->stride = 0;
    raster->depth = (RwInt32)ddSD2->ddpfPixelFormat.dwRGBBitCount;
    raster->cpPixels = nullptr;
    return TRUE;
}

RwBool rwD3DCreateTextureInterface(RwRaster *raster) {
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    // The interface is a second reference on the same object, so destroy releases it separately
    // from ddSurface.
    if (RWD3DCHECK(ext->ddSurface->QueryInterface(IID_IDirect3DTexture2,
                                                  (void **)&ext->d3dTexture)) != 0) {
        ext->d3dTexture = nullptr;
        return FALSE;
    }
    return TRUE;
}

RwBool _rwD3DRasterCreate(void *, void *rasterIn, RwInt32 flags) {
    RwRaster *raster = (RwRaster *)rasterIn;
    RWASSERT(raster);
    if (raster == nullptr) return FALSE;
    const RwD3DCreateStep step = _rwD3DRasterCreateBegin(raster, flags);
    // The start has already settled the other two outcomes: done gives TRUE, and failed gives
    // FALSE with the error set.
    if (step != rwD3DCREATESURFACE) return step == rwD3DCREATEDONE;
    const bool noPixels = (flags & rwRASTERNOPIXELS) != 0;
    switch (raster->cType) {
    case rwRASTERTYPEPLAIN:
        if (noPixels) return TRUE;
        return createFromTemplate(raster, d3dOffscreenTemplate) ? TRUE : failCreate(raster);
    case rwRASTERTYPEZBUFFER:
        if (noPixels) {
            noSurface(raster);
            return TRUE;
        }
        // Without a z-buffer the raster still succeeds, with depth and stride 0 and no surface, so
        // a later lock on it returns FALSE.
        if (d3dZBufferless) {
            noSurface(raster);
            raster->depth = 0;
            raster->stride = 0;
            return TRUE;
        }
        // In full screen the depth surface belongs to the started device and is shared; in a
        // window each raster gets its own. Camera rasters below follow the same split with the
        // render surface.
        if (rwD3DFullScreen()) {
            return shareSurface(raster, d3dFullScreenCameraExt.zSurface) ? TRUE
                                                                          : failCreate(raster);
        }
        return createFromTemplate(raster, d3dZBufferTemplate) ? TRUE : failCreate(raster);
    case rwRASTERTYPECAMERA:
        if (noPixels) {
            noSurface(raster);
            return TRUE;
        }
        if (rwD3DFullScreen()) {
            return shareSurface(raster, d3dFullScreenCameraExt.renderSurface) ? TRUE
                                                                               : failCreate(raster);
        }
        return createFromTemplate(raster, d3dOffscreenTemplate) ? TRUE : failCreate(raster);
    case rwRASTERTYPETEXTURE:
        if (noPixels) return TRUE;
        if (_D3DCreateDDSurfaceForTexture(raster)) return TRUE;
        _rwD3DPrintChain();
        RWERROR(E_RW_DEVICEERROR, "Failed to create DD Surface for Texture");
        return failCreate(raster);
    default:
        return failCreate(raster);
    }
}

RwBool _rwD3DRasterDestroy(void *, void *rasterIn, RwInt32) {
    RwRaster *raster = (RwRaster *)rasterIn;
    RWASSERT(raster);
    if (raster == nullptr) return FALSE;
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    // A raster flagged as having no pixels owns no surface. A sub-raster borrows its parent's
    // without a reference, so a release on its behalf would take away the parent's.
    if ((raster->cCreateFlags & rwRASTERNOPIXELS) == 0) {
        releaseAndClear(ext->d3dTexture);
        releaseAndClear(ext->ddPalette);
        releaseAndClear(ext->ddSurface);
    }
    // Runs after the releases, because it also drops the format record and clears the raster's
    // type and size.
    _rwD3DRasterDestroyCommon(raster);
    return TRUE;
}

RwBool _rwD3DRasterLock(void *pixels, void *rasterIn, RwInt32 flags) {
    RwRaster *raster = (RwRaster *)rasterIn;
    RWASSERT(raster);
    if (raster == nullptr) return FALSE;
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    // Needs a surface and an uncompressed format: a nonzero fourCC marks a format without plain
    // addressable pixels. This refusal sets no error.
    if (ext->ddSurface == nullptr || ext->rasFormat == nullptr ||
        ext->rasFormat->pixelFormat.fourCC != 0) {
        return FALSE;
    }
    DDSURFACEDESC2 desc;
    BOOL locked = FALSE;
    // The low two bits choose the access: 1 writes, 2 reads, 3 does both. With 0 nothing is locked
    // and the call ends in the device error below.
    switch (flags & 3) {
    case 1: locked = D3DLockSurfaceForWrite(ext->ddSurface, &desc); break;
    case 2: locked = D3DLockSurfaceForRead(ext->ddSurface, &desc); break;
    case 3: locked = D3DLockSurfaceForReadWrite(ext->ddSurface, &desc); break;
    default: break;
    }
    if (!locked) {
        RWERROR(E_RW_DEVICEERROR, "Failed to lock D3D surface");
        return FALSE;
    }
    raster->stride = (RwInt32)desc.lPitch;
    // For a sub-raster this is the address of its own first pixel, not the start of the surface.
    raster->cpPixels = _rwD3DLockedPixels((RwUInt8 *)desc.lpSurface, (RwInt32)desc.lPitch, raster);
    if (pixels != nullptr) *(RwUInt8 **)pixels = raster->cpPixels;
    return TRUE;
}

RwBool _rwD3DRasterUnlock(void *, void *rasterIn, RwInt32) {
    RwRaster *raster = (RwRaster *)rasterIn;
    RWASSERT(raster);
    if (raster == nullptr) return FALSE;
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    if (ext->ddSurface == nullptr) return FALSE;
    if (!D3DUnlockSurface(ext->ddSurface)) {
        RWERROR(E_RW_DEVICEERROR, "Failed to unlock D3D surface");
        return FALSE;
    }
    raster->cpPixels = nullptr;
    return TRUE;
}

RwBool _rwD3DRasterLockPalette(void *palette, void *rasterIn, RwInt32) {
    RwRaster *raster = (RwRaster *)rasterIn;
    RWASSERT(raster);
    if (raster == nullptr) return FALSE;
    // A raster without a palette of its own has nothing to hand out.
    const RwInt32 entries = _rwD3DRasterPaletteEntries(raster);
    if (entries == 0) return FALSE;
    // An array left from an earlier lock is dropped and read afresh, so edits not yet unlocked are
    // lost.
    if (raster->palette != nullptr) {
        RwFree(raster->palette);
        raster->palette = nullptr;
    }
    RwUInt32 *words = (RwUInt32 *)RwMalloc(sizeof(RwUInt32) * (size_t)entries);
    if (words == nullptr) {
        RWERROR(E_RW_NOMEM, (RwInt32)(sizeof(RwUInt32) * (size_t)entries));
        return FALSE;
    }
    // Large enough for either palette size, 16 or 256 entries.
    PALETTEENTRY read[256];
    if (RWD3DCHECK(rwD3DRasterGetExt(raster)->ddPalette->GetEntries(0, 0, (DWORD)entries, read)) !=
        0) {
        RwFree(words);
        return FALSE;
    }
    // Repacks from DirectDraw's byte order into words with red above green above blue: a pure red
    // entry with flags 0 becomes 0x00FF0000.
    for (RwInt32 i = 0; i < entries; ++i) {
        words[i] = _rwD3DPaletteWord(
            RwD3DPaletteEntry{read[i].peRed, read[i].peGreen, read[i].peBlue, read[i].peFlags});
    }
    // The raster owns the array from here on; palette unlock or destroy frees it.
    raster->palette = (RwUInt8 *)words;
    if (palette != nullptr) *(RwUInt8 **)palette = raster->palette;
    return TRUE;
}

RwBool _rwD3DRasterUnlockPalette(void *, void *rasterIn, RwInt32) {
    RwRaster *raster = (RwRaster *)rasterIn;
    RWASSERT(raster);
    if (raster == nullptr || raster->palette == nullptr) return FALSE;
    const RwInt32 entries = _rwD3DRasterPaletteEntries(raster);
    if (entries == 0) return FALSE;
    const RwUInt32 *words = (const RwUInt32 *)raster->palette;
    PALETTEENTRY written[256];
    for (RwInt32 i = 0; i < entries; ++i) {
        const RwD3DPaletteEntry entry = _rwD3DPaletteEntry(words[i]);
        written[i] = PALETTEENTRY{entry.red, entry.green, entry.blue, entry.flags};
    }
    // A refused write is reported, but the array is still freed and the call still returns TRUE.
    RWD3DCHECK(rwD3DRasterGetExt(raster)->ddPalette->SetEntries(0, 0, (DWORD)entries, written));
    RwFree(raster->palette);
    raster->palette = nullptr;
    return TRUE;
}
