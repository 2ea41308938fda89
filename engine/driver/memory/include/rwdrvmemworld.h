// What the memory driver keeps of the world plugin's requests, for tests.
#pragma once

#include "rwtypes.h"

// The flag the last front-to-back render hint gave; FALSE before any.
RwBool _rwMemDriverGetRenderF2BHint(void);
