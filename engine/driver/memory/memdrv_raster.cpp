// The memory driver's 2D raster operations: windows into rasters
// (sub-rasters), the raster context that clears draw into, and clearing.
#include <cstring>

#include "memdrv_ext.h"

RwMemDriverCameraLog memDrawState = {nullptr, 0, 0, 0, nullptr};

void _rwMemDrawStateReset(void) { memDrawState = RwMemDriverCameraLog{nullptr, 0, 0, 0, nullptr}; }

RwMemDriverCameraLog _rwMemDriverGetCameraLog(void) { return memDrawState; }

namespace {

// The raster whose storage `raster` shows.
RwRaster *topRaster(RwRaster *raster) {
    return raster->parent != nullptr ? raster->parent : raster;
}

// Stores `value` (its low `bytes` bytes, little-endian) into a pixel.
void storePixel(RwUInt8 *pixel, RwUInt32 value, RwInt32 bytes) {
    for (RwInt32 i = 0; i < bytes; i++) {
        pixel[i] = (RwUInt8)(value >> (8 * i));
    }
}

}  // namespace

RwBool _rwMemRasterFill(RwRaster *raster, const RwRect *rect, RwUInt32 value) {
    RwRaster *top = topRaster(raster);
    MemRasterData *data = _rwMemRasterData(top);
    if (data->pixels == nullptr) {
        return FALSE;
    }
    // The rectangle is in the raster's own coordinates; clip it to the
    // raster, then move it into the top-level raster.
    RwInt64 x0 = rect->x < 0 ? 0 : rect->x;
    RwInt64 y0 = rect->y < 0 ? 0 : rect->y;
    RwInt64 x1 = (RwInt64)rect->x + rect->w;
    RwInt64 y1 = (RwInt64)rect->y + rect->h;
    if (x1 > raster->width) x1 = raster->width;
    if (y1 > raster->height) y1 = raster->height;
    const RwInt32 bytes = (top->depth + 7) / 8;
    if (bytes < 1 || bytes > 4) {
        // Palette rasters of 4 bits are not filled.
        return FALSE;
    }
    if (x0 >= x1 || y0 >= y1) {
        return TRUE;
    }
    // The first row pixel by pixel, the others copied from it: a camera
    // clears its whole frame and depth buffer every frame.
    const size_t span = (size_t)(x1 - x0) * (size_t)bytes;
    const size_t left = (size_t)(x0 + raster->offsetX) * (size_t)bytes;
    RwUInt8 *first = data->pixels + (size_t)(y0 + raster->offsetY) * (size_t)top->stride + left;
    for (size_t at = 0; at < span; at += (size_t)bytes) {
        storePixel(first + at, value, bytes);
    }
    for (RwInt64 y = y0 + 1; y < y1; y++) {
        std::memcpy(data->pixels + (size_t)(y + raster->offsetY) * (size_t)top->stride + left, first, span);
    }
    return TRUE;
}

RwBool _rwMemRasterSubRaster(void *subArg, void *rasterArg, RwInt32) {
    RwRaster *sub = (RwRaster *)subArg;
    RwRaster *raster = (RwRaster *)rasterArg;
    if (sub == nullptr || raster == nullptr) {
        return FALSE;
    }
    // The window shows the top-level raster's storage; it keeps none of its
    // own, so there is nothing to let go of from a previous cut.
    sub->depth = raster->depth;
    sub->stride = raster->stride;
    sub->cType = raster->cType;
    sub->cPixelFormat = raster->cPixelFormat;
    sub->cpPixels = nullptr;
    return TRUE;
}

RwBool _rwMemSetRasterContext(void *, void *rasterArg, RwInt32) {
    RwRaster *raster = (RwRaster *)rasterArg;
    if (raster == nullptr) {
        return FALSE;
    }
    // The raster module's empty bottom entry has no parent and no driver
    // data: it means that no raster is the target.
    if (raster->parent == nullptr) {
        memDrawState.context = nullptr;
        return TRUE;
    }
    if (_rwMemRasterData(topRaster(raster))->pixels == nullptr) {
        return FALSE;
    }
    memDrawState.context = raster;
    return TRUE;
}

RwBool _rwMemRasterClearRect(void *, void *rectArg, RwInt32 pixelValue) {
    const RwRect *rect = (const RwRect *)rectArg;
    if (memDrawState.context == nullptr || rect == nullptr) {
        return FALSE;
    }
    return _rwMemRasterFill(memDrawState.context, rect, (RwUInt32)pixelValue);
}

RwBool _rwMemRasterClear(void *, void *, RwInt32 pixelValue) {
    RwRaster *target = memDrawState.context;
    if (target == nullptr) {
        return FALSE;
    }
    const RwRect whole = {0, 0, target->width, target->height};
    return _rwMemRasterFill(target, &whole, (RwUInt32)pixelValue);
}

RwBool _rwMemRasterShowRaster(void *rasterArg, void *, RwInt32) {
    RwRaster *raster = (RwRaster *)rasterArg;
    if (raster == nullptr || _rwMemRasterData(topRaster(raster))->pixels == nullptr) {
        return FALSE;
    }
    // There is no display: presenting only counts the frame.
    memDrawState.framesShown++;
    return TRUE;
}
