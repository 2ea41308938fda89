// The memory driver's image and texture side: conversions between images
// and its rasters, the raster format it picks for an image, and its native
// texture chunk. Hooked into the standard-function table of memdevice.cpp.
#pragma once

#include "memdrv.h"

// Tag word that opens the memory driver's native texture struct.
#define rwMEMDRIVERTEXTURETAG "MEM"

// Bytes of the image header in the native texture's pixel struct: width,
// height, depth and pixel format, one 32-bit word each.
#define rwMEMDRIVERIMAGEHEADERSIZE 16

// Standard functions, each (first, second, integer) as the engine calls the
// slot of the same id.
RwBool _rwMemImageGetRaster(void *image, void *raster, RwInt32 unusedInt);
RwBool _rwMemRasterSetImage(void *raster, void *image, RwInt32 unusedInt);
RwBool _rwMemTextureSetRaster(void *texture, void *raster, RwInt32 unusedInt);
RwBool _rwMemImageFindRasterFormat(void *scratchRaster, void *image, RwInt32 flags);
RwBool _rwMemNativeTextureGetSize(void *sizeOut, void *texture, RwInt32 unusedInt);
RwBool _rwMemNativeTextureRead(void *stream, void *textureOut, RwInt32 chunkLength);
RwBool _rwMemNativeTextureWrite(void *stream, void *texture, RwInt32 chunkLength);

// Where a raster's pixels are kept: the storage of its top-level raster,
// seen from the raster's own pixel (0, 0).
typedef struct MemPixelView {
    RwUInt8 *pixels;   // first byte of the raster's row 0 in the storage
    RwInt32 firstX;    // the raster's pixel 0 within that row (4-bit pixels share bytes)
    RwRGBA *palette;   // the top-level raster's palette, or null
    RwInt32 stride;    // bytes from one row to the next
    RwInt32 depth;     // bits per pixel: 4, 8, 16 or 32
    RwInt32 format;    // pixel format bits (8..15) of the raster
} MemPixelView;

// Fills `view` for `raster`; FALSE when the raster keeps no pixels.
RwBool _rwMemPixelView(RwRaster *raster, MemPixelView *view);

// Bytes of one row of `width` pixels of `depth` bits, as the native
// texture stores it (no padding).
RwInt32 _rwMemPackedRowBytes(RwInt32 width, RwInt32 depth);

// Entries of the palette that a pixel format holds: 256, 16 or 0.
RwInt32 _rwMemPaletteEntries(RwInt32 format);

// Packs row `y` of `width` pixels of the view into `out` in the stored
// form of the native texture (little-endian 16- and 32-bit pixels, 4-bit
// pixels two to a byte, low nibble first); unpacks such a row back.
void _rwMemPackRow(const MemPixelView *view, RwInt32 y, RwInt32 width, RwUInt8 *out);
void _rwMemUnpackRow(const MemPixelView *view, RwInt32 y, RwInt32 width, const RwUInt8 *in);
