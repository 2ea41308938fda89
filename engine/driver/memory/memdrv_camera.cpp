// The memory driver's camera functions: the scene bracket of a camera
// update and clearing a camera's frame and depth buffers.
#include "memdrv_ext.h"
#include "rwcamera.h"

namespace {

// TRUE when the raster (or the raster it is a window into) has storage.
bool rasterHasPixels(RwRaster *raster) {
    RwRaster *top = raster->parent != nullptr ? raster->parent : raster;
    return _rwMemRasterData(top)->pixels != nullptr;
}

// A depth buffer reset to the far end of its range.
const RwUInt32 clearedDepth = 0xFFFFFFFFu;

}  // namespace

RwBool _rwMemCameraBeginUpdate(void *, void *cameraArg, RwInt32) {
    RwCamera *camera = (RwCamera *)cameraArg;
    if (camera == nullptr || camera->frameBuffer == nullptr ||
        !rasterHasPixels(camera->frameBuffer) ||
        (camera->zBuffer != nullptr && !rasterHasPixels(camera->zBuffer))) {
        return FALSE;
    }
    memDrawState.current = camera;
    memDrawState.beginCount++;
    return TRUE;
}

RwBool _rwMemCameraEndUpdate(void *, void *cameraArg, RwInt32) {
    // Ending a scene that never began is the device's refusal.
    if (cameraArg == nullptr || memDrawState.current == nullptr) {
        return FALSE;
    }
    memDrawState.current = nullptr;
    memDrawState.endCount++;
    return TRUE;
}

RwBool _rwMemCameraClear(void *cameraArg, void *colourArg, RwInt32 clearMode) {
    RwCamera *camera = (RwCamera *)cameraArg;
    if (camera == nullptr || camera->frameBuffer == nullptr) {
        return FALSE;
    }
    RwRaster *frameBuffer = camera->frameBuffer;
    if ((clearMode & rwCAMERACLEARIMAGE) != 0) {
        RwUInt32 pixel = 0;
        if (colourArg == nullptr ||
            !_rwMemRGBToPixel(&pixel, colourArg, (RwInt32)frameBuffer->cPixelFormat << 8)) {
            return FALSE;
        }
        const RwRect whole = {0, 0, frameBuffer->width, frameBuffer->height};
        if (!_rwMemRasterFill(frameBuffer, &whole, pixel)) {
            return FALSE;
        }
    }
    if ((clearMode & rwCAMERACLEARZ) != 0 && camera->zBuffer != nullptr) {
        // The depth buffer is cleared over the frame buffer's rectangle.
        const RwRect rect = {frameBuffer->offsetX, frameBuffer->offsetY, frameBuffer->width,
                             frameBuffer->height};
        RwRaster *depth = camera->zBuffer;
        const RwRect inDepth = {rect.x - depth->offsetX, rect.y - depth->offsetY, rect.w, rect.h};
        if (!_rwMemRasterFill(depth, &inDepth, clearedDepth)) {
            return FALSE;
        }
    }
    return TRUE;
}
