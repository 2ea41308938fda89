// Moving pixels between images (main memory) and rasters (the driver's),
// asking the driver which raster best holds an image, reading rasters
// straight from image files, and reading one pixel of a raster. The
// conversions are the driver's standard functions; these check the
// arguments, carry the gamma flag across and string the steps together.
//
// Every operation fails with E_RW_PLUGINNOTINIT while the image module is
// closed, and with E_RW_NULLP for a null pointer or an image that has no
// pixels or, at depth 8, no palette. A refusal by the driver gives null
// without an error of its own.
#pragma once

#include "rwcolour.h"
#include "rwimage.h"
#include "rwraster.h"
#include "rwtypes.h"

// Copies the raster's pixels into the image, in the image's depth; the
// image gains rwIMAGEGAMMAAPPLIED when the raster carries
// rwRASTERGAMMAAPPLIED. Returns `image`; null with E_RW_INVIMAGESIZE when
// the sizes differ.
RwImage *RwImageSetFromRaster(RwImage *image, RwRaster *raster);

// Copies the image's pixels into the raster, converted to its format; the
// raster gains rwRASTERGAMMAAPPLIED when the image carries
// rwIMAGEGAMMAAPPLIED. Returns `raster`; null with E_RW_INVIMAGESIZE (the
// raster unchanged) when the sizes differ.
RwRaster *RwRasterSetFromImage(RwRaster *raster, RwImage *image);

// The raster the driver would make for the image: `rasterType` is the type
// with request bits (rwRASTERMIPMAPPED); width and height as the driver
// clamps them, depth, and format = pixel format byte << 8 | type, ready for
// RwRasterCreate. Returns `image`.
RwImage *RwImageFindRasterFormat(RwImage *image, RwInt32 rasterType, RwInt32 *width,
                                 RwInt32 *height, RwInt32 *depth, RwInt32 *format);

// Pixel (x, y) of the raster as a colour, read through a 1 x 1 sub-raster
// and image that are destroyed again. Returns `rgbOut`; null with
// E_RW_BADPARAM "Index out of range" for a position outside the raster.
RwRGBA *RwRGBAGetRasterPixel(RwRGBA *rgbOut, RwRaster *raster, RwInt32 x, RwInt32 y);

// A plain raster of the image file's size (depth left to the driver)
// holding its pixels; null when the file cannot be read or the raster
// made (nothing left allocated).
RwRaster *RwRasterRead(const RwChar *filename);

// As RwRasterRead, the mask file's brightness becoming the alpha.
RwRaster *RwRasterReadMaskedRaster(const RwChar *filename, const RwChar *maskname);
