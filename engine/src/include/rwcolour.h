// Colours of the graphics engine: four bytes or four reals per colour, the
// arithmetic on the real form and the conversions between the two.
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

// Engine module open/close: count the module open or closed. Both return
// `instance`.
void *_rwColorOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwColorClose(void *instance, RwInt32 offset, RwInt32 size);
