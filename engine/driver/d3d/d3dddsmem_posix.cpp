// Without DirectDraw, texture surfaces are memory levels.
#include "d3ddds.h"

const RwD3DTextureOps *d3dTextureOps = &_rwD3DMemoryTextureOps;
