// The image module: image records and their pixel memory, copies between
// depths, masks and gamma correction.
#include "image.h"

#include <cmath>
#include <cstring>

#include "rwerror.h"

// Makes image records from a free list, gives them pixel memory and edits their colours. A new
// image has no pixels; RwImageAllocatePixels gives it an owned block, while RwImageSetPixels,
// RwImageSetStride and RwImageSetPalette describe memory supplied by the caller. The
// rwIMAGEOWNSPIXELS flag tells the two apart and decides what is freed. The module's globals sit
// in the engine instance at the offset that _rwImageOpen stores, so it must run before images are
// used, and image plugins must be registered before it. Gamma calls map colours through two tables
// rebuilt for each new gamma.
RwImageModuleInfo imageModule = {-1, 0};

namespace {

// Plugin registry of image records.
RwPluginRegistry imageTKList = rwPLUGINREGISTRYINIT((RwInt32)sizeof(RwImage), 0);

// Images and format records come from free lists of these many entries a
// block.
constexpr RwInt32 imageFreeListBlock = 20;
constexpr RwInt32 formatFreeListBlock = 3;
// Starting size of the search path buffer; RwImageSetPath grows it for a longer path.
constexpr RwInt32 initialPathSize = 256;
// A palette takes 256 entries however few the pixels use, which is 1024 bytes at four bytes a
// colour.
constexpr RwInt32 paletteBytes = 256 * (RwInt32)sizeof(RwRGBA);

RwImageGlobals *imageGlobals() { return RWENGINEGLOBALS(RwImageGlobals, imageModule.globalsOffset); }

// Fills one table with x^(1/gamma) and the other with x^gamma, x being the index scaled to 0..1,
// so that one undoes the other up to rounding. Adding 0.5 before the cast rounds to the nearest
// value. With gamma 2, corrected 64 is sqrt(64/255) * 255 = 127.7, stored as 128, and uncorrected
// 128 gives 64 again. Gamma must be above 0, which RwImageGammaCorrectionSetGamma checks.
void buildGammaTables(RwReal gamma) {
    RwImageGlobals *g = imageGlobals();
    g->gammaValue = gamma;
    const RwReal recip = 1.0f / gamma;
    const RwReal step = 1.0f / 255.0f;
    g->gammaCorrectTable[0] = 0;
    g->gammaUncorrectTable[0] = 0;
    for (int i = 1; i < 256; ++i) {
        const RwReal x = (RwReal)i * step;
        g->gammaCorrectTable[i] = (RwUInt8)(std::pow((double)x, (double)recip) * 255.0 + 0.5);
        g->gammaUncorrectTable[i] = (RwUInt8)(std::pow((double)x, (double)gamma) * 255.0 + 0.5);
    }
}

// Each entry depends only on its own input, so out and in may be the same array. Alpha is carried
// over unchanged, since only colour is subject to gamma.
void applyTable(const RwUInt8 *table, RwRGBA *out, const RwRGBA *in, RwUInt32 count) {
    for (RwUInt32 i = 0; i < count; ++i) {
        out[i].red = table[in[i].red];
        out[i].green = table[in[i].green];
        out[i].blue = table[in[i].blue];
        out[i].alpha = in[i].alpha;
    }
}

// The row is widened before the multiplication so that the offset is computed at pointer size, not
// in 32 bits.
inline RwUInt8 *imageRow(const RwImage *image, RwInt32 row) {
    return image->cpPixels + (ptrdiff_t)row * image->stride;
}

inline RwUInt8 largestChannel(const RwRGBA &c) {
    RwUInt8 m = c.red > c.green ? c.red : c.green;
    return m > c.blue ? m : c.blue;
}

// Bytes of pixels in a row without its padding. Adding 1 before the shift leaves depth 8 at 9 >> 3
// = 1 byte and depth 32 at 33 >> 3 = 4 bytes.
inline RwInt32 rowBytes(RwInt32 depth, RwInt32 width) { return ((depth + 1) >> 3) * width; }

// Row stride and block size of an owned block for the image's size and
// depth; FALSE when either is negative or the block passes 2^31 - 1 bytes.
RwBool pixelBlockSize(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 *stride,
                      RwInt32 *size) {
    if (width < 0 || height < 0) return FALSE;
    // Rows are padded to a multiple of 4 bytes: five 8-bit pixels take (5 + 3) & ~3 = 8 bytes,
    // five 32-bit pixels stay at 20.
    const RwInt64 rowStride = ((RwInt64)((depth + 1) >> 3) * width + 3) & ~(RwInt64)3;
    // An 8-bit image keeps its palette behind the last row, so a 5 by 3 one needs 3 * 8 + 1024 =
    // 1048 bytes.
    const RwInt64 block = (RwInt64)height * rowStride + (depth == 8 ? paletteBytes : 0);
    if (rowStride > INT32_MAX || block > INT32_MAX) return FALSE;
    *stride = (RwInt32)rowStride;
    *size = (RwInt32)block;
    return TRUE;
}

// 8-bit rows into 32-bit rows through the palette.
void expandThroughPalette(RwUInt8 *dst, RwInt32 dstStride, const RwUInt8 *src, RwInt32 srcStride,
                          const RwRGBA *palette, RwInt32 width, RwInt32 height) {
    // Each side steps by its own stride, so row padding may differ. The two blocks must not
    // overlap, because the 32-bit writes would run ahead of the 8-bit reads.
    for (RwInt32 y = 0; y < height; ++y) {
        RwRGBA *out = (RwRGBA *)(static_cast<void *>(dst + (ptrdiff_t)y * dstStride));
        const RwUInt8 *in = src + (ptrdiff_t)y * srcStride;
        for (RwInt32 x = 0; x < width; ++x) out[x] = palette[in[x]];
    }
}

// Expects images of equal size and depth, which RwImageCopy establishes first. The palette is
// copied only when both images have one. Rows move one at a time and without their padding, so the
// strides may differ and the destination's padding bytes keep their values.
void rwImageStraightCopy(RwImage *dst, const RwImage *src) {
    if (dst->palette != nullptr && src->palette != nullptr && src->depth <= 8) {
        std::memcpy(dst->palette, src->palette, (size_t)paletteBytes);
    }
    const size_t bytes = (size_t)rowBytes(src->depth, src->width);
    for (RwInt32 y = 0; y < src->height; ++y) {
        std::memmove(imageRow(dst, y), imageRow(src, y), bytes);
    }
}

// The one conversion on offer is from 8-bit to 32-bit, where each index becomes its palette
// colour. The other direction would need a palette to be chosen, so it raises E_RW_INVIMAGEFORMAT.
// The source must have both pixels and a palette.
RwBool rwImageConvertDepth(RwImage *dst, const RwImage *src) {
    if (dst->depth != 32 || src->depth != 8) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEFORMAT);
        return FALSE;
    }
    expandThroughPalette(dst->cpPixels, dst->stride, src->cpPixels, src->stride, src->palette,
                         src->width, src->height);
    return TRUE;
}

// Makes an owned 8-bit image an owned 32-bit one with the palette's
// colours. The new block is complete before the old one is given up, so a
// failure leaves the image as it was.
RwBool promoteToTrueColour(RwImage *image) {
    // The old block is freed at the end, so pixels that belong to the caller cannot be promoted.
    if (!(image->flags & rwIMAGEOWNSPIXELS) || image->cpPixels == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEFORMAT);
        return FALSE;
    }
    RwInt32 stride = 0;
    RwInt32 size = 0;
    if (!pixelBlockSize(image->width, image->height, 32, &stride, &size)) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_BADPARAM, "Image size out of range");
        return FALSE;
    }
    RwUInt8 *block = (RwUInt8 *)RwMalloc(size > 0 ? (size_t)size : 1);
    if (block == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NOMEM, size);
        return FALSE;
    }
    expandThroughPalette(block, stride, image->cpPixels, image->stride, image->palette,
                         image->width, image->height);
    // A palette set up by RwImageAllocatePixels lies inside this block. The expansion has to be
    // finished before the block is freed, and the palette pointer is cleared with it.
    RwFree(image->cpPixels);
    image->cpPixels = block;
    image->palette = nullptr;
    image->depth = 32;
    image->stride = stride;
    // Freeing, allocating and filling the pixels each count as a change.
    image->state = (RwUInt8)(image->state + 3);
    return TRUE;
}

}  // namespace

RwInt32 _rwImageGlobalsSize(void) { return (RwInt32)sizeof(RwImageGlobals); }

// The error carries the name of the function passed in, so that it points to the public call,
// while file and line are those of this helper.
RwBool _rwImageModuleCheck(const RwChar *function) {
    if (imageModule.numInstances > 0) return TRUE;
    _rwErrorRaise(RWFILENAME, __LINE__, function, rwID_IMAGEMODULE, E_RW_PLUGINNOTINIT);
    return FALSE;
}

// Open check and null check of the first argument, raising from the caller.
#define IMAGECHECK(pointer, failure)                                                    \
    do {                                                                                \
        if (!_rwImageModuleCheck(__func__)) return failure;                             \
        if ((pointer) == nullptr) {                                                     \
            RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);                                    \
            return failure;                                                             \
        }                                                                               \
    } while (0)

// Takes the two free lists and the path buffer in turn, and each failure gives back what was taken
// before it. The module counts as open only after the last step that can fail.
void *_rwImageOpen(void *instance, RwInt32 offset, RwInt32 /*size*/) {
    imageModule.globalsOffset = offset;
    RwImageGlobals *g = (RwImageGlobals *)(static_cast<void *>((RwUInt8 *)instance + offset));
    // The total size includes the data of registered plugins. The record size is fixed from here
    // on, which is why RwImageRegisterPlugin refuses new plugins while the module is open.
    g->imageFreeList = RwFreeListCreate(imageTKList.totalSize, imageFreeListBlock);
    if (g->imageFreeList == nullptr) return nullptr;
    g->formatFreeList = RwFreeListCreate((RwInt32)sizeof(RwImageFileFormat), formatFreeListBlock);
    if (g->formatFreeList == nullptr) {
        RwFreeListDestroy(g->imageFreeList);
        g->imageFreeList = nullptr;
        return nullptr;
    }
    g->pathBuffer = (RwChar *)RwMalloc(initialPathSize);
    if (g->pathBuffer == nullptr) {
        RwFreeListDestroy(g->formatFreeList);
        RwFreeListDestroy(g->imageFreeList);
        g->formatFreeList = nullptr;
        g->imageFreeList = nullptr;
        return nullptr;
    }
    g->pathBufferSize = initialPathSize;
    // With an empty path, rwImagePathForAllFullNames tries a name just as it was given.
    g->pathBuffer[0] = '\0';
    imageModule.numInstances++;
    // Gamma 1 makes both tables the identity (200 gives 200.5, cut to 200), so correction leaves
    // colours alone until another gamma is set.
    buildGammaTables(1.0f);
    g->formatList = nullptr;
    g->scratchBuffer = nullptr;
    g->scratchBufferSize = 0;
    return instance;
}

void *_rwImageClose(void *instance, RwInt32 offset, RwInt32 /*size*/) {
    RwImageGlobals *g = (RwImageGlobals *)(static_cast<void *>((RwUInt8 *)instance + offset));
    if (g->scratchBuffer != nullptr) {
        RwFree(g->scratchBuffer);
        g->scratchBuffer = nullptr;
        g->scratchBufferSize = 0;
    }
    if (g->pathBuffer != nullptr) {
        RwFree(g->pathBuffer);
        g->pathBuffer = nullptr;
        g->pathBufferSize = 0;
    }
    // The records go back to their free list before that list is destroyed below, and the next
    // pointer is read before its record is given up.
    while (g->formatList != nullptr) {
        RwImageFileFormat *next = g->formatList->next;
        RwFreeListFree(g->formatFreeList, g->formatList);
        g->formatList = next;
    }
    if (g->formatFreeList != nullptr) {
        RwFreeListDestroy(g->formatFreeList);
        g->formatFreeList = nullptr;
    }
    if (g->imageFreeList != nullptr) {
        RwFreeListDestroy(g->imageFreeList);
        g->imageFreeList = nullptr;
    }
    imageModule.numInstances--;
    return instance;
}

// ---- Images ---------------------------------------------------------------

RwImage *RwImageCreate(RwInt32 width, RwInt32 height, RwInt32 depth) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return nullptr;
    // Only palette images and 32-bit images exist as records; file data of other depths is
    // converted as rwImageSetSpan stores it.
    if (depth != 8 && depth != 32) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEDEPTH);
        return nullptr;
    }
    RwImage *image = (RwImage *)RwFreeListAlloc(RWIMAGEGLOBAL(imageFreeList));
    if (image == nullptr) return nullptr;
    image->flags = 0;
    // The size is taken as it comes. A negative width or height is refused later, when
    // RwImageAllocatePixels works out the block.
    image->width = width;
    image->height = height;
    image->depth = depth;
    image->stride = 0;
    image->cpPixels = nullptr;
    image->palette = nullptr;
    image->state = 0;
    // The plugin constructors receive the image, so the built-in fields are all set before they
    // run. If this fails, the record goes back to the free list.
    if (rwPluginRegistryInitObject(&imageTKList, image) == nullptr) {
        RwFreeListFree(RWIMAGEGLOBAL(imageFreeList), image);
        return nullptr;
    }
    return image;
}

// Frees the pixels only when the image owns them, palette included because it shares their block;
// memory attached by the caller stays the caller's.
RwBool RwImageDestroy(RwImage *image) {
    RWAPIFUNCTION();
    IMAGECHECK(image, FALSE);
    if ((image->flags & rwIMAGEOWNSPIXELS) && image->cpPixels != nullptr) {
        RwFree(image->cpPixels);
        image->cpPixels = nullptr;
        image->palette = nullptr;
    }
    // Plugin destructors run before the record returns to the free list, but after owned pixels
    // are gone, so they find a null pixel pointer there.
    rwPluginRegistryDeInitObject(&imageTKList, image);
    RwFreeListFree(RWIMAGEGLOBAL(imageFreeList), image);
    return TRUE;
}

RwImage *RwImageAllocatePixels(RwImage *image) {
    RWAPIFUNCTION();
    IMAGECHECK(image, nullptr);
    // An image that already has pixels, owned or attached, gets null without an error being
    // raised. A second block would lose track of the first.
    if ((image->flags & rwIMAGEOWNSPIXELS) || image->cpPixels != nullptr) return nullptr;
    RwInt32 stride = 0;
    RwInt32 size = 0;
    if (!pixelBlockSize(image->width, image->height, image->depth, &stride, &size)) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_BADPARAM, "Image size out of range");
        return nullptr;
    }
    // An empty 32-bit image still gets a block of its own, so that it owns
    // pixels like any other.
    RwUInt8 *block = (RwUInt8 *)RwMalloc(size > 0 ? (size_t)size : 1);
    if (block == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NOMEM, size);
        return nullptr;
    }
    image->stride = stride;
    image->cpPixels = block;
    // The palette starts right behind the last row: in a 5 by 3 image with stride 8 it begins at
    // byte 24. Neither the pixels nor the palette are filled in here.
    image->palette = image->depth == 8
                         ? (RwRGBA *)(static_cast<void *>(block + (ptrdiff_t)image->height * stride))
                         : nullptr;
    image->flags |= rwIMAGEOWNSPIXELS;
    image->state++;
    return image;
}

RwImage *RwImageFreePixels(RwImage *image) {
    RWAPIFUNCTION();
    IMAGECHECK(image, nullptr);
    // Attached pixels are refused with an error, since freeing them is up to whoever supplied
    // them.
    if (!(image->flags & rwIMAGEOWNSPIXELS) || image->cpPixels == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEFORMAT);
        return nullptr;
    }
    RwFree(image->cpPixels);
    image->cpPixels = nullptr;
    image->palette = nullptr;
    // With both the flag and the pointer cleared, RwImageAllocatePixels accepts the image again.
    image->flags &= ~rwIMAGEOWNSPIXELS;
    image->state++;
    return image;
}

// Describes the row layout of attached pixels. RwImageAllocatePixels works out its own stride and
// overwrites this one.
RwImage *RwImageSetStride(RwImage *image, RwInt32 stride) {
    RWAPIFUNCTION();
    IMAGECHECK(image, nullptr);
    image->stride = stride;
    image->state++;
    return image;
}

// Only stores the pointer and leaves the ownership flag alone. Owned pixels must be released with
// RwImageFreePixels first, because RwImageDestroy frees whatever pointer the image holds while the
// flag is set.
RwImage *RwImageSetPixels(RwImage *image, RwUInt8 *pixels) {
    RWAPIFUNCTION();
    IMAGECHECK(image, nullptr);
    image->cpPixels = pixels;
    image->state++;
    return image;
}

// The image does not take over the palette memory. It must hold 256 entries, since copying,
// masking and gamma correction run through all of them.
RwImage *RwImageSetPalette(RwImage *image, RwRGBA *palette) {
    RWAPIFUNCTION();
    IMAGECHECK(image, nullptr);
    image->palette = palette;
    image->state++;
    return image;
}

RwInt32 RwImageGetWidth(const RwImage *image) {
    RWAPIFUNCTION();
    // Failure gives -1 because 0 is a possible width.
    IMAGECHECK(image, -1);
    return image->width;
}

RwInt32 RwImageGetHeight(const RwImage *image) {
    RWAPIFUNCTION();
    IMAGECHECK(image, -1);
    return image->height;
}

RwInt32 RwImageGetDepth(const RwImage *image) {
    RWAPIFUNCTION();
    IMAGECHECK(image, -1);
    return image->depth;
}

RwInt32 RwImageGetStride(const RwImage *image) {
    RWAPIFUNCTION();
    IMAGECHECK(image, -1);
    return image->stride;
}

RwUInt8 *RwImageGetPixels(const RwImage *image) {
    RWAPIFUNCTION();
    IMAGECHECK(image, nullptr);
    return image->cpPixels;
}

RwRGBA *RwImageGetPalette(const RwImage *image) {
    RWAPIFUNCTION();
    IMAGECHECK(image, nullptr);
    return image->palette;
}

// Two readings that differ tell a caller that the image was changed in between. The setters, the
// allocation calls, copying and masking raise the count; RwImageGammaCorrect sets a flag instead.
// A failed check returns 0, which is also the state of a new image.
RwInt32 RwImageGetState(const RwImage *image) {
    RWAPIFUNCTION();
    IMAGECHECK(image, 0);
    return image->state;
}

RwImage *RwImageCopy(RwImage *destImage, const RwImage *sourceImage) {
    RWAPIFUNCTION();
    IMAGECHECK(destImage, nullptr);
    if (sourceImage == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return nullptr;
    }
    // Nothing is scaled here, so both sizes must agree. Both images must also have their pixels
    // already, as the copy allocates none.
    if (destImage->width != sourceImage->width || destImage->height != sourceImage->height) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGESIZE);
        return nullptr;
    }
    if (destImage->depth == sourceImage->depth) {
        rwImageStraightCopy(destImage, sourceImage);
    } else if (!rwImageConvertDepth(destImage, sourceImage)) {
        return nullptr;
    }
    destImage->state++;
    return destImage;
}

RwImage *RwImageMakeMask(RwImage *image) {
    RWAPIFUNCTION();
    IMAGECHECK(image, nullptr);
    // At 8 bits the pixels share the palette's alpha, so changing the 256 entries covers the whole
    // image without touching a row. At either depth alpha becomes the brightest channel: (10, 200,
    // 30) gets 200.
    if (image->depth == 8) {
        for (int i = 0; i < 256; ++i) image->palette[i].alpha = largestChannel(image->palette[i]);
    } else if (image->depth == 32) {
        for (RwInt32 y = 0; y < image->height; ++y) {
            RwRGBA *row = (RwRGBA *)(static_cast<void *>(imageRow(image, y)));
            for (RwInt32 x = 0; x < image->width; ++x) row[x].alpha = largestChannel(row[x]);
        }
    }
    image->state++;
    return image;
}

RwImage *RwImageApplyMask(RwImage *image, const RwImage *mask) {
    RWAPIFUNCTION();
    IMAGECHECK(image, nullptr);
    if (mask == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return nullptr;
    }
    if (image->width != mask->width || image->height != mask->height) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEMASK);
        return nullptr;
    }
    if (image->depth != 8 && image->depth != 32) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEFORMAT);
        return nullptr;
    }
    // Pixels with the same index share one palette entry and so cannot have alphas of their own.
    // An 8-bit image is therefore turned into a 32-bit one first, which works only if it owns its
    // pixels.
    if (image->depth == 8 && !promoteToTrueColour(image)) return nullptr;
    for (RwInt32 y = 0; y < image->height; ++y) {
        RwRGBA *out = (RwRGBA *)(static_cast<void *>(imageRow(image, y)));
        const RwUInt8 *in = imageRow(mask, y);
        // The mask's alpha is taken as it stands, through the palette at 8 bits and from the pixel
        // otherwise. RwImageMakeMask has to run on the mask beforehand if its brightness is to
        // become the alpha.
        if (mask->depth == 8) {
            for (RwInt32 x = 0; x < image->width; ++x) out[x].alpha = mask->palette[in[x]].alpha;
        } else {
            const RwRGBA *m = (const RwRGBA *)(static_cast<const void *>(in));
            for (RwInt32 x = 0; x < image->width; ++x) out[x].alpha = m[x].alpha;
        }
    }
    image->state++;
    return image;
}

// ---- Gamma correction -----------------------------------------------------

RwBool RwImageGammaCorrectionSetGamma(RwReal gamma) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return FALSE;
    // A gamma of 0 or below has no inverse and gives table values outside
    // 0..255.
    if (!(gamma > 0.0f)) {
        // The negated comparison also sends NaN here, since NaN compares false with everything.
        RWERRORID(rwID_IMAGEMODULE, E_RW_BADPARAM, "Gamma must be above 0");
        return FALSE;
    }
    buildGammaTables(gamma);
    return TRUE;
}

RwReal RwImageGammaCorrectionGetGamma(void) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return 0.0f;
    return RWIMAGEGLOBAL(gammaValue);
}

RwImage *RwImageGammaCorrect(RwImage *image) {
    RWAPIFUNCTION();
    IMAGECHECK(image, nullptr);
    const RwUInt8 *table = RWIMAGEGLOBAL(gammaCorrectTable);
    // An 8-bit image is corrected through its palette alone, which leaves the indices untouched;
    // otherwise each row is treated as 32-bit colours and corrected in place.
    if (image->depth == 8) {
        if (image->palette == nullptr) {
            RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
            return nullptr;
        }
        applyTable(table, image->palette, image->palette, 256);
    } else {
        if (image->cpPixels == nullptr) {
            RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
            return nullptr;
        }
        for (RwInt32 y = 0; y < image->height; ++y) {
            RwRGBA *row = (RwRGBA *)(static_cast<void *>(imageRow(image, y)));
            applyTable(table, row, row, (RwUInt32)image->width);
        }
    }
    // The flag is recorded but not tested here, so a second call corrects the colours a second
    // time.
    image->flags |= rwIMAGEGAMMAAPPLIED;
    return image;
}

RwRGBA *RwRGBAGammaCorrect(RwRGBA *rgb) {
    RWAPIFUNCTION();
    IMAGECHECK(rgb, nullptr);
    applyTable(RWIMAGEGLOBAL(gammaCorrectTable), rgb, rgb, 1);
    return rgb;
}

// Makes no open or null check, so the module must be open and both arrays must hold count colours.
// They may be the same array.
void _rwImageGammaCorrectArrayOfRGBA(RwRGBA *out, const RwRGBA *in, RwUInt32 count) {
    applyTable(RWIMAGEGLOBAL(gammaCorrectTable), out, in, count);
}

void _rwImageGammaUnCorrectArrayOfRGBA(RwRGBA *out, const RwRGBA *in, RwUInt32 count) {
    applyTable(RWIMAGEGLOBAL(gammaUncorrectTable), out, in, count);
}

RwUInt32 RwRGBAToPixel(const RwRGBA *rgbIn, RwInt32 rasterFormat) {
    RWAPIFUNCTION();
    IMAGECHECK(rgbIn, 0);
    RwUInt32 pixel = 0;
    // The standards share one signature with untyped, writable arguments, hence the cast that
    // drops const. The pixel comes back through the first argument.
    RWSRCGLOBAL(standards)[rwSTANDARDRGBTOPIXEL](&pixel, const_cast<RwRGBA *>(rgbIn),
                                                  rasterFormat);
    return pixel;
}

RwRGBA *RwRGBASetFromPixel(RwRGBA *rgbOut, RwUInt32 pixelValue, RwInt32 rasterFormat) {
    RWAPIFUNCTION();
    IMAGECHECK(rgbOut, nullptr);
    RWSRCGLOBAL(standards)[rwSTANDARDPIXELTORGB](rgbOut, &pixelValue, rasterFormat);
    return rgbOut;
}

// ---- Plugins --------------------------------------------------------------

RwInt32 RwImageRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                              RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    RWAPIFUNCTION();
    // Image records are cut from a free list whose entry size was fixed at open, so a plugin added
    // later would have no room in them.
    if (imageModule.numInstances != 0) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_PLUGININIT);
        return -1;
    }
    if (size < 0) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_BADPARAM, "Invalid data block size specified");
        return -1;
    }
    return rwPluginRegistryAddPlugin(&imageTKList, size, pluginID, constructCB, destructCB,
                                     copyCB);
}

RwInt32 RwImageGetPluginOffset(RwInt32 pluginID) {
    RWAPIFUNCTION();
    return rwPluginRegistryGetPluginOffset(&imageTKList, pluginID);
}

RwBool RwImageValidatePlugins(const RwImage *image) {
    RWAPIFUNCTION();
    IMAGECHECK(image, FALSE);
    return rwPluginRegistryValidateObject(&imageTKList, image);
}
