// Raster blits, fills and the raster context: standard functions 11, 13,
// 14, 17, 18 and 19. The copies go to DirectDraw first and fall back to
// software copies over locked levels (d3dlevel.h).
#pragma once

#include "d3ddrv.h"

// The raster drawn into by every blit and fill.
typedef struct RwD3DRasterContext {
    RwRaster *target;  // null: no target
    RwInt32 offsetX;   // the target's offset in its parent, added for DirectDraw
    RwInt32 offsetY;
    RwRect clip;       // 0, 0, the target's width and height
} RwD3DRasterContext;

extern RwD3DRasterContext d3dRasterContext;

// Standard function 11 (-, raster, -): the raster becomes the target. The
// engine's empty raster (no parent) means no target: TRUE. FALSE, with the
// context kept, for a raster without a surface.
RwBool _rwD3DSetRasterContext(void *unused, void *raster, RwInt32 unused2);

// Standard function 13 (-, rectangle, value): fills the rectangle of the
// target, clipped to it: a z-buffer with the depth value and a camera
// raster with the colour through DirectDraw (FALSE when refused); any other
// raster of 16 bits or more with the value's low 16 bits as 16-bit words
// (rasters of fewer bits are left alone). FALSE without a target.
RwBool _rwD3DRasterClearRect(void *unused, void *rect, RwInt32 value);

// Standard function 14 (-, -, value): standard function 13 over the whole
// target.
RwBool _rwD3DRasterClear(void *unused, void *unused2, RwInt32 value);

// Standard functions 17, 18 and 19 (source raster, position or rectangle,
// -): copy the whole source onto the target at a position, stretched over a
// rectangle, or at a position with every pixel (fast). Transparent pixels
// are left out except by the fast copy. FALSE only without a target
// surface; TRUE also when nothing is drawn (clipped away, a source that
// cannot be locked, or a source of another depth than the target).
RwBool _rwD3DRasterRender(void *raster, void *position, RwInt32 unused);
RwBool _rwD3DRasterRenderScaled(void *raster, void *rect, RwInt32 unused);
RwBool _rwD3DRasterRenderFast(void *raster, void *position, RwInt32 unused);

// Clip a source and destination pair against `clip` (sizes computed in 64
// bits): at the source's size, or stretched, cutting the source in
// proportion. TRUE when something is left to draw.
RwBool _D3DClipUnscaledSprite(RwRect *rpSrce, RwRect *rpDest, const RwRect *clip);
RwBool _D3DClipScaledSprite(RwRect *rpSrce, RwRect *rpDest, const RwRect *clip);
