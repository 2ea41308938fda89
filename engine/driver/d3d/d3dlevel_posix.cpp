// Without DirectDraw, surfaces are memory levels.
#include "d3dlevel.h"

const RwD3DSurfaceOps *d3dSurfaceOps = &_rwD3DMemorySurfaceOps;
