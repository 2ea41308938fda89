// The driver's pixel converter between 8-bit red, green, blue and alpha and
// a destination pixel format, with the colour-key rules: on a destination
// without alpha, black (0) is the transparent colour, so a transparent
// colour becomes 0 and an opaque one is lifted off black.
//
// The converter keeps one destination at a time: prepare it with
// D3DSetUpForDepthConversion before converting. Rendering thread only.
#pragma once

#include "d3ddrv.h"

// Entries of each colour-key threshold table, indexed by a channel's bit
// count; a channel of more bits has no threshold.
#define rwD3DTHRESHOLDCOUNT 32

// Threshold every table entry starts at.
#define rwD3DTHRESHOLDSTART 8

// Bit index of the top bit of the lowest run of ones in `mask`: 31 when bit
// 31 is set, 0 for an empty mask.
RwInt32 _TopBitPos(RwUInt32 mask);

// Prepares the converter for `dest`: each colour's shift puts bit 7 of its
// byte on its mask's top bit; alpha counts only when the format says so.
void D3DSetUpForDepthConversion(const RwD3DPixelFormat *dest);

// Raises the thresholds at the current destination's red, green and blue
// bit counts to the given values where they are higher; thresholds never
// fall and last for the life of the process.
void D3DSetColorKeyThreshold(RwUInt8 red, RwUInt8 green, RwUInt8 blue);

// The current destination's pixel for a colour. An opaque colour (alpha
// above 127) whose channels all lie below their thresholds is lifted to the
// thresholds; a transparent one becomes 0 on a destination without alpha.
RwUInt32 D3DConvertPixel(RwUInt8 red, RwUInt8 green, RwUInt8 blue, RwUInt8 alpha);

// The colour of a pixel of the current destination: all zeros for a
// transparent pixel (no colour bit without alpha, no alpha bit with it),
// else alpha 255 and each channel shifted back. TRUE.
RwBool D3DUnconvertPixel(RwUInt8 *red, RwUInt8 *green, RwUInt8 *blue, RwUInt8 *alpha,
                         RwUInt32 pixel);

// The threshold of colour channel `channel` (0 red, 1 green, 2 blue) at
// bit count `bits`, 0 outside the tables. For tests.
RwUInt32 _rwD3DColorKeyThreshold(RwInt32 channel, RwInt32 bits);
