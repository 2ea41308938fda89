// Fuzz target: a material chunk body read (from a memory block and from a
// file), written back and released.
#include "fuzz/worldfuzz.h"

namespace {

void readMaterial(RwStream *stream) {
    RpMaterial *material = RpMaterialStreamRead(stream);
    if (material != nullptr) {
        worldfuzz::require(material->refCount == 1 && RpMaterialValidatePlugins(material));
        RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        worldfuzz::require(RpMaterialStreamWrite(material, out) != nullptr);
        worldfuzz::require(worldfuzz::discardOutput(out) == 12 + RpMaterialStreamGetSize(material));
        RpMaterialDestroy(material);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (worldfuzz::engineUp()) kzfuzz::ReadThroughEachKind(data, size, readMaterial);
    return 0;
}
