// The character-set toolkit: fixed-pitch text for debug and console
// output. A character set is a texture raster holding the built-in glyphs
// of the codes 32 (space) to 122 ("z") in two colours; printing draws a
// string at a pixel position with immediate-mode 2D quads.
//
// NULL arguments are refused with E_RW_NULLP under the toolkit's id.
#pragma once

#include "rwcolour.h"
#include "rwcore.h"
#include "rwraster.h"

#define rwID_CHARSETPLUGIN 0x180

// A character set is a raster (128 x 128, texture); the caller owns it.
typedef RwRaster RtCharset;

typedef struct RtCharsetDesc {
    RwInt32 width;              // pixels per cell, across (8)
    RwInt32 height;             // pixels per cell, down (14)
    RwInt32 count;              // glyphs (91)
    RwInt32 tileWidth;          // cells per row of the raster (16)
    RwInt32 tileHeight;         // rows of cells used (6)
} RtCharsetDesc;

// A new character set drawn in the two colours; null for a null colour
// (E_RW_NULLP), when no raster can be had, or when it cannot be coloured.
RtCharset *RtCharsetCreate(const RwRGBA *foreGround, const RwRGBA *backGround);
// Redraws the glyphs in two new colours; null for a null argument or when
// no image can be had.
RtCharset *RtCharsetSetColors(RtCharset *charSet, const RwRGBA *foreGround,
                              const RwRGBA *backGround);
// Fills `desc`; null for a null argument.
RtCharset *RtCharsetGetDesc(RtCharset *charSet, RtCharsetDesc *desc);
// Draws `string` on the current camera's raster with its first cell's
// left-hand top corner at pixel (x, y); cells wholly off the raster are
// left out, those partly on it are cut to it. Codes outside 32..122 draw
// an empty cell. Returns the character set; null for a null argument, no
// current camera, or no memory for the vertices (E_RW_NOMEM), nothing drawn.
RtCharset *RtCharsetPrint(RtCharset *charSet, const RwChar *string, RwInt32 x, RwInt32 y);
// Destroys the raster; TRUE, FALSE for null.
RwBool RtCharsetDestroy(RtCharset *charSet);
