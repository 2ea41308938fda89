// Small textures made without image files, for test suites and fuzz
// targets alike (no test framework needed).
#pragma once

#include "rwcore.h"

namespace kztest {

// A texture on a 1 x 1 texture raster of the pixel format, named `name`,
// listed in no dictionary, with one reference for the caller; null when
// the raster or texture cannot be made.
inline RwTexture *MakeTexture(const RwChar *name, RwInt32 format = rwRASTERPIXEL8888) {
    return _rwTextureCreateNamed(RwRasterCreate(1, 1, 0, rwRASTERTYPETEXTURE | format), name,
                                 nullptr);
}

}  // namespace kztest
