// Private state of the memory driver, shared by its files: the device side
// (requests, standard-function table, render states) and the raster side
// (pixel storage and conversion).
#pragma once

#include "rwdrvmem.h"
#include "rwraster.h"

// What the driver keeps with every raster, as the raster plugin
// rwID_MEMDRIVER. Only top-level rasters own storage; a raster's pixels
// are those of its parent.
typedef struct MemRasterData {
    RwUInt8 *pixels;   // rows of the raster's stride, or null: no storage
    RwUInt8 *palette;  // 256 or 16 RwRGBA entries for palette formats
    RwInt32 locked;         // non-zero while the pixels are locked
    RwInt32 paletteLocked;  // non-zero while the palette is locked
} MemRasterData;

// The driver's state while it is registered with an engine.
typedef struct MemDriver {
    RwOsMemoryInterface *memory;  // the engine instance's, kept at register
    RwInt32 rasterDataOffset;     // of MemRasterData in every raster, -1 before register
    void *displayID;              // what open was given; never drawn to
    RwBool opened;
    RwBool started;
    RwInt32 currentMode;
    RwUInt32 failRequests;   // requests declined on purpose
    RwUInt32 failStandards;  // standard functions declined on purpose
    RwMemDriverLogFn log;
    void *logData;
} MemDriver;

extern MemDriver memDriver;

// The driver's data of `raster` (the raster itself, not its parent).
MemRasterData *_rwMemRasterData(RwRaster *raster);

// Standard functions of the raster side, each (first, second, integer) as
// the engine calls the slot of the same id.
RwBool _rwMemRGBToPixel(void *pixelOut, void *colour, RwInt32 format);
RwBool _rwMemPixelToRGB(void *colourOut, void *pixel, RwInt32 format);
RwBool _rwMemRasterCreate(void *unused, void *raster, RwInt32 flags);
RwBool _rwMemRasterDestroy(void *unused, void *raster, RwInt32 unusedInt);
RwBool _rwMemRasterLock(void *pixelsOut, void *raster, RwInt32 lockMode);
RwBool _rwMemRasterUnlock(void *unused, void *raster, RwInt32 unusedInt);
RwBool _rwMemRasterLockPalette(void *paletteOut, void *raster, RwInt32 lockMode);
RwBool _rwMemRasterUnlockPalette(void *unused, void *raster, RwInt32 unusedInt);
