// Image and raster conversion: the checks and steps around the driver's
// standard functions that move pixels between images and rasters.
#include "rwimageraster.h"

#include <cstring>

#include "image.h"
#include "rwengine.h"
#include "rwerror.h"

namespace {

RwStandardFunc standard(RwInt32 id) { return RWSRCGLOBAL(standards)[id]; }

// An image has something to convert when it has pixels, and a palette
// unless it is a 32-bit one.
bool imageComplete(const RwImage *image) {
    return image->cpPixels != nullptr && (image->palette != nullptr || image->depth == 32);
}

// The shared opening checks of the conversions; FALSE with the error
// raised.
bool conversionArgumentsValid(const RwImage *image, const RwRaster *raster) {
    if (image == nullptr || raster == nullptr || !imageComplete(image)) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return false;
    }
    if (image->width != raster->width || image->height != raster->height) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGESIZE);
        return false;
    }
    return true;
}

// A plain raster of the image's size holding its pixels; the image is
// destroyed on every path.
RwRaster *rasterOfImage(RwImage *image) {
    if (image == nullptr) return nullptr;
    RwRaster *raster = RwRasterCreate(image->width, image->height, 0, 0);
    if (raster != nullptr) RwRasterSetFromImage(raster, image);
    RwImageDestroy(image);
    return raster;
}

}  // namespace

RwImage *RwImageSetFromRaster(RwImage *image, RwRaster *raster) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return nullptr;
    if (!conversionArgumentsValid(image, raster)) return nullptr;
    if (!standard(rwSTANDARDIMAGEGETRASTER)(image, raster, 0)) return nullptr;
    if (raster->cPrivateFlags & rwRASTERGAMMAAPPLIED) image->flags |= rwIMAGEGAMMAAPPLIED;
    return image;
}

RwRaster *RwRasterSetFromImage(RwRaster *raster, RwImage *image) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return nullptr;
    if (!conversionArgumentsValid(image, raster)) return nullptr;
    if (!standard(rwSTANDARDRASTERSETIMAGE)(raster, image, 0)) return nullptr;
    if (image->flags & rwIMAGEGAMMAAPPLIED) {
        raster->cPrivateFlags = (RwUInt8)(raster->cPrivateFlags | rwRASTERGAMMAAPPLIED);
    }
    return raster;
}

RwImage *RwImageFindRasterFormat(RwImage *image, RwInt32 rasterType, RwInt32 *width,
                                 RwInt32 *height, RwInt32 *depth, RwInt32 *format) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return nullptr;
    if (image == nullptr || width == nullptr || height == nullptr || depth == nullptr ||
        format == nullptr || !imageComplete(image)) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return nullptr;
    }
    // Only the fields the driver fills are read back; the record is never
    // a raster of its own.
    RwRaster scratch;
    std::memset(&scratch, 0, sizeof scratch);
    if (!standard(rwSTANDARDIMAGEFINDRASTERFORMAT)(&scratch, image, rasterType)) return nullptr;
    *width = scratch.width;
    *height = scratch.height;
    *depth = scratch.depth;
    *format = (RwInt32)scratch.cPixelFormat << 8 | scratch.cType;
    return image;
}

RwRGBA *RwRGBAGetRasterPixel(RwRGBA *rgbOut, RwRaster *raster, RwInt32 x, RwInt32 y) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return nullptr;
    if (rgbOut == nullptr || raster == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return nullptr;
    }
    if (x < 0 || x >= raster->width || y < 0 || y >= raster->height) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_BADPARAM, "Index out of range");
        return nullptr;
    }
    RwRaster *pixel = RwRasterCreate(0, 0, 0, 0);
    if (pixel == nullptr) return nullptr;
    RwRect rect = {x, y, 1, 1};
    if (RwRasterSubRaster(pixel, raster, &rect) == nullptr) {
        RwRasterDestroy(pixel);
        return nullptr;
    }
    RwImage *image = RwImageCreate(1, 1, 32);
    if (image == nullptr) {
        RwRasterDestroy(pixel);
        return nullptr;
    }
    // The conversion writes straight into the caller's colour.
    RwImageSetStride(image, (RwInt32)sizeof(RwRGBA));
    RwImageSetPixels(image, (RwUInt8 *)rgbOut);
    RwImageSetFromRaster(image, pixel);
    RwImageDestroy(image);
    RwRasterDestroy(pixel);
    return rgbOut;
}

RwRaster *RwRasterRead(const RwChar *filename) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return nullptr;
    if (filename == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return nullptr;
    }
    return rasterOfImage(RwImageRead(filename));
}

RwRaster *RwRasterReadMaskedRaster(const RwChar *filename, const RwChar *maskname) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return nullptr;
    if (filename == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return nullptr;
    }
    return rasterOfImage(RwImageReadMaskedImage(filename, maskname));
}
