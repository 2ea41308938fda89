// Private state of the memory driver's drawing side, shared by its files
// (memdrv_raster.cpp, memdrv_camera.cpp, memdrv_im.cpp) and hooked into the
// device record, request handlers and standard-function table of
// memdevice.cpp.
#pragma once

#include "memdrv.h"
#include "rwdrvmemrec.h"
#include "rwpipeline.h"

// The current camera, the raster context and the counts of camera updates
// and presented frames.
extern RwMemDriverCameraLog memDrawState;

// Fills `rect` (in the raster's own coordinates, clipped to it) of the
// storage that `raster` shows with the low bytes of `value`, as many as a
// pixel holds. FALSE when the raster has no storage or pixels of under a
// byte.
RwBool _rwMemRasterFill(RwRaster *raster, const RwRect *rect, RwUInt32 value);

// Standard functions, each (first, second, integer) as the engine calls the
// slot of the same id.
RwBool _rwMemCameraBeginUpdate(void *unused, void *camera, RwInt32 unusedInt);
RwBool _rwMemCameraEndUpdate(void *unused, void *camera, RwInt32 unusedInt);
RwBool _rwMemSetRasterContext(void *unused, void *raster, RwInt32 unusedInt);
RwBool _rwMemRasterSubRaster(void *subRaster, void *raster, RwInt32 unusedInt);
RwBool _rwMemRasterClearRect(void *unused, void *rect, RwInt32 pixelValue);
RwBool _rwMemRasterClear(void *unused, void *unused2, RwInt32 pixelValue);
RwBool _rwMemRasterShowRaster(void *raster, void *deviceHandle, RwInt32 flags);
RwBool _rwMemCameraClear(void *camera, void *colour, RwInt32 clearMode);

// Device record functions: the render-state store (codes and ranges of the
// engine's render states; FALSE for anything else).
RwBool _rwMemSetRenderState(RwInt32 state, void *value);
RwBool _rwMemGetRenderState(RwInt32 state, void *value);

// Puts every render state back to the value a newly opened device holds.
void _rwMemRenderStatesReset(void);

// Writes the immediate-mode 2D functions into `device`: the recorders
// (recording) or stand-ins that draw and record nothing.
void _rwMemIm2DInstall(RwDevice *device, RwBool recording);

// Forgets the current camera and raster context and zeroes the counts.
void _rwMemDrawStateReset(void);
