// Colours to pixel values and back in the raster formats the driver uses,
// and the raster an image is given when it becomes a texture: standard
// functions 2, 3 and 9. Portable; the renderer's texture capabilities are
// handed in by the platform when a device entry is chosen.
#pragma once

#include "d3ddrv.h"

// What the texture code needs of the current renderer's capabilities.
typedef struct RwD3DTextureCaps {
    RwUInt32 textureCaps;  // triangle texture caps (rwD3DPTEXTURECAPS*)
    RwUInt32 filterCaps;   // triangle texture filter caps (rwD3DPTFILTERCAPS*)
    RwInt32 minWidth;      // smallest and largest texture sides
    RwInt32 minHeight;
    RwInt32 maxWidth;
    RwInt32 maxHeight;
} RwD3DTextureCaps;

// The current renderer's; all zero before a device entry is chosen.
extern RwD3DTextureCaps d3dTextureCaps;

// Texture capability bits the driver reads.
#define rwD3DPTEXTURECAPSPOW2 0x2u
#define rwD3DPTEXTURECAPSTRANSPARENCY 0x8u
#define rwD3DPTEXTURECAPSSQUAREONLY 0x20u

// Filter capabilities that sample between mip-map levels: nearest, linear,
// linear-mip-nearest and linear-mip-linear.
#define rwD3DPTFILTERCAPSMIPMAPS 0x3Cu

// Whether the renderer filters between mip-map levels.
RwBool _rwD3DDeviceFiltersMipmaps(void);

// Standard function 2 (pixel out, colour, format code): the colour as a
// pixel value of the code's format field. Colours are truncated per
// channel; in the formats without alpha (565, 888 and the display's) a
// colour of alpha 0 is the pixel 0 and a visible colour is never 0. FALSE,
// with nothing written, for a format field outside 0, 1555, 565, 4444,
// 8888 and 888 (or a display whose format is outside them).
RwBool _rwD3DRGBToPixel(void *pixel, void *colour, RwInt32 format);

// Standard function 3 (colour out, pixel in, format code): the colour of a
// 32-bit pixel word; expanded channels keep zeros in their low bits, and in
// the formats without alpha the pixel 0 has alpha 0, any other 255. FALSE,
// with nothing written, for the formats refused above.
RwBool _rwD3DPixelToRGB(void *colour, void *pixel, RwInt32 format);

// Standard function 9 (raster record, image, type | creation flags | mip-map
// flag): size, type and creation flags of the raster the image becomes, with
// depth 0; a texture also gets the format the device prefers for the image's
// transparency, its size clamped to the renderer's limits, rounded down to
// powers of two when mip-mapped or when the renderer wants them, and made
// square when it wants that. Normal, z-buffer and camera rasters get no
// format. FALSE with E_RW_INVRASTERFORMAT for any other type.
RwBool _rwD3DImageFindRasterFormat(void *raster, void *image, RwInt32 flags);

// The value of the highest set bit of `value`; 0 for 0 and below.
RwInt32 _rwD3DRoundDownToPowerOfTwo(RwInt32 value);

// Takes the texture capabilities of the current device entry's renderer
// (Windows; called whenever the entry changes).
void rwD3DTakeTextureCaps(void);
