// Texture surfaces, palettes and rasters on memory levels: what the block
// code runs on off Windows, in tests and in fuzz targets.
#include <cstring>

#include "d3ddds.h"

namespace {

// Keeps textures and palettes in plain memory behind a table of texture operations. A raster is
// first created without pixels; the table's texture function then checks a description, allocates
// a chain of levels and hangs it on the raster's extension, leaving a private copy of the
// description on the top level for later queries. A palette is an array of 257 entries passed
// around as a palette interface pointer. Destroying a raster clears these pointers, and frees the
// surface and palette unless the raster is flagged as having no pixels.
const RwInt32 largestSide = 4096;

RwBool memoryDescribe(IDirectDrawSurface4 *surface, RwD3DSurfaceDesc *desc) {
    RwD3DMemoryLevel *level = rwD3DMemoryLevel(surface);
    if (level == nullptr || desc == nullptr) return FALSE;
    // The description made at creation stays with the top level.
    if (level->desc == nullptr) return FALSE;
    *desc = *level->desc;
    return TRUE;
}

// Levels of a full chain down to 1 x 1 in the larger side.
RwInt32 fullChain(RwInt32 width, RwInt32 height) {
    // Starts at 1 for the last level and adds one for each integer halving of the larger side: 256
    // x 64 gives 9 levels, and 5 x 3 gives 3 (5, 2, 1).
    RwInt32 levels = 1;
    for (RwInt32 side = width > height ? width : height; side > 1; side /= 2) ++levels;
    return levels;
}

RwBool memoryCreateTexture(RwRaster *raster, RwD3DSurfaceDesc *desc) {
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    const RwD3DPixelFormat &f = desc->pixelFormat;
    const RwInt32 width = (RwInt32)desc->width, height = (RwInt32)desc->height;
    if (desc->width < 1 || desc->height < 1 || desc->width > largestSide ||
        desc->height > largestSide) {
        return FALSE;
    }
    const bool compressed = (f.flags & rwD3DPFFOURCC) != 0;
    RwInt32 bits = (RwInt32)f.bitCount;
    if (compressed) {
        if (f.fourCC < rwD3DFOURCCDXT(1) || f.fourCC > rwD3DFOURCCDXT(5)) return FALSE;
        // A block of 4 x 4 pixels takes 8 bytes in DXT1 and 16 in DXT2 to DXT5, which is 4 or 8
        // bits per pixel.
        bits = f.fourCC == rwD3DFOURCCDXT(1) ? 4 : 8;
    } else if (bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return FALSE;
    }
    RwInt32 levels = 1;
    // The count is read only when both the flag and the mip-map capability are set; otherwise the
    // texture has one level, whatever mipMapCount holds.
    if ((desc->flags & rwD3DDDSDMIPMAPCOUNT) != 0 && (desc->caps[0] & rwD3DDDSCAPSMIPMAP) != 0) {
        if (desc->mipMapCount < 1 || desc->mipMapCount > (RwUInt32)fullChain(width, height)) {
            return FALSE;
        }
        levels = (RwInt32)desc->mipMapCount;
    }
    RwD3DMemoryLevel *top = _rwD3DMemoryLevelsCreate(width, height, bits, levels, compressed);
    if (top == nullptr) return FALSE;
    top->desc = (RwD3DSurfaceDesc *)RwMalloc(sizeof(RwD3DSurfaceDesc));
    if (top->desc == nullptr) {
        // Nothing has been put on the raster yet, so a failure up to here leaves it as it was.
        _rwD3DMemoryLevelsDestroy(top);
        return FALSE;
    }
    *top->desc = *desc;
    top->refuseLock = FALSE;
    ext->ddSurface = rwD3DMemorySurface(top);
    ext->colourKey = desc->flags & rwD3DDDSDCKSRCBLT;
    ext->rasFormat->pixelFormatSize = 32;
    ext->rasFormat->pixelFormat = f;
    raster->stride = 0;
    // For a compressed format this is the description's own bit count, not the 4 or 8 used to size
    // the levels.
    raster->depth = (RwInt32)f.bitCount;
    raster->cpPixels = nullptr;
    return TRUE;
}

void memoryReleaseSurface(IDirectDrawSurface4 *surface) {
    RwD3DMemoryLevel *top = rwD3DMemoryLevel(surface);
    if (top == nullptr) return;
    RwFree(top->desc);
    top->desc = nullptr;
    _rwD3DMemoryLevelsDestroy(top);
}

RwBool memoryGetPalette(IDirectDrawPalette *palette, RwUInt32 *caps, RwInt32 count,
                        RwD3DPaletteEntry *entries) {
    // A count above 256 would run into the capability word; a count of 0 fetches that word alone.
    if (palette == nullptr || count < 0 || count > 256) return FALSE;
    const RwD3DPaletteEntry *stored = (const RwD3DPaletteEntry *)palette;
    // Entry 256 keeps the capability word.
    *caps = _rwD3DPaletteWord(stored[256]);
    std::memcpy(entries, stored, sizeof *entries * (size_t)count);
    return TRUE;
}

RwBool memoryCreatePalette(RwRaster *raster, RwUInt32 caps, const RwD3DPaletteEntry *entries) {
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    const RwInt32 count = (caps & rwD3DPCAPS4BIT) != 0 ? 16 : 256;
    RwD3DPaletteEntry *palette = (RwD3DPaletteEntry *)RwMalloc(sizeof(RwD3DPaletteEntry) * 257);
    if (palette == nullptr) return FALSE;
    // A 4-bit palette fills 16 entries, so the other 240 must read as zero.
    std::memset(palette, 0, sizeof(RwD3DPaletteEntry) * 257);
    std::memcpy(palette, entries, sizeof *entries * (size_t)count);
    palette[256] = _rwD3DPaletteEntry(caps);
    // The old palette goes only once the new one is complete, so a failed allocation keeps it in
    // place.
    if (ext->ddPalette != nullptr) RwFree(ext->ddPalette);
    ext->ddPalette = rwD3DMemoryPalette(palette);
    return TRUE;
}

RwBool memoryCreateInterface(RwRaster *raster) {
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    // Any non-null value: the memory binding draws nothing with it.
    ext->d3dTexture = (IDirect3DTexture2 *)ext->ddSurface;
    return ext->ddSurface != nullptr;
}

void memoryFormatDesc(const RwD3DTextureFormat *entry, RwD3DSurfaceDesc *desc) {
    _rwD3DSurfaceDescDecode(entry->surfaceDesc, desc);
}

void memoryPrintChain(void) {}

}  // namespace

// The entries are positional and must follow the field order of RwD3DTextureOps.
const RwD3DTextureOps _rwD3DMemoryTextureOps = {
    memoryDescribe,    memoryCreateTexture,   memoryReleaseSurface, memoryGetPalette,
    memoryCreatePalette, memoryCreateInterface, memoryFormatDesc,    memoryPrintChain,
};

RwBool _rwD3DMemoryRasterCreate(void *, void *rasterArg, RwInt32 flags) {
    RwRaster *raster = (RwRaster *)rasterArg;
    if (raster == nullptr || (flags & rwRASTERNOPIXELS) == 0) return FALSE;
    const RwD3DCreateStep step = _rwD3DRasterCreateBegin(raster, flags);
    if (step == rwD3DCREATEFAILED) return FALSE;
    return TRUE;
}

RwBool _rwD3DMemoryRasterDestroy(void *, void *rasterArg, RwInt32) {
    RwRaster *raster = (RwRaster *)rasterArg;
    if (raster == nullptr) return FALSE;
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    if ((raster->cCreateFlags & rwRASTERNOPIXELS) == 0) {
        if (ext->ddPalette != nullptr) RwFree(ext->ddPalette);
        memoryReleaseSurface(ext->ddSurface);
    }
    ext->ddPalette = nullptr;
    ext->ddSurface = nullptr;
    // This is an alias of the surface pointer, so it has nothing of its own to release.
    ext->d3dTexture = nullptr;
    _rwD3DRasterDestroyCommon(raster);
    return TRUE;
}
