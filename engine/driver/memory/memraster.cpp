// The memory driver's raster side: pixel formats, raster storage in main
// memory, locking, and the packing of colours into pixels and back.
#include <cstdint>
#include <cstring>

#include "memdrv.h"
#include "rwcolour.h"

namespace {

// __VA_OPT__ drops the comma when a code comes without arguments, so both a bare code and a code
// with a byte count, as E_RW_NOMEM gets below, expand to a well-formed argument list.
#define MEMDRIVERERROR(code, ...) \
    RWERRORID(rwID_MEMDRIVER, (code)__VA_OPT__(, ) __VA_ARGS__)

// Pixel-format codes of the format bits 8..11.
enum PixelCode : RwInt32 {
    pixelDefault = 0,
    pixel1555 = 1,
    pixel565 = 2,
    pixel4444 = 3,
    // There is no code 4, so a format of 0x0400 ends in the refusing branches of resolveFormat,
    // _rwMemRGBToPixel and _rwMemPixelToRGB.
    pixel8888 = 5,
    pixel888 = 6
};

// The mask leaves out the palette bits, so a palette format yields the code of its palette
// entries.
RwInt32 pixelCode(RwInt32 format) { return (format & rwRASTERPIXELFORMATMASK) >> 8; }

// Memory of the engine instance the driver is registered with.
RwOsMemoryInterface &memory() {
    // Storage is obtained and freed through this same choice, so memDriver.memory must not change
    // while a raster holds pixels.
    return memDriver.memory != nullptr ? *memDriver.memory : RWSRCGLOBAL(memoryInterface);
}

// The raster whose storage `raster` shows.
RwRaster *topRaster(RwRaster *raster) {
    // A top-level raster may have no parent or name itself; both give the raster itself. The walk
    // is a single step, so a window's parent has to be the raster that owns the storage.
    return raster->parent != nullptr ? raster->parent : raster;
}

// Resolves the raster's depth and format byte for the creation flags: the
// format decides the depth, and a depth given with the default format
// picks the format. FALSE with the error raised when the driver cannot
// make the raster.
bool resolveFormat(RwRaster *raster, RwInt32 flags) {
    RwInt32 format = flags & 0xFF00;
    RwInt32 code = pixelCode(format);
    RwInt32 palette = format & (rwRASTERPALETTE8 | rwRASTERPALETTE4);
    RwInt32 depth = raster->depth;

    // Depth buffers carry no colour format: any format bit is refused, depth 0 becomes 16, and the
    // format byte stays 0.
    if ((flags & rwRASTERTYPEMASK) == rwRASTERTYPEZBUFFER) {
        if (format != 0) {
            MEMDRIVERERROR(E_RW_INVRASTERFORMAT);
            return false;
        }
        if (depth != 0 && depth != 16 && depth != 32) {
            MEMDRIVERERROR(E_RW_INVRASTERDEPTH);
            return false;
        }
        raster->depth = depth == 0 ? 16 : depth;
        raster->cPixelFormat = 0;
        return true;
    }
    // Only a request with neither palette nor pixel code is decided by depth. Depths 8 and 4 set
    // just the palette here; the code stays default until the palette branch below fills it in.
    if (palette == 0 && code == pixelDefault) {
        switch (depth) {
        case 0:
        case 32: code = pixel8888; break;
        case 24: code = pixel888; break;
        case 16: code = pixel565; break;
        case 8: palette = rwRASTERPALETTE8; break;
        case 4: palette = rwRASTERPALETTE4; break;
        default:
            MEMDRIVERERROR(E_RW_INVRASTERDEPTH);
            return false;
        }
    }
    RwInt32 made = 0;  // depth of the format
    if (palette != 0) {
        // Palette entries are 32-bit colours.
        if (palette == (rwRASTERPALETTE8 | rwRASTERPALETTE4) ||
            (code != pixelDefault && code != pixel8888 && code != pixel888)) {
            MEMDRIVERERROR(E_RW_INVRASTERFORMAT);
            return false;
        }
        // Depth 8 with the default format thus becomes an 8-bit palette of 8888 entries, stored as
        // format byte 0x25.
        if (code == pixelDefault) code = pixel8888;
        made = palette == rwRASTERPALETTE8 ? 8 : 4;
    } else if (code == pixel1555 || code == pixel565 || code == pixel4444) {
        made = 16;
    } else if (code == pixel8888 || code == pixel888) {
        made = 32;
    } else {
        MEMDRIVERERROR(E_RW_INVRASTERFORMAT);
        return false;
    }
    // 24 bits are kept in 32-bit words, as display surfaces keep them.
    if (depth != 0 && depth != made && !(made == 32 && depth == 24)) {
        // Depth 16 asked together with 8888 ends here, because that format makes 32. A depth of 0
        // accepts whatever the format makes.
        MEMDRIVERERROR(E_RW_INVRASTERDEPTH);
        return false;
    }
    raster->depth = made;
    // No mipmap levels are kept: only the top level has storage.
    raster->cPixelFormat = (RwUInt8)((palette | (code << 8)) >> 8);
    return true;
}

// Reads the stored format byte, whose bits are the format flags moved down by 8, so resolveFormat
// has to run first. Gives 1024 or 64 bytes, or 0 for a raster without a palette.
RwInt32 paletteBytes(const RwRaster *raster) {
    if (raster->cPixelFormat & (rwRASTERPALETTE8 >> 8)) return 256 * (RwInt32)sizeof(RwRGBA);
    if (raster->cPixelFormat & (rwRASTERPALETTE4 >> 8)) return 16 * (RwInt32)sizeof(RwRGBA);
    return 0;
}

// A channel of `bits` bits widened to 8 by repeating its bits below it, so
// that the largest value becomes 255.
RwUInt8 widen(RwUInt32 value, int bits) {
    // Callers shift the channel down but leave the higher channels above it; the mask removes
    // those.
    value &= (1u << bits) - 1;
    int shift = 8 - bits;
    RwUInt32 wide = value << shift;
    // Five bits of 0x10 start as 0x80 with shift 3; the next round makes the shift -2 and adds
    // 0x10 >> 2 = 4, giving 0x84. Six bits of 0x21 give 0x84 | 2 = 0x86.
    while (shift > 0) {
        shift -= bits;
        wide |= shift >= 0 ? value << shift : value >> -shift;
    }
    return (RwUInt8)wide;
}

}  // namespace

// The block lies inside the raster's own record, so the record must be allocated with room for it
// at the registered offset.
MemRasterData *_rwMemRasterData(RwRaster *raster) {
    return (MemRasterData *)(static_cast<void *>((RwUInt8 *)raster + memDriver.rasterDataOffset));
}

// The block is zeroed before any format or size check can fail, so a raster refused after that can
// still go to _rwMemRasterDestroy, which then finds null pointers and frees nothing.
RwBool _rwMemRasterCreate(void *, void *rasterArg, RwInt32 flags) {
    RwRaster *raster = (RwRaster *)rasterArg;
    if (raster == nullptr || memDriver.rasterDataOffset < 0) return FALSE;
    raster->cType = (RwUInt8)(flags & rwRASTERTYPEMASK);
    raster->cCreateFlags = (RwUInt8)(flags & 0xF8);
    MemRasterData *data = _rwMemRasterData(raster);
    std::memset(data, 0, sizeof *data);

    switch (raster->cType) {
    case rwRASTERTYPEPLAIN:
    case rwRASTERTYPEZBUFFER:
    case rwRASTERTYPECAMERA:
    case rwRASTERTYPETEXTURE:
        break;
    default:
        MEMDRIVERERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    if (!resolveFormat(raster, flags)) return FALSE;
    // An empty raster succeeds without storage and can later become a window into another raster.
    // Its format is resolved before this point, so a bad format is refused even at size 0, and its
    // creation flags are replaced as a whole.
    if (raster->width == 0 || raster->height == 0) {
        raster->cCreateFlags = rwRASTERNOPIXELS;
        raster->stride = 0;
        return TRUE;
    }
    // Rows are whole 32-bit words; sizes that do not fit a signed 32-bit
    // byte count are refused rather than wrapped.
    int64_t rowBytes = ((int64_t)raster->width * raster->depth + 7) / 8;
    // Five 16-bit pixels take 10 bytes and are rounded up to 12; five 4-bit pixels take 3 bytes
    // and are rounded up to 4.
    int64_t stride = (rowBytes + 3) & ~(int64_t)3;
    // A 65536 by 65536 raster at 32 bits would need 262144 * 65536 = 2^34 bytes and is refused
    // here.
    if (raster->width < 0 || raster->height < 0 || stride * raster->height > INT32_MAX) {
        MEMDRIVERERROR(E_RW_INVRASTERSIZE);
        return FALSE;
    }
    raster->stride = (RwInt32)stride;
    // The stride is already set, so a raster without pixels still reports its row size; locking it
    // fails because its pixel pointer stays null.
    if (raster->cCreateFlags & rwRASTERNOPIXELS) return TRUE;

    size_t pixelBytes = (size_t)(stride * raster->height);
    // The memory comes zeroed, so a new raster reads as 0 everywhere until something is drawn or
    // written.
    data->pixels = (RwUInt8 *)memory().rwcalloc(1, pixelBytes);
    if (data->pixels == nullptr) {
        MEMDRIVERERROR(E_RW_NOMEM, (RwInt32)pixelBytes);
        return FALSE;
    }
    RwInt32 palette = paletteBytes(raster);
    if (palette > 0) {
        data->palette = (RwUInt8 *)memory().rwcalloc(1, (size_t)palette);
        if (data->palette == nullptr) {
            memory().rwfree(data->pixels);
            // Without this reset a later destroy of the refused raster would free the same pixels
            // again.
            data->pixels = nullptr;
            MEMDRIVERERROR(E_RW_NOMEM, palette);
            return FALSE;
        }
    }
    return TRUE;
}

// Works on the raster's own block, not on that of topRaster, so destroying a window that has no
// storage leaves its parent's pixels in place. Zeroing the block lets a second call find nothing
// to free.
RwBool _rwMemRasterDestroy(void *, void *rasterArg, RwInt32) {
    RwRaster *raster = (RwRaster *)rasterArg;
    if (raster == nullptr || memDriver.rasterDataOffset < 0) return FALSE;
    MemRasterData *data = _rwMemRasterData(raster);
    if (data->pixels != nullptr) memory().rwfree(data->pixels);
    if (data->palette != nullptr) memory().rwfree(data->palette);
    std::memset(data, 0, sizeof *data);
    return TRUE;
}

// The lock flag sits in the top-level raster's block, so a raster and its windows share one lock:
// while one holds it, the others are refused. The mode must ask for reading, writing or both.
RwBool _rwMemRasterLock(void *pixelsOut, void *rasterArg, RwInt32 lockMode) {
    RwRaster *raster = (RwRaster *)rasterArg;
    if (raster == nullptr || pixelsOut == nullptr || (lockMode & 3) == 0) return FALSE;
    RwRaster *top = topRaster(raster);
    MemRasterData *data = _rwMemRasterData(top);
    if (data->pixels == nullptr || data->locked) return FALSE;
    data->locked = 1;
    // A window's rows are as far apart as its parent's, whatever the window's own width.
    raster->stride = top->stride;
    // A window at (1, 2) in a 32-bit raster of stride 16 starts at byte 2 * 16 + 1 * 4 = 36.
    raster->cpPixels = data->pixels + (size_t)raster->offsetY * (size_t)top->stride +
                       (size_t)raster->offsetX * (size_t)((raster->depth + 7) / 8);
    *(RwUInt8 **)pixelsOut = raster->cpPixels;
    return TRUE;
}

// Must be given the raster that was locked: the shared flag is cleared through the top-level
// raster, but cpPixels only on the raster passed in.
RwBool _rwMemRasterUnlock(void *, void *rasterArg, RwInt32) {
    RwRaster *raster = (RwRaster *)rasterArg;
    if (raster == nullptr) return FALSE;
    MemRasterData *data = _rwMemRasterData(topRaster(raster));
    if (data->pixels == nullptr) return FALSE;
    data->locked = 0;
    raster->cpPixels = nullptr;
    return TRUE;
}

// The palette has a flag of its own, so pixels and palette can be locked at the same time. A
// raster without a palette is refused.
RwBool _rwMemRasterLockPalette(void *paletteOut, void *rasterArg, RwInt32 lockMode) {
    RwRaster *raster = (RwRaster *)rasterArg;
    if (raster == nullptr || paletteOut == nullptr || (lockMode & 3) == 0) return FALSE;
    MemRasterData *data = _rwMemRasterData(topRaster(raster));
    if (data->palette == nullptr || data->paletteLocked) return FALSE;
    data->paletteLocked = 1;
    raster->palette = data->palette;
    *(RwUInt8 **)paletteOut = data->palette;
    return TRUE;
}

RwBool _rwMemRasterUnlockPalette(void *, void *rasterArg, RwInt32) {
    RwRaster *raster = (RwRaster *)rasterArg;
    if (raster == nullptr) return FALSE;
    MemRasterData *data = _rwMemRasterData(topRaster(raster));
    if (data->palette == nullptr) return FALSE;
    data->paletteLocked = 0;
    raster->palette = nullptr;
    return TRUE;
}

// Each channel is cut to its top bits, with no rounding. A whole 32-bit word is written even for
// 16-bit formats, so the output must have room for four bytes; an unknown format leaves it
// untouched.
RwBool _rwMemRGBToPixel(void *pixelOut, void *colourArg, RwInt32 format) {
    const RwRGBA *c = (const RwRGBA *)colourArg;
    if (pixelOut == nullptr || c == nullptr) return FALSE;
    RwUInt32 r = c->red, g = c->green, b = c->blue, a = c->alpha;
    RwUInt32 pixel;
    switch (pixelCode(format)) {
    // Red 0xF8, green 0x84, blue 0x18, alpha 0x80 give 0x8000 | 0x7C00 | 0x0200 | 0x0003 = 0xFE03.
    case pixel1555: pixel = (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3; break;
    case pixel565: pixel = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3; break;
    case pixel4444: pixel = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4; break;
    case pixelDefault:
    case pixel8888: pixel = a << 24 | r << 16 | g << 8 | b; break;
    case pixel888: pixel = r << 16 | g << 8 | b; break;
    default: return FALSE;
    }
    *(RwUInt32 *)pixelOut = pixel;
    return TRUE;
}

// Reads a full 32-bit word, so a 16-bit pixel has to be passed in a 32-bit variable. Narrow
// channels go through widen, and formats without alpha return 255 for it.
RwBool _rwMemPixelToRGB(void *colourOut, void *pixelArg, RwInt32 format) {
    RwRGBA *c = (RwRGBA *)colourOut;
    if (c == nullptr || pixelArg == nullptr) return FALSE;
    RwUInt32 p = *(const RwUInt32 *)pixelArg;
    switch (pixelCode(format)) {
    case pixel1555:
        *c = {widen(p >> 10, 5), widen(p >> 5, 5), widen(p, 5), (RwUInt8)(p & 0x8000 ? 255 : 0)};
        return TRUE;
    case pixel565:
        *c = {widen(p >> 11, 5), widen(p >> 5, 6), widen(p, 5), 255};
        return TRUE;
    case pixel4444:
        *c = {widen(p >> 8, 4), widen(p >> 4, 4), widen(p, 4), widen(p >> 12, 4)};
        return TRUE;
    case pixelDefault:
    case pixel8888:
        *c = {(RwUInt8)(p >> 16), (RwUInt8)(p >> 8), (RwUInt8)p, (RwUInt8)(p >> 24)};
        return TRUE;
    case pixel888:
        *c = {(RwUInt8)(p >> 16), (RwUInt8)(p >> 8), (RwUInt8)p, 255};
        return TRUE;
    default:
        return FALSE;
    }
}
