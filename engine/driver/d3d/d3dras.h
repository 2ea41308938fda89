// Driver rasters, their portable half: the raster format choice, the start
// of create (format record, zero-sized rasters), the bookkeeping of destroy,
// sub-rasters, mip-map counts, palette words and lock addresses. The
// surfaces themselves are made and released in d3dras_win32.cpp.
#pragma once

#include "d3ddrv.h"

// Standard function 9's sibling run first by create: fills the raster's
// type, flags, depth and format bytes from `flags` (type | creation flags |
// format code). FALSE with E_RW_INVRASTERFORMAT (type 3, 5, 6 or 7; the
// mip-map flag on a normal, camera or z-buffer raster; a code other than
// the display's or the z-buffer's; both palette flags; a texture code the
// device does not list) or E_RW_INVRASTERDEPTH (a depth the format does
// not have; a default the device lacks).
RwBool _rwD3DGetRasterFormat(void *unused, RwRaster *raster, RwInt32 flags);

// What create does after its portable start.
enum RwD3DCreateStep {
    rwD3DCREATEFAILED = 0,   // the error is set
    rwD3DCREATEDONE = 1,     // nothing more to make
    rwD3DCREATESURFACE = 2,  // the raster needs its surface
};

// Create's start: empties the extension, chooses the format, allocates the
// format record (the display's pixel format; E_RW_NOMEM) and finishes a
// zero-sized raster: exactly rwRASTERNOPIXELS, stride 0, depth 16 when 0.
RwD3DCreateStep _rwD3DRasterCreateBegin(RwRaster *raster, RwInt32 flags);

// A new format record (reference count 1, the display's pixel format), or
// null with E_RW_NOMEM.
RwD3DRasterFormat *_D3DCreateRasterFormat(void);

// Drops one reference; the record is freed when none is left.
void _D3DReleaseRasterFormat(RwD3DRasterFormat *rfpRasFormat);

// Destroy's bookkeeping once the surfaces are released: leaves the texture
// chain, drops the format record, forgets the cameras, frees a palette
// array still held and clears type, stride, width and height.
void _rwD3DRasterDestroyCommon(RwRaster *raster);

// Every camera in the ring of the raster's first camera stops naming the
// raster, and the raster forgets its first camera.
void _rwD3DRasterForgetCameras(RwD3DRasterExt *rasExt);

// Standard function 12 (sub-raster, parent, -): the sub-raster shares the
// parent's surface (no reference) and format record (one more). TRUE.
RwBool _rwD3DRasterSubRaster(void *subRaster, void *parent, RwInt32 unused);

// Standard function 8 (texture, raster, -): the raster becomes the
// texture's. TRUE.
RwBool _rwD3DTextureSetRaster(void *texture, void *raster, RwInt32 unused);

// Index of the highest set bit, -1 for 0.
RwInt32 rwD3DFindMSB(RwUInt32 value);

// Levels of a full mip-map chain: down to 1 in the smaller side.
RwInt32 _rwD3DMipLevelCount(RwInt32 width, RwInt32 height);

// A DirectDraw palette entry, in the platform's byte order.
typedef struct RwD3DPaletteEntry {
    RwUInt8 red;
    RwUInt8 green;
    RwUInt8 blue;
    RwUInt8 flags;
} RwD3DPaletteEntry;

// The palette word of an entry: flags << 24 | red << 16 | green << 8 | blue,
// and back.
RwUInt32 _rwD3DPaletteWord(RwD3DPaletteEntry entry);
RwD3DPaletteEntry _rwD3DPaletteEntry(RwUInt32 word);

// Entries of the raster's palette: 256 for an 8-bit and 16 for a 4-bit
// palettised raster that has a palette, else 0.
RwInt32 _rwD3DRasterPaletteEntries(RwRaster *raster);

// Address of the raster's first pixel in a locked surface: the sub-raster
// offsets moved in by whole pixels of `depth` bits and rows of `pitch`.
RwUInt8 *_rwD3DLockedPixels(RwUInt8 *surface, RwInt32 pitch, const RwRaster *raster);
