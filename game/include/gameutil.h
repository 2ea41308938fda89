// Small helpers shared by the match and the front end, and the game's own
// random numbers.
#pragma once

#include "gwcore.h"

// Writes `value` in decimal (a leading "-" when negative) and a terminator
// into `text`, which holds at least 7 bytes (12 for the 32-bit form). Base
// 10 only: any other base writes nothing.
void UtilIntToText(RwInt16 value, RwChar *text, RwUInt8 base);
void UtilIntToText32(RwInt32 value, RwChar *text, RwUInt8 base);

// Degrees of the direction from (a1, b1) to (a2, b2): atan of da / db,
// plus 180 when db < 0; 0 when b1 = b2.
RwReal UtilHeading(RwReal a1, RwReal a2, RwReal b1, RwReal b2);

// The velocity that takes an object from `start` to the target's x and z
// in `time` seconds and to height 0 under `gravity`; written to `out`,
// which is answered. The target's y is not used.
RwV3d *UtilLaunchVelocity(RwV3d *out, RwReal startX, RwReal startY, RwReal startZ, RwReal targetX,
                          RwReal targetY, RwReal targetZ, RwReal gravity, RwReal time);

// Destroys the object or model the variable names when it is not negative
// and sets it to -1.
void UtilRemoveClump(GWObjId *object);
void UtilDestroyClump(GWModelId *model);

// Copies `count` bytes from `source` to `destination`.
void UtilCopyBytes(const void *source, void *destination, RwUInt8 count);

// The game's random numbers: state = state * 214013 + 2531011, answering
// bits 16-30 (0..32767); the same on every build. The state starts at 1.
RwInt32 UtilRand(void);
void UtilSrand(RwUInt32 seed);
