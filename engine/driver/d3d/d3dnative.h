// Native textures: standard functions 26, 27 and 28, the driver's body of
// a texture dictionary's native texture chunk.
#pragma once

#include "d3ddrv.h"

// (bytes out, texture, -): bytes of the body; FALSE for a texture whose
// raster has no surface.
RwBool _rwD3DNativeTextureGetSize(void *sizeOut, void *texture, RwInt32 unused);

// (stream, texture, -): writes the body; FALSE when a write fails.
RwBool _rwD3DNativeTextureWrite(void *stream, void *texture, RwInt32 unused);

// (stream, texture out, chunk length): reads a body into a new texture, the
// texture out set to none first. FALSE with nothing left behind for a
// missing chunk, a struct longer than the driver's 8 bytes, another
// platform's texture (no error), a version other than the library's
// (E_RW_BADVERSION) or an image block that does not read.
RwBool _rwD3DNativeTextureRead(void *stream, void *textureOut, RwInt32 chunkLength);
