// Colours of the graphics engine: four bytes or four reals per colour, the
// arithmetic on the real form and the conversions between the two.
//
// Every function below refuses to work while the colour module is closed
// (E_RW_PLUGINNOTINIT) and refuses null pointers (E_RW_NULLP); it then
// writes nothing. Nothing is clamped: callers keep real channels within
// 0.0 to 1.0. `result` may be one of the sources.
#pragma once

#include "rwtypes.h"

#define rwID_COLORMODULE 0x40D

typedef struct RwRGBA {
    RwUInt8 red;
    RwUInt8 green;
    RwUInt8 blue;
    RwUInt8 alpha;
} RwRGBA;

typedef struct RwRGBAReal {
    RwReal red;
    RwReal green;
    RwReal blue;
    RwReal alpha;
} RwRGBAReal;

// The colour module keeps no globals in the engine instance.
#define rwCOLORGLOBALSSIZE 0

// result = source1 + source2, source1 - source2, source * scalar; all four
// channels, alpha included.
void RwRGBARealAdd(RwRGBAReal *result, const RwRGBAReal *source1, const RwRGBAReal *source2);
void RwRGBARealSub(RwRGBAReal *result, const RwRGBAReal *source1, const RwRGBAReal *source2);
void RwRGBARealScale(RwRGBAReal *result, const RwRGBAReal *source, RwReal scalar);

// Each channel becomes the low byte of (int)(c * 255 + 0.5).
void RwRGBAFromRwRGBAReal(RwRGBA *result, const RwRGBAReal *source);

// Each channel becomes byte * (1/255 as a 32-bit real).
void RwRGBARealFromRwRGBA(RwRGBAReal *result, const RwRGBA *source);

// Engine module open/close: count the module open or closed. Both return
// `instance`.
void *_rwColorOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwColorClose(void *instance, RwInt32 offset, RwInt32 size);
