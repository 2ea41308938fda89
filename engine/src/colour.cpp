/*
 * Arithmetic on four-channel real colours and their conversion to and from byte colours, with 1.0
 * corresponding to byte 255. The open and close callbacks keep a shared count of instances, which
 * each public operation checks before it tests its pointers and touches a channel. An open must
 * therefore come before the first operation.
 */
#include "rwcolour.h"

#include "rwmodcheck.h"
#include "rwerror.h"

namespace {

// How many instances have the module open; it has no globals.
RwInt32 colourInstances;

// The last argument, the value to return on failure, is left empty because the operations return
// void.
#define CHECKOPEN() RWCHECKOPEN(colourInstances, rwID_COLORMODULE, )
#define CHECKNULL(isNull) RWCHECKNULL(isNull, rwID_COLORMODULE, )

// 1/255 rounded to a 32-bit real (bits 0x3B808081).
const RwReal kByteToReal = 0.003921568859f;

// Adding 0.5 rounds non-negative channels to nearest: 0.5 gives 128.0 and so 128, while 2.0 gives
// 510, whose low byte is 254. The signed cast comes first because converting a negative real
// directly to unsigned is undefined.
RwUInt8 realToByte(RwReal channel) {
    // Truncation toward zero, then the low byte: out-of-range channels wrap
    // rather than clamp, as callers have always relied on.
    return (RwUInt8)(RwUInt32)(RwInt32)(channel * 255.0f + 0.5f);
}

}  // namespace

void RwRGBARealAdd(RwRGBAReal *result, const RwRGBAReal *source1, const RwRGBAReal *source2) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(result == nullptr || source1 == nullptr || source2 == nullptr);
    // Sums are not clamped, and each channel is read before it is written, so `result` may be one
    // of the sources.
    result->red = source1->red + source2->red;
    result->green = source1->green + source2->green;
    result->blue = source1->blue + source2->blue;
    result->alpha = source1->alpha + source2->alpha;
}

void RwRGBARealSub(RwRGBAReal *result, const RwRGBAReal *source1, const RwRGBAReal *source2) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(result == nullptr || source1 == nullptr || source2 == nullptr);
    result->red = source1->red - source2->red;
    result->green = source1->green - source2->green;
    result->blue = source1->blue - source2->blue;
    result->alpha = source1->alpha - source2->alpha;
}

void RwRGBARealScale(RwRGBAReal *result, const RwRGBAReal *source, RwReal scalar) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(result == nullptr || source == nullptr);
    result->red = source->red * scalar;
    result->green = source->green * scalar;
    result->blue = source->blue * scalar;
    // Alpha is scaled along with the colour channels.
    result->alpha = source->alpha * scalar;
}

void RwRGBAFromRwRGBAReal(RwRGBA *result, const RwRGBAReal *source) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(result == nullptr || source == nullptr);
    result->red = realToByte(source->red);
    result->green = realToByte(source->green);
    result->blue = realToByte(source->blue);
    result->alpha = realToByte(source->alpha);
}

void RwRGBARealFromRwRGBA(RwRGBAReal *result, const RwRGBA *source) {
    RWAPIFUNCTION();
    CHECKOPEN();
    CHECKNULL(result == nullptr || source == nullptr);
    // The rounding in realToByte absorbs the error of this factor, so bytes survive a round trip.
    result->red = source->red * kByteToReal;
    result->green = source->green * kByteToReal;
    result->blue = source->blue * kByteToReal;
    result->alpha = source->alpha * kByteToReal;
}

void *_rwColorOpen(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    colourInstances++;
    return instance;
}

void *_rwColorClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    colourInstances--;
    return instance;
}
