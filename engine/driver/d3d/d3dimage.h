// Images into driver rasters and back: standard functions 6 and 7. Pixels
// go through the surface binding (d3dlevel.h) and the colour-keyed
// converter (d3dconvert.h); every level is written within the locked
// level's own width, height and pitch.
#pragma once

#include "d3ddrv.h"

// Standard function 7 (raster, image, -): writes the image into the raster,
// converted to the surface's pixel format; a mip-mapped raster gets every
// level box-filtered from the whole image. 8-bit rasters take 8-bit images
// only (indices as they are, or re-quantised per level against the image's
// palette, which the matching may extend) and their palette. FALSE for a
// raster without pixels (a debug message) or without a surface, a 4-bit or
// unknown depth, a surface that cannot be locked, or a refused image.
RwBool _rwD3DRasterSetImage(void *raster, void *image, RwInt32 unused);

// Standard function 6 (image, raster, -): reads the raster (16, 24 or 32
// bits, unpacked by the surface's masks) into the 32-bit image over the
// sizes both have. FALSE for an image without pixels or a raster that
// cannot be locked; E_RW_INVIMAGESIZE for an image that is not 32-bit.
RwBool _rwD3DImageGetRaster(void *image, void *raster, RwInt32 unused);

// Index of the palette entry nearest to `colour` (30 dr² + 59 dg² + 11 db²
// + 50 da², the lower index on ties) when it is at most 1,000,000 away;
// otherwise the first entry no pixel uses (`usage`, one bit per entry)
// takes the colour and its index is returned, or the nearest when every
// entry is used.
RwInt32 nearestPaletteColor(RwRGBA *palette, RwRGBA colour, RwInt32 paletteSize,
                            const RwUInt8 usage[32]);
