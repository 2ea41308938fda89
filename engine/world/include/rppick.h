// Picking: the atomics under a pixel of a camera's view. The picking module
// (0x50C, no globals).
#pragma once

#include "rwtypes.h"

#define rpPICKMODULEID 0x50C

// Engine module open and close: count the module open and closed. Both
// return `instance`.
void *_rpPickOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpPickClose(void *instance, RwInt32 offset, RwInt32 size);

// The module's instance count (0 while closed).
RwInt32 _rpPickGetNumInstances(void);
