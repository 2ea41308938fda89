// The memory driver's conversions between images and its rasters, and the
// raster format it picks for an image. Palette rasters take 8-bit images
// index for index; other formats take colours packed pixel by pixel. The
// driver does not reduce colours to a palette.
#include <cstring>

#include "memdrv_texture.h"
#include "rwimage.h"

namespace {

// __VA_OPT__ drops the comma when no further arguments follow, so the macro works with a bare code
// as well as with a code and its details.
#define MEMDRIVERERROR(code, ...) RWERRORID(rwID_MEMDRIVER, (code)__VA_OPT__(, ) __VA_ARGS__)

// Takes a single step up, so a raster's parent must itself be the raster that holds the storage.
RwRaster *topRaster(RwRaster *raster) {
    return raster->parent != nullptr ? raster->parent : raster;
}

// Palette index of pixel x of a row of a palette raster.
RwUInt8 paletteIndexAt(const RwUInt8 *row, RwInt32 x, RwInt32 depth) {
    if (depth == 8) return row[x];
    // Two 4-bit pixels share a byte, the even one in the low half. Pixel 5 is in byte 2, in the
    // high half.
    RwUInt8 pair = row[x / 2];
    return (RwUInt8)(x % 2 == 0 ? pair & 0x0F : pair >> 4);
}

// At 4 bits the index must be below 16, because it is ORed in unmasked and a larger one would
// spill into the neighbour. The other half of the byte is kept: with 0xA3 stored, index 5 gives
// 0xA5 at an even x and 0x53 at an odd one.
void setPaletteIndex(RwUInt8 *row, RwInt32 x, RwInt32 depth, RwUInt8 index) {
    if (depth == 8) {
        row[x] = index;
        return;
    }
    RwUInt8 &pair = row[x / 2];
    pair = x % 2 == 0 ? (RwUInt8)((pair & 0xF0) | index) : (RwUInt8)((pair & 0x0F) | index << 4);
}

// Reads in the host's byte order, and takes a depth other than 16 as four bytes a pixel, so
// palette rasters must not come here. memcpy is used because the address need not be aligned for
// the wider type.
RwUInt32 directPixelAt(const RwUInt8 *row, RwInt32 x, RwInt32 depth) {
    if (depth == 16) {
        RwUInt16 value;
        std::memcpy(&value, row + 2 * x, 2);
        return value;
    }
    RwUInt32 value;
    std::memcpy(&value, row + 4 * x, 4);
    return value;
}

void setDirectPixel(RwUInt8 *row, RwInt32 x, RwInt32 depth, RwUInt32 value) {
    if (depth == 16) {
        RwUInt16 narrow = (RwUInt16)value;
        std::memcpy(row + 2 * x, &narrow, 2);
        return;
    }
    std::memcpy(row + 4 * x, &value, 4);
}

// Colour of image pixel (x, y).
RwRGBA imageColourAt(const RwImage *image, RwInt32 x, RwInt32 y) {
    const RwUInt8 *row = image->cpPixels + (size_t)y * (size_t)image->stride;
    if (image->depth == 8) return image->palette[row[x]];
    RwRGBA colour;
    std::memcpy(&colour, row + 4 * x, sizeof colour);
    return colour;
}

// Copies the image's palette into a palette raster's, the entries the
// raster holds. FALSE when an index of the image does not fit it.
bool setPaletteImage(const MemPixelView &view, const RwImage *image, RwInt32 width,
                     RwInt32 height) {
    RwInt32 entries = _rwMemPaletteEntries(view.format);
    for (RwInt32 y = 0; y < height; ++y) {
        const RwUInt8 *from = image->cpPixels + (size_t)y * (size_t)image->stride;
        RwUInt8 *to = view.pixels + (size_t)y * (size_t)view.stride;
        for (RwInt32 x = 0; x < width; ++x) {
            // Tested before the store because setPaletteIndex does not mask. With 256 entries a
            // byte always fits; with 16, index 16 is the first refused. The palette is copied only
            // after the loops, so a refusal leaves the old palette in place, though pixels before
            // the bad one are already written.
            if (from[x] >= entries) return false;
            setPaletteIndex(to, view.firstX + x, view.depth, from[x]);
        }
    }
    std::memcpy(view.palette, image->palette, (size_t)entries * sizeof(RwRGBA));
    return true;
}

// The opening of both conversions: the raster's storage and the part of
// it the image covers. FALSE, with the error raised, when the raster keeps
// no colour pixels.
bool conversionView(RwRaster *raster, const RwImage *image, MemPixelView *view, RwInt32 *width,
                    RwInt32 *height) {
    // The null tests must come before cType is read. _rwMemPixelView comes last and also fills the
    // view that the callers work with.
    if (image == nullptr || raster == nullptr || raster->cType == rwRASTERTYPEZBUFFER ||
        !_rwMemPixelView(raster, view)) {
        MEMDRIVERERROR(E_RW_DEVICEERROR, "Raster has no pixels");
        return false;
    }
    *width = raster->width < image->width ? raster->width : image->width;
    *height = raster->height < image->height ? raster->height : image->height;
    return true;
}

}  // namespace

// Expects the flags at their full position, not the shifted byte kept in cPixelFormat. Callers
// take 0 to mean that pixels hold colours directly.
RwInt32 _rwMemPaletteEntries(RwInt32 format) {
    if (format & rwRASTERPALETTE8) return 256;
    if (format & rwRASTERPALETTE4) return 16;
    return 0;
}

// Rounds up to whole bytes: 5 pixels of 4 bits are 20 bits, and (20 + 7) / 8 gives 3. The product
// is 64-bit so that a large width cannot overflow before the division.
RwInt32 _rwMemPackedRowBytes(RwInt32 width, RwInt32 depth) {
    return (RwInt32)(((RwInt64)width * depth + 7) / 8);
}

// Output starts at pixel 0 whatever firstX is, so a window at an odd 4-bit column is realigned.
// With an odd width at 4 bits, the high half of the last byte keeps what `out` held, which is why
// writeRow clears its buffer first.
void _rwMemPackRow(const MemPixelView *view, RwInt32 y, RwInt32 width, RwUInt8 *out) {
    const RwUInt8 *row = view->pixels + (size_t)y * (size_t)view->stride;
    for (RwInt32 x = 0; x < width; ++x) {
        RwInt32 at = view->firstX + x;
        switch (view->depth) {
        case 4: setPaletteIndex(out, x, 4, paletteIndexAt(row, at, 4)); break;
        case 8: out[x] = row[at]; break;
        case 16: {
            // Split by shifts rather than copied, so the packed bytes are little-endian on any
            // host: 0x1234 becomes 0x34, 0x12.
            RwUInt32 pixel = directPixelAt(row, at, 16);
            out[2 * x] = (RwUInt8)pixel;
            out[2 * x + 1] = (RwUInt8)(pixel >> 8);
            break;
        }
        default: rwLittleEndianPut32(out + 4 * x, directPixelAt(row, at, 32)); break;
        }
    }
}

void _rwMemUnpackRow(const MemPixelView *view, RwInt32 y, RwInt32 width, const RwUInt8 *in) {
    RwUInt8 *row = view->pixels + (size_t)y * (size_t)view->stride;
    for (RwInt32 x = 0; x < width; ++x) {
        RwInt32 at = view->firstX + x;
        switch (view->depth) {
        // Only one half of the byte changes, so a pixel next to the window that shares its first
        // or last byte survives.
        case 4: setPaletteIndex(row, at, 4, paletteIndexAt(in, x, 4)); break;
        case 8: row[at] = in[x]; break;
        case 16: setDirectPixel(row, at, 16, (RwUInt32)in[2 * x] | (RwUInt32)in[2 * x + 1] << 8); break;
        default: setDirectPixel(row, at, 32, rwLittleEndianGet32(in + 4 * x)); break;
        }
    }
}

RwBool _rwMemPixelView(RwRaster *raster, MemPixelView *view) {
    if (raster == nullptr || memDriver.rasterDataOffset < 0) return FALSE;
    RwRaster *top = topRaster(raster);
    MemRasterData *data = _rwMemRasterData(top);
    if (data->pixels == nullptr) return FALSE;
    view->depth = top->depth;
    view->stride = top->stride;
    // cPixelFormat holds the format shifted down by 8, as _rwMemImageFindRasterFormat stores it;
    // shifting back lets the rwRASTER flags be tested directly.
    view->format = (RwInt32)top->cPixelFormat << 8;
    view->palette = (RwRGBA *)(void *)data->palette;
    // The row offset goes into the pointer, but the column offset stays a pixel count in firstX,
    // since an odd column at 4 bits starts in the middle of a byte.
    view->pixels = data->pixels + (size_t)raster->offsetY * (size_t)top->stride;
    view->firstX = raster->offsetX;
    return TRUE;
}

RwBool _rwMemRasterSetImage(void *rasterArg, void *imageArg, RwInt32) {
    const RwImage *image = (const RwImage *)imageArg;
    MemPixelView view;
    RwInt32 width = 0, height = 0;
    // The size that comes back is the smaller of each side, so nothing is scaled: a 64x64 raster
    // and a 100x32 image convert 64x32 pixels from the top left.
    if (!conversionView((RwRaster *)rasterArg, image, &view, &width, &height)) return FALSE;
    if (_rwMemPaletteEntries(view.format) != 0) {
        if (image->depth != 8 || !setPaletteImage(view, image, width, height)) {
            MEMDRIVERERROR(E_RW_INVIMAGEDEPTH);
            return FALSE;
        }
        return TRUE;
    }
    for (RwInt32 y = 0; y < height; ++y) {
        RwUInt8 *row = view.pixels + (size_t)y * (size_t)view.stride;
        for (RwInt32 x = 0; x < width; ++x) {
            // An 8-bit image is looked up in its palette here, so it can also fill a raster of
            // direct colours.
            RwRGBA colour = imageColourAt(image, x, y);
            RwUInt32 pixel = 0;
            if (!_rwMemRGBToPixel(&pixel, &colour, view.format)) return FALSE;
            setDirectPixel(row, view.firstX + x, view.depth, pixel);
        }
    }
    return TRUE;
}

RwBool _rwMemImageGetRaster(void *imageArg, void *rasterArg, RwInt32) {
    RwImage *image = (RwImage *)imageArg;
    MemPixelView view;
    RwInt32 width = 0, height = 0;
    if (!conversionView((RwRaster *)rasterArg, image, &view, &width, &height)) return FALSE;
    RwInt32 entries = _rwMemPaletteEntries(view.format);
    if (image->depth == 8) {
        // The reverse direction is refused, as direct colours would have to be reduced to a
        // palette.
        if (entries == 0) {
            MEMDRIVERERROR(E_RW_INVIMAGEDEPTH);
            return FALSE;
        }
        for (RwInt32 y = 0; y < height; ++y) {
            const RwUInt8 *from = view.pixels + (size_t)y * (size_t)view.stride;
            RwUInt8 *to = image->cpPixels + (size_t)y * (size_t)image->stride;
            for (RwInt32 x = 0; x < width; ++x) to[x] = paletteIndexAt(from, view.firstX + x, view.depth);
        }
        // A 4-bit raster supplies just 16 colours; clearing first leaves entries 16 to 255 zero
        // instead of stale.
        std::memset(image->palette, 0, 256 * sizeof(RwRGBA));
        std::memcpy(image->palette, view.palette, (size_t)entries * sizeof(RwRGBA));
        return TRUE;
    }
    for (RwInt32 y = 0; y < height; ++y) {
        const RwUInt8 *from = view.pixels + (size_t)y * (size_t)view.stride;
        RwUInt8 *to = image->cpPixels + (size_t)y * (size_t)image->stride;
        for (RwInt32 x = 0; x < width; ++x) {
            RwRGBA colour;
            if (entries != 0) {
                // For an image that is not 8-bit, palette pixels are expanded to colours, four
                // bytes each.
                colour = view.palette[paletteIndexAt(from, view.firstX + x, view.depth)];
            } else {
                RwUInt32 pixel = directPixelAt(from, view.firstX + x, view.depth);
                if (!_rwMemPixelToRGB(&colour, &pixel, view.format)) return FALSE;
            }
            std::memcpy(to + 4 * x, &colour, sizeof colour);
        }
    }
    return TRUE;
}

RwBool _rwMemImageFindRasterFormat(void *scratchArg, void *imageArg, RwInt32 flags) {
    RwRaster *scratch = (RwRaster *)scratchArg;
    const RwImage *image = (const RwImage *)imageArg;
    if (scratch == nullptr || image == nullptr) return FALSE;
    RwInt32 type = flags & rwRASTERTYPEMASK;
    // Refused before anything is written, so the scratch raster is unchanged on this failure.
    if (type == rwRASTERTYPEZBUFFER || type == 3 || type > rwRASTERTYPETEXTURE) {
        MEMDRIVERERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    scratch->width = image->width;
    scratch->height = image->height;
    scratch->cType = (RwUInt8)type;
    scratch->cCreateFlags = (RwUInt8)(flags & rwRASTERCREATEFLAGSMASK);
    RwInt32 format = rwRASTERPIXEL8888;
    scratch->depth = 32;
    if (type == rwRASTERTYPETEXTURE) {
        // Textures are no larger than the driver says it can hold.
        const RwInt32 limit = rwMEMDRIVERMAXTEXTURESIZE;
        if (scratch->width > limit) scratch->width = limit;
        if (scratch->height > limit) scratch->height = limit;
        // An empty side is raised to 1, which also counts as clamped below, so an 8-bit image of
        // width 0 gets the 8888 format.
        if (scratch->width < 1) scratch->width = 1;
        if (scratch->height < 1) scratch->height = 1;
        // Palette images stay palette textures, unless they have to be
        // resampled, which makes true-colour images of them.
        bool clamped = scratch->width != image->width || scratch->height != image->height;
        if (image->depth == 8 && !clamped) {
            format = rwRASTERPALETTE8 | rwRASTERPIXEL8888;
            scratch->depth = 8;
        }
        // Mipmapped rasters are accepted; only their top level is kept.
        format |= flags & rwRASTERMIPMAPPED;
    }
    // Only bits 8 to 15 of the format are kept here; the type and creation flags went into their
    // own fields above.
    scratch->cPixelFormat = (RwUInt8)(format >> 8);
    return TRUE;
}
