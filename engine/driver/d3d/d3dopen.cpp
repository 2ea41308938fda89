// The driver's open and close of its drawing buffers and the start state of
// a new device. The immediate-mode drawing that needs them is not built yet:
// open makes nothing and succeeds, close has nothing to free, and a new
// device keeps Direct3D's own start state.
#include "d3ddrv.h"

RwBool _rwD3DOpen(void) { return TRUE; }

void _rwD3DClose(void) {}

void _rwD3DSetStartRenderingState(IDirect3DDevice3 *) {}
