// Without Windows a camera has no Direct3D objects: its extension starts
// and ends empty (no references, a ring of one, no owner raster).
#include "d3ddrv.h"

namespace {

void *emptyCameraExt(void *object, RwInt32 offset) {
    RWASSERT(object);
    if (object == nullptr) return nullptr;
    rwD3DCameraExt *ext = (rwD3DCameraExt *)((RwUInt8 *)object + offset);
    *ext = rwD3DCameraExt{};
    ext->next = ext;
    return object;
}

}  // namespace

void *_rwD3DCameraCtor(void *object, RwInt32 offset, RwInt32) {
    return emptyCameraExt(object, offset);
}

void *_rwD3DCameraDtor(void *object, RwInt32 offset, RwInt32) {
    return emptyCameraExt(object, offset);
}
