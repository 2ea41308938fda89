// Rasters: the engine's device-independent handles on rectangles of pixels
// that live in the display driver (frame buffers, depth buffers, textures,
// off-screen surfaces and windows into them).
#pragma once

#include "rwmem.h"
#include "rwplugin.h"
#include "rwtypes.h"

#define rwID_RASTERMODULE 0x407

// Raster types: bits 0..2 of the creation flags.
constexpr RwInt32 rwRASTERTYPEPLAIN = 0;    // off-screen surface
constexpr RwInt32 rwRASTERTYPEZBUFFER = 1;  // depth buffer
constexpr RwInt32 rwRASTERTYPECAMERA = 2;   // frame buffer a camera renders into
constexpr RwInt32 rwRASTERTYPETEXTURE = 4;
constexpr RwInt32 rwRASTERTYPEMASK = 0x07;

// Creation flags: bits 3..7 of the creation flags.
constexpr RwInt32 rwRASTERNOPIXELS = 0x80;  // no pixel storage of its own (a sub-raster to be)

// Pixel formats: bits 8..15 of the creation flags and of RwRasterGetFormat.
constexpr RwInt32 rwRASTERPIXELDEFAULT = 0x0000;  // the driver picks one for the type and depth
constexpr RwInt32 rwRASTERPIXEL1555 = 0x0100;
constexpr RwInt32 rwRASTERPIXEL565 = 0x0200;
constexpr RwInt32 rwRASTERPIXEL4444 = 0x0300;
constexpr RwInt32 rwRASTERPIXEL8888 = 0x0500;
constexpr RwInt32 rwRASTERPIXEL888 = 0x0600;
constexpr RwInt32 rwRASTERPIXELFORMATMASK = 0x0F00;
constexpr RwInt32 rwRASTERPALETTE8 = 0x2000;  // 8-bit indices into 256 colours
constexpr RwInt32 rwRASTERPALETTE4 = 0x4000;  // 4-bit indices into 16 colours
constexpr RwInt32 rwRASTERMIPMAPPED = 0x8000;

// Engine-private raster flags.
constexpr RwInt32 rwRASTERGAMMAAPPLIED = 0x01;  // the pixels came from a gamma-corrected image

// Lock modes; the driver looks only at the low two bits, and 0 is refused.
constexpr RwInt32 rwRASTERACCESSWRITE = 1;
constexpr RwInt32 rwRASTERACCESSREAD = 2;
constexpr RwInt32 rwRASTERACCESSREADWRITE = 3;

typedef struct RwRect {
    RwInt32 x;
    RwInt32 y;
    RwInt32 w;
    RwInt32 h;
} RwRect;

// Plugin data follows the record (the driver's own per-raster data is one
// such plugin); nothing may be assumed about the bytes after cState.
typedef struct RwRaster {
    struct RwRaster *parent;  // the top-level raster whose pixels this one shows
    RwUInt8 *cpPixels;        // pixel (0, 0) while locked, else null
    RwUInt8 *palette;         // the palette while locked, else null
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;   // bits per pixel; 0 at creation lets the driver choose
    RwInt32 stride;  // bytes from one row to the next
    RwInt16 offsetX;  // position inside the top-level raster
    RwInt16 offsetY;
    RwUInt8 cType;         // rwRASTERTYPE*
    RwUInt8 cCreateFlags;  // creation flags (bits 3..7)
    RwUInt8 cPrivateFlags;
    RwUInt8 cPixelFormat;  // pixel format (bits 8..15) >> 8
    RwUInt8 cState;        // bumped each time the raster is made a sub-raster
} RwRaster;

// Depth of the raster context stack; entry 0 always holds the empty raster.
#define rwRASTERCONTEXTSTACKSIZE 10

// The raster module's globals in the engine instance.
typedef struct rwRasterGlobals {
    RwRaster *rasterStack[rwRASTERCONTEXTSTACKSIZE];
    RwInt32 rasterSP;      // index of the top entry
    RwRaster emptyRaster;  // permanent bottom entry: no pixels, no driver data
    RwFreeList *rasterFreeList;
} rwRasterGlobals;

#define rwRASTERGLOBALSSIZE ((RwInt32)sizeof(rwRasterGlobals))

// Engine module open: empties the context stack down to the empty raster
// and creates the raster free list at the registry's record size. Returns
// `instance`, or null when the free list cannot be created. Close destroys
// the free list and returns `instance`.
void *_rwRasterOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwRasterClose(void *instance, RwInt32 offset, RwInt32 size);

// Adds per-raster plugin data; only while the module is closed. The
// block's offset, or -1: E_RW_PLUGININIT while open, E_RW_BADPARAM for a
// negative size.
RwInt32 RwRasterRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                               RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);

// Offset of the plugin's block in every raster, or -1.
RwInt32 RwRasterGetPluginOffset(RwInt32 pluginID);
