// Texture surfaces, palettes and descriptions over DirectDraw.
#include "d3dchain.h"
#include "d3ddds.h"
#include "d3dwin32.h"

// The block code uses its own copies of these constants so that it builds without the DirectDraw
// headers. fromDD and toDD pass flags and caps through unchanged, so any difference in value must
// stop the build.
static_assert(rwD3DDDSDCKSRCBLT == DDSD_CKSRCBLT && rwD3DDDSDPITCH == DDSD_PITCH &&
                  rwD3DDDSDMIPMAPCOUNT == DDSD_MIPMAPCOUNT &&
                  rwD3DDDSDLINEARSIZE == DDSD_LINEARSIZE,
              "surface description flags");
static_assert(rwD3DDDSCAPSCOMPLEX == DDSCAPS_COMPLEX &&
                  rwD3DDDSCAPSSYSTEMMEMORY == DDSCAPS_SYSTEMMEMORY &&
                  rwD3DDDSCAPSTEXTURE == DDSCAPS_TEXTURE && rwD3DDDSCAPSMIPMAP == DDSCAPS_MIPMAP &&
                  rwD3DDDSCAPS2TEXTUREMANAGE == DDSCAPS2_TEXTUREMANAGE,
              "surface caps");
static_assert(rwD3DPFFOURCC == DDPF_FOURCC, "FourCC flag");
// The first character sits in the lowest byte, which makes "DXT1" 0x31545844; the other codes
// differ only in the top byte.
static_assert(rwD3DFOURCCDXT(1) == MAKEFOURCC('D', 'X', 'T', '1'), "DXT1");

namespace {

void fromDD(const DDSURFACEDESC2 &dd, RwD3DSurfaceDesc *desc) {
    // The stored size is set rather than dwSize, because the structure holds a pointer and is
    // larger in a 64-bit build.
    desc->size = rwD3DDDSDESCSIZE;
    desc->flags = dd.dwFlags;
    desc->height = dd.dwHeight;
    desc->width = dd.dwWidth;
    // dwLinearSize shares its storage with lPitch, so this one copy serves both meanings; the
    // flags tell which applies.
    desc->pitchOrLinearSize = dd.dwLinearSize;
    desc->backBufferCount = dd.dwBackBufferCount;
    desc->mipMapCount = dd.dwMipMapCount;
    desc->alphaBitDepth = dd.dwAlphaBitDepth;
    desc->reserved = dd.dwReserved;
    // The order fixes the indices used elsewhere: convertSurface relies on the source blit key
    // being number 3.
    const DDCOLORKEY keys[4] = {dd.ddckCKDestOverlay, dd.ddckCKDestBlt, dd.ddckCKSrcOverlay,
                                dd.ddckCKSrcBlt};
    for (int k = 0; k < 4; ++k) {
        desc->colourKeys[k][0] = keys[k].dwColorSpaceLowValue;
        desc->colourKeys[k][1] = keys[k].dwColorSpaceHighValue;
    }
    desc->pixelFormatSize = dd.ddpfPixelFormat.dwSize;
    desc->pixelFormat = rwD3DPixelFormatFromDD(dd.ddpfPixelFormat);
    desc->caps[0] = dd.ddsCaps.dwCaps;
    desc->caps[1] = dd.ddsCaps.dwCaps2;
    desc->caps[2] = dd.ddsCaps.dwCaps3;
    desc->caps[3] = dd.ddsCaps.dwCaps4;
    desc->textureStage = dd.dwTextureStage;
}

DDSURFACEDESC2 toDD(const RwD3DSurfaceDesc &desc) {
    DDSURFACEDESC2 dd = {};
    // DirectDraw checks this against its own structure size, so the description's `size` is not
    // used. The zeroed start also leaves the surface pointer null.
    dd.dwSize = sizeof dd;
    dd.dwFlags = desc.flags;
    dd.dwHeight = desc.height;
    dd.dwWidth = desc.width;
    dd.dwLinearSize = desc.pitchOrLinearSize;
    dd.dwBackBufferCount = desc.backBufferCount;
    dd.dwMipMapCount = desc.mipMapCount;
    dd.dwAlphaBitDepth = desc.alphaBitDepth;
    dd.dwReserved = desc.reserved;
    // Pointers, unlike the copies in fromDD, because the loop has to write into dd itself.
    DDCOLORKEY *keys[4] = {&dd.ddckCKDestOverlay, &dd.ddckCKDestBlt, &dd.ddckCKSrcOverlay,
                           &dd.ddckCKSrcBlt};
    for (int k = 0; k < 4; ++k) {
        keys[k]->dwColorSpaceLowValue = desc.colourKeys[k][0];
        keys[k]->dwColorSpaceHighValue = desc.colourKeys[k][1];
    }
    // The real structure size again; pixelFormatSize may come straight from a stream and is
    // ignored.
    dd.ddpfPixelFormat.dwSize = sizeof dd.ddpfPixelFormat;
    dd.ddpfPixelFormat.dwFlags = desc.pixelFormat.flags;
    dd.ddpfPixelFormat.dwFourCC = desc.pixelFormat.fourCC;
    dd.ddpfPixelFormat.dwRGBBitCount = desc.pixelFormat.bitCount;
    dd.ddpfPixelFormat.dwRBitMask = desc.pixelFormat.redMask;
    dd.ddpfPixelFormat.dwGBitMask = desc.pixelFormat.greenMask;
    dd.ddpfPixelFormat.dwBBitMask = desc.pixelFormat.blueMask;
    dd.ddpfPixelFormat.dwRGBAlphaBitMask = desc.pixelFormat.alphaMask;
    dd.ddsCaps.dwCaps = desc.caps[0];
    dd.ddsCaps.dwCaps2 = desc.caps[1];
    dd.ddsCaps.dwCaps3 = desc.caps[2];
    dd.ddsCaps.dwCaps4 = desc.caps[3];
    dd.dwTextureStage = desc.textureStage;
    return dd;
}

RwBool ddDescribe(IDirectDrawSurface4 *surface, RwD3DSurfaceDesc *desc) {
    if (surface == nullptr || desc == nullptr) return FALSE;
    DDSURFACEDESC2 dd = {};
    // GetSurfaceDesc needs the size filled in before the call. On failure `desc` is left
    // untouched.
    dd.dwSize = sizeof dd;
    if (RWD3DCHECK(surface->GetSurfaceDesc(&dd)) != 0) return FALSE;
    fromDD(dd, desc);
    return TRUE;
}

RwBool ddCreateTexture(RwRaster *raster, RwD3DSurfaceDesc *desc) {
    // The surface is made from a local copy, so whatever the call changes in it does not reach the
    // caller's description.
    DDSURFACEDESC2 dd = toDD(*desc);
    return rwD3DCreateTextureSurfaceWithSpecifiedFormat(raster, &dd);
}

void ddReleaseSurface(IDirectDrawSurface4 *surface) {
    if (surface != nullptr) surface->Release();
}

RwBool ddGetPalette(IDirectDrawPalette *palette, RwUInt32 *caps, RwInt32 count,
                    RwD3DPaletteEntry *entries) {
    // The upper bound is the length of the local array below.
    if (palette == nullptr || count < 0 || count > 256) return FALSE;
    DWORD paletteCaps = 0;
    PALETTEENTRY read[256];
    // Both queries must succeed before anything is handed out, so a failure leaves the caller's
    // values alone; writeDDSToStream then stores its zeros.
    if (RWD3DCHECK(palette->GetCaps(&paletteCaps)) != 0 ||
        RWD3DCHECK(palette->GetEntries(0, 0, (DWORD)count, read)) != 0) {
        return FALSE;
    }
    *caps = paletteCaps;
    for (RwInt32 i = 0; i < count; ++i) {
        entries[i] = RwD3DPaletteEntry{read[i].peRed, read[i].peGreen, read[i].peBlue, read[i].peFlags};
    }
    return TRUE;
}

RwBool ddCreatePalette(RwRaster *raster, RwUInt32 caps, const RwD3DPaletteEntry *entries) {
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    if (d3dDirectDraw4 == nullptr || ext->ddSurface == nullptr) return FALSE;
    PALETTEENTRY written[256] = {};
    // The count follows the capability word: 16 entries with the 4-bit cap, otherwise 256. The
    // caller's array must be long enough for whichever applies, which is why loadPalette passes a
    // full 256.
    const RwInt32 count = (caps & DDPCAPS_4BIT) != 0 ? 16 : 256;
    for (RwInt32 i = 0; i < count; ++i) {
        written[i] = PALETTEENTRY{entries[i].red, entries[i].green, entries[i].blue, entries[i].flags};
    }
    // The old palette goes first, because CreatePalette overwrites the field and its reference
    // would be lost.
    releaseAndClear(ext->ddPalette);
    if (RWD3DCHECK(d3dDirectDraw4->CreatePalette(caps, written, &ext->ddPalette, nullptr)) != 0) {
        ext->ddPalette = nullptr;
        return FALSE;
    }
    // If the surface refuses the palette, the raster still holds it in ddPalette, although the
    // result is FALSE.
    return RWD3DCHECK(ext->ddSurface->SetPalette(ext->ddPalette)) == 0;
}

void ddFormatDesc(const RwD3DTextureFormat *entry, RwD3DSurfaceDesc *desc) {
    // The cast only satisfies the parameter type of rwD3DTextureFormatDesc; fromDD reads the
    // result through a const reference.
    fromDD(rwD3DTextureFormatDesc(const_cast<RwD3DTextureFormat *>(entry)), desc);
}

// The entries are positional and must keep the field order of RwD3DTextureOps.
const RwD3DTextureOps directDrawTextureOps = {
    ddDescribe,      ddCreateTexture, ddReleaseSurface, ddGetPalette, ddCreatePalette,
    rwD3DCreateTextureInterface, ddFormatDesc, _rwD3DPrintChain,
};

}  // namespace

// Initialised with a constant address, so the table is in place before any code runs;
// _rwD3DSetTextureOps can replace it later.
const RwD3DTextureOps *d3dTextureOps = &directDrawTextureOps;
