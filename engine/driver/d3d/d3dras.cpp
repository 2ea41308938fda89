// Driver rasters without DirectX: format choice, create's start, destroy's
// bookkeeping, sub-rasters and the small conversions of lock and palette.
#include "d3dras.h"

#include "d3dmachine.h"
#include "d3dchain.h"
#include "d3dim2d.h"

namespace {

// Settles a raster's format and depth and handles the parts of create, sub-raster and destroy that
// need no DirectX call here. Each raster's extension points to a format record counted by
// refCount: create makes it with one reference, a sub-raster adds one, and destroy drops one.
// Create settles the format before it allocates the record, then tells its caller whether a
// surface is still to be made. Small helpers serve palettes, mip-map levels and locked pixels.
const RwInt32 formatMask = 0x6F00;  // pixel format and the two palette flags
const RwInt32 pixelFieldMask = 0x0F00;
const RwInt32 mipmapFlag = 0x8000;

// Bits per pixel of a listed format's code (a texture is never asked for
// by FourCC, so only these codes are looked up).
RwInt32 codeDepth(RwInt32 code) {
    // The palette flags are tested first because a palettised code also has a colour field: 0x2600
    // is 8 bits deep, though its field 0x600 alone would give 24.
    if ((code & rwRASTERPALETTE4) != 0) return 4;
    if ((code & rwRASTERPALETTE8) != 0) return 8;
    switch (code & pixelFieldMask) {
    case 0x600:
    case 0x800:
        return 24;
    case 0x500:
    case 0x900:
        return 32;
    default:
        return 16;
    }
}

// Sets the error and returns FALSE, so a caller can refuse in one statement.
RwBool refuse(RwInt32 code) {
    RWERROR(code);
    return FALSE;
}

// Normal, camera and z-buffer rasters take exactly the given format.
RwBool fixedFormat(RwRaster *raster, RwInt32 format, RwInt32 mipmap, RwInt32 code,
                   RwInt32 depth) {
    if (mipmap != 0) return refuse(E_RW_INVRASTERFORMAT);
    // A format of 0 asks for the default; any other must be the very code the display or z-buffer
    // has.
    if (format != 0 && format != code) return refuse(E_RW_INVRASTERFORMAT);
    // Depth 0 means the caller leaves the choice open, and it is filled in. Any other depth must
    // match.
    if (raster->depth == 0) {
        raster->depth = depth;
    } else if (raster->depth != depth) {
        return refuse(E_RW_INVRASTERDEPTH);
    }
    raster->cPixelFormat = (RwUInt8)(code >> 8);
    return TRUE;
}

// The default texture entry of a texture asked for without a pixel format.
// Null with the error set.
RwD3DTextureFormat *defaultTextureFormat(RwRaster *raster, RwInt32 format) {
    const RwD3DFormatSlots &s = d3dFormatSlots;
    const bool pal8 = (format & rwRASTERPALETTE8) != 0;
    const bool pal4 = (format & rwRASTERPALETTE4) != 0;
    if (pal8 && pal4) {
        refuse(E_RW_INVRASTERFORMAT);
        return nullptr;
    }
    if (pal8 || pal4) {
        const RwInt32 depth = pal8 ? 8 : 4;
        // An open depth takes the palette's, so the test below only refuses a depth that was asked
        // for and differs.
        if (raster->depth == 0) raster->depth = depth;
        if (raster->depth != depth) {
            refuse(E_RW_INVRASTERDEPTH);
            return nullptr;
        }
        RwD3DTextureFormat *entry = pal8 ? s.formatPal8 : s.formatPal4;
        // The slot is empty when no such palettised format is listed.
        if (entry == nullptr) refuse(E_RW_INVRASTERFORMAT);
        return entry;
    }
    RwD3DTextureFormat *entry = nullptr;
    switch (raster->depth) {
    // With neither a format nor a depth asked for, the 16-bit preference is used.
    case 0:
    case 16: entry = s.preferred16; break;
    case 24: entry = s.preferred24; break;
    case 32: entry = s.preferred32; break;
    case 4: entry = s.formatPal4; break;
    case 8: entry = s.formatPal8; break;
    default: break;
    }
    if (entry == nullptr) refuse(E_RW_INVRASTERDEPTH);
    return entry;
}

}  // namespace

// Fills type, creation flags, depth and pixel format from flags. Type and creation flags are
// already stored when a request is refused, so a failed call still changes the raster.
RwBool _rwD3DGetRasterFormat(void *, RwRaster *raster, RwInt32 flags) {
    RWASSERT(raster);
    if (raster == nullptr) return FALSE;
    const RwInt32 type = flags & rwRASTERTYPEMASK;
    raster->cType = (RwUInt8)type;
    raster->cCreateFlags = (RwUInt8)(flags & rwRASTERCREATEFLAGSMASK);
    const RwInt32 format = flags & formatMask;
    const RwInt32 mipmap = flags & mipmapFlag;
    switch (type) {
    case rwRASTERTYPEPLAIN:
    case rwRASTERTYPECAMERA:
        return fixedFormat(raster, format, mipmap, d3dDisplayRasterFormat, d3dDisplayRasterDepth);
    case rwRASTERTYPEZBUFFER:
        return fixedFormat(raster, format, mipmap, d3dZBufferRasterFormat, d3dZBufferRasterDepth);
    case rwRASTERTYPETEXTURE:
        break;
    default:
        return refuse(E_RW_INVRASTERFORMAT);
    }

    RwD3DTextureFormat *entry = nullptr;
    // A request with a colour field must be found in the list as it stands, palette flags
    // included; no nearest match is tried.
    if ((format & pixelFieldMask) != 0) {
        entry = _rwD3DFindTextureFormat(format);
        if (entry == nullptr) return refuse(E_RW_INVRASTERFORMAT);
    } else {
        entry = defaultTextureFormat(raster, format);
        if (entry == nullptr) return FALSE;
    }
    // Taken from the entry itself, so one chosen by the raster's depth is still refused if its
    // code has another depth.
    const RwInt32 depth = codeDepth(entry->code);
    if (raster->depth == 0) {
        raster->depth = depth;
    } else if (raster->depth != depth) {
        return refuse(E_RW_INVRASTERDEPTH);
    }
    // The mip-map flag, bit 15, becomes the top bit of the stored byte: 0x0200 with mip-maps gives
    // 0x82.
    raster->cPixelFormat = (RwUInt8)((entry->code | mipmap) >> 8);
    return TRUE;
}

// The new record has one reference, owned by the caller, and starts with the display's pixel
// format whatever the raster's type.
RwD3DRasterFormat *_D3DCreateRasterFormat(void) {
    RwD3DRasterFormat *record = (RwD3DRasterFormat *)RwMalloc(sizeof(RwD3DRasterFormat));
    if (record == nullptr) {
        RWERROR(E_RW_NOMEM, (RwInt32)sizeof(RwD3DRasterFormat));
        return nullptr;
    }
    record->refCount = 1;
    record->pixelFormatSize = 32;
    record->pixelFormat = d3dDisplayPixelFormat;
    return record;
}

// Drops one reference and frees the record with the last one, so the caller must not use its
// pointer afterwards. Null is accepted.
void _D3DReleaseRasterFormat(RwD3DRasterFormat *rfpRasFormat) {
    if (rfpRasFormat == nullptr) return;
    if (--rfpRasFormat->refCount < 1) RwFree(rfpRasFormat);
}

RwD3DCreateStep _rwD3DRasterCreateBegin(RwRaster *raster, RwInt32 flags) {
    RWASSERT(raster);
    if (raster == nullptr) return rwD3DCREATEFAILED;
    // The extension is cleared before the first step that can fail, so a failed create leaves no
    // old surface or format pointer in it.
    RwD3DRasterExt *rasExt = rwD3DRasterGetExt(raster);
    raster->cpPixels = nullptr;
    *rasExt = RwD3DRasterExt{};
    if (!_rwD3DGetRasterFormat(nullptr, raster, flags)) return rwD3DCREATEFAILED;
    rasExt->rasFormat = _D3DCreateRasterFormat();
    if (rasExt->rasFormat == nullptr) return rwD3DCREATEFAILED;
    // A raster without area needs no surface and is finished here. rwRASTERNOPIXELS replaces the
    // other creation flags.
    if (raster->width == 0 || raster->height == 0) {
        raster->cCreateFlags = rwRASTERNOPIXELS;
        raster->stride = 0;
        // The depth can still be 0 here when the display's own depth is 0.
        if (raster->depth == 0) raster->depth = 16;
        return rwD3DCREATEDONE;
    }
    return rwD3DCREATESURFACE;
}

// Clears the owner of each linked camera that still names this raster, so that none keeps a
// pointer to an extension about to go.
void _rwD3DRasterForgetCameras(RwD3DRasterExt *rasExt) {
    RWASSERT(rasExt);
    if (rasExt == nullptr) return;
    rwD3DCameraExt *first = rasExt->cameraLink;
    if (first != nullptr) {
        rwD3DCameraExt *camera = first;
        do {
            if (camera->ownerRaster == rasExt) camera->ownerRaster = nullptr;
            camera = camera->next;
        } while (camera != nullptr && camera != first);
    }
    rasExt->cameraLink = nullptr;
}

void _rwD3DRasterDestroyCommon(RwRaster *raster) {
    RWASSERT(raster);
    if (raster == nullptr) return;
    // The render state and the held-back translucent primitives must not
    // bind the raster again once its record is freed.
    _rwD3DRenderStateForgetRaster(raster);
    _rwD3DIm2DForgetRaster(raster);
    RwD3DRasterExt *rasExt = rwD3DRasterGetExt(raster);
    _rwD3DChainRelease(rasExt);
    // Drops only this raster's reference; the record lives on while a sub-raster shares it.
    _D3DReleaseRasterFormat(rasExt->rasFormat);
    rasExt->rasFormat = nullptr;
    _rwD3DRasterForgetCameras(rasExt);
    if (raster->palette != nullptr) {
        RwFree(raster->palette);
        raster->palette = nullptr;
    }
    raster->cType = 0;
    raster->stride = 0;
    raster->width = 0;
    raster->height = 0;
}

RwBool _rwD3DRasterSubRaster(void *subRaster, void *parent, RwInt32) {
    RWASSERT(subRaster && parent);
    if (subRaster == nullptr || parent == nullptr) return FALSE;
    RwRaster *sub = (RwRaster *)subRaster;
    RwRaster *from = (RwRaster *)parent;
    RwD3DRasterExt *subExt = rwD3DRasterGetExt(sub);
    RwD3DRasterExt *fromExt = rwD3DRasterGetExt(from);
    subExt->cameraLink = nullptr;
    // Releases the sub-raster's own record before its pointer is overwritten below; otherwise that
    // reference would be lost.
    _D3DReleaseRasterFormat(subExt->rasFormat);
    sub->stride = from->stride;
    sub->depth = from->depth;
    sub->cType = from->cType;
    sub->cPixelFormat = from->cPixelFormat;
    sub->cpPixels = nullptr;
    subExt->rasFormat = fromExt->rasFormat;
    // Pairs with the release in _rwD3DRasterDestroyCommon. Without it, destroying either raster
    // could free the record under the other.
    if (subExt->rasFormat != nullptr) ++subExt->rasFormat->refCount;
    // The surface is shared without taking a reference, so it must outlive its use through the
    // sub-raster.
    subExt->ddSurface = fromExt->ddSurface;
    return TRUE;
}

// Only stores the pointer: the previous raster is not destroyed, and a null raster is accepted.
RwBool _rwD3DTextureSetRaster(void *texture, void *raster, RwInt32) {
    RWASSERT(texture);
    if (texture == nullptr) return FALSE;
    ((RwTexture *)texture)->raster = (RwRaster *)raster;
    return TRUE;
}

// Index of the highest set bit, found by counting shifts: 256 gives 8, 1 gives 0, and 0 gives -1.
RwInt32 rwD3DFindMSB(RwUInt32 value) {
    RwInt32 index = -1;
    for (; value != 0; value >>= 1) ++index;
    return index;
}

// Counts levels until the smaller side reaches 1: 64 by 16 gives 5, ending at 4 by 1. A side of 0
// or less gives 0, from the -1 of rwD3DFindMSB.
RwInt32 _rwD3DMipLevelCount(RwInt32 width, RwInt32 height) {
    const RwInt32 smaller = width < height ? width : height;
    return rwD3DFindMSB(smaller > 0 ? (RwUInt32)smaller : 0u) + 1;
}

// Red 0x12, green 0x34, blue 0x56 and flags 0xFF give 0xFF123456.
RwUInt32 _rwD3DPaletteWord(RwD3DPaletteEntry entry) {
    return (RwUInt32)entry.flags << 24 | (RwUInt32)entry.red << 16 | (RwUInt32)entry.green << 8 |
           entry.blue;
}

// The inverse of _rwD3DPaletteWord. The values are given by position, so they must follow the
// structure's order: red, green, blue, flags.
RwD3DPaletteEntry _rwD3DPaletteEntry(RwUInt32 word) {
    return RwD3DPaletteEntry{(RwUInt8)(word >> 16), (RwUInt8)(word >> 8), (RwUInt8)word,
                             (RwUInt8)(word >> 24)};
}

RwInt32 _rwD3DRasterPaletteEntries(RwRaster *raster) {
    RWASSERT(raster);
    // Without a DirectDraw palette the count is 0, even for a palettised format.
    if (raster == nullptr || rwD3DRasterGetExt(raster)->ddPalette == nullptr) return 0;
    // Shifts the stored byte back to its place in the code, so the palette flags can be tested:
    // 0x26 becomes 0x2600 and gives 256.
    const RwInt32 code = (RwInt32)raster->cPixelFormat << 8;
    if ((code & rwRASTERPALETTE8) != 0) return 256;
    if ((code & rwRASTERPALETTE4) != 0) return 16;
    return 0;
}

// Steps from the surface's first pixel to the raster's own corner, which for a sub-raster lies
// inside the surface. At depth 16, pitch 512 and offset (10, 3) that is 2 * 10 + 3 * 512 = 1556
// bytes. Depths round up to whole bytes, so 4 bits count as one byte a pixel.
RwUInt8 *_rwD3DLockedPixels(RwUInt8 *surface, RwInt32 pitch, const RwRaster *raster) {
    RWASSERT(surface && raster);
    return surface + (ptrdiff_t)((raster->depth + 7) / 8) * raster->offsetX +
           (ptrdiff_t)raster->offsetY * pitch;
}
