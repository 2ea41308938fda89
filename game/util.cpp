// Number to text, headings, launch velocities, byte copies and the game's
// random numbers.
#include <cmath>
#include <cstring>

#include "gameutil.h"

namespace {

// Writes the decimal digits of `magnitude` (leading zeros left out, "0"
// for zero) after an optional minus sign, and a terminator.
void writeDecimal(RwChar *text, bool negative, RwUInt64 magnitude) {
    // Digits come out lowest first (305 gives 5, 0, 3) and are copied backwards. A 64-bit value
    // has at most 20 of them.
    RwChar digits[24];
    RwInt32 count = 0;
    do {
        digits[count++] = (RwChar)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *text++ = '-';
    while (count > 0) *text++ = digits[--count];
    *text = '\0';
}

// Starting at 1 gives an unseeded program the same sequence as UtilSrand(1).
RwUInt32 randState = 1;

}  // namespace

void UtilIntToText(RwInt16 value, RwChar *text, RwUInt8 base) {
    if (base != 10) return;
    // Widened before the sign is dropped, because 32768 does not fit in 16 bits.
    RwInt32 wide = value;
    writeDecimal(text, wide < 0, (RwUInt64)(wide < 0 ? -wide : wide));
}

void UtilIntToText32(RwInt32 value, RwChar *text, RwUInt8 base) {
    if (base != 10) return;
    RwInt64 wide = value;
    writeDecimal(text, wide < 0, (RwUInt64)(wide < 0 ? -wide : wide));
}

RwReal UtilHeading(RwReal a1, RwReal a2, RwReal b1, RwReal b2) {
    // Equal b values would divide by zero. Otherwise the arctangent covers -90 to 90, and the half
    // turn for a falling b extends the result to 270.
    if (b2 == b1) return 0.0f;
    const RwReal pi = 3.1415927f;
    RwReal angle = std::atan((a2 - a1) / (b2 - b1));
    if (b2 - b1 < 0.0f) angle += pi;
    return angle / pi * 180.0f;
}

RwV3d *UtilLaunchVelocity(RwV3d *out, RwReal startX, RwReal startY, RwReal startZ, RwReal targetX,
                          RwReal, RwReal targetZ, RwReal gravity, RwReal time) {
    // Time and gravity must not be zero. The unnamed parameter, the target's height, is ignored: y
    // solves startY + y * time - gravity * time² / 2 = 0.
    out->x = (targetX - startX) / time;
    out->z = (targetZ - startZ) / time;
    out->y = (time - startY / (time / 2.0f * gravity)) / 2.0f * gravity;
    return out;
}

void UtilRemoveClump(GWObjId *object) {
    // A negative id means no object; storing -1 afterwards makes a second call harmless.
    if (*object < 0) return;
    GWObjDestroy(*object);
    *object = -1;
}

void UtilDestroyClump(GWModelId *model) {
    if (*model < 0) return;
    GWModelDestroy(*model);
    *model = -1;
}

void UtilCopyBytes(const void *source, void *destination, RwUInt8 count) {
    // The regions may overlap, and the 8-bit count limits a copy to 255 bytes.
    std::memmove(destination, source, count);
}

RwInt32 UtilRand(void) {
    randState = randState * 214013u + 2531011u;
    // Results lie between 0 and 32767.
    return (RwInt32)((randState >> 16) & 0x7FFF);
}

void UtilSrand(RwUInt32 seed) { randState = seed; }
