// The memory driver's standard functions for the world plugin, installed
// by its standard-function table.
#pragma once

#include "rwtypes.h"

// The front-to-back render hint: (null, null, flag) -> TRUE; keeps the flag
// (TRUE when the coming world geometry arrives front to back).
RwBool _rwMemHintRenderF2B(void *unused, void *unusedToo, RwInt32 flag);
