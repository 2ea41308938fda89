// The memory driver's standard functions for the world plugin. Mesh
// optimisation is the drivers' common strip generator (installed directly
// by the table); the front-to-back hint changes nothing in a driver that
// draws nothing, so it is only kept for tests to read.
#include "memworld.h"

#include "rwdrvmemworld.h"

namespace {
RwBool renderFront2Back = FALSE;
}

RwBool _rwMemHintRenderF2B(void *, void *, RwInt32 flag) {
    renderFront2Back = flag != 0 ? TRUE : FALSE;
    return TRUE;
}

RwBool _rwMemDriverGetRenderF2BHint(void) { return renderFront2Back; }
