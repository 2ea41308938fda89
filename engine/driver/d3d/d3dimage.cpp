// Image and raster conversion over the surface binding.
#include "d3dimage.h"

#include <cstring>

#include "d3dconvert.h"
#include "d3dlevel.h"

namespace {

// Bit of a raster's cPixelFormat that selects between writing the top level alone and writing the
// whole chain.
const RwUInt8 mipmapByte = 0x80;

RwInt32 smaller(RwInt32 a, RwInt32 b) { return a < b ? a : b; }

// The colour of image pixel (x, y): its own, or its palette entry's.
RwRGBA imageColour(const RwImage *image, RwInt32 x, RwInt32 y) {
    const RwUInt8 *row = image->cpPixels + (ptrdiff_t)y * image->stride;
    // An 8-bit pixel is an index and needs the palette; anything else is read as four bytes of
    // RwRGBA. Callers must therefore have passed the image through imageUsable, which lets only
    // depths 8 and 32 in.
    if (image->depth == 8) return image->palette[row[x]];
    return ((const RwRGBA *)row)[x];
}

// The truncated mean of the 2^level square block at (x, y) of the image.
RwRGBA boxFilter(const RwImage *image, RwInt32 x, RwInt32 y, RwInt32 level) {
    const RwInt32 side = 1 << level;
    // The sums are 64-bit because a large block overflows 32 bits: at level 13 the block holds
    // 2^26 pixels, each adding up to 255.
    RwUInt64 sum[4] = {0, 0, 0, 0};
    for (RwInt32 j = 0; j < side; ++j) {
        for (RwInt32 i = 0; i < side; ++i) {
            const RwRGBA c = imageColour(image, x + i, y + j);
            sum[0] += c.red;
            sum[1] += c.green;
            sum[2] += c.blue;
            sum[3] += c.alpha;
        }
    }
    // A block holds 2^level times 2^level pixels, so shifting by twice the level divides by their
    // number. At level 2 that is 16 pixels and a shift of 4: a sum of 1000 gives 62, the fraction
    // dropped.
    const RwInt32 shift = 2 * level;
    return RwRGBA{(RwUInt8)(sum[0] >> shift), (RwUInt8)(sum[1] >> shift),
                  (RwUInt8)(sum[2] >> shift), (RwUInt8)(sum[3] >> shift)};
}

// Accepts 32-bit images and 8-bit images that have a palette. The pixel readers above dereference
// both pointers unchecked, so this has to run before them.
bool imageUsable(const RwImage *image) {
    if (image == nullptr || image->cpPixels == nullptr) return false;
    if (image->depth == 8) return image->palette != nullptr;
    return image->depth == 32;
}

// Transparent pixels of a 16-bit level with alpha take the colour of their
// first visible neighbour (left, right, above, below) and stay
// transparent, so that filtering does not pull in the key colour. Formats
// whose alpha lies above the low 16 bits are left as they are.
void bleedIntoTransparent(const RwD3DLockedLevel &level, RwInt32 width, RwInt32 height,
                          RwInt32 bytes, const RwD3DPixelFormat &format) {
    if ((format.flags & rwD3DPFALPHAPIXELS) == 0 || bytes != 2) return;
    const RwUInt32 alphaMask = format.alphaMask & 0xFFFF;
    if (alphaMask == 0) return;
    auto at = [&](RwInt32 x, RwInt32 y) {
        return level.pixels + (ptrdiff_t)y * level.pitch + (ptrdiff_t)x * 2;
    };
    const RwInt32 steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (RwInt32 y = 0; y < height; ++y) {
        for (RwInt32 x = 0; x < width; ++x) {
            // Only a pixel with every alpha bit clear counts as transparent; with a mask of 0xF000
            // an alpha of 1 is already visible and the pixel is kept.
            if ((_rwD3DLoadPixel(at(x, y), 2) & alphaMask) != 0) continue;
            for (const auto &step : steps) {
                const RwInt32 nx = x + step[0], ny = y + step[1];
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                const RwUInt32 neighbour = _rwD3DLoadPixel(at(nx, ny), 2);
                if ((neighbour & alphaMask) == 0) continue;
                // The copied colour is stored with its alpha bits cleared, so a pixel filled here
                // still counts as transparent when its own neighbours are examined. Colour thus
                // spreads one pixel at most, and the scan order does not affect the result.
                _rwD3DStorePixel(at(x, y), 2, neighbour & ~alphaMask);
                break;
            }
        }
    }
}

// Sets one bit per palette index found in the image, in the layout nearestPaletteColor tests:
// index 10 sets bit 2 of usage[1]. It reads one byte per pixel, so it suits 8-bit images only.
void markUsage(const RwImage *image, RwUInt8 usage[32]) {
    std::memset(usage, 0, 32);
    for (RwInt32 y = 0; y < image->height; ++y) {
        const RwUInt8 *row = image->cpPixels + (ptrdiff_t)y * image->stride;
        for (RwInt32 x = 0; x < image->width; ++x) usage[row[x] >> 3] |= (RwUInt8)(1u << (row[x] & 7));
    }
}

// Sets the image's 256 palette entries into the raster's palette; a refusal
// is only reported by the binding.
void setRasterPalette(RwD3DRasterExt *ext, const RwImage *image) {
    // A raster or an image without a palette is passed over silently. Past this point the image's
    // palette must hold a full 256 entries, since all of them are copied.
    if (ext->ddPalette == nullptr || image->palette == nullptr) return;
    RwD3DPaletteEntry entries[256];
    for (RwInt32 i = 0; i < 256; ++i) {
        const RwRGBA &c = image->palette[i];
        entries[i] = RwD3DPaletteEntry{c.red, c.green, c.blue, c.alpha};
    }
    d3dSurfaceOps->setPaletteEntries(ext->ddPalette, 256, entries);
}

// How one level's pixel is made: the converted colour, or a palette index.
enum class Pixels { converted, indices, quantised };

// Writes one level: the image at `level` (each pixel the box of 2^level
// image pixels) over the sizes the image and the locked level both have.
RwBool writeLevel(RwRaster *raster, IDirectDrawSurface4 *surface, const RwImage *image,
                  RwInt32 level, RwInt32 width, RwInt32 height, Pixels kind) {
    RwD3DLockedLevel locked;
    // Nothing is held yet when the lock fails, so returning at once is fine; from here on the
    // function must reach the unlock at its end.
    if (!d3dSurfaceOps->lock(surface, rwRASTERACCESSWRITE, &locked)) return FALSE;
    raster->stride = locked.pitch;
    const RwInt32 bytes = (raster->depth + 7) / 8;
    const RwInt32 w = smaller(width, locked.width);
    const RwInt32 h = smaller(height, locked.height);
    // Linear (compressed) levels have no rows to write.
    const bool rows = locked.linearSize == 0 && locked.pitch >= w * bytes;
    RwUInt8 usage[32];
    if (kind == Pixels::quantised) markUsage(image, usage);
    // When the level has no usable rows the loop body never runs: the level is unlocked untouched
    // and TRUE is returned.
    for (RwInt32 y = 0; rows && y < h; ++y) {
        RwUInt8 *out = locked.pixels + (ptrdiff_t)y * locked.pitch;
        for (RwInt32 x = 0; x < w; ++x, out += bytes) {
            // Indices are copied without scaling the coordinates, which holds only at level 0.
            // _rwD3DRasterSetImage picks this kind just for rasters that are not mip-mapped, so no
            // further level gets here.
            if (kind == Pixels::indices) {
                *out = image->cpPixels[(ptrdiff_t)y * image->stride + x];
                continue;
            }
            // The box stays inside the image because the level's size was rounded down. An image 5
            // wide is 2 wide at level 1, so x is 0 or 1 and columns 0 to 3 are read; column 4 is
            // left out.
            const RwRGBA c = boxFilter(image, x << level, y << level, level);
            if (kind == Pixels::quantised) {
                *out = (RwUInt8)nearestPaletteColor(image->palette, c, 256, usage);
            } else {
                // D3DConvertPixel is given no format, so D3DSetUpForDepthConversion must have been
                // called for this raster's format before the levels are written.
                _rwD3DStorePixel(out, bytes, D3DConvertPixel(c.red, c.green, c.blue, c.alpha));
            }
        }
    }
    // This has to wait until the whole level is written, as it looks at neighbours to the right
    // and below, and it must come before the unlock while the pixels are still reachable.
    if (rows && kind == Pixels::converted) {
        bleedIntoTransparent(locked, w, h, bytes, rwD3DRasterGetExt(raster)->rasFormat->pixelFormat);
    }
    d3dSurfaceOps->unlock(surface);
    return TRUE;
}

// Writes the top level only, or every level down to a side of 1.
RwBool writeLevels(RwRaster *raster, const RwImage *image, Pixels kind, bool mipmapped) {
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    IDirectDrawSurface4 *surface = ext->ddSurface;
    IDirectDrawSurface4 *held = nullptr;  // a level nextLevel handed out
    RwInt32 width = image->width, height = image->height;
    RwBool result = TRUE;
    for (RwInt32 level = 0;; ++level) {
        if (!writeLevel(raster, surface, image, level, width, height, kind)) {
            result = FALSE;
            break;
        }
        // Sizes halve rounding down and the loop ends as soon as either reaches 0. An 8 by 2 image
        // gives levels of 8 by 2 and 4 by 1, then stops because the height becomes 0.
        width >>= 1;
        height >>= 1;
        if (!mipmapped || width == 0 || height == 0) break;
        // From the second turn on, `surface` is the level in `held`, so the next one must be
        // fetched before that level is released.
        IDirectDrawSurface4 *next = d3dSurfaceOps->nextLevel(surface);
        if (held != nullptr) d3dSurfaceOps->release(held);
        held = next;
        // A chain shorter than the image calls for is a failure, but the levels already written
        // keep their new pixels.
        if (next == nullptr) {
            result = FALSE;
            break;
        }
        surface = next;
    }
    // Each way out of the loop comes through here, so the last level handed out is released once.
    // The top surface belongs to the raster's extension and is not released.
    if (held != nullptr) d3dSurfaceOps->release(held);
    return result;
}

}  // namespace

// The search first scans the whole palette and turns to the unused entries only when the best
// match is too far off. That second pass writes into the caller's palette, so callers must pass
// one they are willing to see changed. `usage` has 256 bits, which limits paletteSize to 256.
RwInt32 nearestPaletteColor(RwRGBA *palette, RwRGBA colour, RwInt32 paletteSize,
                            const RwUInt8 usage[32]) {
    RWASSERT(palette && usage);
    RwInt32 nearest = 0;
    RwInt32 nearestDistance = 0x7FFFFFFF;
    for (RwInt32 i = 0; i < paletteSize; ++i) {
        const RwInt32 dr = colour.red - palette[i].red, dg = colour.green - palette[i].green;
        const RwInt32 db = colour.blue - palette[i].blue, da = colour.alpha - palette[i].alpha;
        // The weights add up to 150, so the largest distance is 150 * 255 * 255 = 9,753,750, well
        // within 32 bits.
        const RwInt32 distance = 30 * dr * dr + 59 * dg * dg + 11 * db * db + 50 * da * da;
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = i;
        }
    }
    // With equal alpha, a difference of 100 in red, green and blue gives exactly 1,000,000 and is
    // still accepted; 101 gives 1,020,100 and is not.
    if (nearestDistance <= 1000000) return nearest;
    for (RwInt32 i = 0; i < paletteSize; ++i) {
        if ((usage[i >> 3] & (1u << (i & 7))) == 0) {
            palette[i] = colour;
            return i;
        }
    }
    return nearest;
}

RwBool _rwD3DRasterSetImage(void *rasterArg, void *imageArg, RwInt32) {
    RwRaster *raster = (RwRaster *)rasterArg;
    const RwImage *image = (const RwImage *)imageArg;
    RWASSERT(raster && image);
    if (raster == nullptr || !imageUsable(image)) return FALSE;
    if ((raster->cCreateFlags & rwRASTERNOPIXELS) != 0) {
        RWMESSAGE("_rwD3DRasterSetImage(): Raster has no pixels");
        return FALSE;
    }
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    if (ext->ddSurface == nullptr || ext->rasFormat == nullptr) return FALSE;
    const bool mipmapped = (raster->cPixelFormat & mipmapByte) != 0;
    switch (raster->depth) {
    case 8: {
        // Refused before any level is locked, so the raster is unchanged.
        if (image->depth != 8) return FALSE;
        // The matching may extend the image's palette, which goes to the raster.
        const RwBool written =
            writeLevels(raster, image, mipmapped ? Pixels::quantised : Pixels::indices, mipmapped);
        // The palette is set only after every level succeeded; on a failure the raster keeps its
        // old one.
        if (written) setRasterPalette(ext, image);
        return written;
    }
    case 16:
    case 24:
    case 32:
        // Prepares the converter that writeLevel relies on for each pixel, so it must precede
        // writeLevels.
        D3DSetUpForDepthConversion(&ext->rasFormat->pixelFormat);
        return writeLevels(raster, image, Pixels::converted, mipmapped);
    default:
        return FALSE;
    }
}

RwBool _rwD3DImageGetRaster(void *imageArg, void *rasterArg, RwInt32) {
    RwImage *image = (RwImage *)imageArg;
    RwRaster *raster = (RwRaster *)rasterArg;
    RWASSERT(image && raster);
    if (image == nullptr || raster == nullptr || image->cpPixels == nullptr) return FALSE;
    if (image->depth != 32) {
        RWERROR(E_RW_INVIMAGESIZE);
        return FALSE;
    }
    RwD3DRasterExt *ext = rwD3DRasterGetExt(raster);
    // A format with a fourCC is refused because its pixels cannot be unpacked with colour masks.
    if (ext->ddSurface == nullptr || ext->rasFormat == nullptr ||
        ext->rasFormat->pixelFormat.fourCC != 0) {
        return FALSE;
    }
    D3DSetUpForDepthConversion(&ext->rasFormat->pixelFormat);
    RwD3DLockedLevel locked;
    if (!d3dSurfaceOps->lock(ext->ddSurface, rwRASTERACCESSREAD, &locked)) return FALSE;
    raster->stride = locked.pitch;
    const RwInt32 bytes = (raster->depth + 7) / 8;
    // A sub-raster reads its own part of the parent's surface.
    const RwInt32 w = smaller(smaller(raster->width, image->width), locked.width - raster->offsetX);
    // The smallest of three limits wins, as with the width. A raster 64 high at offset 112 in a
    // surface 128 high has 16 rows left, so an image 32 high receives 16. A limit of zero or less
    // copies nothing.
    const RwInt32 h =
        smaller(smaller(raster->height, image->height), locked.height - raster->offsetY);
    const bool readable = (bytes == 2 || bytes == 3 || bytes == 4) && locked.linearSize == 0 &&
                          raster->offsetX >= 0 && raster->offsetY >= 0;
    const RwUInt8 *first = _rwD3DLockedPixels(locked.pixels, locked.pitch, raster);
    // Image pixels beyond the common size keep what they held, and so does the whole image when
    // the level is not readable.
    for (RwInt32 y = 0; readable && y < h; ++y) {
        const RwUInt8 *in = first + (ptrdiff_t)y * locked.pitch;
        RwRGBA *out = (RwRGBA *)(image->cpPixels + (ptrdiff_t)y * image->stride);
        for (RwInt32 x = 0; x < w; ++x, in += bytes) {
            D3DUnconvertPixel(&out[x].red, &out[x].green, &out[x].blue, &out[x].alpha,
                              _rwD3DLoadPixel(in, bytes));
        }
    }
    d3dSurfaceOps->unlock(ext->ddSurface);
    return TRUE;
}
