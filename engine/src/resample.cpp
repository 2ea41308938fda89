// Image resampling: a box filter over 16.16 fixed-point source positions.
#include "image.h"
#include "rwcolour.h"
#include "rwerror.h"

namespace {

// Turns a 16.16 length into a weight in whole pixels: 32768 units become 0.5. The value is a power
// of two, so the float holds it exactly.
constexpr RwReal unitWeight = 1.52587890625e-05f;  // 1 / 65536
constexpr RwUInt32 unit = 65536;
// Positions are 16.16 fixed point in 32 bits.
constexpr RwInt32 largestSource = 65535;

inline void accumulate(RwRGBAReal *sum, const RwRGBAReal &c, RwReal weight) {
    sum->red += c.red * weight;
    sum->green += c.green * weight;
    sum->blue += c.blue * weight;
    sum->alpha += c.alpha * weight;
}

inline void scale(RwRGBAReal *c, RwReal factor) {
    c->red *= factor;
    c->green *= factor;
    c->blue *= factor;
    c->alpha *= factor;
}

// Fetches one pixel as real-valued colour. Column and row are whole pixel numbers, already shifted
// down from 16.16, and must lie inside a 32-bit image, as nothing is checked here.
RwRGBAReal sourcePixel(const RwImage *image, RwUInt32 column, RwUInt32 row) {
    const RwRGBA *pixels =
        (const RwRGBA *)(static_cast<const void *>(image->cpPixels + (ptrdiff_t)row * image->stride));
    RwRGBAReal c;
    RwRGBARealFromRwRGBA(&c, &pixels[column]);
    return c;
}

// Averages the box from (x0, y0) to (x1, y1) by weighting row averages from
// _rwImageResampleGetSpan with the height each row covers. It requires x1 > x0 and y1 > y0, since
// both extents end up as divisors.
void _rwImageResampleGetAvgPixel(const RwImage *image, RwUInt32 x0, RwUInt32 x1, RwUInt32 y0,
                                 RwUInt32 y1, RwRGBAReal *out) {
    const RwReal h = (RwReal)(y1 - y0) * unitWeight;
    RwRGBAReal span;
    *out = {0.0f, 0.0f, 0.0f, 0.0f};
    if ((y0 >> 16) == (y1 >> 16)) {
        _rwImageResampleGetSpan(image, x0, x1, y0, &span);
        accumulate(out, span, h);
    } else {
        // b is the next whole row boundary. The first row counts from y0 to b, rows wholly inside
        // count 1, and the last counts from its own boundary to y1.
        RwUInt32 b = ((y0 >> 16) + 1) * unit;
        _rwImageResampleGetSpan(image, x0, x1, y0, &span);
        accumulate(out, span, (RwReal)(b - y0) * unitWeight);
        while ((b >> 16) != (y1 >> 16)) {
            _rwImageResampleGetSpan(image, x0, x1, b, &span);
            accumulate(out, span, 1.0f);
            b += unit;
        }
        _rwImageResampleGetSpan(image, x0, x1, b, &span);
        accumulate(out, span, (RwReal)(y1 - b) * unitWeight);
    }
    // The weights add up to h, so dividing by it turns the sum into an average.
    scale(out, 1.0f / h);
}

// 16.16 step from `source` to `dest` pixels: the ratio truncated exactly,
// so that the last box ends inside the source (a rounded-up step would
// reach one pixel past it).
inline RwUInt32 resampleStep(RwInt32 source, RwInt32 dest) {
    // The product needs 64 bits before the division. Going from 3 pixels to 2 gives 196608 / 2 =
    // 98304, or 1.5 source pixels per destination pixel.
    return (RwUInt32)(((RwUInt64)source * unit) / (RwUInt64)dest);
}

}  // namespace

// Averages part of one row between two 16.16 columns; only the whole part of y matters. For x0 = 0
// and x1 = 98303, pixel 0 weighs 1.0 and pixel 1 weighs 32767 / 65536, and the sum is divided by
// w, about 1.5. x1 must exceed x0.
RwBool _rwImageResampleGetSpan(const RwImage *image, RwUInt32 x0, RwUInt32 x1, RwUInt32 y,
                               RwRGBAReal *out) {
    const RwReal w = (RwReal)(x1 - x0) * unitWeight;
    const RwUInt32 row = y >> 16;
    *out = {0.0f, 0.0f, 0.0f, 0.0f};
    if ((x0 >> 16) == (x1 >> 16)) {
        accumulate(out, sourcePixel(image, x0 >> 16, row), w);
    } else {
        RwUInt32 b = ((x0 >> 16) + 1) * unit;
        accumulate(out, sourcePixel(image, x0 >> 16, row), (RwReal)(b - x0) * unitWeight);
        // Handles the pixels that the span covers completely. b stays on a pixel boundary, so when
        // the loop ends it marks the left edge of the pixel containing x1.
        while ((b >> 16) != (x1 >> 16)) {
            accumulate(out, sourcePixel(image, b >> 16, row), 1.0f);
            b += unit;
        }
        accumulate(out, sourcePixel(image, x1 >> 16, row), (RwReal)(x1 - b) * unitWeight);
    }
    scale(out, 1.0f / w);
    return TRUE;
}

// Fills destImage, whose size sets the scale, from sourceImage. Both need 32-bit pixels already
// allocated. The checks come before the first write, so a refused call leaves the destination
// untouched.
RwImage *RwImageResample(RwImage *destImage, const RwImage *sourceImage) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return nullptr;
    if (destImage == nullptr || sourceImage == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return nullptr;
    }
    if (destImage->depth != 32 || sourceImage->depth != 32) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEDEPTH);
        return nullptr;
    }
    // A box narrower than 2 units has no width to average over, and
    // positions past 65535 pixels do not fit 16.16 fixed point.
    if (destImage->width <= 0 || destImage->height <= 0 || sourceImage->width <= 0 ||
        sourceImage->height <= 0 || sourceImage->width > largestSource ||
        sourceImage->height > largestSource ||
        resampleStep(sourceImage->width, destImage->width) < 2 ||
        resampleStep(sourceImage->height, destImage->height) < 2) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGESIZE);
        return nullptr;
    }
    destImage->flags |= sourceImage->flags & rwIMAGEGAMMAAPPLIED;
    const RwUInt32 xStep = resampleStep(sourceImage->width, destImage->width);
    const RwUInt32 yStep = resampleStep(sourceImage->height, destImage->height);
    RwUInt32 y0 = 0;
    for (RwInt32 j = 0; j < destImage->height; ++j, y0 += yStep) {
        RwRGBA *row = (RwRGBA *)(static_cast<void *>(destImage->cpPixels +
                                                     (ptrdiff_t)j * destImage->stride));
        RwUInt32 x0 = 0;
        for (RwInt32 i = 0; i < destImage->width; ++i, x0 += xStep) {
            RwRGBAReal average;
            // The end is one unit short of the next box's start, so a box ending on a pixel
            // boundary does not read the following pixel. This is also why a step of 1 is refused
            // above: its width would be zero.
            _rwImageResampleGetAvgPixel(sourceImage, x0, x0 + xStep - 1, y0, y0 + yStep - 1,
                                        &average);
            RwRGBAFromRwRGBAReal(&row[i], &average);
        }
    }
    return destImage;
}

// Returns a new 32-bit image of the requested size, owned by the caller. A source of another depth
// is first expanded into a temporary copy, which is destroyed whether or not the resampling
// succeeds.
RwImage *RwImageCreateResample(const RwImage *srcImage, RwInt32 width, RwInt32 height) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return nullptr;
    if (srcImage == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return nullptr;
    }
    RwImage *result = RwImageCreate(width, height, 32);
    if (result == nullptr) return nullptr;
    if (RwImageAllocatePixels(result) == nullptr) {
        RwImageDestroy(result);
        return nullptr;
    }
    RwImage *expanded = nullptr;
    const RwImage *source = srcImage;
    if (srcImage->depth != 32) {
        expanded = RwImageCreate(srcImage->width, srcImage->height, 32);
        if (expanded == nullptr || RwImageAllocatePixels(expanded) == nullptr ||
            RwImageCopy(expanded, srcImage) == nullptr) {
            if (expanded != nullptr) RwImageDestroy(expanded);
            RwImageDestroy(result);
            return nullptr;
        }
        // The palette's colours are as corrected as the palette was.
        expanded->flags |= srcImage->flags & rwIMAGEGAMMAAPPLIED;
        source = expanded;
    }
    RwImage *done = RwImageResample(result, source);
    if (expanded != nullptr) RwImageDestroy(expanded);
    if (done == nullptr) {
        RwImageDestroy(result);
        return nullptr;
    }
    return result;
}
