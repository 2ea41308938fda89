// Rasters: the engine's device-independent handles on rectangles of pixels
// that live in the display driver (frame buffers, depth buffers, textures,
// plain surfaces and windows into them), and the stack of raster contexts
// that the 2D raster operations draw into. The module checks arguments and
// hands the work to the driver's standard functions; it never touches
// pixels itself.
#pragma once

#include "rwmem.h"
#include "rwplugin.h"
#include "rwtypes.h"

#define rwID_RASTERMODULE 0x407

// The creation flags of RwRasterCreate, one enumeration so that its parts
// combine with `|`:
//   bits 0..2   raster type;
//   bits 3..7   creation flags;
//   bits 8..15  pixel format, as RwRasterGetFormat returns it.
enum RwRasterFlag : RwInt32 {
    rwRASTERTYPEPLAIN = 0,    // off-screen surface
    rwRASTERTYPEZBUFFER = 1,  // depth buffer
    rwRASTERTYPECAMERA = 2,   // frame buffer a camera renders into
    rwRASTERTYPETEXTURE = 4,  // texture
    rwRASTERTYPEMASK = 0x07,

    rwRASTERNOPIXELS = 0x80,  // no pixel storage of its own (sub-raster targets)
    rwRASTERCREATEFLAGSMASK = 0xF8,

    rwRASTERPIXELDEFAULT = 0x0000,  // the driver picks one for the type and depth
    rwRASTERPIXEL1555 = 0x0100,
    rwRASTERPIXEL565 = 0x0200,
    rwRASTERPIXEL4444 = 0x0300,
    rwRASTERPIXEL8888 = 0x0500,
    rwRASTERPIXEL888 = 0x0600,
    rwRASTERPIXELFORMATMASK = 0x0F00,
    rwRASTERPALETTE8 = 0x2000,  // 8-bit indices into 256 colours
    rwRASTERPALETTE4 = 0x4000,  // 4-bit indices into 16 colours
    rwRASTERMIPMAPPED = 0x8000,
    rwRASTERFORMATMASK = 0xFF00
};

// Engine-private flags of cPrivateFlags.
enum RwRasterPrivateFlag : RwInt32 {
    rwRASTERGAMMAAPPLIED = 0x01  // pixels came from a gamma-corrected image
};

// Lock modes; the driver looks at the low two bits only and refuses 0.
enum RwRasterLockMode : RwInt32 {
    rwRASTERACCESSWRITE = 1,
    rwRASTERACCESSREAD = 2,
    rwRASTERACCESSREADWRITE = 3
};

typedef struct RwRect {
    RwInt32 x;  // left
    RwInt32 y;  // top
    RwInt32 w;  // width
    RwInt32 h;  // height
} RwRect;

typedef struct RwRaster RwRaster;

// Plugin data follows the record (the raster registry's size); callers
// assume nothing about the bytes after cState.
struct RwRaster {
    RwRaster *parent;      // top-level raster whose pixels this one shows
    RwUInt8 *cpPixels;     // first pixel while locked, else null
    RwUInt8 *palette;      // palette while its lock is held, else null
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;         // bits per pixel; 0 at creation lets the driver pick
    RwInt32 stride;        // bytes per row, filled by the driver
    RwInt16 offsetX;       // left edge inside the top-level raster
    RwInt16 offsetY;       // top edge inside the top-level raster
    RwUInt8 cType;         // the type bits of the creation flags
    RwUInt8 cCreateFlags;  // the creation-flag bits (rwRASTERNOPIXELS)
    RwUInt8 cPrivateFlags; // RwRasterPrivateFlag bits
    RwUInt8 cPixelFormat;  // the pixel-format bits >> 8
    RwUInt8 cState;        // counts successful re-cuts as a sub-raster
};

static_assert(!rwPOINTER32 || sizeof(RwRaster) == 40, "raster record is 10 words");

// Depth of the raster context stack, its permanent bottom entry included.
#define rwRASTERCONTEXTSTACKSIZE 10

// The raster module's globals in the engine instance.
typedef struct rwRasterGlobals {
    RwRaster *rasterStack[rwRASTERCONTEXTSTACKSIZE];  // entry 0 is emptyRaster
    RwInt32 rasterSP;                                 // index of the top entry
    RwRaster emptyRaster;  // "no raster": no pixels, no plugin data
    RwFreeList *rasterFreeList;
} rwRasterGlobals;

static_assert(!rwPOINTER32 || sizeof(rwRasterGlobals) == 88, "raster globals are 88 bytes");

#define rwRASTERGLOBALSSIZE ((RwInt32)sizeof(rwRasterGlobals))

// ---- Module ---------------------------------------------------------------

// Engine module open (id 0x407): resets the context stack to the empty
// raster and creates the raster free list at the registry's record size.
// Returns `instance`; null when the free list cannot be made or `size` is
// too small for the globals.
void *_rwRasterOpen(void *instance, RwInt32 offset, RwInt32 size);

// Engine module close: destroys the free list; returns `instance`.
void *_rwRasterClose(void *instance, RwInt32 offset, RwInt32 size);

// ---- Rasters --------------------------------------------------------------
// Every operation below first requires the module to be open
// (E_RW_PLUGINNOTINIT) and its pointer arguments non-null (E_RW_NULLP),
// answering null, FALSE or its getter's failure value otherwise.

// New raster: the driver's create fills type, format, depth and surface
// from `flags` (type | creation flags | pixel format). A width or height of
// 0 makes a pixel-less raster that can become a sub-raster. Null when the
// driver refuses (its own error) or the pool is exhausted.
RwRaster *RwRasterCreate(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags);

// Runs the plugin destructors, lets the driver release the surface and
// returns the record to the pool. TRUE. Destroying a raster that is still
// on the context stack, or that live sub-rasters show, is the caller's error.
RwBool RwRasterDestroy(RwRaster *raster);

// Makes `subRaster` (created with rwRASTERNOPIXELS) show `rect` of `raster`
// (which may itself be a sub-raster; offsets are kept from the top-level
// raster). Null without an error when `subRaster` owns pixels; null with
// E_RW_RASTERRECT when the rectangle has a negative size or does not lie
// wholly inside `raster`; null when the driver refuses. A 0 width or height
// is allowed.
RwRaster *RwRasterSubRaster(RwRaster *subRaster, RwRaster *raster, RwRect *rect);

// Field getters; -1 (parent: null, state: 0) on failure.
RwRaster *RwRasterGetParent(const RwRaster *raster);
RwInt32 RwRasterGetWidth(const RwRaster *raster);
RwInt32 RwRasterGetHeight(const RwRaster *raster);
RwInt32 RwRasterGetStride(const RwRaster *raster);
RwInt32 RwRasterGetDepth(const RwRaster *raster);
// The pixel format byte in bits 8..15; the type is never included.
RwInt32 RwRasterGetFormat(const RwRaster *raster);
RwInt32 RwRasterGetState(const RwRaster *raster);

// ---- Raster contexts --------------------------------------------------------

// Makes `raster` the target of the render and clear operations; the driver
// is told first and may refuse (null, stack unchanged). Null with
// E_RW_RASTERSTACK when nine rasters are already pushed.
RwRaster *RwRasterPushContext(RwRaster *raster);

// Takes the top raster off the stack and tells the driver the new top (the
// empty raster meaning "none"). Returns the popped raster, or null when the
// driver refused the new top (the stack stays popped). Null with
// E_RW_RASTERSTACKEMPTY when nothing is pushed.
RwRaster *RwRasterPopContext(void);

// The top of the stack; null with E_RW_RASTERSTACKEMPTY when nothing is
// pushed.
RwRaster *RwRasterGetCurrentContext(void);

// Draw `raster` into the current context at (x, y), or stretched onto
// `rect`. Return `raster` whatever the driver answers; null with
// E_RW_RASTERSTACKEMPTY when no context is pushed.
RwRaster *RwRasterRender(RwRaster *raster, RwInt32 x, RwInt32 y);
RwRaster *RwRasterRenderFast(RwRaster *raster, RwInt32 x, RwInt32 y);
RwRaster *RwRasterRenderScaled(RwRaster *raster, RwRect *rect);

// Fill the whole current context, or `rect` of it, with a device pixel
// value. TRUE whatever the driver answers; FALSE with
// E_RW_RASTERSTACKEMPTY when no context is pushed.
RwBool RwRasterClear(RwInt32 pixelValue);
RwBool RwRasterClearRect(RwRect *rect, RwInt32 pixelValue);

// Presents a camera raster on the output device (`deviceHandle`: the
// window). Returns `raster`, or null when the driver refuses.
RwRaster *RwRasterShowRaster(RwRaster *raster, void *deviceHandle, RwUInt32 flags);

// Locks the pixels (RwRasterLockMode); the address of pixel (0, 0) of this
// raster (sub-raster offsets applied), or null when the driver refuses.
RwUInt8 *RwRasterLock(RwRaster *raster, RwInt32 lockMode);
// Unlocks; returns `raster` whatever the driver answers.
RwRaster *RwRasterUnlock(RwRaster *raster);

// Locks the palette of a palettised raster; its address or null.
RwUInt8 *RwRasterLockPalette(RwRaster *raster, RwInt32 lockMode);
// Unlocks the palette; returns `raster` whatever the driver answers.
RwRaster *RwRasterUnlockPalette(RwRaster *raster);

// ---- Plugins ----------------------------------------------------------------

// Adds `size` bytes of plugin data to every raster. Offset of the data, or
// -1: E_RW_PLUGININIT while the module is open, E_RW_BADPARAM for a
// negative size, or the registry's own refusal.
RwInt32 RwRasterRegisterPlugin(RwInt32 size, RwInt32 pluginID,
                               RwPluginConstructorFn constructCB,
                               RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);

// Offset of `pluginID`'s data in every raster, or -1.
RwInt32 RwRasterGetPluginOffset(RwInt32 pluginID);

// TRUE when the guard words of every plugin block of `raster` are intact.
RwBool RwRasterValidatePlugins(const RwRaster *raster);
